// The drawing layer: one interface, two backends (the window renderer and the software
// canvas), with the same pixel rules:
// - mask blending: a source pixel with alpha below 128 is not drawn; every other pixel is
//   drawn opaque, its red, green and blue multiplied by the drawing colour
//   (channel = round(c * t / 255));
// - an image frame of w x h with handle (hx, hy) drawn at (X, Y) under scale (sx, sy) has its
//   left edge at L = X - hx*sx and its top at T = Y - hy*sy; window pixel (i, j) is covered
//   when L <= i + 0.5 < L + w*sx and T <= j + 0.5 < T + h*sy and takes texel
//   (floor((i + 0.5 - L) / sx), floor((j + 0.5 - T) / sy)); nearest neighbour. At scale 1/k
//   (k = 2, 4, 8) and positions that are multiples of 1/k that texel coordinate is a whole
//   number, a texel boundary: the window renderer samples half a texel further on, so that
//   its rasteriser takes the same texel;
// - everything outside the target is clipped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/pixmap.h"

namespace vantor {

struct TColor {
  uint8_t r = 255, g = 255, b = 255;
  bool operator==(const TColor&) const = default;
};

class TDrawLayer {
 public:
  TDrawLayer() = default;
  TDrawLayer(const TDrawLayer&) = delete;
  TDrawLayer& operator=(const TDrawLayer&) = delete;
  virtual ~TDrawLayer() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // State shared by both backends.
  void SetScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  float ScaleX() const { return scaleX_; }
  float ScaleY() const { return scaleY_; }
  void SetColor(uint8_t r, uint8_t g, uint8_t b) { color_ = {r, g, b}; }
  TColor Color() const { return color_; }
  void SetClsColor(uint8_t r, uint8_t g, uint8_t b) { clsColor_ = {r, g, b}; }
  TColor ClsColor() const { return clsColor_; }
  // The current font; null selects the built-in font.
  void SetFont(const TFont* font) { font_ = font ? font : &BuiltinFont(); }
  const TFont& Font() const { return *font_; }
  int TextWidth(std::string_view text) const { return font_->TextWidth(text); }
  int TextHeight(std::string_view text) const { return font_->TextHeight(text); }

  // Fills the whole target with the clear colour.
  virtual void Cls() = 0;
  // Draws frame `frame` of `image` with its handle at (x, y), scaled and tinted.
  virtual void DrawImage(const TImage& image, float x, float y, int frame) = 0;
  // Draws text in the current font with its top-left corner at (x, y), scaled, in the
  // current colour.
  virtual void DrawText(std::string_view text, float x, float y) = 0;
  // A filled rectangle in the current colour; the scale magnifies width and height.
  virtual void DrawRect(float x, float y, float w, float h) = 0;
  // Shows the frame (the window renderer paces this to 60 per second).
  virtual void Flip() = 0;
  // A copy of a rectangle of the target, alpha 255; null when it is not inside.
  virtual TPixmapPtr Grab(int x, int y, int w, int h) = 0;
  // Makes ready, before a frame is drawn, what drawing `images` and text in `fonts` takes, so
  // that it is made at once (the window renderer's textures) rather than one image at a time
  // as each is first drawn. What is drawn is the same either way; the software canvases have
  // nothing to make ready.
  virtual void Prepare(const std::vector<const TImage*>& /*images*/,
                       const std::vector<const TFont*>& /*fonts*/) {}

 private:
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  TColor color_;
  TColor clsColor_{0, 0, 0};
  const TFont* font_ = &BuiltinFont();
};

// The software canvas: an exact RGBA target in memory (alpha always 255).
class TSoftwareCanvas final : public TDrawLayer {
 public:
  TSoftwareCanvas(int width, int height);

  int Width() const override { return pixels_.Width(); }
  int Height() const override { return pixels_.Height(); }
  void Cls() override;
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawText(std::string_view text, float x, float y) override;
  void DrawRect(float x, float y, float w, float h) override;
  void Flip() override { ++flips_; }
  TPixmapPtr Grab(int x, int y, int w, int h) override;

  // A new size, cleared to the clear colour; sizes below 1 count as 1.
  void Resize(int width, int height);

  const TPixmap& Pixels() const { return pixels_; }
  int Flips() const { return flips_; }

 private:
  TPixmap pixels_;
  int flips_ = 0;
  std::vector<int> texels_;  // scratch of DrawImage, kept to avoid an allocation per draw
};

}  // namespace vantor
