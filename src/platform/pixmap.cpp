/*
 * Creates, copies, mirrors and fills pixmaps, mostly by copying whole rows of four-byte pixels.
 * Functions that return a pixmap give the caller a new one and leave the source as it was;
 * PastePixmap and FillPixmap write into the one they are given.
 */
#include "platform/pixmap.h"

#include <algorithm>
#include <cstring>

namespace vantor {

TPixmapPtr CreatePixmap(int width, int height) {
  // Must come before the constructor, whose casts to size_t would turn a negative side into a huge
  // one.
  if (!PixmapSizeAllowed(width, height)) return nullptr;
  return std::make_unique<TPixmap>(width, height);
}

TPixmapPtr PixmapWindow(const TPixmap& source, int x, int y, int w, int h) {
  // Summed in 64 bits, as x + w near the int limit would overflow and could pass the test.
  if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t{x} + w > source.Width() ||
      int64_t{y} + h > source.Height()) {
    return nullptr;
  }
  auto out = CreatePixmap(w, h);
  if (!out) return nullptr;
  for (int row = 0; row < h; ++row) {
    std::memcpy(out->Row(row), source.Row(y + row) + x * 4, static_cast<size_t>(w) * 4);
  }
  return out;
}

void PastePixmap(TPixmap& dest, const TPixmap& source, int x, int y) {
  const int x0 = std::max(0, x);
  const int y0 = std::max(0, y);
  const int x1 = static_cast<int>(std::min<int64_t>(dest.Width(), int64_t{x} + source.Width()));
  const int y1 = static_cast<int>(std::min<int64_t>(dest.Height(), int64_t{y} + source.Height()));
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    // A source 10 wide pasted at x = -3 has x0 = 0 and x1 = 7: seven pixels are copied, from
    // source column 3 on.
    std::memcpy(dest.Row(row) + x0 * 4, source.Row(row - y) + (x0 - x) * 4,
                static_cast<size_t>(x1 - x0) * 4);
  }
}

TPixmapPtr MirrorHorizontal(const TPixmap& source) {
  // Needs no size check, the source having the same size already.
  auto out = std::make_unique<TPixmap>(source.Width(), source.Height());
  const int w = source.Width();
  for (int y = 0; y < source.Height(); ++y) {
    const uint8_t* in = source.Row(y);
    uint8_t* o = out->Row(y);
    for (int x = 0; x < w; ++x) std::memcpy(o + (w - 1 - x) * 4, in + x * 4, 4);
  }
  return out;
}

TPixmapPtr MirrorVertical(const TPixmap& source) {
  auto out = std::make_unique<TPixmap>(source.Width(), source.Height());
  const int h = source.Height();
  for (int y = 0; y < h; ++y) {
    std::memcpy(out->Row(h - 1 - y), source.Row(y), static_cast<size_t>(source.Pitch()));
  }
  return out;
}

void FillPixmap(TPixmap& pixmap, uint32_t argb) {
  // Without a first row, the writes below would fall outside the buffer.
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return;
  // The first row pixel by pixel, then a copy of it in every other row.
  for (int x = 0; x < pixmap.Width(); ++x) pixmap.WritePixel(x, 0, argb);
  const auto pitch = static_cast<size_t>(pixmap.Pitch());
  for (int y = 1; y < pixmap.Height(); ++y) std::memcpy(pixmap.Row(y), pixmap.Row(0), pitch);
}

TPixmapPtr MaskPixmap(const TPixmap& source, uint8_t r, uint8_t g, uint8_t b) {
  auto out = std::make_unique<TPixmap>(source);
  uint8_t* p = out->Data();
  const size_t count = static_cast<size_t>(source.Width()) * source.Height();
  for (size_t i = 0; i < count; ++i, p += 4) {
    // The source's own alpha plays no part; the colours stay, even under alpha 0.
    p[3] = (p[0] == r && p[1] == g && p[2] == b) ? 0 : 255;
  }
  return out;
}

}  // namespace vantor
