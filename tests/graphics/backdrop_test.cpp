#include "graphics/backdrop.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/planar.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

TLoaded<TPixmap> Read(Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  return ReadBackdrop(stream, "game/BDCAVE.MNI");
}

// The file is 720 cells of 32 bytes, each cell 8 rows of 4 planes, the cells laid out 40 to a
// row of the picture: one pixel set by hand lands where the layout puts it.
TEST(Backdrop, CellsAreLaidOutFortyToARow) {
  struct TCase {
    int cell, row, bit;  // the pixel's cell, its row in the cell and its bit in the plane bytes
    int plane;           // the plane set: the pixel's colour is 1 << plane
  };
  const TCase cases[] = {
      {0, 0, 7, 0},    // the top-left pixel
      {39, 7, 0, 3},   // the last of the first cell row
      {40, 0, 7, 1},   // the second cell row begins under the first
      {41, 3, 4, 2},   //
      {719, 7, 0, 0},  // the bottom-right pixel
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cell);
    Bytes file(kBackdropBytes, 0);
    file[static_cast<size_t>(c.cell) * kBackdropCellBytes + static_cast<size_t>(c.row) * 4 +
         static_cast<size_t>(c.plane)] = static_cast<uint8_t>(1 << c.bit);
    const TLoaded<TPixmap> read = Read(file);
    ASSERT_TRUE(read.value);
    ASSERT_EQ(read.value->Width(), 320);
    ASSERT_EQ(read.value->Height(), 144);
    const int x = c.cell % 40 * 8 + (7 - c.bit);
    const int y = c.cell / 40 * 8 + c.row;
    const uint32_t black = DefaultPalette()[0];
    for (int py = 0; py < 144; ++py) {
      for (int px = 0; px < 320; ++px) {
        const uint32_t want = px == x && py == y ? DefaultPalette()[1u << c.plane] : black;
        ASSERT_EQ(read.value->ReadPixel(px, py), want) << px << "," << py;
      }
    }
  }
}

// The writer codes every pixel of the picture so that the reader gives it back, opaque.
TEST(Backdrop, TheWritersFileReadsBackAsThePicture) {
  TPixmap picture(kBackdropWidth, kBackdropHeight);
  for (int y = 0; y < kBackdropHeight; ++y) {
    for (int x = 0; x < kBackdropWidth; ++x) {
      picture.WritePixel(x, y, DefaultPalette()[static_cast<size_t>((x * 5 + y * 3 + x / 8) % 16)]);
    }
  }
  const Bytes file = WriteBackdrop(picture);
  ASSERT_EQ(file.size(), static_cast<size_t>(kBackdropBytes));
  const TLoaded<TPixmap> read = Read(file);
  ASSERT_TRUE(read.value);
  EXPECT_TRUE(*read.value == picture);
  EXPECT_TRUE(WriteBackdrop(TPixmap(320, 143)).empty());
}

TEST(Backdrop, AShortFileIsRefusedWithItsSize) {
  for (const size_t size : {size_t{0}, size_t{32}, size_t{kBackdropBytes - 1}}) {
    SCOPED_TRACE(size);
    const TLoaded<TPixmap> read = Read(Bytes(size, 0xFF));
    EXPECT_FALSE(read.value);
    const TLoadIssues want = {
        {TLoadIssueKind::BackdropTooShort, "game/BDCAVE.MNI", 0, static_cast<int64_t>(size)}};
    EXPECT_EQ(read.issues, want);
  }
  // Bytes past the picture are not part of it.
  Bytes longer(kBackdropBytes + 100, 0);
  longer.back() = 0xFF;
  const TLoaded<TPixmap> read = Read(longer);
  ASSERT_TRUE(read.value);
  EXPECT_TRUE(read.issues.empty());
  EXPECT_EQ(read.value->ReadPixel(319, 143), DefaultPalette()[0]);
}

}  // namespace
}  // namespace vantor
