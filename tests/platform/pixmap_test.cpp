/*
 * Checks pixel pictures and the images of one or more frames made from them. Most tests paint a
 * picture whose pixel values tell their own position or cell number, run a window, paste, mirror
 * or frame cut on it, and read pixels back to see where each came from. Sizes and ranges that do
 * not fit are expected to give a null result instead of a smaller picture.
 */
#include "platform/pixmap.h"

#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// A w x h pixmap whose pixel (x, y) is opaque with red x and green y.
TPixmapPtr Numbered(int w, int h) {
  // Sizes stay small here, at most 6 x 4, so that x and y each fit in one colour channel.
  auto p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, Argb(255, x, y, 7));
  }
  return p;
}

uint32_t At(int x, int y) {
  return Argb(255, x, y, 7);
}

TEST(Pixmap, CreateRefusesNegativeAndOversizedPictures) {
  EXPECT_FALSE(CreatePixmap(-1, 4));
  EXPECT_FALSE(CreatePixmap(4, -1));
  // 2^15 x 2^15 pixels of 4 bytes are 2^32 bytes, a size that wraps to 0 in 32 bits.
  EXPECT_FALSE(CreatePixmap(1 << 15, 1 << 15));  // 4 GiB of pixels
  EXPECT_FALSE(CreatePixmap(1 << 30, 1));
  // Zero is a valid size, unlike a negative one.
  auto empty = CreatePixmap(0, 100);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Width(), 0);
  auto p = CreatePixmap(3, 2);
  ASSERT_TRUE(p);
  // A new picture starts with all bits zero, which is transparent black.
  EXPECT_EQ(p->ReadPixel(2, 1), 0u);
  p->WritePixel(2, 1, 0x80112233);
  EXPECT_EQ(p->ReadPixel(2, 1), 0x80112233u);
  // Pixel 2 of the row starts at byte 2 * 4 = 8. The value 0x80112233 is alpha, red, green, blue
  // from the top, while memory holds red first and alpha last, at byte 11.
  EXPECT_EQ(p->Row(1)[8], 0x11);  // bytes red, green, blue, alpha
  EXPECT_EQ(p->Row(1)[11], 0x80);
}

TEST(Pixmap, WindowInsideIsACopyAndOutsideIsNothing) {
  auto p = Numbered(6, 4);
  auto w = PixmapWindow(*p, 2, 1, 4, 3);  // reaches exactly the right and bottom edges
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Width(), 4);
  EXPECT_EQ(w->Height(), 3);
  EXPECT_EQ(w->ReadPixel(0, 0), At(2, 1));
  EXPECT_EQ(w->ReadPixel(3, 2), At(5, 3));
  p->WritePixel(2, 1, 0);
  EXPECT_EQ(w->ReadPixel(0, 0), At(2, 1));  // a copy, not a view
  // Each window is refused whole, not clipped: x 3 with width 4 ends at 7 in a picture 6 wide.
  // With x at 2147483647, x + width would overflow an int.
  const int outside[][4] = {{3, 0, 4, 1},  {0, 2, 1, 3},          {-1, 0, 1, 1}, {0, -1, 1, 1},
                            {0, 0, -1, 1}, {2147483647, 0, 1, 1}, {0, 0, 7, 1}};
  for (const auto& r : outside) {
    EXPECT_FALSE(PixmapWindow(*p, r[0], r[1], r[2], r[3])) << r[0] << "," << r[1];
  }
}

TEST(Pixmap, PasteIsClippedOnEverySide) {
  struct TCase {
    int x, y;
  };
  // Besides partial overlaps there are pastes that leave nothing visible: at x = -3 the 3-wide
  // source ends just before column 0, and (5, 4) starts just past the far corner.
  const TCase cases[] = {{-1, -1}, {3, 2}, {-2, 3}, {4, -1}, {-3, 0}, {5, 4}, {-100, 0}};
  for (const TCase& k : cases) {
    TPixmap dest(5, 4);
    FillPixmap(dest, 0xFF000000);
    auto src = Numbered(3, 2);
    src->WritePixel(0, 0, 0x00FFFFFF);  // alpha is copied too, not blended
    PastePixmap(dest, *src, k.x, k.y);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        // u and v lead from the destination pixel back to the source: for a paste at (3, 2), pixel
        // (4, 3) comes from source pixel (1, 1).
        const int u = x - k.x;
        const int v = y - k.y;
        const bool covered = u >= 0 && u < 3 && v >= 0 && v < 2;
        const uint32_t want = !covered ? 0xFF000000 : (u == 0 && v == 0) ? 0x00FFFFFF : At(u, v);
        EXPECT_EQ(dest.ReadPixel(x, y), want) << "paste at " << k.x << "," << k.y;
      }
    }
  }
}

TEST(Pixmap, MirrorsAndFill) {
  auto p = Numbered(3, 2);
  auto h = MirrorHorizontal(*p);
  auto v = MirrorVertical(*p);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(h->ReadPixel(x, y), At(2 - x, y));
      EXPECT_EQ(v->ReadPixel(x, y), At(x, 1 - y));
    }
  }
  EXPECT_TRUE(*MirrorHorizontal(*h) == *p);
  FillPixmap(*p, 0x12345678);
  EXPECT_EQ(p->ReadPixel(0, 0), 0x12345678u);
  EXPECT_EQ(p->ReadPixel(2, 1), 0x12345678u);
  // A picture without pixels must pass through fill and mirror without any access to a row.
  TPixmap empty(0, 0);
  FillPixmap(empty, 1);
  EXPECT_EQ(MirrorHorizontal(empty)->Width(), 0);
}

TEST(Pixmap, MaskByKeyColourSetsAlphaFromRgbOnly) {
  TPixmap p(3, 1);
  p.WritePixel(0, 0, Argb(255, 0, 0, 0));
  p.WritePixel(1, 0, Argb(17, 0, 0, 1));  // differs in blue: opaque
  p.WritePixel(2, 0, Argb(9, 0, 0, 0));   // the key whatever its alpha
  auto m = MaskPixmap(p, 0, 0, 0);
  EXPECT_EQ(m->ReadPixel(0, 0), Argb(0, 0, 0, 0));
  // A pixel that is not the key becomes fully opaque; its old alpha of 17 is not kept.
  EXPECT_EQ(m->ReadPixel(1, 0), Argb(255, 0, 0, 1));
  EXPECT_EQ(m->ReadPixel(2, 0), Argb(0, 0, 0, 0));
  EXPECT_EQ(p.ReadPixel(1, 0), Argb(17, 0, 0, 1));  // the source is unchanged
}

TEST(Image, FromPixmapCopiesWithHandleZero) {
  auto p = Numbered(4, 2);
  auto image = ImageFromPixmap(*p);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->FrameCount(), 1);
  EXPECT_EQ(image->Width(), 4);
  EXPECT_EQ(image->HandleX(), 0);
  EXPECT_TRUE(image->Frame(0) == *p);
  // A pixmap may have zero width, but an image needs pixels.
  EXPECT_FALSE(ImageFromPixmap(TPixmap(0, 3)));
  // Two images of the same pixmap are still two images, each with its own id.
  EXPECT_NE(ImageFromPixmap(*p)->Id(), image->Id());
}

TEST(Image, LockingAFrameChangesTheVersion) {
  auto image = ImageFromPixmap(*Numbered(2, 2));
  const uint64_t before = image->Version();
  image->LockFrame(0).WritePixel(0, 0, 5);
  EXPECT_NE(image->Version(), before);
  EXPECT_EQ(image->Frame(0).ReadPixel(0, 0), 5u);
}

// A sheet of 3 x 2 cells of 2 x 2 pixels (plus a stray column and row that make no cell);
// every pixel of cell n is Argb(255, n, 0, 0).
TPixmap CellSheet() {
  TPixmap sheet(7, 5);
  FillPixmap(sheet, 0xFFFFFFFF);
  // Cell n starts at column (n % 3) * 2 and row (n / 3) * 2, so cell 4 starts at (2, 2). Column 6
  // and row 4 stay white, which would show if a cut took them for a cell.
  for (int n = 0; n < 6; ++n) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x)
        sheet.WritePixel((n % 3) * 2 + x, (n / 3) * 2 + y, Argb(255, n, 0, 0));
    }
  }
  return sheet;
}

TEST(Image, FramesAreCellsNumberedRowByRow) {
  const TPixmap sheet = CellSheet();
  // Skips cell 0, so frame f must show cell f + 1.
  auto image = LoadImageFrames(sheet, 2, 2, 1, 5);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->FrameCount(), 5);
  EXPECT_EQ(image->Width(), 2);
  EXPECT_EQ(image->Height(), 2);
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(image->Frame(f).ReadPixel(0, 0), Argb(255, f + 1, 0, 0)) << f;
    EXPECT_EQ(image->Frame(f).ReadPixel(1, 1), Argb(255, f + 1, 0, 0)) << f;
  }
}

TEST(Image, FirstPlusCountBeyondTheCellsGivesNoImage) {
  const TPixmap sheet = CellSheet();
  struct TCase {
    int cellW, cellH, first, count;
    bool made;
  };
  // The sheet has 7 / 2 = 3 by 5 / 2 = 2 whole cells. First 4 with count 3 asks for cell 6, one
  // too many, and gives no image at all. Cells of 1 x 1 make 35. In the last row first + count
  // would overflow an int.
  const TCase cases[] = {
      {2, 2, 0, 6, true},
      {2, 2, 5, 1, true},
      {2, 2, 0, 7, false},
      {2, 2, 6, 1, false},
      {2, 2, 4, 3, false},
      {2, 2, -1, 2, false},
      {2, 2, 0, 0, false},
      {0, 2, 0, 1, false},
      {2, -2, 0, 1, false},
      {8, 2, 0, 1, false},
      {7, 5, 0, 1, true},
      {1, 1, 0, 35, true},
      {2, 2, 2147483647, 2147483647, false},
  };
  for (const TCase& k : cases) {
    EXPECT_EQ(LoadImageFrames(sheet, k.cellW, k.cellH, k.first, k.count) != nullptr, k.made)
        << k.cellW << "x" << k.cellH << " first " << k.first << " count " << k.count;
  }
}

TEST(Image, FramesFromAPngFile) {
  const fixtures::TTempFolder dir;
  const std::string path = dir.File("sheet.png");
  ASSERT_TRUE(SavePng(CellSheet(), path));
  auto image = LoadImageFramesPng(path, 2, 2, 3, 3);
  ASSERT_TRUE(image);
  // Frames 0 to 2 are cells 3 to 5, so frame 2 has red 5.
  EXPECT_EQ(image->Frame(2).ReadPixel(1, 0), Argb(255, 5, 0, 0));
  EXPECT_FALSE(LoadImageFramesPng(dir.File("missing.png"), 2, 2, 0, 1));
  EXPECT_FALSE(LoadImageFramesPng(path, 2, 2, 3, 4));
}

}  // namespace
}  // namespace vantor
