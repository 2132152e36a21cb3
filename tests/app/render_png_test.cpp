// Every PNG that render and tmx export write, decoded, shows the pixels of the canvas the
// viewer's draw pass fills (or of the tileset's picture), as an indexed PNG whose palette
// holds just the colours the picture uses; RGBA only when more than 256 colours are drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/draw_pass.h"
#include "app/overlays.h"
#include "app/tmx.h"
#include "app/tool_commands.h"
#include "app/view.h"
#include "app/viewer_start.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "graphics/placeholder_sheet.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Both fields stay at -1 when the file is too short to hold a header, so a truncated picture fails
// the comparison with 3 or 6.
struct TPngFacts {
  int colourType = -1;      // 3 indexed, 6 RGBA
  int paletteEntries = -1;  // of PLTE; -1 without one
};

// Reads the stored bytes, since a decoded picture no longer tells whether the file was indexed.
// The 33 bytes asked for are the 8-byte signature and the whole IHDR chunk: 4 length, 4 type, 13
// data and 4 checksum bytes.
TPngFacts Facts(const Bytes& bytes) {
  TPngFacts facts;
  if (bytes.size() < 33) return facts;
  // IHDR data starts at byte 16, and width, height and bit depth take the 9 bytes before the
  // colour type.
  facts.colourType = bytes[25];
  // The bound keeps a chunk's length and type inside the buffer; the chunk's data is skipped, not
  // read.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t length = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                            uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    // A palette entry takes three bytes, so a PLTE length of 768 means 256 colours.
    if (std::memcmp(&bytes[at + 4], "PLTE", 4) == 0) facts.paletteEntries = int(length / 3);
    // Adds the 4 length, 4 type and 4 checksum bytes around the data: from IHDR at 8, with 13 data
    // bytes, the walk goes on at 33.
    at += 12 + size_t{length};
  }
  return facts;
}

// Counts whole 32-bit pixel values, so pixels that differ in alpha alone count as two colours.
size_t DistinctColours(const TPixmap& p) {
  std::set<uint32_t> colours;
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) colours.insert(p.ReadPixel(x, y));
  }
  return colours.size();
}

// The demo game with a level that shows every actor type in its first view, and two program
// folders: one with the placeholder sheet the build makes, one with a sheet of a colour for
// every pixel, so that placeholders need more than a palette holds.
class RenderPng : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteDemoGame(temp_.File("game"), error)) << error;
    const TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet && SavePng(*sheet, temp_.File("objects.png")));
    TPixmap many(sheet->Width(), sheet->Height());
    for (int y = 0; y < many.Height(); ++y) {
      for (int x = 0; x < many.Width(); ++x) {
        // Red steps by 2 per column and green by 1 per row, so colours would repeat past 128
        // columns or 256 rows. Pixel (3, 5) gets red 6, green 5, blue 7.
        many.WritePixel(x, y, Argb(255, static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y), 7));
      }
    }
    ASSERT_TRUE(SavePng(many, temp_.Folder("many") + "/objects.png"));
    std::vector<TVantorActorStruct> actors;
    for (uint16_t t = 0; t < kActorTypes; ++t) {
      // Nineteen actors to a row, 4 cells apart, the rows 3 cells apart: type 20 has 20 % 19 = 1
      // and 20 / 19 = 1, so it stands at (6, 6).
      actors.push_back(
          {t, static_cast<uint16_t>(2 + t % 19 * 4), static_cast<uint16_t>(3 + t / 19 * 3)});
    }
    std::vector<uint16_t> cells(kLevelCellWords);
    for (size_t i = 0; i < cells.size(); ++i) {
      // One cell in three is masked, the others are solid: i = 3 gives masked 3, i = 4 gives solid
      // 5. The remainders keep solid numbers in 1 to 900 and masked ones in 0 to 499.
      cells[i] = i % 3 ? SolidCellWord(static_cast<int>(1 + i % 900))
                       : MaskedCellWord(static_cast<int>(i % 500));
    }
    level_ = temp_.Write("game/ALL.MNI", WriteLevel(0, 0, 100, actors, cells));
  }

  // The frame render draws, drawn here on an RGBA canvas by the viewer's own draw pass.
  struct TFrame {
    std::optional<TZoom> zoom;  // none: the whole map
    // Ignored when zoom is unset: the canvas then takes its size from the level.
    int width = kViewWidth, height = kViewHeight;
    int col = 0, row = 0;
    uint8_t mode = kModeSprites;
    TOverlays overlays = {};
  };
  // Loads level and graphics from disk again instead of taking anything from the command's run.
  // `objects` must be the sheet in the program folder the command was given, or the placeholders
  // differ.
  TPixmap Reference(const std::string& objects, const TFrame& f) {
    const auto level = LoadMap(level_).value;
    const auto graphics = LoadLevelGraphics(GraphicsFolder(level_), objects).value;
    EXPECT_TRUE(level && graphics);
    const int w = f.zoom ? f.width : level->MapWidth * kCellPixels;
    const int h = f.zoom ? f.height : level->MapHeight * kCellPixels;
    TSoftwareCanvas canvas(w, h);
    TVirtualDraw draw(canvas);
    TViewport view = f.zoom ? TViewport(draw, w, h, *f.zoom, *level)
                            : TViewport::Cells(draw, 0, 0, level->MapWidth, level->MapHeight);
    view.MoveTo(f.col, f.row);
    draw.SetClsColorPacked(kViewerClsColor);
    DrawViewerFrame(draw, *level, view, *graphics, f.mode, f.overlays);
    return canvas.Pixels();
  }

  fixtures::TTempFolder temp_;
  std::string level_;
};

TEST_F(RenderPng, EveryFrameDecodesToTheCanvas) {
  const TZoom one{1, 1};
  TOverlays all;
  all.grid = true;
  all.highlight = 7;
  all.inspector = true;
  all.inspectCol = 5;
  all.inspectRow = 6;
  TOverlays grid;
  grid.grid = true;
  TOverlays keys;
  keys.help = true;
  struct TCase {
    const char* name;
    std::vector<std::string> options;
    bool manyColours;
    TFrame frame;
    int colourType;
  };
  // Options and frame state the same picture twice, once for the command line and once for
  // Reference, so a change to one needs the same change in the other.
  const TCase cases[] = {
      {"the plain view", {}, false, {one}, 3},
      {"zoom 2, numbers, a view origin",
       {"--zoom", "2", "--mode", "1", "--view", "7,9"},
       false,
       {TZoom{2, 1}, kViewWidth, kViewHeight, 7, 9, kModeNumbers},
       3},
      {"zoom 1/8, placeholders",
       {"--zoom", "1/8", "--mode", "2"},
       false,
       {TZoom{1, 8}, kViewWidth, kViewHeight, 0, 0, kModePlaceholders},
       3},
      {"zoom 3 at 1001 x 700 with grid, highlight and inspector",
       {"--zoom", "3", "--size", "1001,700", "--grid", "--highlight", "7", "--inspect", "5,6"},
       false,
       {TZoom{3, 1}, 1001, 700, 0, 0, kModeSprites, all},
       3},
      {"the keys panel", {"--keys"}, false, {one, kViewWidth, kViewHeight, 0, 0, 0, keys}, 3},
      {"the whole map", {"--whole"}, false, {}, 3},
      {"the whole map with the grid",
       {"--whole", "--grid", "--mode", "2"},
       false,
       {std::nullopt, 0, 0, 0, 0, kModePlaceholders, grid},
       3},
      {"a view of more than 256 colours",
       {"--mode", "2"},
       true,
       {one, kViewWidth, kViewHeight, 0, 0, kModePlaceholders},
       6},
      {"the whole map with more than 256 colours",
       {"--whole", "--mode", "2"},
       true,
       {std::nullopt, 0, 0, 0, 0, kModePlaceholders},
       6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = c.manyColours ? temp_.File("many") : temp_.Path();
    const std::string out = temp_.File("out.png");
    std::vector<std::string> args = {level_, out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Stops at a failed render, because out.png could still hold the picture of the case before.
    ASSERT_EQ(CmdRender({args, program, {}}), 0);
    const TPixmap want = Reference(program + "/objects.png", c.frame);
    const TPixmapPtr shown = LoadPngSamples(out);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown == want);
    const TPngFacts facts = Facts(fixtures::FileBytes(out));
    EXPECT_EQ(facts.colourType, c.colourType);
    // An unused or repeated palette entry makes the table longer than the count of colours and
    // fails here.
    if (c.colourType == 3) {
      EXPECT_EQ(facts.paletteEntries, static_cast<int>(DistinctColours(want)));
    }
  }
}

TEST_F(RenderPng, EveryTilesetPictureDecodesToItsSource) {
  TLevelFile level;
  TLoadIssues issues;
  std::string problem;
  ASSERT_TRUE(ReadLevelFile(level_, level, issues, problem)) << problem;
  const auto graphics = LoadLevelGraphics(GraphicsFolder(level_), temp_.File("objects.png")).value;
  ASSERT_TRUE(graphics);
  TTmxExport files;
  // Built in memory to have the source pictures, under the same ALL.tmx name the command gets
  // below, since the written files are looked up by these names.
  ASSERT_TRUE(BuildTmxExport(level, *graphics, "ALL.tmx", files, problem)) << problem;
  const std::string folder = temp_.Folder("map");
  ASSERT_EQ(CmdTmx({{"export", level_, folder + "/ALL.tmx"}, temp_.Path(), {}}), 0);
  int pictures = 0;
  for (const TExportFile& file : files.tilesets) {
    if (!file.picture) continue;
    SCOPED_TRACE(file.name);
    ++pictures;
    const std::string path = folder + "/" + file.name;
    const TPixmapPtr shown = LoadPngSamples(path);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown == *file.picture);
    EXPECT_EQ(Facts(fixtures::FileBytes(path)).colourType, 3);
  }
  // Fails if the loop found too few pictures to compare, which would otherwise pass unnoticed.
  EXPECT_GT(pictures, 3);
}

}  // namespace
}  // namespace vantor
