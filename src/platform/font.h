// Bitmap fonts for the drawing layer. The built-in font has 8 x 16 glyphs for the printable
// ASCII characters 32 to 126; other codes have no glyph and measure 0 wide.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantor {

class TFont {
 public:
  static constexpr int kGlyphCount = 256;
  // Row bits of each glyph, bit 7 the leftmost pixel, `height` rows per glyph.
  TFont(int height, const std::array<uint8_t, kGlyphCount>& widths, const uint8_t* rows)
      : height_(height), widths_(widths), rows_(rows) {}

  int Height() const { return height_; }
  int GlyphWidth(uint8_t code) const { return widths_[code]; }
  bool Pixel(uint8_t code, int x, int y) const {
    // Rows are one byte wide: a glyph that advances further than 8 has no ink beyond.
    return x >= 0 && x < widths_[code] && x < 8 && y >= 0 && y < height_ &&
           ((rows_[code * height_ + y] >> (7 - x)) & 1) != 0;
  }
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const { return text.empty() ? 0 : height_; }
  // The same height, widths and glyph rows.
  bool operator==(const TFont&) const = default;

 private:
  int height_;
  std::array<uint8_t, kGlyphCount> widths_;
  const uint8_t* rows_;  // kGlyphCount * height_ bytes, static storage
};

// The drawing layer's built-in 8 x 16 font.
const TFont& BuiltinFont();

}  // namespace vantor
