#include <algorithm>
#include <cmath>

#include "platform/draw_layer.h"

namespace vantor {

namespace {

// Channel c tinted by t: round(c * t / 255).
inline uint8_t Tint(uint8_t c, uint8_t t) {
  return static_cast<uint8_t>((c * t + 127) / 255);
}

// The window pixels [first, last) whose centres fall in [edge, edge + extent).
inline void CoveredSpan(double edge, double extent, int limit, int& first, int& last) {
  // i + 0.5 >= edge  <=>  i >= edge - 0.5; i + 0.5 < edge + extent  <=>  i < edge + extent - 0.5
  first = static_cast<int>(std::max(0.0, std::ceil(edge - 0.5)));
  last = static_cast<int>(std::min<double>(limit, std::ceil(edge + extent - 0.5)));
}

}  // namespace

TSoftwareCanvas::TSoftwareCanvas(int width, int height) : pixels_(width, height) { Cls(); }

void TSoftwareCanvas::Cls() {
  const TColor c = ClsColor();
  FillPixmap(pixels_, Argb(255, c.r, c.g, c.b));
}

void TSoftwareCanvas::DrawImage(const TImage& image, float x, float y, int frame) {
  if (frame < 0 || frame >= image.FrameCount()) return;
  const TPixmap& src = image.Frame(frame);
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (sx <= 0 || sy <= 0) return;
  const double left = x - image.HandleX() * sx;
  const double top = y - image.HandleY() * sy;
  int i0, i1, j0, j1;
  CoveredSpan(left, src.Width() * sx, Width(), i0, i1);
  CoveredSpan(top, src.Height() * sy, Height(), j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  const TColor t = Color();
  const bool white = t == TColor{};
  for (int j = j0; j < j1; ++j) {
    const int v = std::min(src.Height() - 1, static_cast<int>(std::floor((j + 0.5 - top) / sy)));
    const uint8_t* srow = src.Row(v);
    uint8_t* drow = pixels_.Row(j);
    for (int i = i0; i < i1; ++i) {
      const int u = std::min(src.Width() - 1, static_cast<int>(std::floor((i + 0.5 - left) / sx)));
      const uint8_t* s = srow + u * 4;
      if (s[3] < 128) continue;
      uint8_t* d = drow + i * 4;
      if (white) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      } else {
        d[0] = Tint(s[0], t.r);
        d[1] = Tint(s[1], t.g);
        d[2] = Tint(s[2], t.b);
      }
      d[3] = 255;
    }
  }
}

void TSoftwareCanvas::DrawText(std::string_view text, float x, float y) {
  const TFont& font = Font();
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (sx <= 0 || sy <= 0) return;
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
