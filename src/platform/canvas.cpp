#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/canvas_rules.h"
#include "platform/draw_layer.h"

namespace vantor {

namespace {

using canvas_rules::CoveredSpan;
using canvas_rules::MapAxis;
using canvas_rules::Tint;
using canvas_rules::Whole;

// Mask blending in white: a source pixel with alpha 128 or more replaces the destination
// pixel, drawn opaque.
inline void BlendPixel(uint8_t* d, const uint8_t* s) {
  if (s[3] < 128) return;
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
  d[3] = 255;
}

// The same for `count` consecutive pixels, four at a time where SSE2 is there.
inline void BlendRun(uint8_t* d, const uint8_t* s, int count) {
  int k = 0;
#if defined(__SSE2__)
  // Alpha is the high byte of each little-endian pixel word: an arithmetic shift of the word
  // by 31 gives all ones exactly where alpha is 128 or more.
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; k + 4 <= count; k += 4) {
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * k));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * k));
    const __m128i drawn = _mm_srai_epi32(from, 31);
    const __m128i out =
        _mm_or_si128(_mm_and_si128(drawn, _mm_or_si128(from, opaque)), _mm_andnot_si128(drawn, to));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * k), out);
  }
#endif
  for (; k < count; ++k) BlendPixel(d + 4 * k, s + 4 * k);
}

}  // namespace

TSoftwareCanvas::TSoftwareCanvas(int width, int height) : pixels_(width, height) {
  Cls();
}

void TSoftwareCanvas::Resize(int width, int height) {
  pixels_ = TPixmap(std::max(width, 1), std::max(height, 1));
  Cls();
}

void TSoftwareCanvas::Cls() {
  const TColor c = ClsColor();
  FillPixmap(pixels_, Argb(255, c.r, c.g, c.b));
}

void TSoftwareCanvas::DrawImage(const TImage& image, float x, float y, int frame) {
  if (frame < 0 || frame >= image.FrameCount()) return;
  const TPixmap& src = image.Frame(frame);
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (!(sx > 0) || !(sy > 0)) return;
  const double left = x - image.HandleX() * sx;
  const double top = y - image.HandleY() * sy;
  int i0, i1, j0, j1;
  CoveredSpan(left, src.Width() * sx, Width(), i0, i1);
  CoveredSpan(top, src.Height() * sy, Height(), j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  const TColor t = Color();
  const bool white = t == TColor{};
  const int n = i1 - i0;
  if (white && sx == 1.0 && sy == 1.0 && Whole(left) && Whole(top)) {
    // Scale 1 from a whole pixel position: window pixel (i, j) takes texel (i - left, j - top).
    const size_t u0 = static_cast<size_t>(i0 - static_cast<int>(left)) * 4;
    const int v0 = j0 - static_cast<int>(top);
    for (int j = j0; j < j1; ++j) {
      BlendRun(pixels_.Row(j) + static_cast<size_t>(i0) * 4, src.Row(v0 + j - j0) + u0, n);
    }
    return;
  }
  // The texel column of every covered window column and the texel row of every covered
  // window row, worked out once per draw rather than once per pixel.
  const int m = j1 - j0;
  const size_t texelCount = static_cast<size_t>(n) + static_cast<size_t>(m);
  if (texels_.size() < texelCount) texels_.resize(texelCount);
  int* columns = texels_.data();
  int* rows = columns + n;
  MapAxis(left, sx, i0, n, src.Width(), columns);
  MapAxis(top, sy, j0, m, src.Height(), rows);
  // At scale 1 from a whole pixel position the texels of a row are consecutive.
  const bool consecutive = sx == 1.0 && Whole(left);
  for (int j = j0; j < j1; ++j) {
    const uint8_t* srow = src.Row(rows[j - j0]);
    uint8_t* d = pixels_.Row(j) + static_cast<size_t>(i0) * 4;
    if (white && consecutive) {
      BlendRun(d, srow + static_cast<size_t>(columns[0]) * 4, n);
    } else if (white) {
      for (int k = 0; k < n; ++k, d += 4) BlendPixel(d, srow + static_cast<size_t>(columns[k]) * 4);
    } else {
      for (int k = 0; k < n; ++k, d += 4) {
        const uint8_t* s = srow + static_cast<size_t>(columns[k]) * 4;
        if (s[3] < 128) continue;
        d[0] = Tint(s[0], t.r);
        d[1] = Tint(s[1], t.g);
        d[2] = Tint(s[2], t.b);
        d[3] = 255;
      }
    }
  }
}

void TSoftwareCanvas::DrawText(std::string_view text, float x, float y) {
  const TFont& font = Font();
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (!(sx > 0) || !(sy > 0)) return;
  const TColor t = Color();
  double penX = x;
  for (const char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    const int gw = font.GlyphWidth(code);
    if (gw > 0) {
      int i0, i1, j0, j1;
      CoveredSpan(penX, gw * sx, Width(), i0, i1);
      CoveredSpan(y, font.Height() * sy, Height(), j0, j1);
      for (int j = j0; j < j1; ++j) {
        const int v = static_cast<int>(std::floor((j + 0.5 - y) / sy));
        for (int i = i0; i < i1; ++i) {
          const int u = static_cast<int>(std::floor((i + 0.5 - penX) / sx));
          if (!font.Pixel(code, u, v)) continue;
          uint8_t* d = pixels_.Row(j) + i * 4;
          d[0] = t.r;
          d[1] = t.g;
          d[2] = t.b;
          d[3] = 255;
        }
      }
    }
    penX += gw * sx;
  }
}

void TSoftwareCanvas::DrawRect(float x, float y, float w, float h) {
  int i0, i1, j0, j1;
  CoveredSpan(x, w * ScaleX(), Width(), i0, i1);
  CoveredSpan(y, h * ScaleY(), Height(), j0, j1);
  const TColor t = Color();
  for (int j = j0; j < j1; ++j) {
    for (int i = i0; i < i1; ++i) pixels_.WritePixel(i, j, Argb(255, t.r, t.g, t.b));
  }
}

TPixmapPtr TSoftwareCanvas::Grab(int x, int y, int w, int h) {
  return PixmapWindow(pixels_, x, y, w, h);
}

}  // namespace vantor
