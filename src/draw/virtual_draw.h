// Drawing in virtual pixels over a drawing layer: a virtual resolution, packed colours
// 0xRRGGBB, outlined and shadowed text, word wrapping and boxed text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_layer.h"

namespace vantor {

class TVirtualDraw {
 public:
  explicit TVirtualDraw(TDrawLayer& layer) : layer_(&layer) {}
  // The virtual size, scale and glyph widths of `like`, drawing over `layer`.
  TVirtualDraw(const TVirtualDraw& like, TDrawLayer& layer) : TVirtualDraw(like) {
    layer_ = &layer;
  }

  TDrawLayer& Layer() { return *layer_; }

  void SetVirtualSize(int width, int height);
  double VirtualScaleX() const { return VirtualScaleX_; }
  double VirtualScaleY() const { return VirtualScaleY_; }

  uint32_t GetColorPacked() const;
  void SetColorPacked(uint32_t rgb);
  uint32_t GetClsColorPacked() const;
  void SetClsColorPacked(uint32_t rgb);

  void VSetScale(float sx, float sy);
  void VDrawImage(const TImage& image, float x, float y, int frame);
  // style 0 none, 1 eight neighbours, 2 four neighbours, other values no outline.
  void VDrawText(std::string_view text, float x, float y, uint8_t style, uint32_t outline);
  void VDrawTextShadow(std::string_view text, float x, float y, uint32_t colour);
  void VDrawRect(float x, float y, float width, float height);

  // null selects the drawing layer's built-in font.
  void BuildGlyphWidths(const TFont* font);
  // Text as 16-bit character codes (a std::string is widened byte by byte).
  std::vector<std::u16string> WrapText(std::u16string_view text, float width);
  std::vector<std::string> WrapText(std::string_view text, float width);
  void VDrawTextBox(std::string_view text, float x, float y, float width, float height,
                    uint8_t horizontal, uint8_t vertical, uint8_t style, uint32_t outline);

  const std::array<uint8_t, 256>& GlyphWidths() const { return GlyphWidths_; }
  uint8_t GlyphHeight() const { return GlyphHeight_; }

 private:
  TDrawLayer* layer_;
  double VirtualScaleX_ = 1.0;
  double VirtualScaleY_ = 1.0;
  std::array<uint8_t, 256> GlyphWidths_{};
  uint8_t GlyphHeight_ = 0;
  const TFont* GlyphFont_ = nullptr;
  bool glyphsBuilt_ = false;
};

}  // namespace vantor
