// render --whole draws and writes the map band by band on several threads: its picture is
// the one a single draw of the whole map on one canvas gives, whatever the palette needs.
#include "app/whole_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo.h"
#include "app/draw_pass.h"
#include "app/view.h"
#include "formats/level_map.h"
#include "graphics/placeholder_sheet.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

class WholeRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new fixtures::TTempFolder;
    std::string error;
    ASSERT_TRUE(WriteDemoGame(temp_->Path() + "/game", error)) << error;
    TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet && SavePng(*sheet, temp_->File("objects.png")));
    graphics_ =
        LoadLevelGraphics(temp_->Path() + "/game/", temp_->File("objects.png")).value.release();
    ASSERT_TRUE(graphics_);
  }
  static void TearDownTestSuite() {
    delete graphics_;
    delete temp_;
  }

  static std::unique_ptr<TVantorMap> Level(const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    return LoadMap(stream).value;
  }

  // The whole map drawn once on one canvas.
  static TPixmap OneCanvas(const TVantorMap& level, uint8_t mode) {
    const int w = level.MapWidth * kCellPixels;
    const int h = level.MapHeight * kCellPixels;
    TSoftwareCanvas canvas(w, h);
    TVirtualDraw draw(canvas);
    draw.SetClsColorPacked(kViewerClsColor);
    const TViewport view = TViewport::Cells(draw, 0, 0, level.MapWidth, level.MapHeight);
    DrawLevel(draw, level, view, *graphics_, mode);
    return canvas.Pixels();
  }

  static fixtures::TTempFolder* temp_;
  static TLevelGraphics* graphics_;
};
fixtures::TTempFolder* WholeRender::temp_ = nullptr;
TLevelGraphics* WholeRender::graphics_ = nullptr;

int ColourType(const std::string& path) {
  const std::vector<uint8_t> bytes = fixtures::FileBytes(path);
  return bytes.size() > 25 ? bytes[25] : -1;
}

TEST_F(WholeRender, EveryPixelIsTheOneASingleDrawGives) {
  std::vector<uint16_t> cells(kLevelCellWords);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = i % 7 == 0 ? 0
               : i % 3    ? static_cast<uint16_t>(8 * (1 + i % 1999))
                          : static_cast<uint16_t>(16000 + 40 * (i % 1000));
  }
  std::vector<TVantorActorStruct> every;
  for (uint16_t t = 0; t < 320; ++t) {
    // Across band boundaries (every 16 rows) and past the map's edges.
    every.push_back({t, static_cast<uint16_t>(t * 7 % 110), static_cast<uint16_t>(t * 13 % 340)});
  }
  // Only solid tiles of the first rows: no clear colour, few colours, a small palette.
  std::vector<uint16_t> solid(kLevelCellWords, 8);
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint8_t mode;
    int colourType;  // 3 indexed, 6 RGBA
  };
  std::vector<uint8_t> demo = fixtures::FileBytes(temp_->Path() + "/game/A1.MNI");
  const TCase cases[] = {
      {"the demo level", demo, kModeSprites, 3},
      {"width 100, a last band of 7 rows", WriteLevel(0, 0, 100, every, cells), kModeSprites, 3},
      {"numbers", WriteLevel(0, 0, 100, every, cells), kModeNumbers, 3},
      {"one tile everywhere", WriteLevel(0, 0, 256, {}, solid), kModeSprites, 3},
      {"one row", WriteLevel(0, 0, 64, {{31, 3, 0}}, std::vector<uint16_t>(60, 16)), kModeSprites,
       3},
      // Every placeholder cell: more colours than a palette holds.
      {"more than 256 colours", WriteLevel(0, 0, 100, every, cells), kModePlaceholders, 6},
  };
  // Placeholder cells of 64 colours each, for the case of more than 256.
  TPixmap sheet(16 * 8, 19 * 8);
  for (int y = 0; y < sheet.Height(); ++y) {
    for (int x = 0; x < sheet.Width(); ++x) {
      sheet.WritePixel(x, y, Argb(255, static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y), 7));
    }
  }
  TImagePtr manyColours = LoadImageFrames(sheet, 8, 8, 0, kActorTypes);
  ASSERT_TRUE(manyColours);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.colourType == 6) std::swap(graphics_->placeholders, manyColours);
    const auto level = Level(c.bytes);
    ASSERT_TRUE(level);
    const std::string path = temp_->File("whole.png");
    ASSERT_TRUE(SaveWholeLevel(*level, *graphics_, c.mode, path));
    EXPECT_EQ(ColourType(path), c.colourType);
    const TPixmapPtr back = LoadPng(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == OneCanvas(*level, c.mode));
    // The same bytes every time, on any number of threads, however the bands fall to them.
    const std::vector<uint8_t> first = fixtures::FileBytes(path);
    for (unsigned threads : {0u, 1u, 3u, 8u}) {
      ASSERT_TRUE(SaveWholeLevel(*level, *graphics_, c.mode, path, threads));
      EXPECT_EQ(fixtures::FileBytes(path), first) << threads << " threads";
    }
    if (c.colourType == 6) std::swap(graphics_->placeholders, manyColours);
  }
  const auto level = Level(demo);
  EXPECT_FALSE(SaveWholeLevel(*level, *graphics_, kModeSprites, temp_->File("no/such/w.png")));
}

}  // namespace
}  // namespace vantor
