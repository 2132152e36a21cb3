#include "app/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/draw_pass.h"
#include "app/tile_cache.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "graphics/level_graphics.h"
#include "platform/draw_layer.h"
#include "platform/draw_recorder.h"
#include "platform/image.h"
#include "screen_fixture.h"

namespace vantor {
namespace {

using fixtures::MapOfSize;
using fixtures::TScreen;

constexpr uint32_t kClear = Argb(255, 128, 0, 128);
constexpr uint32_t kTile = Argb(255, 0, 90, 0);
constexpr uint32_t kActor = Argb(255, 10, 20, 30);
constexpr uint32_t kWhite = Argb(255, 255, 255, 255);
constexpr uint32_t kBlack = Argb(255, 0, 0, 0);
constexpr uint32_t kGrid = Argb(255, 128, 128, 128);
constexpr uint32_t kBand = Argb(255, 16, 16, 16);
constexpr uint32_t kBorder = Argb(255, 255, 255, 85);

TImagePtr Solid(int w, int h, int count, uint32_t argb) {
  TPixmap strip(w, h * count);
  for (int y = 0; y < strip.Height(); ++y) {
    for (int x = 0; x < w; ++x) strip.WritePixel(x, y, argb);
  }
  return LoadImageFrames(strip, w, h, 0, count);
}

std::unique_ptr<TLevelGraphics> Graphics() {
  auto g = std::make_unique<TLevelGraphics>();
  g->solidTiles = Solid(8, 8, 2000, kTile);
  g->placeholders = Solid(8, 8, kActorTypes, Argb(255, 200, 0, 0));
  g->actorImages[7] = Solid(20, 12, 1, kActor);
  g->actorImages[7]->SetHandle(6, 4);
  return g;
}

// 100 x 80 cells: solid tiles, with actors of type 7 and others.
TVantorMap Level() {
  TVantorMap map = MapOfSize(100, 80, 8);
  map.Actors = {{7, 10, 10}, {5, 11, 10}, {7, 30, 20}, {7, 2000, 0}, {9, 20, 5}};
  return map;
}

// The frame the viewer shows: the level, then the overlays.
TPixmap Frame(TScreen& s, const TVantorMap& map, const TLevelGraphics& g, uint8_t mode,
              const TOverlays& overlays) {
  DrawLevelScene(s.draw, map, s.view, g, mode);
  DrawOverlays(s.draw, {map, g, s.view, mode, "1"}, overlays);
  return s.canvas.Pixels();
}

// The level's frame alone, at `zoom` from (col, row).
TPixmap LevelFrame(const TVantorMap& map, const TLevelGraphics& g, uint8_t mode, int zoom,
                   int col = 0, int row = 0) {
  TScreen s(map, zoom, col, row);
  DrawLevelScene(s.draw, map, s.view, g, mode);
  return s.canvas.Pixels();
}

// The viewer runs its first frame over a recorder to make the images and fonts ready that the
// frame then draws: the run finds every one of them, through the tile cache's blocks too.
TEST(OverlaysTest, AFrameRunOverTheRecorderFindsEveryImageAndFontTheFrameDraws) {
  class TDrawn final : public TDrawLayer {
   public:
    explicit TDrawn(const TDrawLayer& like) : like_(like) {}
    int Width() const override { return like_.Width(); }
    int Height() const override { return like_.Height(); }
    void Cls() override {}
    void DrawImage(const TImage& image, float, float, int) override { images.insert(&image); }
    void DrawText(std::string_view, float, float) override { fonts.insert(&Font()); }
    void DrawRect(float, float, float, float) override {}
    void Flip() override {}
    TPixmapPtr Grab(int, int, int, int) override { return nullptr; }
    std::set<const TImage*> images;
    std::set<const TFont*> fonts;

   private:
    const TDrawLayer& like_;
  };
  struct TCase {
    const char* what;
    TZoom zoom;
    TOverlays overlays;
  };
  TOverlays help;
  help.help = true;
  help.grid = true;
  TOverlays inspector;
  inspector.inspector = true;
  inspector.highlight = 7;
  const TCase cases[] = {
      {"zoom 1, cell by cell", TZoom{}, {}},
      {"zoom 1/2, from the tile cache's blocks", TZoom{1, 2}, {}},
      {"zoom 2 with the help panel and the grid", TZoom{2, 1}, help},
      {"zoom 1 with the inspector band and a highlight", TZoom{}, inspector},
  };
  const TVantorMap map = Level();
  const auto g = Graphics();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScreen s(map, c.zoom);
    TTileCache tiles;
    TDrawRecorder recorder(s.canvas);
    TVirtualDraw dry(s.draw, recorder);
    DrawViewerFrame(dry, map, s.view, *g, kModeSprites, c.overlays, &tiles);
    TDrawn drawn(s.canvas);
    TVirtualDraw real(s.draw, drawn);
    DrawViewerFrame(real, map, s.view, *g, kModeSprites, c.overlays, &tiles);
    EXPECT_FALSE(drawn.images.empty());
    EXPECT_EQ(std::set<const TImage*>(recorder.Images().begin(), recorder.Images().end()),
              drawn.images);
    EXPECT_EQ(std::set<const TFont*>(recorder.Fonts().begin(), recorder.Fonts().end()),
              drawn.fonts);
  }
}

TEST(OverlaysTest, WithNothingOnTheFrameIsTheLevelsAndTheLayerIsAsBefore) {
  const TVantorMap map = Level();
  const auto g = Graphics();
  TScreen s(map, 3);
  EXPECT_EQ(Frame(s, map, *g, kModeSprites, {}), LevelFrame(map, *g, kModeSprites, 3));

  // With every overlay on, the scale, colour and font the level is drawn with come back.
  s.canvas.SetColor(1, 2, 3);
  const float sx = s.canvas.ScaleX();
  const float sy = s.canvas.ScaleY();
  TOverlays all;
  all.inspector = all.grid = all.help = true;
  all.highlight = 7;
  Frame(s, map, *g, kModeSprites, all);
  EXPECT_EQ(s.canvas.ScaleX(), sx);
  EXPECT_EQ(s.canvas.ScaleY(), sy);
  EXPECT_EQ(s.canvas.Color(), (TColor{1, 2, 3}));
  EXPECT_EQ(&s.canvas.Font(), &BuiltinFont());
}

TEST(OverlaysTest, BandTextDescribesTheCellAndTheHighlightedType) {
  TVantorMap map = Level();
  map.TileMap[3 + 4 * 100] = 16000 + 40 * 12;
  map.TileMap[4 + 4 * 100] = 0;
  const auto g = Graphics();
  const TViewport view;
  struct TCase {
    int col, row;
    bool inspector;
    std::optional<uint16_t> highlight;
    uint8_t mode;
    std::string text;
  };
  const TCase cases[] = {
      {3, 4, true, {}, kModeSprites, "3,4  0x4060  masked 12  no actor  zoom 2  mode 0"},
      {4, 4, true, {}, kModeSprites, "4,4  0x0000  no tile  no actor  zoom 2  mode 0"},
      // The picture of type 7 at (10, 10) covers cells 9 to 11 across, 9 and 10 down; actor 5
      // stands on (11, 10), under it.
      {9, 9, true, {}, kModeSprites, "9,9  0x0008  solid 1  actor 7  zoom 2  mode 0"},
      {11, 10, true, {}, kModeSprites, "11,10  0x0008  solid 1  actor 5 +1  zoom 2  mode 0"},
      {11, 10, true, {}, kModeNumbers, "11,10  0x0008  solid 1  actor 5  zoom 2  mode 1"},
      {12, 10, true, {}, kModeSprites, "12,10  0x0008  solid 1  no actor  zoom 2  mode 0"},
      {100, 0, true, {}, kModeSprites, "100,0  outside the map  zoom 2  mode 0"},
      {-1, 0, true, 7, kModeSprites,
       "-1,0  outside the map  zoom 2  mode 0  type 7: 3 in this level"},
      {0, 0, false, 9, kModeSprites, "type 9: 1 in this level"},
      {0, 0, false, {}, kModeSprites, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TOverlays o;
    o.inspector = c.inspector;
    o.inspectCol = c.col;
    o.inspectRow = c.row;
    o.highlight = c.highlight;
    EXPECT_EQ(BandText({map, *g, view, c.mode, "2"}, o), c.text);
  }
}

// The band is laid out in the window's width: the most important fields whole, the rest
// dropped, never a word cut. Each band is compared with the expected text drawn whole.
TEST(OverlaysTest, TheBandKeepsItsMostImportantFieldsWholeAtEverySize) {
  TVantorMap map = MapOfSize(200, 80, 8);
  map.TileMap[123 + 45 * 200] = 16000 + 40 * 12;  // masked 12
  map.TileMap[40 + 30 * 200] = 0x0468;            // solid 141
  map.Actors = {{259, 123, 45}, {259, 123, 45}, {259, 150, 70}, {7, 3, 3}, {5, 11, 10}};
  const auto g = Graphics();
  struct TCase {
    const char* what;
    int width, height;
    bool inspector;
    int col, row;
    bool away;
    std::optional<uint16_t> highlight;
    TFolderEnd end;
    std::string band;  // as drawn
  };
  const TCase cases[] = {
      {"everything fits: unchanged",
       640,
       480,
       true,
       11,
       10,
       false,
       {},
       TFolderEnd::None,
       "11,10  0x0008  solid 1  actor 5  zoom 1  mode 0"},
      {"the count whole, the mode dropped", 640, 480, true, 123, 45, false, 259, TFolderEnd::None,
       "123,45  0x4060  masked 12  actor 259 +1  zoom 1  type 259: 3 in this level"},
      {"160 x 120: the cell and its word",
       160,
       120,
       true,
       40,
       30,
       false,
       {},
       TFolderEnd::None,
       "40,30  0x0468"},
      {"160 x 120: the count in short", 160, 120, false, 0, 0, false, 7, TFolderEnd::None,
       "type 7: 1"},
      {"160 x 120: the notice in short, then the cell",
       160,
       120,
       true,
       40,
       30,
       false,
       {},
       TFolderEnd::Last,
       "last level  40,30"},
      {"320 x 240: what the cell holds",
       320,
       240,
       true,
       11,
       10,
       false,
       {},
       TFolderEnd::None,
       "11,10  0x0008  solid 1  actor 5  zoom 1"},
      {"320 x 240: the pointer outside the window",
       320,
       240,
       true,
       0,
       0,
       true,
       {},
       TFolderEnd::None,
       "pointer outside the window  zoom 1"},
      {"640 x 480: the notice and the count", 640, 480, false, 0, 0, false, 7, TFolderEnd::First,
       "first level of the folder  type 7: 1 in this level"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TOverlays o;
    o.inspector = c.inspector;
    o.inspectCol = c.col;
    o.inspectRow = c.row;
    o.pointerAway = c.away;
    o.highlight = c.highlight;
    o.folderEnd = c.end;
    TScreen s(map, TZoom{}, 0, 0, c.width, c.height);
    const TPixmap frame = Frame(s, map, *g, kModeSprites, o);
    // The expected band: the text drawn whole on the band colour.
    TSoftwareCanvas band(c.width, kBandHeight);
    band.SetColor(16, 16, 16);
    band.DrawRect(0, 0, static_cast<float>(c.width), kBandHeight);
    band.SetColor(255, 255, 255);
    band.DrawText(c.band, 4, 1);
    ASSERT_LE(4 + BuiltinFont().TextWidth(c.band), c.width);
    const int top = c.height - kBandHeight;
    for (int y = 0; y < kBandHeight; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(frame.ReadPixel(x, top + y), band.Pixels().ReadPixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(OverlaysTest, FitBandPlacesTheMostImportantFirstInTheLongestFormThatFits) {
  const TFont& font = BuiltinFont();
  // Shown in this order; ranks say what gives way.
  const std::vector<TBandField> fields = {
      {{"aaaa aaaa", "aa"}, 1}, {{"bbbbbbbbbbbb"}, 2}, {{"cc"}, 0}, {{"d"}, 3}};
  struct TCase {
    int letters;
    std::string text;
  };
  const TCase cases[] = {
      {40, "aaaa aaaa  bbbbbbbbbbbb  cc  d"},
      {29, "aaaa aaaa  bbbbbbbbbbbb  cc"},
      // b does not fit beside the others, d after it still does.
      {20, "aaaa aaaa  cc  d"},
      {9, "aa  cc  d"},
      {2, "cc"},
      {1, "d"},
      {0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(FitBand(fields, c.letters * 8, font), c.text);
  }
}

// The bounding box of the pixels that differ between two frames.
struct TBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
};
TBox Differences(const TPixmap& a, const TPixmap& b) {
  TBox box;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.ReadPixel(x, y) == b.ReadPixel(x, y)) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

// Whether (x, y) lies on the outline `out` pixels outside `box`.
bool OnRing(const TBox& box, int out, int x, int y) {
  const bool inX = x >= box.x0 - out && x <= box.x1 + out;
  const bool inY = y >= box.y0 - out && y <= box.y1 + out;
  return inX && inY &&
         (x == box.x0 - out || x == box.x1 + out || y == box.y0 - out || y == box.y1 + out);
}

TEST(OverlaysTest, HighlightFramesAreWhiteThenBlackRightAroundEachDrawnPicture) {
  const TVantorMap map = Level();
  const auto g = Graphics();
  struct TCase {
    int zoom;
    uint8_t mode;
    uint16_t type;
  };
  // Type 7's image, the placeholder of type 5, and the placeholder of 7 in mode 2; zoom 3 has
  // cells 24.04 pixels wide.
  const TCase cases[] = {{1, kModeSprites, 7}, {2, kModeSprites, 7}, {3, kModeSprites, 7},
                         {4, kModeSprites, 7}, {3, kModeSprites, 5}, {3, kModePlaceholders, 7}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " mode " << int{c.mode});
    // Where the first actor of the type is drawn: its picture alone, on the clear colour.
    TVantorMap alone = map;
    alone.TileMap.assign(alone.TileMap.size(), 0);
    for (const TVantorActorStruct& a : map.Actors) {
      if (a.ActorType == c.type) {
        alone.Actors = {a};
        break;
      }
    }
    TScreen empty(alone, c.zoom, 5, 5);
    DrawLevelScene(empty.draw, alone, empty.view, *g, c.mode);
    const TPixmap drawn = empty.canvas.Pixels();
    empty.canvas.Cls();
    const TBox picture = Differences(drawn, empty.canvas.Pixels());
    ASSERT_GE(picture.x1, picture.x0);

    const TPixmap plain = LevelFrame(map, *g, c.mode, c.zoom, 5, 5);
    TScreen lit(map, c.zoom, 5, 5);
    TOverlays o;
    o.highlight = c.type;
    const TPixmap framed = Frame(lit, map, *g, c.mode, o);
    for (int y = picture.y0 - 4; y <= picture.y1 + 4; ++y) {
      for (int x = picture.x0 - 4; x <= picture.x1 + 4; ++x) {
        uint32_t expected = plain.ReadPixel(x, y);
        if (OnRing(picture, 1, x, y)) expected = kWhite;
        if (OnRing(picture, 2, x, y)) expected = kBlack;
        ASSERT_EQ(framed.ReadPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(OverlaysTest, HighlightFramesOnlyTheSelectedType) {
  const TVantorMap map = Level();
  const auto g = Graphics();
  const TPixmap plain = LevelFrame(map, *g, kModeSprites, 1);
  TScreen lit(map, 1);
  TOverlays o;
  o.highlight = 9;
  const TPixmap framed = Frame(lit, map, *g, kModeSprites, o);
  // Type 9's placeholder at (20, 5) is framed; nothing else changes above the band.
  TPixmap above(kViewWidth, kViewHeight - kBandHeight);
  TPixmap plainAbove(kViewWidth, kViewHeight - kBandHeight);
  for (int y = 0; y < above.Height(); ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      above.WritePixel(x, y, framed.ReadPixel(x, y));
      plainAbove.WritePixel(x, y, plain.ReadPixel(x, y));
    }
  }
  const TBox changed = Differences(above, plainAbove);
  EXPECT_EQ(changed.x0, 20 * 8 - 2);
  EXPECT_EQ(changed.y0, 5 * 8 - 2);
  EXPECT_EQ(changed.x1, 20 * 8 + 9);
  EXPECT_EQ(changed.y1, 5 * 8 + 9);
  // A number is framed by its text's extent: 305 in mode 1 is 24 x 16.
  TVantorMap numbers = map;
  numbers.Actors = {{305, 3, 3}};
  TScreen n(numbers, 1);
  o.highlight = 305;
  const TPixmap numbered = Frame(n, numbers, *g, kModeNumbers, o);
  EXPECT_EQ(numbered.ReadPixel(23, 23), kWhite);
  EXPECT_EQ(numbered.ReadPixel(22, 22), kBlack);
  EXPECT_EQ(numbered.ReadPixel(48, 40), kWhite);
  EXPECT_EQ(numbered.ReadPixel(49, 41), kBlack);
}

TEST(OverlaysTest, GridLinesEveryCellFromZoom2AndEvery8CellsBelow) {
  TVantorMap map = Level();
  const auto g = Graphics();
  struct TCase {
    int zoom;
    int col, row;
    int firstX, firstY, step;  // window pixels
  };
  // At zoom 1 from column 3 the first line is map column 8's, 40 pixels in.
  const TCase cases[] = {
      {1, 3, 0, 40, 0, 64}, {1, 0, 5, 0, 24, 64}, {2, 0, 0, 0, 0, 16}, {4, 7, 1, 0, 0, 32}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.zoom);
    TScreen s(map, c.zoom, c.col, c.row);
    TOverlays o;
    o.grid = true;
    const TPixmap grid = Frame(s, map, *g, kModeNumbers, o);
    const int y = kViewHeight / 2 + 3;  // on no horizontal line
    for (int x = 0; x < kViewWidth; ++x) {
      const bool line = x >= c.firstX && (x - c.firstX) % c.step == 0;
      ASSERT_EQ(grid.ReadPixel(x, y) == kGrid, line) << x;
    }
    const int x = c.firstX + 3;
    for (int yy = 0; yy < kViewHeight; ++yy) {
      const bool line = yy >= c.firstY && (yy - c.firstY) % c.step == 0;
      ASSERT_EQ(grid.ReadPixel(x, yy) == kGrid, line) << yy;
    }
  }
  // Lines end with the map: a map of 10 x 6 cells at zoom 2 has them over 160 x 96 pixels,
  // and its border just outside.
  map.MapWidth = 10;
  map.MapHeight = 6;
  TScreen s(map, 2);
  TOverlays o;
  o.grid = true;
  const TPixmap small = Frame(s, map, *g, kModeNumbers, o);
  EXPECT_EQ(small.ReadPixel(144, 95), kGrid);
  EXPECT_EQ(small.ReadPixel(144, 96), kBorder);
  EXPECT_EQ(small.ReadPixel(144, 97), kClear);
  EXPECT_EQ(small.ReadPixel(159, 80), kGrid);
  EXPECT_EQ(small.ReadPixel(160, 80), kBorder);
  EXPECT_EQ(small.ReadPixel(161, 80), kClear);
}

// Where the map ends, the grid draws a line on the first pixels of the clear colour past it,
// at zoom-out and in windows larger than the map, and only there.
TEST(OverlaysTest, GridDrawsTheMapsBorderJustOutsideIt) {
  const auto g = Graphics();
  struct TCase {
    const char* what = "";
    uint16_t mapWidth = 0, mapHeight = 0;
    TZoom zoom;
    int col = 0, row = 0, width = 0, height = 0;
  };
  const TCase cases[] = {
      {"zoom 1/8", 100, 80, {1, 8}, 0, 0, kViewWidth, kViewHeight},
      {"zoom 1/2", 100, 80, {1, 2}, 0, 0, kViewWidth, kViewHeight},
      {"a window larger than the map, zoom 3", 10, 6, {3, 1}, 0, 0, 900, 700},
      {"the view at the map's far corner", 100, 80, {1, 1}, 90, 75, 900, 700},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TVantorMap map = MapOfSize(c.mapWidth, c.mapHeight, 8);  // solid tile 1 everywhere
    TScreen plain(map, c.zoom, c.col, c.row, c.width, c.height);
    DrawLevelScene(plain.draw, map, plain.view, *g, kModeSprites);
    // The map ends where the clear colour begins.
    int right = 0;
    while (plain.At(right, 0) == kTile) ++right;
    int bottom = 0;
    while (plain.At(0, bottom) == kTile) ++bottom;
    ASSERT_LT(right + 1, c.width);
    ASSERT_LT(bottom + 1, c.height);
    ASSERT_EQ(plain.At(right, bottom), kClear);

    TScreen s(map, c.zoom, c.col, c.row, c.width, c.height);
    TOverlays o;
    o.grid = true;
    const TPixmap grid = Frame(s, map, *g, kModeSprites, o);
    for (int y = 0; y <= bottom; ++y) ASSERT_EQ(grid.ReadPixel(right, y), kBorder) << y;
    for (int x = 0; x <= right; ++x) ASSERT_EQ(grid.ReadPixel(x, bottom), kBorder) << x;
    // Beyond the line the clear colour, as without the grid.
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (x <= right && y <= bottom) continue;
        if (x == right || y == bottom) continue;
        ASSERT_EQ(grid.ReadPixel(x, y), kClear) << x << "," << y;
      }
    }
  }
}

TEST(OverlaysTest, BandAndHelpPanelLieInsideTheWindow) {
  const TVantorMap map = Level();
  const auto g = Graphics();
  TScreen s(map, 1);
  TOverlays o;
  o.inspector = true;
  const TPixmap band = Frame(s, map, *g, kModeSprites, o);
  for (int x : {0, 1, 2, 3, kViewWidth - 1}) {
    EXPECT_EQ(band.ReadPixel(x, kViewHeight - kBandHeight), kBand);
    EXPECT_EQ(band.ReadPixel(x, kViewHeight - 1), kBand);
  }
  EXPECT_EQ(band.ReadPixel(0, kViewHeight - kBandHeight - 1), kTile);

  TScreen h(map, 1);
  o = {};
  o.help = true;
  const TBox panel =
      Differences(Frame(h, map, *g, kModeSprites, o), LevelFrame(map, *g, kModeSprites, 1));
  // A white border that the window holds whole, around a panel of the band colour.
  EXPECT_GT(panel.x0, 0);
  EXPECT_GT(panel.y0, 0);
  EXPECT_LT(panel.x1, kViewWidth - 1);
  EXPECT_LT(panel.y1, kViewHeight - 1);
  EXPECT_EQ(h.At(panel.x0, panel.y0), kWhite);
  EXPECT_EQ(h.At(panel.x1, panel.y1), kWhite);
  EXPECT_EQ(h.At(panel.x0 + 1, panel.y0 + 1), kBand);
}

// Every word of `lines`, in order.
std::vector<std::string> Words(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const std::string& line : lines) {
    size_t from = 0;
    while (from < line.size()) {
      size_t end = line.find(' ', from);
      if (end == std::string::npos) end = line.size();
      if (end > from) words.push_back(line.substr(from, end - from));
      from = end + 1;
    }
  }
  return words;
}

// The help panel lies inside the window at every size, each page with its border whole, and
// its pages together hold every action with its effect, no word cut.
TEST(OverlaysTest, HelpPanelFitsTheWindowInColumnsOrPages) {
  const TVantorMap map = Level();
  const auto g = Graphics();
  const TFont& font = BuiltinFont();
  struct TCase {
    int width, height;
    size_t pages;  // 1: whole
  };
  const TCase cases[] = {
      {640, 480, 1},   // the table, as it always was
      {1024, 300, 1},  // two columns
      {640, 240, 3},   // pages of the table
      {320, 240, 6},   // pages of actions with their effects below
      {320, 480, 2},  {160, 120, 21}, {kMinViewWidth, 4096, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const std::vector<std::vector<std::string>> pages = HelpPages(c.width, c.height, font);
    ASSERT_EQ(pages.size(), c.pages);
    std::vector<std::string> all;
    for (const std::vector<std::string>& page : pages) {
      ASSERT_GE(page.size(), 2u);
      EXPECT_EQ(page.front(), "Keys and pointer");
      all.insert(all.end(), page.begin(), page.end());
    }
    // Every help line's words, the action's then the effect's, follow one another.
    const std::vector<std::string> words = Words(all);
    for (const THelpLine& line : HelpLines()) {
      const std::vector<std::string> wanted =
          Words({std::string(line.action) + " " + std::string(line.effect)});
      EXPECT_NE(std::search(words.begin(), words.end(), wanted.begin(), wanted.end()), words.end())
          << line.action;
    }
    TScreen plain(map, TZoom{}, 0, 0, c.width, c.height);
    DrawLevelScene(plain.draw, map, plain.view, *g, kModeSprites);
    for (size_t page = 0; page < pages.size(); ++page) {
      SCOPED_TRACE(page);
      TScreen s(map, TZoom{}, 0, 0, c.width, c.height);
      TOverlays o;
      o.help = true;
      o.helpPage = static_cast<int>(page);
      const TBox panel = Differences(Frame(s, map, *g, kModeSprites, o), plain.canvas.Pixels());
      EXPECT_GT(panel.x0, 0);
      EXPECT_GT(panel.y0, 0);
      EXPECT_LT(panel.x1, c.width - 1);
      EXPECT_LT(panel.y1, c.height - 1);
      EXPECT_EQ(s.At(panel.x0, panel.y0), kWhite);
      EXPECT_EQ(s.At(panel.x1, panel.y1), kWhite);
      EXPECT_EQ(s.At(panel.x0 + 1, panel.y0 + 1), kBand);
      for (const std::string& line : pages[page]) {
        EXPECT_LE(font.TextWidth(line), panel.x1 - panel.x0 + 1 - 16) << line;
      }
      if (pages.size() > 1) {
        const std::string of = std::to_string(page + 1) + "/" + std::to_string(pages.size());
        EXPECT_EQ(pages[page].back(),
                  (page + 1 < pages.size() ? "H: more (" : "H: close (") + of + ")");
      }
    }
    // A page past the last shows the last, as after the window shrank.
    TScreen last(map, TZoom{}, 0, 0, c.width, c.height);
    TScreen past(map, TZoom{}, 0, 0, c.width, c.height);
    TOverlays o;
    o.help = true;
    o.helpPage = static_cast<int>(pages.size()) - 1;
    const TPixmap lastFrame = Frame(last, map, *g, kModeSprites, o);
    o.helpPage = static_cast<int>(pages.size()) + 3;
    EXPECT_TRUE(Frame(past, map, *g, kModeSprites, o) == lastFrame);
  }
}

}  // namespace
}  // namespace vantor
