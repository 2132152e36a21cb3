// The pixel rules both software targets (the RGBA canvas and the indexed canvas) share:
// which window pixels an image or a rectangle covers, the texel each takes, and the tint.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantor::canvas_rules {

// Channel c tinted by t: round(c * t / 255).
inline uint8_t Tint(uint8_t c, uint8_t t) {
  return static_cast<uint8_t>((c * t + 127) / 255);
}

// The window pixels [first, last) of [0, limit) whose centres fall in [edge, edge + extent);
// none when a bound is not a finite number.
inline void CoveredSpan(double edge, double extent, int limit, int& first, int& last) {
  first = last = 0;
  const double end = edge + extent;
  if (!std::isfinite(edge) || !std::isfinite(end)) return;
  // i + 0.5 >= edge  <=>  i >= edge - 0.5; i + 0.5 < end  <=>  i < end - 0.5
  const auto bound = static_cast<double>(limit);
  first = static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, bound));
  last = static_cast<int>(std::clamp(std::ceil(end - 0.5), 0.0, bound));
}

// Whether `v` is a whole number well inside the range of int.
inline bool Whole(double v) {
  return v == std::floor(v) && std::fabs(v) < double{1 << 30};
}

// The texel index, along one axis, of the `count` window pixels from `first` on:
// min(texels - 1, floor((i + 0.5 - edge) / scale)). Every pixel passed lies at or after the
// edge (CoveredSpan), so the index is never negative.
inline void MapAxis(double edge, double scale, int first, int count, int texels, int* out) {
  if (Whole(edge) && Whole(scale)) {
    // Whole numbers: floor((i + 0.5 - edge) / scale) = (i - edge) / scale, stepped along.
    const auto k = static_cast<int>(scale);
    const int offset = first - static_cast<int>(edge);
    int u = offset / k;
    int r = offset % k;
    for (int c = 0; c < count; ++c) {
      out[c] = std::min(texels - 1, u);
      if (++r == k) {
        r = 0;
        ++u;
      }
    }
    return;
  }
  for (int c = 0; c < count; ++c) {
    const double u = std::floor((first + c + 0.5 - edge) / scale);
    out[c] = static_cast<int>(std::clamp(u, 0.0, static_cast<double>(texels - 1)));
  }
}

}  // namespace vantor::canvas_rules
