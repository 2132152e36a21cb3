/*
 * Checks how GetFrameImage turns one entry of an info into an image: row and column pick the
 * entry, its offset finds the bytes in the graphics stream, the flip mirrors the pixels and the
 * anchor sets the handle. Most frames come from a TFrameFixture, which encodes known pictures, so
 * the decoded pixels can be compared with their source. Requests outside the info and entries that
 * cannot be decoded must give null.
 */
#include "graphics/frame_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/frame_fixture.h"
#include "graphics/planar.h"

namespace vantor {
namespace {

using fixtures::TFrameFixture;

constexpr uint32_t kTransparent = 0x00000000;

// A picture whose every pixel differs from its mirror images: palette colours by position,
// with a transparent pixel near the top-left.
TPixmapPtr Pattern(int w, int h) {
  auto p = CreatePixmap(w, h);
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, palette[(x + 3 * y) % 15 + 1]);
  }
  p->WritePixel(1, 0, kTransparent);
  return p;
}

TEST(FrameImage, HandleFollowsTheKeypadAnchorOnTheCellGrid) {
  struct Case {
    int w, h;  // cells
    uint8_t anchor;
    int hx, hy;
  };
  // Anchors 1 to 3 are the bottom row of the keypad and 7 to 9 the top. The handle is the top-left
  // of a cell, and the middle cell is half the count rounded down: 5 cells give 5 / 2 = 2, so x
  // 16, while the right edge gives (5 - 1) * 8 = 32. Anchors outside 1 to 9 give (0, 0).
  const Case cases[] = {
      {4, 3, 1, 0, 16}, {4, 3, 2, 16, 16}, {4, 3, 3, 24, 16}, {4, 3, 4, 0, 8},  {4, 3, 5, 16, 8},
      {4, 3, 6, 24, 8}, {4, 3, 7, 0, 0},   {4, 3, 8, 16, 0},  {4, 3, 9, 24, 0}, {4, 3, 0, 0, 0},
      {4, 3, 10, 0, 0}, {4, 3, 255, 0, 0}, {5, 1, 5, 16, 0},  {5, 1, 8, 16, 0}, {5, 1, 3, 32, 0},
      {5, 2, 5, 16, 8}, {1, 1, 1, 0, 0},   {1, 1, 3, 0, 0},   {1, 1, 5, 0, 0},  {1, 1, 9, 0, 0},
  };
  for (const Case& c : cases) {
    TFrameFixture fixture;
    fixture.Add(0, *Pattern(c.w * 8, c.h * 8));
    auto info = fixture.Info();
    TMemoryStream stream(fixture.graphics);
    auto image = GetFrameImage(info.get(), &stream, 0, 0, c.anchor, 0);
    ASSERT_TRUE(image) << c.w << "x" << c.h;
    EXPECT_EQ(image->Width(), c.w * 8);
    EXPECT_EQ(image->Height(), c.h * 8);
    EXPECT_EQ(image->HandleX(), c.hx) << c.w << "x" << c.h << " anchor " << int{c.anchor};
    EXPECT_EQ(image->HandleY(), c.hy) << c.w << "x" << c.h << " anchor " << int{c.anchor};
  }
}

TEST(FrameImage, FlipMirrorsPixelsButNotTheHandle) {
  struct Case {
    uint8_t flip;
    bool mirrorX, mirrorY;
  };
  // The flip counts as a whole value, not as bits: 255 has both low bits set and still mirrors
  // nothing.
  const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, true},
                        {3, true, true},   {4, false, false}, {255, false, false}};
  const int w = 16, h = 24;
  const auto source = Pattern(w, h);
  TFrameFixture fixture;
  fixture.Add(0, *source);
  auto info = fixture.Info();
  for (const Case& c : cases) {
    TMemoryStream stream(fixture.graphics);
    // Anchor 3 (bottom-right) shows that the handle is not mirrored with the pixels.
    auto image = GetFrameImage(info.get(), &stream, 0, 0, 3, c.flip);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HandleX(), 8) << "flip " << int{c.flip};
    EXPECT_EQ(image->HandleY(), 16) << "flip " << int{c.flip};
    const TPixmap& frame = image->Frame(0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Each source pixel is looked up where the mirror puts it: with 16 columns, source x 1
        // lands at 14.
        const int tx = c.mirrorX ? w - 1 - x : x;
        const int ty = c.mirrorY ? h - 1 - y : y;
        ASSERT_EQ(frame.ReadPixel(tx, ty), source->ReadPixel(x, y))
            << "flip " << int{c.flip} << " at " << x << "," << y;
      }
    }
  }
}

TEST(FrameImage, FlipTwoWithBottomLeftAnchorKeepsTheBottomRowHandle) {
  TFrameFixture fixture;
  fixture.Add(0, *Pattern(8, 24));
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  auto image = GetFrameImage(info.get(), &stream, 0, 0, 1, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->HandleX(), 0);
  EXPECT_EQ(image->HandleY(), 16);
  // The transparent pixel at (1, 0) is now on the bottom row.
  EXPECT_EQ(image->Frame(0).ReadPixel(1, 23) >> 24, 0u);
  // The pixel now here came from (1, 23), which is opaque in the source.
  EXPECT_EQ(image->Frame(0).ReadPixel(1, 0) >> 24, 255u);
}

TEST(FrameImage, EveryCallGivesAnIndependentImage) {
  TFrameFixture fixture;
  fixture.Add(0, *Pattern(16, 8));
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  auto first = GetFrameImage(info.get(), &stream, 0, 0, 1, 0);
  auto second = GetFrameImage(info.get(), &stream, 0, 0, 1, 0);
  ASSERT_TRUE(first && second);
  ASSERT_NE(first.get(), second.get());
  EXPECT_EQ(first->Frame(0), second->Frame(0));
  // Changes to the pixels and handle of the first image would show in the second if the two shared
  // either.
  first->LockFrame(0).WritePixel(0, 0, 0xFF123456);
  first->SetHandle(5, 5);
  EXPECT_EQ(second->Frame(0).ReadPixel(0, 0), Pattern(16, 8)->ReadPixel(0, 0));
  EXPECT_EQ(second->HandleX(), 0);
  EXPECT_EQ(second->HandleY(), 0);
}

TEST(FrameImage, FramesAreFoundByRowAndColumnAtTheirOffsets) {
  // Enough frames that the later ones lie past the first 64 KiB block of offsets.
  TFrameFixture fixture;
  const TPalette& palette = DefaultPalette();
  // A 32 x 8 frame takes 4 cells of 40 bytes, 160 in all, so frame 410 begins at byte 65600, past
  // the 65535 that the first block holds. Its two marked pixels identify it: 410 % 16 is colour 10
  // and 410 / 16 % 16 is colour 9.
  for (int i = 0; i < 420; ++i) {
    auto p = CreatePixmap(32, 8);
    FillPixmap(*p, palette[static_cast<size_t>(i % 16)]);
    p->WritePixel(31, 7, palette[static_cast<size_t>(i / 16 % 16)]);
    fixture.Add(static_cast<size_t>(i % 3), *p);
  }
  ASSERT_GT(fixture.graphics.size(), 65535u);
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  for (int i : {0, 1, 2, 200, 410, 419}) {
    auto image = GetFrameImage(info.get(), &stream, i % 3, i / 3, 7, 0);
    ASSERT_TRUE(image) << i;
    EXPECT_EQ(image->Frame(0).ReadPixel(0, 0), palette[static_cast<size_t>(i % 16)]) << i;
    EXPECT_EQ(image->Frame(0).ReadPixel(31, 7), palette[static_cast<size_t>(i / 16 % 16)]) << i;
  }
}

TEST(FrameImage, OutsideTheInfoGivesNullWithoutReadingTheStream) {
  TFrameFixture fixture;
  fixture.Add(0, *Pattern(8, 8));
  fixture.Add(0, *Pattern(8, 8));
  fixture.Add(1, *Pattern(8, 8));
  auto info = fixture.Info();
  ASSERT_EQ(info->FImageEntries.size(), 2u);
  struct Case {
    int32_t row, column;
  };
  // Row 0 has a column 1 but row 1 does not, so {1, 1} shows that the column is checked against
  // its own row.
  const Case cases[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1, 1}, {INT32_MIN, 0}, {0, INT32_MAX}};
  for (const Case& c : cases) {
    TMemoryStream stream(fixture.graphics);
    // A start other than 0 also reveals a seek back to the beginning.
    stream.Seek(7);
    EXPECT_FALSE(GetFrameImage(info.get(), &stream, c.row, c.column, 1, 0))
        << c.row << "," << c.column;
    EXPECT_EQ(stream.Pos(), 7) << c.row << "," << c.column;
  }
  TMemoryStream stream(fixture.graphics);
  EXPECT_FALSE(GetFrameImage(nullptr, &stream, 0, 0, 1, 0));
  EXPECT_FALSE(GetFrameImage(info.get(), nullptr, 0, 0, 1, 0));
  EXPECT_TRUE(GetFrameImage(info.get(), &stream, 1, 0, 1, 0));
}

TEST(FrameImage, UnusableFramesGiveNull) {
  struct Case {
    const char* what;
    TVantorImageEntry entry;
  };
  // An entry is height, width and offset, with the sizes in cells. The buffer's 400 bytes hold ten
  // cells of 40 bytes, so the last entry asks for far more than is there.
  const Case cases[] = {
      {"zero width", {1, 0, 0}},
      {"zero height", {0, 1, 0}},
      {"offset past the end", {1, 1, 4000}},
      {"negative offset", {1, 1, -40}},
      {"too large to decode", {65535, 65535, 0}},
  };
  const std::vector<uint8_t> graphics(400, 0);
  for (const Case& c : cases) {
    TImageInfo info;
    info.FCount = 1;
    info.FOffsets = {1};
    info.FImageEntries = {{c.entry}};
    TMemoryStream stream(graphics);
    EXPECT_FALSE(GetFrameImage(&info, &stream, 0, 0, 1, 0)) << c.what;
  }
}

}  // namespace
}  // namespace vantor
