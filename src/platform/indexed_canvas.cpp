/*
 * Draws images, text and rectangles into a window of one-byte palette indices. Colours enter the
 * palette as they are first needed, and a negative index from it means the colour could not be
 * had, which ends the drawing call. Untinted images go through Texels, which keeps each frame
 * translated to indices until the image's version changes; tinted ones look up a colour for each
 * pixel. The three draw calls do nothing once Overflowed() is true, while Cls does not ask. Pixels
 * turns indices back into RGBA.
 */
#include "platform/indexed_canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/canvas_rules.h"

namespace vantor {

namespace {

using canvas_rules::CoveredSpan;
using canvas_rules::MapAxis;
using canvas_rules::Tint;
using canvas_rules::Whole;

// The palette's word of an RGBA colour: its four bytes as a pixmap holds them.
uint32_t RgbaWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Copying bytes instead of shifting keeps r first in memory on any byte order, so Pixels can
  // copy the word straight into a pixmap.
  const uint8_t bytes[4] = {r, g, b, a};
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// Indices of `count` texels onto `count` pixels, where a texel is drawn.
inline void BlendRun(uint8_t* d, const int16_t* s, int count) {
  for (int k = 0; k < count; ++k) {
    if (s[k] >= 0) d[k] = static_cast<uint8_t>(s[k]);
  }
}

}  // namespace

TIndexedCanvas::TIndexedCanvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      indices_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
  Cls();
}

int TIndexedCanvas::IndexOf(uint8_t r, uint8_t g, uint8_t b) {
  return palette_.Insert(RgbaWord(r, g, b, 255));
}

void TIndexedCanvas::Cls() {
  const TColor c = ClsColor();
  const int index = IndexOf(c.r, c.g, c.b);
  // Without an index for the colour the old picture stays.
  if (index >= 0) std::fill(indices_.begin(), indices_.end(), static_cast<uint8_t>(index));
}

const int16_t* TIndexedCanvas::Texels(const TImage& image, int frame) {
  // Drawing the same image again skips the lookup. The kept pointer relies on images_ not moving
  // its entries when others are added.
  if (!lastTexels_ || lastImage_ != image.Id()) {
    lastTexels_ = &images_[image.Id()];
    lastImage_ = image.Id();
  }
  TImageTexels& texels = *lastTexels_;
  if (texels.made.empty() || texels.version != image.Version()) {
    constexpr size_t kBlockTexels = size_t{1} << 15;
    texels.version = image.Version();
    texels.frameTexels = std::max<size_t>(
        1, static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()));
    const auto frames = static_cast<size_t>(image.FrameCount());
    // Small frames share a block and large ones get their own: 32 x 32 is 1024 texels, so 32
    // frames fit in a block and 40 frames need 2 blocks. DrawImage has already checked the frame
    // number, so frames is at least 1 here, as the clamp needs.
    texels.framesPerBlock = std::clamp<size_t>(kBlockTexels / texels.frameTexels, 1, frames);
    texels.made.assign(frames, false);
    texels.blocks.clear();
    texels.blocks.resize((frames + texels.framesPerBlock - 1) / texels.framesPerBlock);
  }
  const auto f = static_cast<size_t>(frame);
  std::unique_ptr<int16_t[]>& block = texels.blocks[f / texels.framesPerBlock];
  if (!block) {
    // Every texel of a frame is written before the frame is drawn.
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    block = std::make_unique_for_overwrite<int16_t[]>(texels.framesPerBlock * texels.frameTexels);
#else
    // NOLINTNEXTLINE(modernize-make-unique): make_unique would zero the block.
    block.reset(new int16_t[texels.framesPerBlock * texels.frameTexels]);
#endif
  }
  int16_t* out = block.get() + (f % texels.framesPerBlock) * texels.frameTexels;
  if (texels.made[f]) return out;
  const TPixmap& src = image.Frame(frame);
  const uint8_t* p = src.Data();
  const size_t count = static_cast<size_t>(src.Width()) * static_cast<size_t>(src.Height());
  // Pictures come in runs of one colour: the last one's index is kept.
  uint32_t last = 0;
  int lastIndex = -1;
  for (size_t k = 0; k < count; ++k, p += 4) {
    int16_t t = -1;
    // An index has no room for partial alpha, so a texel is either drawn solid or, below 128,
    // marked -1 and skipped.
    if (p[3] >= 128) {
      const uint32_t colour = RgbaWord(p[0], p[1], p[2], 255);
      if (lastIndex < 0 || colour != last) {
        lastIndex = palette_.Insert(colour);
        last = colour;
        // The frame is not yet marked as made, so a half-filled one is never taken for finished.
        if (lastIndex < 0) return nullptr;
      }
      t = static_cast<int16_t>(lastIndex);
    }
    out[k] = t;
  }
  texels.made[f] = true;
  return out;
}

void TIndexedCanvas::DrawImage(const TImage& image, float x, float y, int frame) {
  if (Overflowed() || frame < 0 || frame >= image.FrameCount()) return;
  const TPixmap& src = image.Frame(frame);
  const double sx = ScaleX();
  const double sy = ScaleY();
  // Written as a negation so that a NaN scale is turned away too.
  if (!(sx > 0) || !(sy > 0)) return;
  const double left = x - image.HandleX() * sx;
  const double top = y - image.HandleY() * sy;
  int i0, i1, j0, j1;
  CoveredSpan(left, src.Width() * sx, width_, i0, i1);
  CoveredSpan(top, src.Height() * sy, height_, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  const TColor t = Color();
  const bool white = t == TColor{};
  const int n = i1 - i0;
  const int sw = src.Width();
  if (white && sx == 1.0 && sy == 1.0 && Whole(left) && Whole(top)) {
    // Scale 1 from a whole pixel position: window pixel (i, j) takes texel (i - left, j - top).
    const int16_t* texels = Texels(image, frame);
    if (!texels) return;
    // The first texel to show when the image starts outside the window: with left = -3 and i0 = 0,
    // u0 is 3.
    const int u0 = i0 - static_cast<int>(left);
    const int v0 = j0 - static_cast<int>(top);
    for (int j = j0; j < j1; ++j) {
      BlendRun(indices_.data() + static_cast<size_t>(j) * width_ + i0,
               texels + static_cast<size_t>(v0 + j - j0) * sw + u0, n);
    }
    return;
  }
  const int m = j1 - j0;
  // One scratch array, kept between calls and only ever grown, holds the n texel columns and after
  // them the m texel rows. Both pointers are taken after the resize, which may move it.
  const size_t texelCount = static_cast<size_t>(n) + static_cast<size_t>(m);
  if (texels_.size() < texelCount) texels_.resize(texelCount);
  int* columns = texels_.data();
  int* rows = columns + n;
  MapAxis(left, sx, i0, n, src.Width(), columns);
  MapAxis(top, sy, j0, m, src.Height(), rows);
  if (white) {
    const int16_t* texels = Texels(image, frame);
    if (!texels) return;
    for (int j = j0; j < j1; ++j) {
      const int16_t* s = texels + static_cast<size_t>(rows[j - j0]) * sw;
      uint8_t* d = indices_.data() + static_cast<size_t>(j) * width_ + i0;
      for (int k = 0; k < n; ++k) {
        if (s[columns[k]] >= 0) d[k] = static_cast<uint8_t>(s[columns[k]]);
      }
    }
    return;
  }
  // Tinted: each drawn texel's colour multiplied by the drawing colour.
  for (int j = j0; j < j1; ++j) {
    const uint8_t* srow = src.Row(rows[j - j0]);
    uint8_t* d = indices_.data() + static_cast<size_t>(j) * width_ + i0;
    for (int k = 0; k < n; ++k) {
      const uint8_t* s = srow + static_cast<size_t>(columns[k]) * 4;
      if (s[3] < 128) continue;
      // The kept indices are for untinted colours, so the product is looked up anew and may add
      // palette entries. If one fails, the pixels already drawn stay.
      const int index = IndexOf(Tint(s[0], t.r), Tint(s[1], t.g), Tint(s[2], t.b));
      if (index < 0) return;
      d[k] = static_cast<uint8_t>(index);
    }
  }
}

void TIndexedCanvas::DrawText(std::string_view text, float x, float y) {
  const TFont& font = Font();
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (Overflowed() || !(sx > 0) || !(sy > 0)) return;
  const TColor t = Color();
  int index = -1;  // the colour's index, found on the first pixel drawn
  double penX = x;
  for (const char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    const int gw = font.GlyphWidth(code);
    if (gw > 0) {
      int i0, i1, j0, j1;
      CoveredSpan(penX, gw * sx, width_, i0, i1);
      CoveredSpan(y, font.Height() * sy, height_, j0, j1);
      for (int j = j0; j < j1; ++j) {
        // The pixel's centre decides which glyph row it shows: at scale 2 with y = 0, row 3 gives
        // 3.5 / 2 = 1.75, so glyph row 1.
        const int v = static_cast<int>(std::floor((j + 0.5 - y) / sy));
        for (int i = i0; i < i1; ++i) {
          const int u = static_cast<int>(std::floor((i + 0.5 - penX) / sx));
          if (!font.Pixel(code, u, v)) continue;
          // Text that is blank or wholly outside the window gets no further than the test above,
          // and so takes no palette entry.
          if (index < 0 && (index = IndexOf(t.r, t.g, t.b)) < 0) return;
          indices_[static_cast<size_t>(j) * width_ + i] = static_cast<uint8_t>(index);
        }
      }
    }
    // The pen keeps its fraction, so rounding does not add up along the text.
    penX += gw * sx;
  }
}

void TIndexedCanvas::DrawRect(float x, float y, float w, float h) {
  if (Overflowed()) return;
  int i0, i1, j0, j1;
  CoveredSpan(x, w * ScaleX(), width_, i0, i1);
  CoveredSpan(y, h * ScaleY(), height_, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  const TColor t = Color();
  const int index = IndexOf(t.r, t.g, t.b);
  if (index < 0) return;
  for (int j = j0; j < j1; ++j) {
    uint8_t* row = indices_.data() + static_cast<size_t>(j) * width_;
    std::fill(row + i0, row + i1, static_cast<uint8_t>(index));
  }
}

TPixmapPtr TIndexedCanvas::Pixels(int x, int y, int w, int h) const {
  // Subtracting from the window size avoids the overflow x + w could have: in a window 320 wide, w
  // = 100 allows x up to 220.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width_ - w || y > height_ - h) return nullptr;
  TPixmapPtr out = CreatePixmap(w, h);
  if (!out) return nullptr;
  const std::vector<uint32_t>& colours = palette_.Colours();
  for (int j = 0; j < h; ++j) {
    const uint8_t* in = Row(y + j) + x;
    uint8_t* to = out->Row(j);
    for (int i = 0; i < w; ++i, to += 4) {
      // An index the palette has no colour for reads as transparent black.
      const uint32_t c = in[i] < colours.size() ? colours[in[i]] : 0;
      std::memcpy(to, &c, 4);
    }
  }
  return out;
}

}  // namespace vantor
