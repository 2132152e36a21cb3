#include "app/overlays.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "graphics/level_graphics.h"
#include "platform/draw_layer.h"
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

TImagePtr Solid(int w, int h, int count, uint32_t argb) {
  TPixmap strip(w, h * count);
  for (int y = 0; y < strip.Height(); ++y) {
    for (int x = 0; x < w; ++x) strip.WritePixel(x, y, argb);
  }
  return LoadImageFrames(strip, w, h, 0, count);
}

std::unique_ptr<TLevelGraphics> Graphics() {
  auto g = std::make_unique<TLevelGraphics>();
  g->SolidTiles = Solid(8, 8, 2000, kTile);
  g->Placeholders = Solid(8, 8, kActorTypes, Argb(255, 200, 0, 0));
  g->ActorImages[7] = Solid(20, 12, 1, kActor);
  g->ActorImages[7]->SetHandle(6, 4);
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
  TViewState view;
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
  // Lines end with the map: a map of 10 x 6 cells at zoom 2 has them over 160 x 96 pixels.
  map.MapWidth = 10;
  map.MapHeight = 6;
  TScreen s(map, 2);
  TOverlays o;
  o.grid = true;
  const TPixmap small = Frame(s, map, *g, kModeNumbers, o);
  EXPECT_EQ(small.ReadPixel(144, 95), kGrid);
  EXPECT_EQ(small.ReadPixel(144, 96), kClear);
  EXPECT_EQ(small.ReadPixel(159, 80), kGrid);
  EXPECT_EQ(small.ReadPixel(160, 80), kClear);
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

}  // namespace
}  // namespace vantor
