// The attribute view: the names of the bits, the `at` lines for every bit, and the marks
// against a frame this test paints from the rule over the frame without them.
#include "app/attribute_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/backdrop_view.h"
#include "app/draw_pass.h"
#include "app/overlays.h"
#include "app/tool_commands.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "formats/tile_attributes.h"
#include "graphics/backdrop.h"
#include "graphics/level_graphics.h"
#include "graphics/planar.h"
#include "screen_fixture.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::MapOfSize;
using fixtures::TScreen;
using fixtures::TTempFolder;

TEST(AttributeNames, EachBitByItsNameInBitOrder) {
  struct TCase {
    uint8_t bits;
    const char* names;
  };
  const TCase cases[] = {
      {0, "none"},
      {kAttrFloor, "floor"},
      {kAttrCeiling, "ceiling"},
      {kAttrWallLeft, "wall-left"},
      {kAttrWallRight, "wall-right"},
      {kAttrSlippery, "slippery"},
      {kAttrFront, "front"},
      {kAttrSlope, "slope"},
      {kAttrCling, "cling"},
      {kAttrCling | kAttrFloor, "floor cling"},
      {0xFF, "floor ceiling wall-left wall-right slippery front slope cling"},
  };
  for (const TCase& c : cases) EXPECT_EQ(AttributeNames(c.bits), c.names) << int{c.bits};
}

std::vector<uint8_t> OpaqueTiles(int count, uint8_t flags) {
  TPixmap strip(8, 8 * count);
  for (int k = 0; k < count; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool hole = flags != 0 && x < 4;  // masked tiles: the left half transparent
        strip.WritePixel(x, 8 * k + y, hole ? 0 : DefaultPalette()[static_cast<size_t>(k % 7)]);
      }
    }
  }
  return EncodePlanar(strip, flags);
}

// A game folder with tiles whose attributes are: solid tile 10 + b has bit b alone, solid
// tile 20 none, masked tile 0 every bit, masked tile 1 slippery and cling.
class AttributeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Folder("game");
    temp_.Write("game/TILES.MNI", OpaqueTiles(kSolidTiles, 0));
    temp_.Write("game/MASKTILE.MNI", OpaqueTiles(kMaskedTiles, kPlanarMask | kPlanarMaskInverted));
    for (int b = 0; b < 8; ++b) attributes_.Solid(10 + b) = static_cast<uint8_t>(1 << b);
    attributes_.Masked(0) = 0xFF;
    attributes_.Masked(1) = kAttrSlippery | kAttrCling;
    temp_.Write("game/TILEATTR.MNI", WriteTileAttributes(attributes_));
    graphics_ = LoadLevelGraphics(temp_.File("game") + "/", temp_.File("objects.png")).value;
    ASSERT_TRUE(graphics_);
  }

  TTempFolder temp_;
  TTileAttributes attributes_;
  std::unique_ptr<TLevelGraphics> graphics_;
};

struct TAt {
  int status;
  std::string out;
};

TAt At(const std::string& level, int x, int y) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = CmdAt({{level, std::to_string(x), std::to_string(y)}, "", {}});
  TAt at{status, ::testing::internal::GetCapturedStdout()};
  ::testing::internal::GetCapturedStderr();
  return at;
}

// `at` names every bit, after the tile line and before the backdrop line; a cell without a
// tile has no attr line, and a folder without TILEATTR.MNI gives "attr unknown".
TEST_F(AttributeViewTest, AtNamesTheAttributesOfTheCellsTile) {
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  for (int b = 0; b < 8; ++b) cells[static_cast<size_t>(b)] = SolidCellWord(10 + b);
  cells[8] = SolidCellWord(20);
  cells[9] = MaskedCellWord(0);
  cells[10] = MaskedCellWord(1);
  cells[12] = kNoTileWordBase;
  // Backdrop 5, BDCAVE.MNI, which the folder lacks.
  const std::string level = temp_.Write("game/T.MNI", WriteLevel(5, 0, 64, {}, cells));
  struct TCase {
    int x;
    const char* lines;  // after the cell line
  };
  const TCase cases[] = {
      {0, "word 0x0050\ntile solid 10\nattr floor\n"},
      {1, "word 0x0058\ntile solid 11\nattr ceiling\n"},
      {2, "word 0x0060\ntile solid 12\nattr wall-left\n"},
      {3, "word 0x0068\ntile solid 13\nattr wall-right\n"},
      {4, "word 0x0070\ntile solid 14\nattr slippery\n"},
      {5, "word 0x0078\ntile solid 15\nattr front\n"},
      {6, "word 0x0080\ntile solid 16\nattr slope\n"},
      {7, "word 0x0088\ntile solid 17\nattr cling\n"},
      {8, "word 0x00A0\ntile solid 20\nattr none\n"},
      {9,
       "word 0x3E80\ntile masked 0\n"
       "attr floor ceiling wall-left wall-right slippery front slope cling\n"},
      {10, "word 0x3EA8\ntile masked 1\nattr slippery cling\n"},
      {11, "word 0x0000\ntile none\n"},
      {12, "word 0xDAC0\ntile none\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    const TAt at = At(level, c.x, 0);
    EXPECT_EQ(at.status, 0);
    EXPECT_EQ(at.out,
              "cell " + std::to_string(c.x) + " 0\n" + c.lines + "backdrop BDCAVE.MNI not found\n");
  }
  std::filesystem::remove(temp_.File("game/TILEATTR.MNI"));
  EXPECT_EQ(At(level, 0, 0).out,
            "cell 0 0\nword 0x0050\ntile solid 10\nattr unknown\nbackdrop BDCAVE.MNI not found\n");
  // A file too short to hold them is as good as none.
  temp_.Write("game/TILEATTR.MNI", std::vector<uint8_t>(kTileAttributeBytes - 1, 0xFF));
  EXPECT_EQ(At(level, 11, 0).out,
            "cell 11 0\nword 0x0000\ntile none\nbackdrop BDCAVE.MNI not found\n");
  EXPECT_EQ(At(level, 0, 0).out,
            "cell 0 0\nword 0x0050\ntile solid 10\nattr unknown\nbackdrop BDCAVE.MNI not found\n");
}

// The backdrop line: the file there, missing, too short, or a number without a name.
TEST_F(AttributeViewTest, AtNamesTheLevelsBackdropAndWhetherItIsThere) {
  temp_.Write("game/BDPIPE.MNI", std::vector<uint8_t>(kBackdropBytes, 0));
  temp_.Write("game/BDREDSKY.MNI", std::vector<uint8_t>(kBackdropBytes - 1, 0));
  struct TCase {
    uint8_t backdrop;
    const char* line;
  };
  const TCase cases[] = {
      {1, "backdrop BDPIPE.MNI"},
      {1 | 0xE0, "backdrop BDPIPE.MNI"},  // rain and the scroll bits are not the number
      {2, "backdrop BDREDSKY.MNI not found"},
      {3, "backdrop BDROCKTK.MNI not found"},
      {25, "backdrop BDCIRCPC.MNI not found"},
      {26, "backdrop none"},
      {31, "backdrop none"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int{c.backdrop});
    const std::string level = temp_.Write(
        "game/B.MNI", WriteLevel(c.backdrop, 0, 64, {}, std::vector<uint16_t>(kLevelCellWords, 0)));
    EXPECT_EQ(At(level, 0, 0).out,
              "cell 0 0\nword 0x0000\ntile none\n" + std::string(c.line) + "\n");
  }
}

// Both files are found as every file of the game is: loose, else in one of the folder's
// archives; a level inside an archive takes them from that archive first.
TEST_F(AttributeViewTest, AtFindsTheBackdropAndTheAttributesInsideArchives) {
  std::filesystem::remove(temp_.File("game/TILEATTR.MNI"));
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  cells[0] = SolidCellWord(20);
  const std::vector<uint8_t> level = WriteLevel(1, 0, 64, {}, cells);
  TTileAttributes own;
  own.Solid(20) = kAttrSlippery;
  TTileAttributes archived;
  archived.Solid(20) = kAttrFloor;
  temp_.Write("game/GAME.STN",
              WriteArchive({{"BDPIPE.MNI", std::vector<uint8_t>(kBackdropBytes, 0)},
                            {"TILEATTR.MNI", WriteTileAttributes(archived)},
                            {"L.MNI", level}},
                           200));
  temp_.Write("game/L.MNI", level);
  EXPECT_EQ(At(temp_.File("game/L.MNI"), 0, 0).out,
            "cell 0 0\nword 0x00A0\ntile solid 20\nattr floor\nbackdrop BDPIPE.MNI\n");
  EXPECT_EQ(At(temp_.File("game/GAME.STN/L.MNI"), 0, 0).out,
            "cell 0 0\nword 0x00A0\ntile solid 20\nattr floor\nbackdrop BDPIPE.MNI\n");
  // A loose file comes before the archive's.
  temp_.Write("game/TILEATTR.MNI", WriteTileAttributes(own));
  EXPECT_EQ(At(temp_.File("game/L.MNI"), 0, 0).out,
            "cell 0 0\nword 0x00A0\ntile solid 20\nattr slippery\nbackdrop BDPIPE.MNI\n");
  // ... but not for a level inside the archive.
  EXPECT_EQ(At(temp_.File("game/GAME.STN/L.MNI"), 0, 0).out,
            "cell 0 0\nword 0x00A0\ntile solid 20\nattr floor\nbackdrop BDPIPE.MNI\n");
}

void PaintRect(TPixmap& p, int x, int y, int w, int h, uint32_t rgb) {
  for (int j = std::max(y, 0); j < std::min(y + h, p.Height()); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + w, p.Width()); ++i) {
      p.WritePixel(i, j, 0xFF000000 | rgb);
    }
  }
}

// The marks by the rule, over `frame`: for each whole cell in view with a tile and set bits,
// of c window pixels a side, a 1-pixel line on the top edge for a floor, the bottom for a
// ceiling, the right for wall-left, the left for wall-right; then a square of c / 4 a side,
// 1 pixel in from a corner (the whole cell below 4 pixels): slippery top left, front top right,
// slope bottom left, cling bottom right.
void PaintMarks(TPixmap& frame, const TVantorMap& level, const TTileAttributes& attributes,
                const TViewport& view, int c) {
  const int cols = std::min<int>(view.ViewCols(), level.MapWidth - view.ViewCol());
  const int rows = std::min<int>(view.ViewRows(), level.MapHeight - view.ViewRow());
  const auto bitsAt = [&](int vc, int vr) -> uint8_t {
    const size_t at = (static_cast<size_t>(view.ViewRow()) + vr) * level.MapWidth +
                      static_cast<size_t>(view.ViewCol()) + vc;
    const uint16_t word = level.TileMap[at];
    if (word == 0 || word >= kNoTileWordBase) return 0;
    return attributes.bytes[word / 8];
  };
  for (int vr = 0; vr < rows; ++vr) {
    for (int vc = 0; vc < cols; ++vc) {
      const uint8_t bits = bitsAt(vc, vr);
      const int x = vc * c, y = vr * c;
      if (bits & 1) PaintRect(frame, x, y, c, 1, kAttrEdgeColour);
      if (bits & 2) PaintRect(frame, x, y + c - 1, c, 1, kAttrEdgeColour);
      if (bits & 4) PaintRect(frame, x + c - 1, y, 1, c, kAttrEdgeColour);
      if (bits & 8) PaintRect(frame, x, y, 1, c, kAttrEdgeColour);
    }
  }
  const struct {
    uint8_t bit;
    uint32_t colour;
    bool right, bottom;
  } squares[] = {{16, kAttrSlipperyColour, false, false},
                 {32, kAttrFrontColour, true, false},
                 {64, kAttrSlopeColour, false, true},
                 {128, kAttrClingColour, true, true}};
  for (const auto& s : squares) {
    for (int vr = 0; vr < rows; ++vr) {
      for (int vc = 0; vc < cols; ++vc) {
        if ((bitsAt(vc, vr) & s.bit) == 0) continue;
        const int x = vc * c, y = vr * c;
        if (c < 4) {
          PaintRect(frame, x, y, c, c, s.colour);
        } else {
          const int side = c / 4;
          PaintRect(frame, s.right ? x + c - 1 - side : x + 1, s.bottom ? y + c - 1 - side : y + 1,
                    side, side, s.colour);
        }
      }
    }
  }
}

// Over the level and its actors, at every cell size; before the inspector's band.
TEST_F(AttributeViewTest, TheMarksLieOverTheLevelAndItsActorsAsTheRuleSays) {
  TVantorMap level = MapOfSize(128, 256);
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 128; ++c) {
      const int k = (c * 3 + r * 5) % 13;
      uint16_t word = 0;
      if (k < 8) word = SolidCellWord(10 + k);
      if (k == 8) word = MaskedCellWord(0);
      if (k == 9) word = MaskedCellWord(1);
      if (k == 10) word = kNoTileWordBase;
      if (k == 11) word = SolidCellWord(20);
      level.TileMap[static_cast<size_t>(r) * 128 + c] = word;
    }
  }
  // Actors drawn as their numbers (no placeholder sheet), under the marks.
  level.Actors = {{7, 2, 1}, {123, 5, 3}};
  TSceneViews views;
  views.attributes = &attributes_;
  struct TCase {
    TZoom zoom;
    int cell = 0;  // window pixels
    int col = 0, row = 0;
  };
  for (const TCase& c : {TCase{{1, 1}, 8, 0, 0}, TCase{{2, 1}, 16, 3, 7}, TCase{{4, 1}, 32, 1, 1},
                         TCase{{1, 2}, 4, 0, 0}, TCase{{1, 4}, 2, 5, 5}, TCase{{1, 8}, 1, 0, 0}}) {
    SCOPED_TRACE(c.cell);
    TScreen plain(level, c.zoom, c.col, c.row, 160, 120);
    DrawLevelScene(plain.draw, level, plain.view, *graphics_, kModeSprites);
    TPixmap want = plain.canvas.Pixels();
    PaintMarks(want, level, attributes_, plain.view, c.cell);
    TScreen marked(level, c.zoom, c.col, c.row, 160, 120);
    DrawLevelScene(marked.draw, level, marked.view, *graphics_, kModeSprites, nullptr, views);
    EXPECT_TRUE(marked.canvas.Pixels() == want);
  }
  // The band (of a highlighted type, whose text the view does not change) covers the marks.
  TOverlays band;
  band.highlight = 7;
  TScreen with(level, TZoom{2, 1});
  DrawViewerFrame(with.draw, level, with.view, *graphics_, kModeSprites, band, nullptr, views);
  TScreen without(level, TZoom{2, 1});
  DrawViewerFrame(without.draw, level, without.view, *graphics_, kModeSprites, band);
  for (int y = kViewHeight - kBandHeight; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x)
      ASSERT_EQ(with.At(x, y), without.At(x, y)) << x << "," << y;
  }
}

// The band names the attributes of the cell under the pointer with the view on, and says why
// no backdrop shows with the backdrop view on.
TEST_F(AttributeViewTest, TheBandNamesTheAttributesAndAMissingBackdrop) {
  TVantorMap level = MapOfSize(64, 512);
  level.TileMap[0] = SolidCellWord(14);
  level.TileMap[1] = 0;
  level.Backdrop = 5;
  TOverlays overlays;
  overlays.inspector = true;
  const TViewport view;
  const TLevelBackdrop missing = LoadLevelBackdrop(temp_.File("game") + "/", level.Backdrop);
  TLevelBackdrop none;
  struct TCase {
    int col;
    const TTileAttributes* attributes;
    const TLevelBackdrop* backdrop;
    std::string band;
  };
  const TCase cases[] = {
      {0, nullptr, nullptr, "0,0  0x0070  solid 14  no actor  zoom 1  mode 0"},
      {0, &attributes_, nullptr, "0,0  0x0070  solid 14  attr slippery  no actor  zoom 1  mode 0"},
      {1, &attributes_, nullptr, "1,0  0x0000  no tile  no actor  zoom 1  mode 0"},
      {0, nullptr, &missing,
       "0,0  0x0070  solid 14  no actor  backdrop BDCAVE.MNI not found  zoom 1  mode 0"},
      {1, nullptr, &none, "1,0  0x0000  no tile  no actor  backdrop none  zoom 1  mode 0"},
  };
  for (const TCase& c : cases) {
    overlays.inspectCol = c.col;
    TSceneViews views;
    views.attributes = c.attributes;
    views.backdrop = c.backdrop;
    EXPECT_EQ(BandText({level, *graphics_, view, kModeSprites, "1", views}, overlays), c.band);
  }
}

}  // namespace
}  // namespace vantor
