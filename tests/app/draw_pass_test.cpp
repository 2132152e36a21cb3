#include "app/draw_pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
constexpr uint32_t kWhite = Argb(255, 255, 255, 255);

// Solid tile k, texel (u, v): red k % 256, green 8u + v, blue 100 + k / 256. Every texel of
// every frame has its own colour.
uint32_t SolidTexel(int k, int u, int v) {
  return Argb(255, static_cast<uint8_t>(k), static_cast<uint8_t>(8 * u + v),
              static_cast<uint8_t>(100 + k / 256));
}
// Masked tile k: transparent in its left half; texel (u, v) of the right half: red k % 256,
// green 100 + 8u + v, blue 200 + k / 256.
uint32_t MaskedTexel(int k, int u, int v) {
  if (u < 4) return Argb(0, 1, 2, 3);
  return Argb(255, static_cast<uint8_t>(k), static_cast<uint8_t>(100 + 8 * u + v),
              static_cast<uint8_t>(200 + k / 256));
}
// Placeholder cell t: a block of one colour.
uint32_t PlaceholderColour(int t) {
  return Argb(255, static_cast<uint8_t>(t), 50, static_cast<uint8_t>(60 + t / 256));
}

TImagePtr Frames(int count, uint32_t (*texel)(int, int, int)) {
  TPixmap strip(8, 8 * count);
  for (int k = 0; k < count; ++k) {
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) strip.WritePixel(u, 8 * k + v, texel(k, u, v));
    }
  }
  return LoadImageFrames(strip, 8, 8, 0, count);
}

uint32_t PlaceholderTexel(int t, int, int) {
  return PlaceholderColour(t);
}

// An actor image of w x h with handle (hx, hy): opaque colour `argb`, except a transparent
// texel column 1.
TImagePtr ActorImage(int w, int h, int hx, int hy, uint32_t argb) {
  TPixmap pixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixmap.WritePixel(x, y, x == 1 ? 0 : argb);
  }
  TImagePtr image = ImageFromPixmap(pixmap);
  image->SetHandle(hx, hy);
  return image;
}

constexpr uint32_t kActor7 = Argb(255, 10, 20, 30);
constexpr uint32_t kWide = Argb(255, 40, 50, 60);

std::unique_ptr<TLevelGraphics> Graphics() {
  auto g = std::make_unique<TLevelGraphics>();
  g->solidTiles = Frames(2000, SolidTexel);
  g->maskedTiles = Frames(1000, MaskedTexel);
  g->placeholders = Frames(kActorTypes, PlaceholderTexel);
  g->actorImages[7] = ActorImage(16, 8, 4, 8, kActor7);
  g->actorImages[8] = ActorImage(48, 8, 0, 0, kWide);
  return g;
}

void SetCell(TVantorMap& map, int x, int y, uint16_t word) {
  map.TileMap[static_cast<size_t>(x) + static_cast<size_t>(y) * map.MapWidth] = word;
}

// ---- tiles ----------------------------------------------------------------------------

TEST(DrawPassTest, CellWordsPickTheirTileAndFrameAtEveryZoom) {
  TVantorMap map = MapOfSize(100, 70);
  struct TCell {
    int x;
    uint16_t word;
    bool solid;  // else masked
    int frame;   // -1: nothing drawn
  };
  const TCell cells[] = {{0, 8, true, 1},          {1, 15992, true, 1999}, {2, 15999, true, 1999},
                         {3, 16000, false, 0},     {4, 16040, false, 1},   {5, 55999, false, 999},
                         {6, 56000, false, -1},    {7, 65535, false, -1},  {8, 0, false, -1},
                         {9, 8 * 1234, true, 1234}};
  for (const TCell& c : cells) {
    SetCell(map, c.x, 0, c.word);
    SetCell(map, c.x, 1, c.word);  // and once more on the next row
  }
  const auto graphics = Graphics();
  for (int zoom = 1; zoom <= 4; ++zoom) {
    SCOPED_TRACE(zoom);
    TScreen screen(map, zoom);
    DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
    EXPECT_EQ(screen.canvas.Flips(), 1);
    for (const TCell& c : cells) {
      SCOPED_TRACE(c.word);
      for (int r = 0; r < 2; ++r) {
        for (int v = 0; v < 8; ++v) {
          for (int u = 0; u < 8; ++u) {
            uint32_t expected = kClear;
            if (c.frame >= 0 && c.solid) expected = SolidTexel(c.frame, u, v);
            if (c.frame >= 0 && !c.solid && u >= 4) expected = MaskedTexel(c.frame, u, v);
            ASSERT_EQ(screen.Texel(c.x, r, u, v), expected) << "u " << u << " v " << v;
          }
        }
      }
    }
  }
}

TEST(DrawPassTest, TilesStopAtTheLastWholeCellOfTheView) {
  TVantorMap map = MapOfSize(100, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) SetCell(map, x, y, 8);
  }
  const auto graphics = Graphics();
  struct TCase {
    int zoom;
    int lastCol, lastRow;  // last cells in view
  };
  for (const TCase& c : {TCase{1, 79, 59}, TCase{2, 39, 29}, TCase{3, 25, 19}, TCase{4, 19, 14}}) {
    SCOPED_TRACE(c.zoom);
    TScreen screen(map, c.zoom);
    DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
    EXPECT_EQ(screen.Texel(c.lastCol, c.lastRow, 7, 7), SolidTexel(1, 7, 7));
  }
  // At zoom 3 the 26 columns end at 26 * 8 * 640 / 213 = 625.2 pixels; the strip to the
  // right shows the clear colour.
  TScreen screen(map, 3);
  DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
  EXPECT_EQ(screen.At(624, 10), SolidTexel(1, 7, 3));
  for (int x = 625; x < 640; ++x) EXPECT_EQ(screen.At(x, 10), kClear) << x;
}

TEST(DrawPassTest, ViewOriginShiftsTheCellsAndTheMapEdgeEndsThem) {
  TVantorMap map = MapOfSize(100, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) SetCell(map, x, y, static_cast<uint16_t>(8 * (1 + x + y)));
  }
  const auto graphics = Graphics();
  // The origin at the right and bottom edges (maximum 20, 20): cell (99, 79) is the last one.
  TScreen screen(map, 1, 20, 20);
  DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
  EXPECT_EQ(screen.Texel(0, 0, 0, 0), SolidTexel(1 + 20 + 20, 0, 0));
  EXPECT_EQ(screen.Texel(79, 59, 3, 5), SolidTexel(1 + 99 + 79, 3, 5));

  // A map smaller than the view: the rest of the window shows the clear colour, and the
  // cells of an incomplete last row (in TileMap but beyond MapHeight) are never drawn.
  TVantorMap small = MapOfSize(10, 2);
  small.TileMap.assign(25 + 4, 8);  // 2 whole rows of 10, then 5 cells of a third
  TScreen s2(small, 2);
  DrawLevel(s2.draw, small, s2.view, *graphics, kModeSprites);
  EXPECT_EQ(s2.Texel(9, 1, 7, 7), SolidTexel(1, 7, 7));
  EXPECT_EQ(s2.Texel(10, 0, 0, 0), kClear);
  EXPECT_EQ(s2.Texel(0, 2, 0, 0), kClear);
}

TEST(DrawPassTest, MissingOrShortTileImagesDrawNothingForTheirCells) {
  TVantorMap map = MapOfSize(10, 10);
  SetCell(map, 0, 0, 8 * 1999);
  SetCell(map, 1, 0, 16000 + 40 * 999);
  SetCell(map, 2, 0, 8 * 3);
  SetCell(map, 3, 0, 16000 + 40 * 3);
  auto graphics = Graphics();
  // Images with too few frames for the high cells; an absent masked image.
  graphics->solidTiles = Frames(10, SolidTexel);
  graphics->maskedTiles.reset();
  TScreen screen(map, 1);
  DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
  EXPECT_EQ(screen.Texel(0, 0, 0, 0), kClear);
  EXPECT_EQ(screen.Texel(1, 0, 6, 0), kClear);
  EXPECT_EQ(screen.Texel(2, 0, 0, 0), SolidTexel(3, 0, 0));
  EXPECT_EQ(screen.Texel(3, 0, 6, 0), kClear);
}

// ---- actors ---------------------------------------------------------------------------

// The pixels a number is drawn with, on an empty canvas of the screen's zoom.
TPixmap NumberAlone(const std::string& digits, float x, float y, int zoom) {
  TVantorMap map = MapOfSize(1, 1);
  TScreen screen(map, zoom);
  screen.canvas.Cls();
  screen.draw.VDrawText(digits, x, y, 0, 0);
  return screen.canvas.Pixels();
}

// True when the box (x, y, w, h) of two pictures is the same.
bool SameBox(const TPixmap& a, const TPixmap& b, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (a.ReadPixel(i, j) != b.ReadPixel(i, j)) return false;
    }
  }
  return true;
}

TEST(DrawPassTest, DisplayModesChooseImagePlaceholderOrNumber) {
  // Type 7 has an image (handle (4, 8)), 9 has none, 304 has no slot and no placeholder.
  TVantorMap map = MapOfSize(100, 100);
  map.Actors = {{7, 2, 3}, {9, 6, 3}, {304, 10, 3}};
  enum TShown { kImage, kCell, kNumber };
  struct TCase {
    uint8_t mode;
    bool sheet;
    TShown a7, a9, a304;
  };
  const TCase cases[] = {
      {kModeSprites, true, kImage, kCell, kNumber},
      {kModeNumbers, true, kNumber, kNumber, kNumber},
      {kModePlaceholders, true, kCell, kCell, kNumber},
      {kModeSprites, false, kNumber, kNumber, kNumber},
      {kModePlaceholders, false, kNumber, kNumber, kNumber},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int{c.mode} << " sheet " << c.sheet);
    auto graphics = Graphics();
    if (!c.sheet) graphics->placeholders.reset();
    TScreen screen(map, 2);
    DrawLevel(screen.draw, map, screen.view, *graphics, c.mode);
    const TPixmap& px = screen.canvas.Pixels();
    auto check = [&](TShown shown, int type, int cx, int cy) {
      SCOPED_TRACE(type);
      const std::string digits = std::to_string(type);
      const int x = cx * 16;
      const int y = cy * 16;
      switch (shown) {
        case kImage:
          // Left edge at x - 4 * 2, top at y - 8 * 2; texel column 1 is transparent.
          EXPECT_EQ(screen.At(x - 8, y - 16), kActor7);
          EXPECT_EQ(screen.At(x - 9, y - 16), kClear);
          EXPECT_EQ(screen.At(x - 8, y - 17), kClear);
          EXPECT_EQ(screen.At(x - 6, y - 10), kClear);
          EXPECT_EQ(screen.At(x + 23, y - 1), kActor7);
          EXPECT_EQ(screen.At(x + 24, y - 1), kClear);
          EXPECT_EQ(screen.At(x, y), kClear);
          break;
        case kCell:
          EXPECT_EQ(screen.At(x, y), PlaceholderColour(type));
          EXPECT_EQ(screen.At(x + 15, y + 15), PlaceholderColour(type));
          EXPECT_EQ(screen.At(x + 16, y + 15), kClear);
          break;
        case kNumber: {
          const int w = 8 * static_cast<int>(digits.size()) * 2;
          EXPECT_TRUE(SameBox(px, NumberAlone(digits, cx * 8.0f, cy * 8.0f, 2), x, y, w, 32));
          bool anyWhite = false;
          for (int j = y; j < y + 32; ++j) {
            for (int i = x; i < x + w; ++i) anyWhite |= screen.At(i, j) == kWhite;
          }
          EXPECT_TRUE(anyWhite);
          break;
        }
      }
    };
    check(c.a7, 7, 2, 3);
    check(c.a9, 9, 6, 3);
    check(c.a304, 304, 10, 3);
  }
}

TEST(DrawPassTest, ActorsCoverTilesInArrayOrderAndShowTilesThroughTransparency) {
  TVantorMap map = MapOfSize(100, 100);
  for (int x = 0; x < 10; ++x) SetCell(map, x, 2, 8 * 5);
  // Two actors on one cell: the later one is drawn over the earlier.
  map.Actors = {{20, 4, 2}, {21, 4, 2}, {7, 8, 3}};
  const auto graphics = Graphics();
  TScreen screen(map, 1);
  DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
  EXPECT_EQ(screen.At(32, 16), PlaceholderColour(21));
  EXPECT_EQ(screen.At(39, 23), PlaceholderColour(21));
  // The image of type 7 stands on cell (8, 3) with handle (4, 8): it covers row 2 from
  // x = 60; its transparent column 61 shows the tile there.
  EXPECT_EQ(screen.At(60, 16), kActor7);
  EXPECT_EQ(screen.At(61, 16), SolidTexel(5, 61 % 8, 0));
  EXPECT_EQ(screen.At(62, 16), kActor7);
}

TEST(DrawPassTest, ActorsOutsideTheViewAreDrawnAndClipped) {
  TVantorMap map = MapOfSize(200, 200);
  // With the origin at column 10, an actor at column 5 is drawn at x = -40: a placeholder
  // cell there is invisible, a 48-pixel-wide image reaches 8 pixels into the window.
  map.Actors = {{9, 5, 0}, {8, 5, 2}, {12, 12, 65535}, {300, 65535, 65535}};
  const auto graphics = Graphics();
  for (int zoom : {1, 2}) {
    SCOPED_TRACE(zoom);
    TScreen screen(map, zoom, 10, 0);
    DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
    for (int x = 0; x < 8 * zoom; ++x) {
      EXPECT_EQ(screen.At(x, 0), kClear);
      EXPECT_EQ(screen.At(x, 16 * zoom), kWide);
    }
    EXPECT_EQ(screen.At(8 * zoom, 16 * zoom), kClear);
  }
}

// ---- draw calls ----------------------------------------------------------------------------

TEST(DrawPassTest, OneDrawPerNonEmptyCellInViewAndPerActor) {
  class TCounting final : public TDrawLayer {
   public:
    int Width() const override { return kViewWidth; }
    int Height() const override { return kViewHeight; }
    void Cls() override { ++clears; }
    void DrawImage(const TImage&, float, float, int) override { ++images; }
    void DrawText(std::string_view, float, float) override { ++texts; }
    void DrawRect(float, float, float, float) override {}
    void Flip() override { ++flips; }
    TPixmapPtr Grab(int, int, int, int) override { return nullptr; }
    int clears = 0, images = 0, texts = 0, flips = 0;
  };
  TVantorMap map = MapOfSize(128, 256);
  for (size_t i = 0; i < map.TileMap.size() - 4; ++i) {
    map.TileMap[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 8 : 16000);
  }
  for (int i = 0; i < 300; ++i) {
    map.Actors.push_back({static_cast<uint16_t>(20 + i), static_cast<uint16_t>(i), 3});
  }
  const auto graphics = Graphics();
  TCounting layer;
  TVirtualDraw draw(layer);
  TViewport view(draw, kViewWidth, kViewHeight, TZoom{}, map);
  view.ScrollBy(7, 9);
  DrawLevel(draw, map, view, *graphics, kModeSprites);
  int nonEmpty = 0;
  for (int y = 9; y < 69; ++y) {
    for (int x = 7; x < 87; ++x)
      nonEmpty += map.TileMap[static_cast<size_t>(x) + static_cast<size_t>(y) * 128] != 0;
  }
  const int numbers = 16;  // types 304 to 319
  EXPECT_EQ(layer.clears, 1);
  EXPECT_EQ(layer.images, nonEmpty + 300 - numbers);
  EXPECT_EQ(layer.texts, numbers);
  EXPECT_EQ(layer.flips, 1);
}

// At zoom 1/k a cell is 8 / k window pixels across and window pixel p of it (from its left
// edge) takes texel floor((p + 0.5) k): at 1/8 the one pixel takes texel 4, at 1/4 texels 2
// and 6, at 1/2 texels 1, 3, 5 and 7. Actors stand at their cells' corners at the same scale.
TEST(DrawPassTest, ZoomOutDrawsEachCellAtScaleOneOverK) {
  TVantorMap map = MapOfSize(700, 500);
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 700; ++x) {
      // Solid tiles and masked ones in turn, each cell its own frame.
      const int n = x + 7 * y;
      SetCell(map, x, y,
              static_cast<uint16_t>(n % 2 == 0 ? 8 * (1 + n % 1999) : 16000 + 40 * (n % 1000)));
    }
  }
  map.Actors.push_back({7, 20, 10});  // 16 x 8 with handle (4, 8), column 1 transparent
  const auto graphics = Graphics();
  for (const int k : {2, 4, 8}) {
    SCOPED_TRACE(k);
    TScreen screen(map, TZoom{1, k}, 4, 2);
    screen.view.Clamp();
    ASSERT_EQ(screen.view.ViewCol(), 4);
    ASSERT_EQ(screen.view.ViewRow(), 2);
    const int cell = 8 / k;
    DrawLevel(screen.draw, map, screen.view, *graphics, kModeSprites);
    // The actor's left edge is at (20 - 4) * 8 / k - 4 / k, its top at (10 - 2) * 8 / k - 8 / k.
    const double actorL = (16.0 * 8 - 4) / k, actorT = (8.0 * 8 - 8) / k;
    for (int y = 0; y < kViewHeight; ++y) {
      for (int x = 0; x < kViewWidth; ++x) {
        const int col = 4 + x / cell, row = 2 + y / cell;
        const int u = (x % cell) * k + k / 2, v = (y % cell) * k + k / 2;
        uint32_t want = kClear;
        if (col < 700 && row < 500) {
          const int n = col + 7 * row;
          want = n % 2 == 0 ? SolidTexel(1 + n % 1999, u, v) : MaskedTexel(n % 1000, u, v);
          if (want >> 24 == 0) want = kClear;
        }
        const double au = (x + 0.5 - actorL) * k, av = (y + 0.5 - actorT) * k;
        if (au >= 0 && au < 16 && av >= 0 && av < 8 && static_cast<int>(au) != 1) want = kActor7;
        ASSERT_EQ(screen.At(x, y), want) << "pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vantor
