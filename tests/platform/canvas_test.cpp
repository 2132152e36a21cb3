/*
 * Checks the software canvas pixel by pixel: which window pixels a drawing covers, which texel
 * each shows, and how tint, alpha and clearing affect it. A typical test clears a canvas to
 * kClear, sets scale or colour, draws, and reads back through Pixels(). Gradient images give each
 * texel its own colour, so a pixel read back tells which texel it came from. Scale and colour are
 * state of the canvas and have to be set before the drawing they affect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/draw_layer.h"

namespace vantor {
namespace {

// Has to match the colour Clear sets. Its blue of 30 keeps it apart from the gradient's texels,
// whose blue is 99.
constexpr uint32_t kClear = Argb(255, 10, 20, 30);

// An image of one w x h frame whose texel (x, y) is opaque with red x*16, green y*16.
TImagePtr Gradient(int w, int h) {
  // x * 16 fits a byte up to 16 texels a side; the largest image here is 8 x 8 and reaches 112.
  // TexelColour repeats this formula and has to change with it.
  auto p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, Argb(255, x * 16, y * 16, 99));
  }
  return ImageFromPixmap(*p);
}

uint32_t TexelColour(int u, int v) {
  return Argb(255, u * 16, v * 16, 99);
}

void Clear(TSoftwareCanvas& c) {
  c.SetClsColor(10, 20, 30);
  c.Cls();
}

TEST(SoftwareCanvas, HandleLandsOnThePositionAndScaleMagnifiesAboutIt) {
  auto image = Gradient(3, 2);
  image->SetHandle(1, 1);
  TSoftwareCanvas c(20, 20);
  Clear(c);
  c.SetScale(2, 3);
  c.DrawImage(*image, 10, 10, 0);
  // Left edge 10 - 1*2 = 8, top 10 - 1*3 = 7: 6 x 6 window pixels, texel (u, v) a 2 x 3 block.
  for (int j = 0; j < 20; ++j) {
    for (int i = 0; i < 20; ++i) {
      const bool inside = i >= 8 && i < 14 && j >= 7 && j < 13;
      const uint32_t want = inside ? TexelColour((i - 8) / 2, (j - 7) / 3) : kClear;
      ASSERT_EQ(c.Pixels().ReadPixel(i, j), want) << i << "," << j;
    }
  }
}

TEST(SoftwareCanvas, FractionalPositionCoversPixelsWhoseCentresAreInside) {
  auto image = Gradient(2, 1);
  TSoftwareCanvas c(8, 1);
  Clear(c);
  // Left edge 1.5: pixel 1 (centre 1.5) is in, the right edge 3.5 excludes pixel 3.
  c.DrawImage(*image, 1.5f, 0, 0);
  EXPECT_EQ(c.Pixels().ReadPixel(0, 0), kClear);
  EXPECT_EQ(c.Pixels().ReadPixel(1, 0), TexelColour(0, 0));
  EXPECT_EQ(c.Pixels().ReadPixel(2, 0), TexelColour(1, 0));
  EXPECT_EQ(c.Pixels().ReadPixel(3, 0), kClear);
  // Left edge 1.6: the centre of pixel 1 lies before it.
  TSoftwareCanvas d(8, 1);
  Clear(d);
  d.DrawImage(*image, 1.6f, 0, 0);
  // Pixel 2 has its centre at 2.5, 0.9 past the edge, and shows texel 0; pixel 3 is 1.9 past it
  // and shows texel 1. The right edge is now 3.6, which takes pixel 3 in.
  EXPECT_EQ(d.Pixels().ReadPixel(1, 0), kClear);
  EXPECT_EQ(d.Pixels().ReadPixel(2, 0), TexelColour(0, 0));
  EXPECT_EQ(d.Pixels().ReadPixel(3, 0), TexelColour(1, 0));
}

// The viewer's third zoom: 26 cells across at 640/213 window pixels per image pixel.
TEST(SoftwareCanvas, ZoomThreeRowOfCellsCoversSixHundredTwentyFivePixels) {
  auto cell = Gradient(8, 8);
  TSoftwareCanvas c(640, 24);
  Clear(c);
  // The 26 cells span 208 image pixels, which is 208 * 640 / 213 = 624.98 window pixels. The
  // centre of pixel 624, at 624.5, is inside and that of 625 is not.
  const double sx = 640.0 / 213.0;
  c.SetScale(static_cast<float>(sx), 3.0f);
  for (int col = 0; col < 26; ++col) c.DrawImage(*cell, static_cast<float>(col * 8 * sx), 0, 0);
  EXPECT_NE(c.Pixels().ReadPixel(624, 0), kClear);
  for (int i = 625; i < 640; ++i) EXPECT_EQ(c.Pixels().ReadPixel(i, 0), kClear) << i;
  // The first cell: every texel column three pixels wide, rows three high.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(c.Pixels().ReadPixel(i, 4), TexelColour(i / 3, 1)) << i;
  // Each cell is 24 or 25 pixels wide; 26 cells make 625, so exactly one has 25.
  int wide = 0;
  // Pixel 0 is already counted, as the loop starts at 1.
  int run = 1;
  for (int i = 1; i <= 625; ++i) {
    // A cell starts where texel column 7 is followed by column 0. Index 625 is past the last cell
    // and closes its run without reading a pixel.
    const bool cellStarts = i == 625 || (c.Pixels().ReadPixel(i, 0) == TexelColour(0, 0) &&
                                         c.Pixels().ReadPixel(i - 1, 0) == TexelColour(7, 0));
    if (cellStarts) {
      EXPECT_TRUE(run == 24 || run == 25) << "cell ending at " << i << " is " << run;
      wide += run == 25;
      run = 0;
    }
    ++run;
  }
  EXPECT_EQ(wide, 1);
}

TEST(SoftwareCanvas, ClipsAtEveryEdge) {
  auto image = Gradient(4, 4);
  struct TCase {
    float x, y;
    int firstU, firstV;  // texel seen at the canvas corner nearest to the image
    int cornerX, cornerY;
  };
  const TCase cases[] = {
      {-2, 3, 2, 0, 0, 3},  // left
      {8, 3, 0, 0, 8, 3},   // right: columns 8 and 9 show texels 0 and 1
      {3, -3, 0, 3, 3, 0},  // top
      {3, 9, 0, 0, 3, 9},   // bottom: only texel row 0
  };
  for (const TCase& k : cases) {
    TSoftwareCanvas c(10, 10);
    Clear(c);
    c.DrawImage(*image, k.x, k.y, 0);
    EXPECT_EQ(c.Pixels().ReadPixel(k.cornerX, k.cornerY), TexelColour(k.firstU, k.firstV))
        << k.x << "," << k.y;
    int drawn = 0;
    for (int j = 0; j < 10; ++j) {
      for (int i = 0; i < 10; ++i) drawn += c.Pixels().ReadPixel(i, j) != kClear;
    }
    // The overlap of image and canvas: x = -2 gives min(10, 2) - max(0, -2) = 2 columns, by 4
    // rows, so 8 pixels. The count finds stray pixels as well as lost ones.
    const int visibleW = std::min(10.0f, k.x + 4) - std::max(0.0f, k.x);
    const int visibleH = std::min(10.0f, k.y + 4) - std::max(0.0f, k.y);
    EXPECT_EQ(drawn, visibleW * visibleH) << k.x << "," << k.y;
  }
}

TEST(SoftwareCanvas, PositionsAndScalesOutOfRangeDrawNothing) {
  auto image = Gradient(4, 4);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    float x, y, sx, sy;
  };
  // The last two cases have ordinary values but lie wholly off the canvas. At x = -16 even the B
  // of the text, which starts 8 pixels further on at -8, ends at column -1.
  const TCase cases[] = {
      {1e30f, 0, 1, 1}, {-1e30f, 0, 1, 1}, {0, 1e30f, 1, 1}, {nan, 0, 1, 1}, {0, nan, 1, 1},
      {inf, 0, 1, 1},   {0, -inf, 1, 1},   {0, 0, 0, 1},     {0, 0, -2, 1},  {0, 0, 1, nan},
      {0, 0, inf, 1},   {40, 40, 1, 1},    {-16, 0, 1, 1},
  };
  for (const TCase& k : cases) {
    TSoftwareCanvas c(10, 10);
    Clear(c);
    c.SetScale(k.sx, k.sy);
    c.DrawImage(*image, k.x, k.y, 0);
    c.DrawText("AB", k.x, k.y);
    c.DrawRect(k.x, k.y, 3, 3);
    for (int j = 0; j < 10; ++j) {
      for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(c.Pixels().ReadPixel(i, j), kClear)
            << k.x << " " << k.y << " " << k.sx << " " << k.sy;
      }
    }
  }
}

TEST(SoftwareCanvas, FramesOutsideTheImageDrawNothing) {
  auto image = Gradient(2, 2);
  TSoftwareCanvas c(4, 4);
  Clear(c);
  // The image has frame 0 alone, so 1 and -1 are the nearest numbers on either side of it.
  c.DrawImage(*image, 0, 0, 1);
  c.DrawImage(*image, 0, 0, -1);
  EXPECT_EQ(c.Pixels().ReadPixel(0, 0), kClear);
}

TEST(SoftwareCanvas, AlphaBelowHalfIsNotDrawnTheRestIsOpaque) {
  auto p = CreatePixmap(4, 1);
  p->WritePixel(0, 0, Argb(0, 200, 0, 0));
  // 127 and 128 lie on the two sides of the limit. A texel at 128 is not mixed with the
  // background: its colour is stored unchanged with alpha 255.
  p->WritePixel(1, 0, Argb(127, 200, 0, 0));
  p->WritePixel(2, 0, Argb(128, 1, 2, 3));
  p->WritePixel(3, 0, Argb(255, 4, 5, 6));
  auto image = ImageFromPixmap(*p);
  TSoftwareCanvas c(4, 1);
  Clear(c);
  c.DrawImage(*image, 0, 0, 0);
  EXPECT_EQ(c.Pixels().ReadPixel(0, 0), kClear);
  EXPECT_EQ(c.Pixels().ReadPixel(1, 0), kClear);
  EXPECT_EQ(c.Pixels().ReadPixel(2, 0), Argb(255, 1, 2, 3));
  EXPECT_EQ(c.Pixels().ReadPixel(3, 0), Argb(255, 4, 5, 6));
}

TEST(SoftwareCanvas, TintIsRoundedProduct) {
  struct TCase {
    uint8_t source, tint, want;  // want = round(source * tint / 255)
  };
  // 1 * 128 / 255 = 0.502 rounds up to 1 and 1 * 127 / 255 = 0.498 down to 0. Dividing by 256
  // instead would turn 255 * 255 into 254.
  const TCase cases[] = {
      {1, 128, 1},    {1, 127, 0}, {3, 85, 1},      {200, 100, 78}, {255, 255, 255}, {255, 0, 0},
      {128, 128, 64}, {255, 1, 1}, {254, 254, 253}, {100, 200, 78}, {51, 5, 1},      {0, 255, 0},
  };
  for (const TCase& k : cases) {
    auto p = CreatePixmap(1, 1);
    p->WritePixel(0, 0, Argb(255, k.source, k.source, k.source));
    auto image = ImageFromPixmap(*p);
    TSoftwareCanvas c(1, 1);
    Clear(c);
    // Red carries the case, while green at 255 stays as it was and blue at 0 vanishes, so mixed-up
    // channels would show.
    c.SetColor(k.tint, 255, 0);
    c.DrawImage(*image, 0, 0, 0);
    EXPECT_EQ(c.Pixels().ReadPixel(0, 0), Argb(255, k.want, k.source, 0))
        << int{k.source} << " x " << int{k.tint};
  }
}

TEST(SoftwareCanvas, TintAppliesToEveryDrawingPath) {
  // Whole and fractional positions and scales take different routes through the canvas.
  auto image = Gradient(4, 4);
  const float positions[][3] = {{0, 0, 1}, {0.25f, 0, 1}, {0, 0, 2}, {0, 0, 1.5f}};
  for (const auto& pos : positions) {
    TSoftwareCanvas c(8, 8);
    Clear(c);
    c.SetScale(pos[2], pos[2]);
    c.SetColor(0, 255, 255);
    c.DrawImage(*image, pos[0], pos[1], 0);
    const uint32_t got = c.Pixels().ReadPixel(1, 1);
    EXPECT_EQ((got >> 16) & 0xff, 0u) << pos[0] << " " << pos[2];
    // Blue 99 proves the image covers this pixel, since the cleared background has 30.
    EXPECT_EQ(got & 0xff, 99u);
  }
}

TEST(SoftwareCanvas, TextIsDrawnGlyphByGlyphFromItsTopLeftCorner) {
  const TFont& font = BuiltinFont();
  struct TCase {
    std::string text;
    int x, y, sx, sy;
    std::vector<int> glyphLeft;  // window column of each character's first font column
  };
  // A glyph advances by 8 columns times the scale: g starts at 3 + 8 = 11, or at 3 + 8 * 2 = 19
  // when sx is 2. The starting position itself is not scaled.
  const TCase cases[] = {
      {"Ag", 3, 2, 1, 1, {3, 11}},
      {"Ag", 3, 2, 2, 1, {3, 19}},
      {"x\x01y", 0, 1, 1, 2, {0, 8, 8}},  // a code without a glyph advances by 0
  };
  const uint32_t ink = Argb(255, 250, 5, 7);
  for (const TCase& k : cases) {
    TSoftwareCanvas c(48, 40);
    Clear(c);
    c.SetScale(static_cast<float>(k.sx), static_cast<float>(k.sy));
    c.SetColor(250, 5, 7);
    c.DrawText(k.text, static_cast<float>(k.x), static_cast<float>(k.y));
    TPixmap want(48, 40);
    FillPixmap(want, kClear);
    for (size_t n = 0; n < k.text.size(); ++n) {
      // char may be signed, so the cast keeps codes above 127 from turning negative.
      const auto code = static_cast<uint8_t>(k.text[n]);
      for (int v = 0; v < font.Height(); ++v) {
        for (int u = 0; u < 8; ++u) {
          if (!font.Pixel(code, u, v)) continue;
          // Each font pixel becomes a block of sx by sy window pixels. With sx 2, column u = 3 of
          // g fills window columns 25 and 26.
          for (int dy = 0; dy < k.sy; ++dy) {
            for (int dx = 0; dx < k.sx; ++dx) {
              want.WritePixel(k.glyphLeft[n] + u * k.sx + dx, k.y + v * k.sy + dy, ink);
            }
          }
        }
      }
    }
    EXPECT_TRUE(c.Pixels() == want) << k.text << " at scale " << k.sx << " x " << k.sy;
  }
}

TEST(SoftwareCanvas, RectangleIsMagnifiedByTheScaleButNotMoved) {
  TSoftwareCanvas c(12, 12);
  Clear(c);
  c.SetScale(2, 3);
  c.SetColor(1, 2, 3);
  c.DrawRect(1, 2, 2, 1);
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      // The size 2 x 1 grows to 4 x 3 while the corner stays at (1, 2).
      const bool inside = i >= 1 && i < 5 && j >= 2 && j < 5;
      EXPECT_EQ(c.Pixels().ReadPixel(i, j), inside ? Argb(255, 1, 2, 3) : kClear) << i << "," << j;
    }
  }
}

TEST(SoftwareCanvas, GrabCopiesARectangleInsideOnly) {
  TSoftwareCanvas c(6, 4);
  Clear(c);
  c.SetColor(9, 9, 9);
  c.DrawRect(2, 1, 1, 1);
  auto g = c.Grab(2, 1, 3, 2);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Width(), 3);
  EXPECT_EQ(g->ReadPixel(0, 0), Argb(255, 9, 9, 9));
  EXPECT_EQ(g->ReadPixel(1, 1), kClear);
  // A rectangle that leaves the 6 x 4 canvas gives null, not a clipped picture: 4 + 3 passes the
  // width, -1 lies before the left edge and 3 + 2 passes the height.
  EXPECT_FALSE(c.Grab(4, 0, 3, 1));
  EXPECT_FALSE(c.Grab(-1, 0, 2, 2));
  EXPECT_FALSE(c.Grab(0, 3, 1, 2));
}

TEST(SoftwareCanvas, FlipCountsAndClsUsesTheCurrentClearColour) {
  TSoftwareCanvas c(2, 2);
  // A new canvas is opaque black before its first Cls.
  EXPECT_EQ(c.Pixels().ReadPixel(1, 1), Argb(255, 0, 0, 0));
  c.SetClsColor(128, 0, 128);
  c.Cls();
  c.Flip();
  c.Flip();
  // Read after both flips, so flipping has to leave the pixels in place.
  EXPECT_EQ(c.Pixels().ReadPixel(1, 1), Argb(255, 128, 0, 128));
  EXPECT_EQ(c.Flips(), 2);
}

}  // namespace
}  // namespace vantor
