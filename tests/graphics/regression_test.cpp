// Inputs that once made the graphics code take too much memory or time.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "formats/temp_folder.h"
#include "graphics/actor_table.h"
#include "graphics/sprites.h"

namespace vantor {
namespace {

constexpr int kRows = 273;  // actor types 31 to 303
constexpr int kFrames = 7;

struct TTableRun {
  TActorImageTable table;
  int64_t bytes = 0;  // pixel memory of slots 2 to 303
  int filled = 0;     // slots 2 to 303 that hold an image
};

// Fills the table from an info whose rows name `cells(row)` x `cells(row)` cells at offset 0
// of an ACTORS.MNI of `dataBytes` zero bytes.
template <typename TCells>
TTableRun FillFrom(TCells cells, size_t dataBytes) {
  std::vector<std::vector<TVantorImageEntry>> rows(kRows);
  for (int row = 0; row < kRows; ++row) {
    const auto n = static_cast<uint16_t>(cells(row));
    rows[static_cast<size_t>(row)].assign(kFrames, TVantorImageEntry{n, n, 0});
  }
  const fixtures::TTempFolder folder;
  folder.Write("ACTRINFO.MNI", WriteActorInfo(rows));
  folder.Write("ACTORS.MNI", std::vector<uint8_t>(dataBytes, 0));
  TComposer composer(nullptr);
  TTableRun run;
  FillActorImageTable(run.table, composer, folder.Path() + "/", nullptr);
  for (size_t type = 2; type < run.table.size(); ++type) {
    const TImagePtr& image = run.table[type];
    if (!image) continue;
    run.bytes += int64_t{image->Width()} * image->Height() * 4 * image->FrameCount();
    ++run.filled;
  }
  return run;
}

constexpr int64_t kMiB = 1024 * 1024;

TEST(ActorTableRegression, HugeCompositeBasesAreChargedBeforeTheyAreBuilt) {
  // The centred composites take the size of their base: rows 0 and 29 of 2048 x 2048 pixels
  // (16 MiB each) made every one of them as large, from a data file of 160 bytes.
  const TTableRun run = FillFrom([](int row) { return row == 0 || row == 29 ? 256 : 1; }, 160);
  EXPECT_LE(run.bytes, 32 * kMiB);
  EXPECT_GT(run.filled, 200);  // the small frames are all there
}

TEST(ActorTableRegression, TheBudgetFollowsTheDataFile) {
  // Every frame is 256 x 256 pixels (256 KiB). A tiny data file allows 32 MiB of them; a
  // data file of 2.5 MiB holds 65536 cells, four times that is 64 MiB.
  const auto cells = [](int) { return 32; };
  const TTableRun tiny = FillFrom(cells, 160);
  EXPECT_LE(tiny.bytes, 32 * kMiB);
  EXPECT_GE(tiny.bytes, 30 * kMiB);
  const TTableRun large = FillFrom(cells, 65536 * 40);
  EXPECT_LE(large.bytes, 64 * kMiB);
  EXPECT_GE(large.bytes, 48 * kMiB);
}

// Exports an info of three rows (two 8 x 8 frames, 30 frames of 512 x 512 pixels, one 8 x 8
// frame) from a graphics file of `graphicsBytes` zero bytes.
TSpriteExportResult ExportMostlyMissingFrames(size_t graphicsBytes) {
  const std::vector<std::vector<TVantorImageEntry>> rows = {
      {{1, 1, 0}, {1, 1, 40}}, std::vector<TVantorImageEntry>(30, {64, 64, 0}), {{1, 1, 0}}};
  const fixtures::TTempFolder folder;
  const std::string info = folder.Write("ACTRINFO.MNI", WriteActorInfo(rows));
  const std::string out = folder.File("out");
  std::filesystem::create_directory(out);
  TMemoryStream graphics(std::vector<uint8_t>(graphicsBytes, 0));
  TSpriteExportResult result = ExportSprites(graphics, info, out);
  EXPECT_EQ(fixtures::FolderNames(out).size(), result.written.size());
  return result;
}

TEST(SpriteExportRegression, FramesPastTheDataStopAtABudget) {
  // 30 frames of 1 MiB each from a graphics file of 160 bytes: all of them were decoded and
  // written, and an info of a few hundred bytes could name gigabytes. Fifteen fit in the
  // 16 MiB the export allows beyond the file's own pictures; the small frame after them is
  // still written.
  const TSpriteExportResult tiny = ExportMostlyMissingFrames(160);
  EXPECT_EQ(tiny.status, TSpriteStatus::Done);
  EXPECT_EQ(tiny.written.size(), 2u + 15u + 1u);
  EXPECT_EQ(tiny.skipped, 15);
  EXPECT_EQ(tiny.firstSkipped, "Pix_1_15.png");
  EXPECT_EQ(tiny.written.back().substr(tiny.written.back().size() - 11), "Pix_2_0.png");

  // Frames whose picture cannot be read count 1 KiB each, so that neither list can grow to
  // millions of names: the budget of a little over 16 MiB allows about 16384 of them.
  const std::vector<std::vector<TVantorImageEntry>> outside(
      3, std::vector<TVantorImageEntry>(8000, {1, 1, 1000}));
  const fixtures::TTempFolder folder;
  const std::string info = folder.Write("ACTRINFO.MNI", WriteActorInfo(outside));
  TMemoryStream graphics(std::vector<uint8_t>(160, 0));
  const TSpriteExportResult result = ExportSprites(graphics, info, folder.File("none"));
  EXPECT_GE(result.unreadable.size(), 16384u);
  EXPECT_LE(result.unreadable.size(), 16388u);
  EXPECT_EQ(result.skipped, 24000 - static_cast<int64_t>(result.unreadable.size()));
  EXPECT_TRUE(result.written.empty());

  // Four times the pictures of a 160 KiB file (4096 cells) is 4 MiB more: four more frames.
  const TSpriteExportResult larger = ExportMostlyMissingFrames(160 * 1024);
  EXPECT_EQ(larger.written.size(), 2u + 19u + 1u);
  EXPECT_EQ(larger.skipped, 11);
}

}  // namespace
}  // namespace vantor
