#include "formats/actor_info.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vantor {
namespace {

using Row = std::vector<TVantorImageEntry>;
using Bytes = std::vector<uint8_t>;

// Entries that differ in every field, so a frame read from the wrong place shows.
Row Entries(int count, int first = 0) {
  Row row;
  for (int i = first; i < first + count; ++i) {
    row.push_back({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(2 * i + 3),
                   static_cast<int32_t>(0x10000 * i + 0x1234 - 7 * i)});
  }
  return row;
}

struct TLoad {
  std::unique_ptr<TImageInfo> info;
  TLoadIssues issues;
  // The rows of more than 255 frames the issues name, in order.
  std::vector<int64_t> OverlongRows() const {
    std::vector<int64_t> rows;
    for (const TLoadIssue& issue : issues) {
      if (issue.kind == TLoadIssueKind::InfoRowOverlong) rows.push_back(issue.at);
    }
    return rows;
  }
};

TLoad Load(std::vector<uint8_t> bytes) {
  TMemoryStream stream(std::move(bytes));
  TLoaded<TImageInfo> loaded = LoadImageInfo(stream);
  return {std::move(loaded.value), std::move(loaded.issues)};
}

void PutWordAt(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Three rows of 1, 2 and 2 frames: offsets 3, 7, 15 and 46 bytes.
const Row kA = Entries(5);
std::vector<uint8_t> ThreeRows() {
  return WriteActorInfo({{kA[0]}, {kA[1], kA[2]}, {kA[3], kA[4]}});
}

TEST(LoadImageInfo, RowsRunFromTheirOffsetToTheNextRowsOffset) {
  const auto bytes = ThreeRows();
  ASSERT_EQ(bytes.size(), 46u);
  const TLoad load = Load(bytes);
  ASSERT_TRUE(load.info);
  EXPECT_TRUE(load.issues.empty());
  EXPECT_EQ(load.info->FCount, 3);
  EXPECT_EQ(load.info->FOffsets, (std::vector<uint16_t>{3, 7, 15}));
  EXPECT_EQ(load.info->FImageEntries, (std::vector<Row>{{kA[0]}, {kA[1], kA[2]}, {kA[3], kA[4]}}));
}

TEST(LoadImageInfo, RowShapes) {
  struct TCase {
    const char* name;
    std::vector<Row> rows;
    size_t trailingBytes;
    std::vector<size_t> frames;
  };
  const TCase cases[] = {
      {"equal offsets give an empty row", {Entries(1), {}, Entries(2)}, 0, {1, 0, 2}},
      {"a single row runs to the end", {Entries(3)}, 0, {3}},
      {"6 bytes left for the last row are no frame", {Entries(1), {}}, 6, {1, 0}},
      {"the last row ignores the bytes after its whole frames",
       {Entries(1), Entries(2)},
       6,
       {1, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = WriteActorInfo(c.rows);
    bytes.resize(bytes.size() + c.trailingBytes, 0xEE);
    const TLoad load = Load(bytes);
    ASSERT_TRUE(load.info);
    EXPECT_TRUE(load.issues.empty());
    ASSERT_EQ(load.info->FImageEntries.size(), c.frames.size());
    for (size_t r = 0; r < c.frames.size(); ++r) {
      EXPECT_EQ(load.info->FImageEntries[r].size(), c.frames[r]) << "row " << r;
      EXPECT_EQ(load.info->Valid(static_cast<int64_t>(r), 0), c.frames[r] > 0);
    }
    EXPECT_EQ(load.info->FImageEntries[0], c.rows[0]);
  }
}

TEST(LoadImageInfo, NoRows) {
  for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 0},
                            std::vector<uint8_t>{0, 0, 1, 0, 2, 0}}) {
    const TLoad load = Load(bytes);
    ASSERT_TRUE(load.info);
    EXPECT_EQ(load.info->FCount, 0);
    EXPECT_TRUE(load.info->FOffsets.empty());
    EXPECT_TRUE(load.info->FImageEntries.empty());
    EXPECT_FALSE(load.info->Valid(0, 0));
  }
}

TEST(LoadImageInfo, AnOddLengthOrAMissingFileGivesNothing) {
  auto bytes = ThreeRows();
  bytes.push_back(0);
  const TLoad odd = Load(bytes);
  EXPECT_FALSE(odd.info);
  EXPECT_TRUE(odd.issues.empty());

  fixtures::TTempFolder folder;
  for (const std::string& path : {folder.File("ACTRINFO.MNI"), folder.Write("ODD.MNI", bytes)}) {
    const TLoaded<TImageInfo> none = LoadImageInfo(path);
    EXPECT_FALSE(none.value) << path;
    EXPECT_TRUE(none.issues.empty()) << path;
  }
  const auto info = LoadImageInfo(folder.Write("PLYRINFO.MNI", ThreeRows())).value;
  ASSERT_TRUE(info);
  EXPECT_EQ(info->FImageEntries[2], (Row{kA[3], kA[4]}));
}

TEST(LoadImageInfo, ARowOfMoreThan255FramesIsAnIssueNamingTheRowAndItsFrames) {
  struct TCase {
    int frames;
    TLoadIssues issues;
  };
  const TCase cases[] = {{255, {}},
                         {256, {{TLoadIssueKind::InfoRowOverlong, "", 1, 256}}},
                         {300, {{TLoadIssueKind::InfoRowOverlong, "", 1, 300}}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.frames);
    const Row big = Entries(c.frames);
    const TLoad load = Load(WriteActorInfo({Entries(1), big, Entries(2)}));
    ASSERT_TRUE(load.info);
    EXPECT_EQ(load.issues, c.issues);
    EXPECT_EQ(load.info->FImageEntries[1], big);
  }
  const TLoad first = Load(WriteActorInfo({Entries(300)}));
  EXPECT_EQ(first.OverlongRows(), std::vector<int64_t>{0});
  // Named by the path it was given.
  TMemoryStream stream(WriteActorInfo({Entries(300)}));
  EXPECT_EQ(LoadImageInfo(stream, "A/ACTRINFO.MNI").issues,
            (TLoadIssues{{TLoadIssueKind::InfoRowOverlong, "A/ACTRINFO.MNI", 0, 300}}));
}

// Rows whose offsets go down or point past the end of the file: the three rows of 1, 2 and 2
// frames (offsets 3, 7, 15) with one offset changed.
TEST(LoadImageInfo, OffsetsThatGoDownOrPastTheEnd) {
  struct TCase {
    const char* name;
    size_t row;  // the offset changed
    uint16_t offset;
    std::vector<Row> rows;
    std::vector<int64_t> overlong;
  };
  const TCase cases[] = {
      // (15 - 18) / 4 truncates to 0: row 1 is empty; row 0 runs from word 3 to word 18.
      {"a drop of 3 words", 1, 18, {{kA[0], kA[1], kA[2]}, {}, {kA[3], kA[4]}}, {}},
      // (15 - 19) / 4 = -1 is 65535 frames in 16 bits; those that exist are read.
      {"a drop of 4 words", 1, 19, {{kA[0], kA[1], kA[2], kA[3]}, {kA[4]}, {kA[3], kA[4]}}, {1}},
      // A middle row past the end has no frames; the row before it reads to the end.
      {"a middle row past the end",
       1,
       200,
       {{kA[0], kA[1], kA[2], kA[3], kA[4]}, {}, {kA[3], kA[4]}},
       {1}},
      {"the last row past the end", 2, 500, {{kA[0]}, {kA[1], kA[2], kA[3], kA[4]}, {}}, {2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = ThreeRows();
    PutWordAt(bytes, 2 * c.row, c.offset);
    const TLoad load = Load(bytes);
    ASSERT_TRUE(load.info);
    EXPECT_EQ(load.OverlongRows(), c.overlong);
    EXPECT_EQ(load.info->FImageEntries, c.rows);
  }
}

// A file that ends inside the offset table or inside a row: what is missing reads as 0.
TEST(LoadImageInfo, MissingBytesReadAsZero) {
  // Cut after byte 20: row 1 (2 frames from byte 14) keeps the frame that begins in the
  // file, its last 2 bytes zero; the frame after it, wholly missing, is dropped.
  const auto full = ThreeRows();
  const TLoad cut = Load(std::vector<uint8_t>(full.begin(), full.begin() + 20));
  ASSERT_TRUE(cut.info);
  TVantorImageEntry partial = kA[1];
  partial.FOffset &= 0xFFFF;
  EXPECT_EQ(cut.info->FImageEntries, (std::vector<Row>{{kA[0]}, {partial}, {}}));

  // Five rows but only two offsets in the file: the others read as 0.
  const TLoad table = Load({5, 0, 9, 0});
  ASSERT_TRUE(table.info);
  EXPECT_EQ(table.info->FOffsets, (std::vector<uint16_t>{5, 9, 0, 0, 0}));
  // (9 - 5) / 4 = 1 frame at byte 10, beyond the end.
  EXPECT_TRUE(table.info->FImageEntries[0].empty());

  // Every even cut loads without a crash and keeps one row list per row.
  for (size_t length = 0; length <= full.size(); length += 2) {
    SCOPED_TRACE(length);
    const TLoad load = Load(std::vector<uint8_t>(full.begin(), full.begin() + length));
    ASSERT_TRUE(load.info);
    EXPECT_EQ(load.info->FOffsets.size(), load.info->FCount);
    EXPECT_EQ(load.info->FImageEntries.size(), load.info->FCount);
  }
}

// Rows that go down by 4 words each claim 65535 frames and overlap; a file of half a MiB can
// so ask for gigabytes of entries.
std::vector<uint8_t> OverlappingRows(int rows) {
  std::vector<uint8_t> bytes(2 * static_cast<size_t>(rows) + 8 * 65535, 0);
  PutWordAt(bytes, 0, static_cast<uint16_t>(rows));
  for (int i = 1; i < rows; ++i) {
    PutWordAt(bytes, 2 * static_cast<size_t>(i), static_cast<uint16_t>(i % 2 ? rows - 4 : rows));
  }
  return bytes;
}

TEST(LoadImageInfo, FramesAreBoundedByTheFileAndByAFixedBudget) {
  const auto small = OverlappingRows(10);
  const TLoad load = Load(small);
  ASSERT_TRUE(load.info);
  // Row 0 starts at word 10 and claims 65535 frames: those that begin in the file are kept.
  EXPECT_EQ(load.info->FImageEntries[0].size(), (small.size() - 20 + 7) / 8);
  EXPECT_EQ(load.info->FImageEntries[1].size(), 1u);  // (10 - 6) / 4
  EXPECT_EQ(load.OverlongRows(), (std::vector<int64_t>{0, 2, 4, 6, 8}));

  // 550 rows of half a MiB each need more than 256 MiB: the file is refused. Only the first
  // rows of more than 255 frames are named.
  const TLoad huge = Load(OverlappingRows(1100));
  EXPECT_FALSE(huge.info);
  ASSERT_FALSE(huge.issues.empty());
  EXPECT_EQ(huge.issues.back(), (TLoadIssue{TLoadIssueKind::InfoTooLarge}));
  const std::vector<int64_t> named = huge.OverlongRows();
  ASSERT_EQ(named.size(), static_cast<size_t>(kMaxOverlongRowIssues));
  EXPECT_EQ(named.back(), 2 * (kMaxOverlongRowIssues - 1));
}

// clang-format off
TEST(WriteActorInfo, Bytes) {
  EXPECT_EQ(WriteActorInfo({{{2, 3, 0x10000}}, {}, {{1, 1, -1}}}),
            (Bytes{3, 0,  7, 0,  7, 0,                // offsets in words
                   2, 0,  3, 0,  0, 0, 1, 0,          // row 0
                   1, 0,  1, 0,  0xFF, 0xFF, 0xFF, 0xFF}));  // row 2
  EXPECT_EQ(WriteActorInfo({}), (Bytes{0, 0}));
}
// clang-format on

TEST(EntryReaders, ImageEntry) {
  EXPECT_FALSE(ReadImageEntry(nullptr));
  TMemoryStream stream(std::vector<uint8_t>{1, 0, 2, 0, 0xFE, 0xFF, 0xFF});
  const auto entry = ReadImageEntry(&stream);
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, (TVantorImageEntry{1, 2, 0x00FFFFFE}));
}

}  // namespace
}  // namespace vantor
