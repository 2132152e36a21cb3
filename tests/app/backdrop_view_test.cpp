// The backdrop view against pictures this test builds from the rule alone: virtual pixel
// (x, y) shows backdrop pixel ((x + sx) mod 320, (y + sy) mod 144), sx = 4 ViewCol with bit 6
// of the backdrop byte and sy = 4 ViewRow with bit 7, wherever the frame shows neither a
// tile's opaque pixel nor an actor, and in every cell of the words 8 to 79.
#include "app/backdrop_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/draw_pass.h"
#include "app/tile_cache.h"
#include "app/view.h"
#include "app/whole_render.h"
#include "formats/level_map.h"
#include "graphics/backdrop.h"
#include "graphics/level_graphics.h"
#include "graphics/planar.h"
#include "platform/png.h"
#include "screen_fixture.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::MapOfSize;
using fixtures::TTempFolder;

constexpr uint32_t kClear = 0xFF800080;

uint32_t Colour(uint32_t number) {
  return DefaultPalette()[number % 16];
}

// Solid tile k, pixel (x, y): colour (k + x + 2 y) mod 16.
uint32_t SolidTexel(int k, int x, int y) {
  return Colour(static_cast<uint32_t>(k + x + 2 * y));
}
// Masked tile k: transparent where x + y is even, else colour (k + 3) mod 16.
std::optional<uint32_t> MaskedTexel(int k, int x, int y) {
  if ((x + y) % 2 == 0) return std::nullopt;
  return Colour(static_cast<uint32_t>(k + 3));
}
// The backdrop: colours that no shift of a few pixels repeats.
uint32_t BackdropPixel(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return Colour(h >> 13);
}

std::vector<uint8_t> SolidTiles() {
  TPixmap strip(8, 8 * kSolidTiles);
  for (int k = 0; k < kSolidTiles; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) strip.WritePixel(x, 8 * k + y, SolidTexel(k, x, y));
    }
  }
  return EncodePlanar(strip, 0);
}

std::vector<uint8_t> MaskedTiles() {
  TPixmap strip(8, 8 * kMaskedTiles);
  for (int k = 0; k < kMaskedTiles; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) strip.WritePixel(x, 8 * k + y, MaskedTexel(k, x, y).value_or(0));
    }
  }
  return EncodePlanar(strip, kPlanarMask | kPlanarMaskInverted);
}

std::vector<uint8_t> BackdropFile() {
  TPixmap picture(kBackdropWidth, kBackdropHeight);
  for (int y = 0; y < kBackdropHeight; ++y) {
    for (int x = 0; x < kBackdropWidth; ++x) picture.WritePixel(x, y, BackdropPixel(x, y));
  }
  return WriteBackdrop(picture);
}

// The backdrop numbers of the game folder: BDCAVE.MNI is there, BDWIERD.MNI is not, and
// BDSTAR.MNI is too short; 26 has no name.
constexpr uint8_t kThere = 5;
constexpr uint8_t kMissing = 6;
constexpr uint8_t kShort = 7;
constexpr uint8_t kNoName = 26;
constexpr uint8_t kAcross = 0x40;
constexpr uint8_t kDown = 0x80;

// Cell (c, r) of the map: every kind of word, and the words either side of 80.
uint16_t WordAt(int c, int r) {
  switch ((c * 7 + r * 3) % 8) {
    case 0:
      return 0;
    case 1:
      return SolidCellWord(1 + (c + r) % 9);  // words 8 to 72: the backdrop shows through
    case 2:
      return SolidCellWord(10);  // word 80, the first drawn
    case 3:
      return SolidCellWord(10 + (c * 13 + r) % 1990);
    case 4:
    case 5:
      return MaskedCellWord((c + r * 5) % 1000);
    case 6:
      return static_cast<uint16_t>(kNoTileWordBase + 8 * ((c + r) % 1000));
    default:
      return SolidCellWord(9);  // word 72
  }
}

TVantorMap Level(uint8_t backdrop, uint16_t width = 128) {
  TVantorMap level = MapOfSize(width, static_cast<uint16_t>(32768 / width));
  for (int r = 0; r < level.MapHeight; ++r) {
    for (int c = 0; c < width; ++c)
      level.TileMap[static_cast<size_t>(r) * width + c] = WordAt(c, r);
  }
  level.Backdrop = backdrop;
  return level;
}

// What the frame shows behind the map.
enum class TBehind { ClearColour, Backdrop, ClearWithBackdropView };

// The frame by the rule: window pixel (i, j) shows virtual pixel (floor((i + 0.5) / s),
// floor((j + 0.5) / s)); the map's whole cells in view show their tiles (with the backdrop
// view, none of the words 8 to 79), the rest the backdrop at (sx, sy), or the clear colour
// without one.
TPixmap Expected(const TVantorMap& level, int width, int height, double scale, int32_t viewCol,
                 int32_t viewRow, int32_t viewCols, int32_t viewRows, TBehind behind, int64_t sx,
                 int64_t sy) {
  const bool backdrop = behind == TBehind::Backdrop;
  const bool view = behind != TBehind::ClearColour;
  TPixmap frame(width, height);
  for (int j = 0; j < height; ++j) {
    const auto vy = static_cast<int64_t>(std::floor((j + 0.5) / scale));
    for (int i = 0; i < width; ++i) {
      const auto vx = static_cast<int64_t>(std::floor((i + 0.5) / scale));
      std::optional<uint32_t> shown;
      const int64_t col = viewCol + vx / 8, row = viewRow + vy / 8;
      if (vx / 8 < viewCols && vy / 8 < viewRows && col < level.MapWidth && row < level.MapHeight) {
        const uint16_t word = level.TileMap[static_cast<size_t>(row * level.MapWidth + col)];
        const int u = static_cast<int>(vx % 8), v = static_cast<int>(vy % 8);
        if (word >= 80 && word < kMaskedWordBase) shown = SolidTexel(word / 8, u, v);
        if (word < 80 && word > 0 && !view) shown = SolidTexel(word / 8, u, v);
        if (word >= kMaskedWordBase && word < kNoTileWordBase) {
          shown = MaskedTexel((word - kMaskedWordBase) / 40, u, v);
        }
      }
      if (!shown) {
        shown = backdrop ? BackdropPixel(static_cast<int>((vx + sx) % 320),
                                         static_cast<int>((vy + sy) % 144))
                         : kClear;
      }
      frame.WritePixel(i, j, *shown);
    }
  }
  return frame;
}

class BackdropViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Folder("game");
    temp_.Write("game/TILES.MNI", SolidTiles());
    temp_.Write("game/MASKTILE.MNI", MaskedTiles());
    temp_.Write("game/BDCAVE.MNI", BackdropFile());
    temp_.Write("game/BDSTAR.MNI", std::vector<uint8_t>(kBackdropBytes - 32, 0));
    graphics_ = LoadLevelGraphics(Folder(), temp_.File("objects.png")).value;
    ASSERT_TRUE(graphics_);
  }
  std::string Folder() const { return temp_.File("game") + "/"; }

  TTempFolder temp_;
  std::unique_ptr<TLevelGraphics> graphics_;
};

TEST_F(BackdropViewTest, TheViewFollowsTheRuleAtEveryOriginScrollBitAndZoom) {
  struct TCase {
    const char* what = "";
    TZoom zoom;
    int width = 0, height = 0;
    int32_t col = 0, row = 0;
    uint8_t backdrop = 0;  // the header's byte
    uint16_t mapWidth = 128;
  };
  const TZoom z1{1, 1}, z3{3, 1}, z4{4, 1}, half{1, 2}, quarter{1, 4}, eighth{1, 8};
  const TCase cases[] = {
      {"at 0,0 without scrolling", z1, 168, 120, 0, 0, kThere},
      {"at 1,1, no scroll bit", z1, 168, 120, 1, 1, kThere},
      {"at 1,1, bit 6 alone: across", z1, 168, 120, 1, 1, kThere | kAcross},
      {"at 1,1, bit 7 alone: down", z1, 168, 120, 1, 1, kThere | kDown},
      {"at 1,1, both bits", z1, 168, 120, 1, 1, kThere | kAcross | kDown},
      {"at 80,80, both bits: 320 wraps to 0, 320 to 32", z1, 168, 120, 80, 80,
       kThere | kAcross | kDown},
      {"at 80,1, bit 6", z1, 168, 120, 80, 1, kThere | kAcross},
      {"at 1,80, bit 7", z1, 168, 120, 1, 80, kThere | kDown},
      {"zoom 1/8: the map ends inside the window", eighth, 168, 120, 0, 80,
       kThere | kAcross | kDown},
      {"zoom 1/8 at odd origins: half a cell's phase", eighth, 168, 120, 1, 3,
       kThere | kAcross | kDown, 210},
      {"zoom 1/8 at an odd row", eighth, 168, 120, 0, 1, kThere | kDown},
      {"zoom 3", z3, 168, 120, 1, 80, kThere | kAcross | kDown},
      {"zoom 4: part cells at the right and the bottom", z4, 168, 120, 80, 1, kThere | kAcross},
      {"zoom 1/2 with part cells past the tile blocks", half, 201, 201, 1, 1,
       kThere | kAcross | kDown},
      {"zoom 1/4, part cells past the tile blocks", quarter, 401, 301, 1, 1, kThere | kDown, 210},
      {"a missing backdrop leaves the clear colour", z1, 168, 120, 1, 1,
       kMissing | kAcross | kDown},
      {"a short backdrop file leaves the clear colour", z1, 168, 120, 1, 1, kShort | kAcross},
      {"a number without a name leaves the clear colour", eighth, 168, 120, 0, 0, kNoName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TVantorMap level = Level(c.backdrop, c.mapWidth);
    const TLevelBackdrop backdrop = LoadLevelBackdrop(Folder(), level.Backdrop);
    const bool shown = (c.backdrop & 31) == kThere;
    EXPECT_EQ(backdrop.state == TBackdropState::Shown, shown);
    fixtures::TScreen plain(level, c.zoom, 0, 0, c.width, c.height);
    plain.view.MoveTo(c.col, c.row);
    ASSERT_EQ(plain.view.ViewCol(), c.col);
    ASSERT_EQ(plain.view.ViewRow(), c.row);
    const TViewport& view = plain.view;
    const TPixmap want =
        Expected(level, c.width, c.height, view.ScaleX(), c.col, c.row, view.ViewCols(),
                 view.ViewRows(), shown ? TBehind::Backdrop : TBehind::ClearWithBackdropView,
                 (c.backdrop & kAcross) ? 4 * c.col : 0, (c.backdrop & kDown) ? 4 * c.row : 0);
    TSceneViews views;
    views.backdrop = &backdrop;
    // Cell by cell, and from the tile blocks after a frame without the backdrop.
    DrawLevelScene(plain.draw, level, view, *graphics_, kModeSprites, nullptr, views);
    EXPECT_TRUE(plain.canvas.Pixels() == want) << "cell by cell";
    fixtures::TScreen cached(level, c.zoom, 0, 0, c.width, c.height);
    cached.view.MoveTo(c.col, c.row);
    TTileCache tiles;
    DrawLevelScene(cached.draw, level, cached.view, *graphics_, kModeSprites, &tiles);
    DrawLevelScene(cached.draw, level, cached.view, *graphics_, kModeSprites, &tiles, views);
    EXPECT_TRUE(cached.canvas.Pixels() == want) << "from the tile blocks";
    // And without the view, as before: the tiles of words 8 to 79 and no backdrop.
    DrawLevelScene(cached.draw, level, cached.view, *graphics_, kModeSprites, &tiles);
    EXPECT_TRUE(cached.canvas.Pixels() == Expected(level, c.width, c.height, view.ScaleX(), c.col,
                                                   c.row, view.ViewCols(), view.ViewRows(),
                                                   TBehind::ClearColour, 0, 0));
  }
}

// The whole map lies as behind a view at 0,0, whatever the scroll bits: the bands it is drawn
// in take the backdrop on from the band above.
TEST_F(BackdropViewTest, TheWholeMapLiesOnTheBackdropAsAViewAtTheOrigin) {
  const TVantorMap level = Level(kThere | kAcross | kDown, 64);
  const TLevelBackdrop backdrop = LoadLevelBackdrop(Folder(), level.Backdrop);
  TSceneViews views;
  views.backdrop = &backdrop;
  const std::string out = temp_.File("whole.png");
  ASSERT_TRUE(SaveWholeLevel(level, *graphics_, kModeSprites, out, 2, views));
  const TPixmapPtr png = LoadPng(out);
  ASSERT_TRUE(png);
  EXPECT_TRUE(*png == Expected(level, 64 * 8, level.MapHeight * 8, 1.0, 0, 0, 64, level.MapHeight,
                               TBehind::Backdrop, 0, 0));
}

TEST(BackdropLine, NamesTheFileAndWhetherItIsThere) {
  TLevelBackdrop backdrop;
  EXPECT_EQ(BackdropLine(backdrop), "backdrop none");
  backdrop.name = "BDCAVE.MNI";
  backdrop.state = TBackdropState::NotFound;
  EXPECT_EQ(BackdropLine(backdrop), "backdrop BDCAVE.MNI not found");
  backdrop.state = TBackdropState::Shown;
  EXPECT_EQ(BackdropLine(backdrop), "backdrop BDCAVE.MNI");
}

}  // namespace
}  // namespace vantor
