// TPixmap: an RGBA pixel buffer (bytes red, green, blue, alpha in memory), addressed by
// ARGB words. No pixmap is ever larger than kMaxPixmapBytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor {

// The most memory one picture may take: 64 MiB of pixels.
inline constexpr int64_t kMaxPixmapBytes = int64_t{64} * 1024 * 1024;

// True when a w x h RGBA picture is allowed (both >= 0 and within kMaxPixmapBytes).
constexpr bool PixmapSizeAllowed(int64_t w, int64_t h) {
  return w >= 0 && h >= 0 && (w == 0 || h == 0 || (w * h <= kMaxPixmapBytes / 4));
}

constexpr uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

class TPixmap {
 public:
  TPixmap(int width, int height) : width_(width), height_(height) {
    rgba_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return width_ * 4; }
  uint8_t* Data() { return rgba_.data(); }
  const uint8_t* Data() const { return rgba_.data(); }
  uint8_t* Row(int y) { return rgba_.data() + static_cast<size_t>(y) * Pitch(); }
  const uint8_t* Row(int y) const { return rgba_.data() + static_cast<size_t>(y) * Pitch(); }

  // Pixel access by ARGB word; no bounds test (callers stay inside).
  uint32_t ReadPixel(int x, int y) const {
    const uint8_t* p = Row(y) + x * 4;
    return Argb(p[3], p[0], p[1], p[2]);
  }
  void WritePixel(int x, int y, uint32_t argb) {
    uint8_t* p = Row(y) + x * 4;
    p[0] = static_cast<uint8_t>(argb >> 16);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb);
    p[3] = static_cast<uint8_t>(argb >> 24);
  }

  bool operator==(const TPixmap& other) const = default;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
};

using TPixmapPtr = std::unique_ptr<TPixmap>;

// A new pixmap, every pixel ARGB 0; null when the size is negative or above the limit.
TPixmapPtr CreatePixmap(int width, int height);
// A copy of the rectangle (x, y, w, h) of `source`; null unless it lies inside.
TPixmapPtr PixmapWindow(const TPixmap& source, int x, int y, int w, int h);
// Copies every pixel of `source` into `dest` with its top-left at (x, y), replacing all
// four channels; what falls outside `dest` is clipped.
void PastePixmap(TPixmap& dest, const TPixmap& source, int x, int y);
TPixmapPtr MirrorHorizontal(const TPixmap& source);
TPixmapPtr MirrorVertical(const TPixmap& source);
void FillPixmap(TPixmap& pixmap, uint32_t argb);
// A new pixmap: pixels whose red, green and blue equal the key get alpha 0, all others 255.
TPixmapPtr MaskPixmap(const TPixmap& source, uint8_t r, uint8_t g, uint8_t b);

}  // namespace vantor
