#include "platform/font.h"

namespace vantor {

int TFont::TextWidth(std::string_view text) const {
  int width = 0;
  for (const char c : text) width += widths_[static_cast<uint8_t>(c)];
  return width;
}

namespace {

// Placeholder glyph rows (blank); replaced by the real built-in font.
const uint8_t kRows[TFont::kGlyphCount * 16] = {};

std::array<uint8_t, TFont::kGlyphCount> PrintableWidths() {
  std::array<uint8_t, TFont::kGlyphCount> widths{};
  for (int c = 32; c <= 126; ++c) widths[static_cast<size_t>(c)] = 8;
  return widths;
}

}  // namespace

const TFont& BuiltinFont() {
  static const TFont font(16, PrintableWidths(), kRows);
  return font;
}

}  // namespace vantor
