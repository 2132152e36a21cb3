/*
 * Checks the built-in bitmap font and the limits a font puts on its glyphs. Widths come from a
 * table indexed by character code and pixels from one byte per glyph row; a code of width 0 takes
 * no room and shows no ink.
 */
#include "platform/font.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "platform/file_filter.h"

namespace vantor {
namespace {

// The glyph of a code as its 16 row bytes.
std::vector<uint8_t> Rows(const TFont& font, int code) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < font.Height(); ++y) {
    // Column 0 goes to the top bit, 0x80, and column 7 to the lowest.
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      if (font.Pixel(static_cast<uint8_t>(code), x, y))
        bits = static_cast<uint8_t>(bits | (0x80 >> x));
    }
    rows.push_back(bits);
  }
  return rows;
}

TEST(BuiltinFont, PrintableCodesAreEightWideAndTheRestZero) {
  const TFont& font = BuiltinFont();
  EXPECT_EQ(font.Height(), 16);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(font.GlyphWidth(static_cast<uint8_t>(c)), c >= 32 && c <= 126 ? 8 : 0) << c;
  }
  EXPECT_EQ(font.TextWidth("Hello"), 40);
  // Only a and b count, 8 pixels each; the tab and the other two codes have width 0.
  EXPECT_EQ(font.TextWidth("a\tb\x01\xff"), 16);
  EXPECT_EQ(font.TextWidth(""), 0);
  EXPECT_EQ(font.TextHeight("x"), 16);
  EXPECT_EQ(font.TextHeight(""), 0);
}

TEST(BuiltinFont, EveryPrintableGlyphIsVisibleAndItsOwn) {
  const TFont& font = BuiltinFont();
  std::set<std::string> seen;
  // Starts after the space, which has no ink and is checked below.
  for (int c = 33; c <= 126; ++c) {
    const std::vector<uint8_t> rows = Rows(font, c);
    int ink = 0;
    for (const uint8_t r : rows) {
      ink += std::popcount(r);
      // Bit 0 is the last of the 8 columns. Glyphs advance by 8, so this column is the only gap
      // between neighbours.
      EXPECT_EQ(r & 1, 0) << "glyph " << c << " touches its right neighbour";
    }
    EXPECT_GE(ink, 2) << "glyph " << c;
    EXPECT_TRUE(seen.insert(std::string(rows.begin(), rows.end())).second)
        << "glyph " << c << " repeats an earlier one";
  }
  EXPECT_EQ(Rows(font, ' '), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(Rows(font, 200), std::vector<uint8_t>(16, 0));
}

TEST(Font, PixelsOutsideAGlyphAreBlank) {
  // A font whose glyph 'W' advances 12 pixels: its rows hold only 8.
  static const std::vector<uint8_t> rows(TFont::kGlyphCount * 2, 0xFF);
  // The rows are all ink, so a blank pixel below comes from a limit: the 8 stored columns for 'W',
  // the width of 4 for 'n', the height of 2, or the width of 0 that 'x' has.
  std::array<uint8_t, TFont::kGlyphCount> widths{};
  widths['W'] = 12;
  widths['n'] = 4;
  const TFont font(2, widths, rows.data());
  EXPECT_TRUE(font.Pixel('W', 7, 1));
  EXPECT_FALSE(font.Pixel('W', 8, 0));
  EXPECT_FALSE(font.Pixel('W', 11, 0));
  EXPECT_TRUE(font.Pixel('n', 3, 0));
  EXPECT_FALSE(font.Pixel('n', 4, 0));
  EXPECT_FALSE(font.Pixel('n', -1, 0));
  EXPECT_FALSE(font.Pixel('n', 0, 2));
  EXPECT_FALSE(font.Pixel('x', 0, 0));
  EXPECT_EQ(font.TextWidth("Wn"), 16);
}

}  // namespace
}  // namespace vantor
