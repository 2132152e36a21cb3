/*
 * Turns positions and sizes given in virtual pixels into layer pixels by multiplying them with two
 * factors, which stay 1 until SetVirtualSize derives them from the layer's size. Outlines and
 * shadows come from drawing the same text several times in another colour and then once in the
 * caller's colour, so the layer's colour is saved and put back around the copies. Wrapping works
 * from a table of glyph widths that WrapText fills when it is first needed or when the layer holds
 * another font. Boxed text builds on both: it wraps first, then places each line through
 * VDrawText.
 */
#include "draw/virtual_draw.h"

#include <cstddef>
#include <type_traits>

namespace vantor {

namespace {

// The width a wrapped character counts with: its table entry for codes 0 to 255, and 0 for
// any higher code (the table only covers one byte of codes).
inline int CodeWidth(const std::array<uint8_t, 256>& widths, uint32_t code) {
  return code < widths.size() ? widths[code] : 0;
}

// Splits `text` into lines no wider than `width` at spaces, tabs and line feeds. The break
// character is on neither line, a line feed always ends a line, and a run without a break
// character is never split.
template <typename Char>
std::vector<std::basic_string<Char>> WrapCodes(std::basic_string_view<Char> text, float width,
                                               const std::array<uint8_t, 256>& widths) {
  std::vector<std::basic_string<Char>> lines;
  // -1 means that no break character has been met since the line began; such a run grows past the
  // width until one comes.
  std::ptrdiff_t breakPos = -1;
  size_t lineStart = 0;
  int lineWidth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Through the unsigned type a char of 128 to 255 keeps its code. A negative char widened
    // directly would become a huge code and count with width 0.
    const auto code = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
    // Recorded before the width test, so a space that itself overflows the line can be the break,
    // and a line feed has a valid position when it is cut below.
    if (code == 32 || code == 9 || code == 10) breakPos = static_cast<std::ptrdiff_t>(i);
    const int w = CodeWidth(widths, code);
    // With every glyph 8 wide and a width of 40, "abc defg" reaches 48 at the e, and the line is
    // cut at the space to "abc".
    if ((static_cast<float>(lineWidth + w) > width && breakPos != -1) || code == 10) {
      const auto breakAt = static_cast<size_t>(breakPos);
      lines.emplace_back(text.substr(lineStart, breakAt - lineStart));
      lineStart = breakAt + 1;
      breakPos = -1;
      lineWidth = 0;
    } else {
      lineWidth += w;
    }
  }
  // Text that ends in a line feed adds no empty last line, and empty text gives no lines. Two line
  // feeds in a row do give an empty line between them.
  if (lineStart < text.size()) lines.emplace_back(text.substr(lineStart));
  return lines;
}

}  // namespace

void TVirtualDraw::SetVirtualSize(int width, int height) {
  // A size of 0 or less has no meaning; the factors and the layer's scale stay as they are
  // rather than becoming infinite or negative.
  if (width <= 0 || height <= 0) return;
  // The cast comes before the division to keep the fraction: a layer 800 wide with a virtual width
  // of 640 gives 1.25. The layer's size is read only here, so a layer that changes size needs
  // another call.
  VirtualScaleX_ = static_cast<double>(layer_->Width()) / width;
  VirtualScaleY_ = static_cast<double>(layer_->Height()) / height;
  layer_->SetScale(static_cast<float>(VirtualScaleX_), static_cast<float>(VirtualScaleY_));
}

// Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 255, 128, 0 gives 0xFF8000.
uint32_t TVirtualDraw::GetColorPacked() const {
  const TColor c = layer_->Color();
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The casts keep 8 bits each, so the top byte of `rgb` is ignored.
void TVirtualDraw::SetColorPacked(uint32_t rgb) {
  layer_->SetColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                   static_cast<uint8_t>(rgb));
}

uint32_t TVirtualDraw::GetClsColorPacked() const {
  const TColor c = layer_->ClsColor();
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

void TVirtualDraw::SetClsColorPacked(uint32_t rgb) {
  layer_->SetClsColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                      static_cast<uint8_t>(rgb));
}

// Relative to the virtual size: 1, 1 brings back the scale that SetVirtualSize set. The factors
// themselves do not change, so positions are converted as before.
void TVirtualDraw::VSetScale(float sx, float sy) {
  layer_->SetScale(static_cast<float>(sx * VirtualScaleX_),
                   static_cast<float>(sy * VirtualScaleY_));
}

void TVirtualDraw::VDrawImage(const TImage& image, float x, float y, int frame) {
  layer_->DrawImage(image, static_cast<float>(x * VirtualScaleX_),
                    static_cast<float>(y * VirtualScaleY_), frame);
}

void TVirtualDraw::VDrawText(std::string_view text, float x, float y, uint8_t style,
                             uint32_t outline) {
  // At a factor of 2 and x = 10, X is 20 and the outline copies lie at 18 and 22.
  const auto X = static_cast<float>(x * VirtualScaleX_);
  const auto Y = static_cast<float>(y * VirtualScaleY_);
  if (style == 1 || style == 2) {
    const uint32_t saved = GetColorPacked();
    // One virtual pixel on each side.
    const auto xm = static_cast<float>(X - VirtualScaleX_);
    const auto xp = static_cast<float>(X + VirtualScaleX_);
    const auto ym = static_cast<float>(Y - VirtualScaleY_);
    const auto yp = static_cast<float>(Y + VirtualScaleY_);
    SetColorPacked(outline);
    if (style == 1) {
      layer_->DrawText(text, xm, ym);
      layer_->DrawText(text, xm, Y);
      layer_->DrawText(text, xm, yp);
      layer_->DrawText(text, X, ym);
      layer_->DrawText(text, X, yp);
      layer_->DrawText(text, xp, ym);
      layer_->DrawText(text, xp, Y);
      layer_->DrawText(text, xp, yp);
    } else {
      layer_->DrawText(text, xm, Y);
      layer_->DrawText(text, X, ym);
      layer_->DrawText(text, X, yp);
      layer_->DrawText(text, xp, Y);
    }
    SetColorPacked(saved);
  }
  // Drawn last, so that the text lies over its outline copies, and in the colour restored above.
  layer_->DrawText(text, X, Y);
}

// The copies take the same eight places as style 1 of VDrawText, but the shift is made in virtual
// pixels before the conversion.
void TVirtualDraw::VDrawTextShadow(std::string_view text, float x, float y, uint32_t colour) {
  const uint32_t saved = GetColorPacked();
  SetColorPacked(colour);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      VDrawText(text, x + static_cast<float>(dx), y + static_cast<float>(dy), 0, 0);
    }
  }
  SetColorPacked(saved);
  VDrawText(text, x, y, 0, 0);
}

void TVirtualDraw::VDrawRect(float x, float y, float width, float height) {
  layer_->DrawRect(static_cast<float>(x * VirtualScaleX_), static_cast<float>(y * VirtualScaleY_),
                   static_cast<float>(width * VirtualScaleX_),
                   static_cast<float>(height * VirtualScaleY_));
}

// The font stays selected in the layer after the call. The table holds bytes, so only the low 8
// bits of each measure are kept, and GlyphHeight_ becomes the tallest of them.
void TVirtualDraw::BuildGlyphWidths(const TFont* font) {
  layer_->SetFont(font);
  GlyphWidths_.fill(0);
  GlyphHeight_ = 0;
  for (int c = 0; c < 256; ++c) {
    // Built with an explicit length, so code 0 is measured as one character too.
    const std::string one(1, static_cast<char>(c));
    GlyphWidths_[static_cast<size_t>(c)] = static_cast<uint8_t>(layer_->TextWidth(one) & 255);
    const auto height = static_cast<uint8_t>(layer_->TextHeight(one) & 255);
    if (height > GlyphHeight_) GlyphHeight_ = height;
  }
  // Taken from the layer and not from `font`, which may be null; WrapText compares with this same
  // address.
  GlyphFont_ = &layer_->Font();
  glyphsBuilt_ = true;
}

// Fonts are compared by address. An object copied for another layer brings its table along and
// rebuilds it here if that layer's font is a different one.
std::vector<std::u16string> TVirtualDraw::WrapText(std::u16string_view text, float width) {
  if (!glyphsBuilt_ || GlyphFont_ != &layer_->Font()) BuildGlyphWidths(&layer_->Font());
  return WrapCodes<char16_t>(text, width, GlyphWidths_);
}

std::vector<std::string> TVirtualDraw::WrapText(std::string_view text, float width) {
  if (!glyphsBuilt_ || GlyphFont_ != &layer_->Font()) BuildGlyphWidths(&layer_->Font());
  return WrapCodes<char>(text, width, GlyphWidths_);
}

void TVirtualDraw::VDrawTextBox(std::string_view text, float x, float y, float width, float height,
                                uint8_t horizontal, uint8_t vertical, uint8_t style,
                                uint32_t outline) {
  // Has to come first: wrapping may rebuild the table, and GlyphHeight_ is used right below.
  const std::vector<std::string> lines = WrapText(text, width);
  const auto n = static_cast<int>(lines.size());
  int offsetY = 0;
  if (vertical != 0) {
    // 0 is top, 2 the middle, any other value the bottom. Three lines of 16 in a height of 100
    // leave 52, or 26 for the middle; text taller than the box gives a negative offset and starts
    // above it.
    offsetY = static_cast<int>(height - static_cast<float>(n * GlyphHeight_));
    if (vertical == 2) offsetY /= 2;
  }
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    int offsetX = 0;
    if (horizontal != 0) {
      offsetX = static_cast<int>(width - static_cast<float>(layer_->TextWidth(line) - 1));
      if (horizontal == 2) offsetX /= 2;
    }
    VDrawText(line, x + static_cast<float>(offsetX),
              y + static_cast<float>(offsetY + i * GlyphHeight_), style, outline);
  }
}

}  // namespace vantor
