/*
 * Checks that four bit planes per group of 8 pixels turn into coloured pixels and back again. Most
 * decoding tests pass hand-made bytes through Decode and compare single pixels; the others use
 * their own stream so they can also check how far it was read. The encoding tests go the other way
 * and end in a round trip, where a picture must come back pixel for pixel. The palette is state
 * shared by the whole program, so the test that replaces it must put the default back before
 * another test runs.
 */
#include "graphics/planar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantor {
namespace {

// Width counts groups of 8 pixels, not pixels, so the default of 1 x 1 gives an 8 x 1 picture. The
// stream dies on return, so the picture must not depend on it. The -1 means reading from the
// current position, here the first byte.
TPixmapPtr Decode(std::vector<uint8_t> bytes, uint8_t flags, int32_t w = 1, int32_t h = 1) {
  TMemoryStream stream(std::move(bytes));
  return DecodePlanarPixmap(&stream, flags, w, h, -1);
}

uint8_t Alpha(const TPixmap& p, int x, int y) {
  return p.ReadPixel(x, y) >> 24;
}

// The highest bit of a plane byte is the leftmost pixel, so 0x80 in plane 0 colours pixel 0 alone.
// In the last case pixel 5 has its bit set in 0x55 and 0x0F but not in 0x33, giving 1 + 4 = colour
// 5, 0xFFAA00AA.
TEST(PlanarDecode, ColourNumbersComeFromThePlaneBits) {
  struct Case {
    std::vector<uint8_t> planes;
    std::vector<uint32_t> expected;  // 8 pixels
  };
  const uint32_t k0 = 0xFF000000, k1 = 0xFF0000AA;
  const std::vector<Case> cases = {
      {{0x80, 0, 0, 0}, {k1, k0, k0, k0, k0, k0, k0, k0}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, std::vector<uint32_t>(8, 0xFFFFFFFF)},
      {{0, 0, 0, 0xFF}, std::vector<uint32_t>(8, 0xFF555555)},
      // Pixel k gets colour k: plane j holds bit j of each pixel's number.
      {{0x55, 0x33, 0x0F, 0x00},
       {k0, k1, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA}},
  };
  for (const Case& c : cases) {
    auto p = Decode(c.planes, 0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Width(), 8);
    ASSERT_EQ(p->Height(), 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p->ReadPixel(x, 0), c.expected[x]) << "pixel " << x;
  }
}

// Bit 0 of the flags says that a mask byte precedes the four planes, bit 1 makes a set mask bit
// mean transparent, and bit 2 makes every pixel opaque. Each case supplies 5 bytes, so a final
// position of 4 or 5 shows whether the mask byte was read.
TEST(PlanarDecode, FlagsDecideMaskBytesAndTransparency) {
  struct Case {
    uint8_t flags;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> alpha;  // 8 pixels
    int64_t consumed;
  };
  const std::vector<uint8_t> opaque(8, 255), clear(8, 0);
  const std::vector<uint8_t> leftOpaque = {255, 255, 255, 255, 0, 0, 0, 0};
  const std::vector<uint8_t> rightOpaque = {0, 0, 0, 0, 255, 255, 255, 255};
  const std::vector<Case> cases = {
      {0, {1, 2, 3, 4, 5}, opaque, 4},
      {3, {0x0F, 0, 0, 0, 0}, leftOpaque, 5},   // opaque where the mask bit is 0
      {1, {0x0F, 0, 0, 0, 0}, rightOpaque, 5},  // opaque where the mask bit is 1
      {2, {0x0F, 0, 0, 0, 0}, clear, 4},        // no mask byte, every bit counts as 1
      {5, {0x0F, 0, 0, 0, 0}, opaque, 5},       // mask read and ignored
      {7, {0xF0, 0, 0, 0, 0}, opaque, 5},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    auto p = DecodePlanarPixmap(&stream, c.flags, 1, 1, -1);
    ASSERT_TRUE(p) << "flags " << int{c.flags};
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Alpha(*p, x, 0), c.alpha[x]) << "flags " << int{c.flags} << " pixel " << x;
    }
    EXPECT_EQ(stream.Pos(), c.consumed) << "flags " << int{c.flags};
  }
}

// Hidden colours matter to the encoder: it can write the same plane bits back only if they survive
// with alpha 0.
TEST(PlanarDecode, TransparentPixelsKeepTheirPaletteColour) {
  // Colour 12 = planes 2 and 3; mask 0xFF under flags 3 makes every pixel transparent.
  auto p = Decode({0xFF, 0x00, 0x00, 0xFF, 0xFF}, 3);
  ASSERT_TRUE(p);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p->ReadPixel(x, 0), 0x00FF5555u);
}

TEST(PlanarDecode, GroupsRunLeftToRightThenRowsTopToBottom) {
  // Two groups per row, two rows; group n has colour n + 1 everywhere.
  std::vector<uint8_t> bytes;
  // Each plane byte is all ones or all zeros, which gives the group one flat colour. For n = 2 the
  // colour is 3, so the bytes are FF FF 00 00, and they land at the left of row 1.
  for (int n = 0; n < 4; ++n) {
    const int colour = n + 1;
    for (int j = 0; j < 4; ++j) bytes.push_back(((colour >> j) & 1) ? 0xFF : 0x00);
  }
  auto p = Decode(bytes, 0, 2, 2);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Width(), 16);
  ASSERT_EQ(p->Height(), 2);
  const TPalette& pal = DefaultPalette();
  EXPECT_EQ(p->ReadPixel(0, 0), pal[1]);
  EXPECT_EQ(p->ReadPixel(15, 0), pal[2]);
  EXPECT_EQ(p->ReadPixel(0, 1), pal[3]);
  EXPECT_EQ(p->ReadPixel(8, 1), pal[4]);
}

// The same absent mask byte has opposite effects: a zero bit is opaque under flags 3 and
// transparent under flags 1. A cut-off file therefore ends in black for tiles read with 3, and in
// nothing visible for a font read with 1.
TEST(PlanarDecode, MissingBytesAtTheEndReadAsZero) {
  // One full row, then the stream ends: the second row is colour 0 with mask bits 0.
  const std::vector<uint8_t> row = {0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  auto masked = Decode(row, 3, 1, 2);
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->ReadPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(masked->ReadPixel(3, 1), 0xFF000000u);  // opaque under flags 3
  auto font = Decode(row, 1, 1, 2);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->ReadPixel(3, 1), 0x00000000u);  // transparent under flags 1
}

// The two halves of the stream differ, so the colour tells where reading began: black from byte 4,
// white from byte 0. The second call starts with the stream at its end and must seek back to
// succeed.
TEST(PlanarDecode, StartPositionSeeksUnlessMinusOne) {
  TMemoryStream stream(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  stream.Seek(4);
  auto here = DecodePlanarPixmap(&stream, 0, 1, 1, -1);
  ASSERT_TRUE(here);
  EXPECT_EQ(here->ReadPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(stream.Pos(), 8);
  auto fromStart = DecodePlanarPixmap(&stream, 0, 1, 1, 0);
  ASSERT_TRUE(fromStart);
  EXPECT_EQ(fromStart->ReadPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(stream.Pos(), 4);
}

// The stream stays at 0 through all the refusals, so a caller can go on using it. INT32_MAX groups
// would be 8 times as many pixels, more than 32 bits hold, so the limit has to be tested without
// overflow.
TEST(PlanarDecode, RefusesWhatItCannotDecode) {
  TMemoryStream stream(std::vector<uint8_t>(64, 0));
  EXPECT_FALSE(DecodePlanarPixmap(nullptr, 0, 1, 1, -1));
  EXPECT_FALSE(DecodePlanarPixmap(&stream, 0, -1, 1, -1));
  EXPECT_FALSE(DecodePlanarPixmap(&stream, 0, 1, -1, -1));
  // 65535 * 8 x 65535 pixels is far above the pixel limit: refused before reading.
  EXPECT_FALSE(DecodePlanarPixmap(&stream, 3, 65535, 65535, -1));
  EXPECT_FALSE(DecodePlanarPixmap(&stream, 0, INT32_MAX, 1, -1));
  EXPECT_EQ(stream.Pos(), 0);
  // A 0-pixel picture is a picture, with nothing read.
  auto empty = DecodePlanarPixmap(&stream, 0, 0, 5, -1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 5);
}

TEST(PlanarPalette, ReplacedPaletteColoursTheDecodeUntilRestored) {
  // A failed ASSERT returns from the test at once; the destructor still restores the palette then,
  // so later tests don't see greys.
  struct TRestore {
    ~TRestore() { RestoreDefaultPalette(); }
  } restore;
  TPalette grey{};
  // Multiplying by i up to 15 puts the digit i in all six hex places without a carry: entry 1 is
  // 0x111111 and entry 15 is 0xFFFFFF.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = 0xFF000000u | (0x111111u * i);
  SetPalette(grey);
  EXPECT_EQ(GetPalette(), grey);
  auto p = Decode({0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ReadPixel(0, 0), 0xFFFFFFFFu);
  auto q = Decode({0xFF, 0x80, 0, 0, 0}, 3);  // colour 1, transparent
  ASSERT_TRUE(q);
  EXPECT_EQ(q->ReadPixel(0, 0), 0x00111111u);
  RestoreDefaultPalette();
  // SetPalette must leave the default table itself unchanged, otherwise there would be nothing to
  // restore from.
  EXPECT_EQ(GetPalette(), DefaultPalette());
  EXPECT_EQ(DefaultPalette()[6], 0xFFAA5500u);
}

// Alpha plays no part in the search, so a transparent pixel still finds its colour. 0xFE5656 is
// one step per channel from colour 12, 0xFF5555; 0x101010 is nearer to black than to the dark grey
// 0x555555.
TEST(PlanarEncode, PaletteIndexFindsExactAndNearestColours) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(PaletteIndex(DefaultPalette()[static_cast<size_t>(i)]), i);
    EXPECT_EQ(PaletteIndex(DefaultPalette()[static_cast<size_t>(i)] & 0x00FFFFFF), i);
  }
  EXPECT_EQ(PaletteIndex(0xFFFE5656), 12);
  EXPECT_EQ(PaletteIndex(0xFF101010), 0);
  EXPECT_EQ(PaletteIndex(0xFFF0F0F0), 15);
}

// A picture of palette colours in which every pixel that is to be transparent has alpha 0.
TPixmap PatternPixmap(int w, int h, bool withTransparency) {
  TPixmap p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Because 7 and 16 share no factor, any 16 pixels in a row show all 16 colours. The holes
      // move with the row: x = 0, 5, 10 in row 0, but 3, 8, 13 in row 1, so mask bytes differ from
      // row to row.
      const uint32_t colour = DefaultPalette()[static_cast<size_t>((x * 7 + y * 3) % 16)];
      const bool clear = withTransparency && ((x + 2 * y) % 5 == 0);
      p.WritePixel(x, y, clear ? (colour & 0x00FFFFFF) : colour);
    }
  }
  return p;
}

TEST(PlanarEncode, DecodingTheEncodingGivesThePictureBack) {
  struct Case {
    uint8_t flags;
    bool transparency;
    size_t bytesPerGroup;
  };
  for (const Case c : {Case{0, false, 4}, Case{1, true, 5}, Case{3, true, 5}}) {
    const TPixmap source = PatternPixmap(24, 10, c.transparency);
    const std::vector<uint8_t> bytes = EncodePlanar(source, c.flags);
    // 24 pixels are 3 groups, so 10 rows take 120 bytes without a mask and 150 with one.
    ASSERT_EQ(bytes.size(), 3 * 10 * c.bytesPerGroup);
    auto decoded = Decode(bytes, c.flags, 3, 10);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, source) << "flags " << int{c.flags};
  }
}

// Pixels 0 and 1 are transparent black, the rest are colour 1, so plane 0 is 0x3F in each
// encoding. The mask is 0xC0 when set bits mean transparent and 0x3F when they mean opaque. A
// width of 12 is no whole number of groups and gives no bytes.
TEST(PlanarEncode, MaskBitsFollowTheInvertedFlag) {
  TPixmap p(8, 1);
  for (int x = 0; x < 8; ++x) p.WritePixel(x, 0, x < 2 ? 0x00000000 : 0xFF0000AA);
  EXPECT_EQ(EncodePlanar(p, 3), (std::vector<uint8_t>{0xC0, 0x3F, 0, 0, 0}));
  EXPECT_EQ(EncodePlanar(p, 1), (std::vector<uint8_t>{0x3F, 0x3F, 0, 0, 0}));
  EXPECT_EQ(EncodePlanar(p, 0), (std::vector<uint8_t>{0x3F, 0, 0, 0}));
  EXPECT_TRUE(EncodePlanar(TPixmap(12, 1), 0).empty());
}

}  // namespace
}  // namespace vantor
