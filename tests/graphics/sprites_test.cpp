/*
 * Runs the sprite export over small files made by TSpriteFixture and checks both what it reports
 * and what lands in the output folder. Each test builds its own fixture, calls ExportSprites with
 * a path or a stream, and compares the status and name lists with the files on disk. The first
 * test also loads the PNG files back and holds them against frames decoded from the same bytes.
 */
#include "graphics/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/frame_fixture.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"
#include "graphics/sprite_fixture.h"
#include "platform/image.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using fixtures::TSpriteFixture;

// Directory iteration has no defined order, so the names are sorted to match a fixed list. Folders
// are listed as well as files.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- export ------------------------------------------------------------------------------

TEST(ExportSprites, WritesEveryFrameWithAPictureInRowOrderAsReadFromTheFile) {
  // Rows of 2, 0 and 1 frames, plus a row whose frames have no picture or lie outside.
  TSpriteFixture fx({{{2, 3}, {1, 1}}, {}, {{3, 2}}, {{0, 2}, {1, 0}, {1, 1, true}}});
  const std::string out = fx.dir + "/out";
  fs::create_directories(out);
  // The empty row still takes its number, so the frame after it is Pix_2_0. In row 3 the sizes 0 x
  // 2 and 1 x 0 have no picture and appear in no list, while the 1 x 1 frame's offset of 1000000
  // lies past the data and makes it unreadable.
  const TSpriteExportResult result = ExportSprites(fx.graphicsPath, fx.infoPath, out);

  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, (std::vector<std::string>{out + "/Pix_0_0.png", out + "/Pix_0_1.png",
                                                      out + "/Pix_2_0.png"}));
  EXPECT_EQ(result.unreadable, std::vector<std::string>{"Pix_3_2.png"});
  EXPECT_TRUE(result.unwritten.empty());
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Pix_0_0.png", "Pix_0_1.png", "Pix_2_0.png"}));
  EXPECT_TRUE(result.issues.empty());

  auto info = LoadImageInfo(fx.infoPath).value;
  ASSERT_TRUE(info);
  // Expected pixels are decoded with the info file's own sizes and offsets, so a picture saved
  // under the wrong row or frame number shows as a difference.
  TMemoryStream graphics(fx.graphicsBytes);
  const std::pair<int, int> frames[] = {{0, 0}, {0, 1}, {2, 0}};
  for (auto [row, frame] : frames) {
    SCOPED_TRACE(SpriteFileName(row, frame));
    const TVantorImageEntry& e =
        info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(frame)];
    TPixmapPtr expected = ReadFramePixmap(&graphics, e.FWidth, e.FHeight, e.FOffset);
    TPixmapPtr saved = LoadPng(out + "/" + SpriteFileName(row, frame));
    ASSERT_TRUE(expected);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved == *expected);
    // The transparent band of the fixture comes back with alpha 0, the rest opaque.
    const TPixmap& picture = *fx.pictures[static_cast<size_t>(row)][static_cast<size_t>(frame)];
    ASSERT_EQ(saved->Width(), picture.Width());
    ASSERT_EQ(saved->Height(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        // The top byte is the alpha. It is compared with the picture the fixture drew, so alpha
        // lost in decoding shows too.
        ASSERT_EQ(saved->ReadPixel(x, y) >> 24, picture.ReadPixel(x, y) >> 24) << x << "," << y;
      }
    }
  }
}

TEST(ExportSprites, StreamSourceAndWorkingFolderNames) {
  TSpriteFixture fx({{{1, 1}}});
  TMemoryStream graphics(fx.graphicsBytes);
  // Declared outside the braces because inFixture, which makes fx.dir the working folder, ends
  // with them.
  TSpriteExportResult result;
  {
    const fixtures::TCurrentFolder inFixture(fx.dir);
    result = ExportSprites(graphics, fx.infoPath, "");
  }
  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, std::vector<std::string>{"Pix_0_0.png"});
  EXPECT_TRUE(fs::exists(fx.dir + "/Pix_0_0.png"));
}

TEST(ExportSprites, UnusableSourcesWriteNothing) {
  TSpriteFixture fx({{{1, 1}}});
  const std::string out = fx.dir + "/out";
  fs::create_directories(out);
  // An actor info of odd length is not an actor info.
  const std::string oddInfo = fx.dir + "/ODD.MNI";
  ASSERT_TRUE(WriteWholeFile(oddInfo, std::vector<uint8_t>{1, 0, 0}));
  // Each case spoils one source and leaves the other usable, so the status tells which was
  // refused. The last passes a folder as the graphics file.
  struct TCase {
    std::string graphics, info;
    TSpriteStatus status;
  } cases[] = {
      {fx.graphicsPath, fx.dir + "/MISSING.MNI", TSpriteStatus::InfoUnreadable},
      {fx.graphicsPath, oddInfo, TSpriteStatus::InfoUnreadable},
      {fx.dir + "/MISSING.MNI", fx.infoPath, TSpriteStatus::GraphicsUnreadable},
      {fx.dir, fx.infoPath, TSpriteStatus::GraphicsUnreadable},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.graphics + " " + c.info);
    const TSpriteExportResult result = ExportSprites(c.graphics, c.info, out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(result.issues.empty());
    // The cases share one output folder, so a file left by an earlier one fails here too.
    EXPECT_TRUE(FilesIn(out).empty());
  }
}

TEST(ExportSprites, AFileThatCannotBeCreatedDoesNotStopTheRest) {
  TSpriteFixture fx({{{1, 1}, {1, 1}, {1, 1}}});
  const std::string out = fx.dir + "/out";
  // A folder in the way of the second file.
  fs::create_directories(out + "/Pix_0_1.png");
  const TSpriteExportResult result = ExportSprites(fx.graphicsPath, fx.infoPath, out);
  // A failed file leaves the status at Done; it is reported in unwritten, and the frame after it
  // is still saved.
  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, (std::vector<std::string>{out + "/Pix_0_0.png", out + "/Pix_0_2.png"}));
  EXPECT_EQ(result.unwritten, std::vector<std::string>{out + "/Pix_0_1.png"});
}

}  // namespace
}  // namespace vantor
