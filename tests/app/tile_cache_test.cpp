#include "app/tile_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "platform/draw_layer.h"
#include "platform/image.h"

namespace vantor {
namespace {

// Every texel of every tile its own colour; the masked tiles transparent in their left half.
TImagePtr Tiles(int count, bool masked) {
  TPixmap strip(8, 8 * count);
  for (int k = 0; k < count; ++k) {
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) {
        const uint32_t argb =
            masked && u < 4 ? Argb(0, 9, 9, 9)
                            : Argb(255, static_cast<uint8_t>(k), static_cast<uint8_t>(8 * u + v),
                                   static_cast<uint8_t>((masked ? 128 : 0) + k / 256));
        strip.WritePixel(u, 8 * k + v, argb);
      }
    }
  }
  return LoadImageFrames(strip, 8, 8, 0, count);
}

std::unique_ptr<TLevelGraphics> Graphics() {
  auto g = std::make_unique<TLevelGraphics>();
  g->solidTiles = Tiles(2000, false);
  g->maskedTiles = Tiles(1000, true);
  return g;
}

// A level of `width` x `height` cells: solid and masked tiles, empty cells and words past the
// tiles; an actor image on top so that what follows the tiles is drawn too.
TVantorMap Level(uint16_t width, uint16_t height) {
  TVantorMap map;
  map.MapWidth = width;
  map.MapHeight = height;
  map.TileMap.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < map.TileMap.size(); ++i) {
    const auto n = static_cast<int>(i * 7919 % 4001);
    map.TileMap[i] = n < 1900   ? static_cast<uint16_t>(8 * (1 + n))
                     : n < 3800 ? static_cast<uint16_t>(16000 + 40 * (n - 1900) / 2)
                     : n < 3900 ? 0
                                : 60000;
  }
  map.Actors.push_back({3, 5, 5});
  return map;
}

struct TFrame {
  std::unique_ptr<TSoftwareCanvas> canvas;
  bool cached = false;
};

// The frame of the draw pass at a window size, zoom and origin, with blocks or cell by cell.
TFrame Draw(const TVantorMap& map, const TLevelGraphics& graphics, int w, int h, TZoom zoom,
            int col, int row, TTileCache* tiles) {
  TFrame f{std::make_unique<TSoftwareCanvas>(w, h)};
  TVirtualDraw draw(*f.canvas);
  TViewport view(draw, w, h, zoom, map);
  draw.SetClsColorPacked(0x800080);
  view.MoveTo(col, row);
  f.cached = tiles && [&] {
    f.canvas->Cls();
    return tiles->DrawTiles(draw, map, view, graphics);
  }();
  DrawLevel(draw, map, view, graphics, kModePlaceholders, tiles);
  return f;
}

TEST(TileCache, BlocksShowTheCellsPixelForPixel) {
  const auto graphics = Graphics();
  struct TCase {
    const char* what = "";
    uint16_t width = 0, height = 0;
    int w = 0, h = 0;
    TZoom zoom;
    int col = 0, row = 0;
    bool cached = false;
  };
  const TCase cases[] = {
      {"1/8, the whole level", 256, 128, 1920, 1080, {1, 8}, 0, 0, true},
      {"1/4, odd size: strips right and below", 700, 300, 801, 601, {1, 4}, 37, 3, true},
      {"1/2 from an origin inside a block", 600, 400, 1001, 999, {1, 2}, 70, 65, true},
      {"1, 1920 x 1080", 256, 200, 1920, 1080, {1, 1}, 5, 9, true},
      {"2, 1920 x 1082: a strip below", 300, 300, 1920, 1082, {2, 1}, 100, 200, true},
      {"2, 1921 x 1083: 1921 / 960 is no whole number", 300, 300, 1921, 1083, {2, 1}, 0, 0, false},
      {"3 when it is exactly 3", 256, 128, 1920, 1080, {3, 1}, 10, 10, false},  // 80 x 45 cells
      {"1/8, a map narrower than the view", 40, 800, 640, 480, {1, 8}, 0, 100, true},
      {"1/8, a level of 8192 x 4", 8192, 4, 1920, 1080, {1, 8}, 3000, 0, true},
      {"1, 640 x 480: cell by cell", 256, 128, 640, 480, {1, 1}, 0, 0, false},
      {"3 at 2000 x 1500: 2000 / 666 is no whole number",
       300,
       300,
       2000,
       1500,
       {3, 1},
       0,
       0,
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TVantorMap map = Level(c.width, c.height);
    TTileCache tiles;
    const TFrame cached = Draw(map, *graphics, c.w, c.h, c.zoom, c.col, c.row, &tiles);
    const TFrame cells = Draw(map, *graphics, c.w, c.h, c.zoom, c.col, c.row, nullptr);
    EXPECT_EQ(cached.cached, c.cached);
    EXPECT_TRUE(cached.canvas->Pixels() == cells.canvas->Pixels());
  }
}

TEST(TileCache, BlocksFollowAnEditedLevelAndTheZoom) {
  const auto graphics = Graphics();
  TVantorMap map = Level(300, 200);
  TTileCache tiles;
  Draw(map, *graphics, 1024, 768, {1, 4}, 0, 0, &tiles);
  ASSERT_TRUE(tiles.Blocks());
  const uint64_t first = tiles.Blocks()->Id();
  EXPECT_EQ(tiles.Blocks()->Width(), 64 * 2);
  // The same level again: the same blocks.
  Draw(map, *graphics, 1024, 768, {1, 4}, 10, 10, &tiles);
  EXPECT_EQ(tiles.Blocks()->Id(), first);
  // An edited cell and another zoom make them again, and the frames still agree.
  map.TileMap[5 + 7 * 300] = 8 * 77;
  const TFrame edited = Draw(map, *graphics, 1024, 768, {1, 4}, 0, 0, &tiles);
  EXPECT_NE(tiles.Blocks()->Id(), first);
  EXPECT_TRUE(edited.canvas->Pixels() ==
              Draw(map, *graphics, 1024, 768, {1, 4}, 0, 0, nullptr).canvas->Pixels());
  Draw(map, *graphics, 1024, 768, {1, 2}, 0, 0, &tiles);
  EXPECT_EQ(tiles.Blocks()->Width(), 64 * 4);
}

}  // namespace
}  // namespace vantor
