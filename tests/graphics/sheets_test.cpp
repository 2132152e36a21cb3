/*
 * Checks how 8 x 8 cells stored one below another become frames and sheets. CellBytes makes
 * numbered, coloured cells, so the colour found at a pixel tells which cell was put there. The
 * tests climb from the offset arithmetic and the cell layout to reading one frame from a stream,
 * then to choosing a frame through an info table, and last to loading whole strips from disk.
 * Where a request must be refused before any data is touched, a counting stream stands in for the
 * plain memory stream.
 */
#include "graphics/sheets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/planar.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// A memory stream that counts every access, to show that a refused frame reads nothing.
class TCountingStream final : public TStream {
 public:
  // Only Read and Seek are counted. Asking for the size or position leaves both counters at 0, so
  // a range check against the file size still passes as reading nothing.
  explicit TCountingStream(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
  bool Eof() override { return inner_.Eof(); }
  int64_t Pos() override { return inner_.Pos(); }
  int64_t Size() override { return inner_.Size(); }
  int64_t Seek(int64_t position) override {
    ++seeks;
    return inner_.Seek(position);
  }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    return inner_.Read(buffer, count);
  }
  int64_t Write(const void*, int64_t) override { return 0; }

  int reads = 0;
  int seeks = 0;

 private:
  TMemoryStream inner_;
};

// The number must not be negative: -1 % 16 is -1 in C++, and the cast would turn it into a huge
// index.
const uint32_t& Colour(int n) {
  return DefaultPalette()[static_cast<size_t>(n % 16)];
}

// A strip of `count` 8 x 8 cells, cell k filled with colour (k + 1) mod 16 and its top-left
// pixel transparent, encoded with `flags`.
std::vector<uint8_t> CellBytes(int count, uint8_t flags, int firstColour = 1) {
  // Colours really start at firstColour, which is 1 unless given. With a mask byte each row takes
  // 5 bytes and each cell 40, so under flags 3 cell k begins at byte 40 * k; the offsets in the
  // tests below rely on this.
  TPixmap strip(8, count * 8);
  for (int k = 0; k < count; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) strip.WritePixel(x, k * 8 + y, Colour(k + firstColour));
    }
    // The clear corner keeps its colour bits, so a copy that drops either alpha or hidden colour
    // is noticed. It is also why opaque colours are sampled away from a cell's top-left pixel.
    strip.WritePixel(0, k * 8, Colour(k + firstColour) & 0x00FFFFFF);
  }
  return EncodePlanar(strip, flags);
}

// The position is the offset less offset / 65536, rounded towards zero. 200000 / 65536 is 3,
// giving 199997, and -65536 gives -65535. The last offset of one block and the first of the next
// name the same byte: 65535 and 65536 both give 65535.
TEST(FramePosition, EachBlockOfTheOffsetHolds65535Bytes) {
  const std::vector<std::pair<int32_t, int64_t>> cases = {
      {0, 0},           {1, 1},
      {65535, 65535},   {65536, 65535},
      {65537, 65536},   {131071, 131070},
      {131072, 131070}, {200000, 199997},
      {-65536, -65535}, {INT32_MAX, int64_t{INT32_MAX} - INT32_MAX / 65536},
  };
  for (const auto& [offset, position] : cases) {
    EXPECT_EQ(FramePosition(offset), position) << "offset " << offset;
  }
}

TEST(BuildCellSheet, LaysCellsOutRowByRow) {
  TMemoryStream stream(CellBytes(6, 3));
  auto strip = DecodePlanarPixmap(&stream, 3, 1, 48, -1);
  ASSERT_TRUE(strip);

  // The last two arguments are rows, then columns. Five cells are taken from a strip of six; spare
  // cells do no harm.
  auto wide = BuildCellSheet(strip.get(), 8, 8, 1, 5);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Width(), 40);
  EXPECT_EQ(wide->Height(), 8);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(wide->ReadPixel(k * 8 + 3, 4), Colour(k + 1));
  // Pixels are copied as they are, transparent ones included.
  EXPECT_EQ(wide->ReadPixel(32, 0), Colour(5) & 0x00FFFFFF);

  // Cell k goes to column k % 3 and row k / 3, so cell 5 lands at column 2, row 1, and covers x 16
  // to 23 and y 8 to 15.
  auto grid = BuildCellSheet(strip.get(), 8, 8, 2, 3);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->Width(), 24);
  EXPECT_EQ(grid->Height(), 16);
  EXPECT_EQ(grid->ReadPixel(16, 0 + 1), Colour(3));  // cell 2: top-right
  EXPECT_EQ(grid->ReadPixel(0 + 1, 8), Colour(4));   // cell 3: bottom-left
  EXPECT_EQ(grid->ReadPixel(23, 15), Colour(6));     // cell 5: bottom-right
}

// Two rows of three need 6 cells and the strip has 5, so the sheet is refused rather than partly
// filled. 65535 x 65535 cells overflow 32 bits, as does the width of INT32_MAX columns, which is
// refused even with 0 rows. A sheet of 0 x 0 cells is still a picture, not a null.
TEST(BuildCellSheet, RefusesMissingOrTooFewCellsAndOversizedSheets) {
  TPixmap strip(8, 40);  // 5 cells
  EXPECT_FALSE(BuildCellSheet(nullptr, 8, 8, 1, 5));
  EXPECT_FALSE(BuildCellSheet(&strip, 8, 8, 2, 3));
  EXPECT_FALSE(BuildCellSheet(&strip, 16, 8, 1, 1));  // wider than the strip
  EXPECT_FALSE(BuildCellSheet(&strip, 8, 8, -1, 1));
  EXPECT_FALSE(BuildCellSheet(&strip, 8, 8, 65535, 65535));
  EXPECT_FALSE(BuildCellSheet(&strip, INT32_MAX, 8, 0, INT32_MAX));
  auto none = BuildCellSheet(&strip, 8, 8, 0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Width(), 0);
}

TEST(ReadFramePixmap, ThreeByTwoFrameTakesItsCellsInRowMajorOrder) {
  // Cells 0..5 in file order: bytes 0-39 top-left, 80-119 top-right, 120-159 bottom-left.
  std::vector<uint8_t> file(7, 0xEE);  // some bytes before the frame
  const std::vector<uint8_t> cells = CellBytes(6, 3);
  file.insert(file.end(), cells.begin(), cells.end());
  TMemoryStream stream(file);
  // Arguments are width and height in cells, then the offset. Offset 7 is in the first block, so
  // it is also the file position, and cell 3 starts at byte 7 + 3 * 40 = 127.
  auto frame = ReadFramePixmap(&stream, 3, 2, 7);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 24);
  EXPECT_EQ(frame->Height(), 16);
  EXPECT_EQ(frame->ReadPixel(1, 1), Colour(1));
  EXPECT_EQ(frame->ReadPixel(9, 1), Colour(2));
  EXPECT_EQ(frame->ReadPixel(17, 1), Colour(3));
  EXPECT_EQ(frame->ReadPixel(1, 9), Colour(4));
  EXPECT_EQ(frame->ReadPixel(23, 15), Colour(6));
  EXPECT_EQ(frame->ReadPixel(8, 0) >> 24, 0u);  // flags 3: the cleared pixel is transparent
}

// The file ends exactly with the second frame's 40 bytes, so reading it even one byte late would
// run into the end.
TEST(ReadFramePixmap, OffsetsPastTheFirstBlockSkipOneBytePerBlock) {
  // A one-cell frame at file position 65536 (offset 65537) and one at 131070 (offset 131072).
  std::vector<uint8_t> file(131070 + 40, 0);
  const std::vector<uint8_t> a = CellBytes(1, 3, 9), b = CellBytes(1, 3, 10);
  std::copy(a.begin(), a.end(), file.begin() + 65536);
  std::copy(b.begin(), b.end(), file.begin() + 131070);
  TMemoryStream stream(file);
  auto first = ReadFramePixmap(&stream, 1, 1, 65537);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ReadPixel(4, 4), Colour(9));
  auto second = ReadFramePixmap(&stream, 1, 1, 131072);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ReadPixel(4, 4), Colour(10));
  // Offset 65536 is file position 65535: one byte early, so the cell decodes shifted.
  auto early = ReadFramePixmap(&stream, 1, 1, 65536);
  ASSERT_TRUE(early);
  EXPECT_NE(*early, *first);
}

// Offset 81 is the first one refused for an 80-byte file; a frame starting exactly at the end is
// accepted, as the next test shows. Seeks are not checked here, only reads.
TEST(ReadFramePixmap, UnreachableOrOversizedFramesReadNothing) {
  struct Case {
    int32_t width, height, offset;
  };
  const std::vector<Case> cases = {
      {1, 1, 81},         // position 81 lies past the end of an 80-byte file
      {1, 1, -1},         // negative position
      {1, 1, INT32_MAX},  // far past the end
      {65535, 65535, 0},  // 4 GiB of pixels
      {-1, 1, 0},
  };
  for (const Case& c : cases) {
    TCountingStream stream(CellBytes(2, 3));
    EXPECT_FALSE(ReadFramePixmap(&stream, c.width, c.height, c.offset)) << c.offset;
    EXPECT_EQ(stream.reads, 0) << c.offset;
  }
  EXPECT_FALSE(ReadFramePixmap(nullptr, 1, 1, 0));
}

// The frame needs 80 bytes and the file has 40. Missing bytes count as zero, and under flags 3 a
// zero mask bit is opaque while zero planes are colour 0.
TEST(ReadFramePixmap, AFrameRunningPastTheEndDecodesTheRestAsOpaqueBlack) {
  TMemoryStream stream(CellBytes(1, 3, 14));
  auto frame = ReadFramePixmap(&stream, 2, 1, 0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->ReadPixel(3, 3), Colour(14));
  EXPECT_EQ(frame->ReadPixel(12, 3), 0xFF000000u);
  // A frame that starts exactly at the end is all missing bytes.
  auto atEnd = ReadFramePixmap(&stream, 1, 1, 40);
  ASSERT_TRUE(atEnd);
  EXPECT_EQ(atEnd->ReadPixel(0, 0), 0xFF000000u);
}

// An entry holds height, then width, then offset, the reverse of ReadFramePixmap's order: {1, 2,
// 40} comes out 16 pixels wide and 8 high. Row 1 is empty and so has no column 0, although row 2
// after it does.
TEST(GetFramePixmap, OnlyEntriesOfTheInfoAreRead) {
  TImageInfo info;
  info.FCount = 3;
  info.FOffsets = {3, 7, 7};
  info.FImageEntries = {{{1, 1, 0}, {1, 2, 40}}, {}, {{1, 1, 120}}};
  std::vector<uint8_t> data = CellBytes(4, 3);

  struct Case {
    int32_t row, column;
  };
  for (const Case c :
       {Case{3, 0}, Case{0, 2}, Case{1, 0}, Case{-1, 0}, Case{0, -1}, Case{INT32_MAX, 0}}) {
    // A fresh stream for each case keeps the counts apart. Seeks count here too, so a bad row or
    // column must be turned away before the stream is moved.
    TCountingStream stream(data);
    EXPECT_FALSE(GetFramePixmap(&info, &stream, c.row, c.column)) << c.row << "," << c.column;
    EXPECT_EQ(stream.reads + stream.seeks, 0) << c.row << "," << c.column;
  }
  TMemoryStream stream(data);
  EXPECT_FALSE(GetFramePixmap(nullptr, &stream, 0, 0));
  EXPECT_FALSE(GetFramePixmap(&info, nullptr, 0, 0));

  // Offset 40 skips cell 0, so the two cells of this frame have colours 2 and 3. Offset 120 in row
  // 2 is cell 3, with colour 4.
  auto wide = GetFramePixmap(&info, &stream, 0, 1);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Width(), 16);
  EXPECT_EQ(wide->ReadPixel(4, 4), Colour(2));
  EXPECT_EQ(wide->ReadPixel(12, 4), Colour(3));
  // Frames can be read in any order from the one stream.
  auto last = GetFramePixmap(&info, &stream, 2, 0);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->ReadPixel(4, 4), Colour(4));
}

class LoadPlanarPixmapTest : public ::testing::Test {
 protected:
  // Returns the full path of the new file, ready for the loaders. Writing the same name again
  // gives the next case its own contents.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp_.Write(name, bytes);
  }
  fixtures::TTempFolder temp_;
};

// Rows are the file size divided by 4, or by 5 when bit 0 of the flags adds a mask byte, with the
// remainder dropped: 40004 / 5 is 8000 with 4 bytes left over. Three bytes make no row, yet give a
// picture of height 0; only a file that can't be opened gives null.
TEST_F(LoadPlanarPixmapTest, RowCountFollowsTheFileSizeAndFlags) {
  struct Case {
    size_t size;
    uint8_t flags;
    int rows;
  };
  for (const Case c : {Case{64003, 0, 16000}, Case{63999, 0, 15999}, Case{4000, 1, 800},
                       Case{40004, 3, 8000}, Case{3, 0, 0}}) {
    const std::string path = Write("strip.mni", std::vector<uint8_t>(c.size, 0));
    auto strip = LoadPlanarPixmap(path, c.flags);
    ASSERT_TRUE(strip) << c.size;
    EXPECT_EQ(strip->Width(), 8);
    EXPECT_EQ(strip->Height(), c.rows) << c.size;
  }
  EXPECT_FALSE(LoadPlanarPixmap(temp_.File("missing.mni"), 0));
}

// The clear corner shows that set mask bits were taken as transparent. Under flags 1 it would be
// opaque and the rest of the cell clear.
TEST_F(LoadPlanarPixmapTest, MaskedLoadUsesFlagsThree) {
  const std::vector<uint8_t> bytes = CellBytes(2, 3, 5);
  auto strip = LoadMaskedPlanarPixmap(Write("masked.mni", bytes));
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->Height(), 16);
  EXPECT_EQ(strip->ReadPixel(0, 0), Colour(5) & 0x00FFFFFF);
  EXPECT_EQ(strip->ReadPixel(7, 15), Colour(6));
}

}  // namespace
}  // namespace vantor
