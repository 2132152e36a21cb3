// The indexed canvas: a software target of one palette index a pixel, drawn under the same
// pixel rules as the RGBA canvas, so a frame drawn on it is the RGBA canvas's frame once its
// indices are looked up in its palette. A frame of at most 256 colours is thus drawn straight
// into what an indexed PNG holds, with no pass from RGBA to indices.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw_layer.h"
#include "platform/png.h"

namespace vantor {

class TIndexedCanvas final : public TDrawLayer {
 public:
  // Cleared to the clear colour (black until one is set); sizes below 1 count as 1.
  TIndexedCanvas(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Cls() override;
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawText(std::string_view text, float x, float y) override;
  void DrawRect(float x, float y, float w, float h) override;
  void Flip() override {}
  TPixmapPtr Grab(int x, int y, int w, int h) override { return Pixels(x, y, w, h); }

  // True once a draw needed a 257th colour: from then on the pixels are not the frame, and
  // the frame is one for an RGBA canvas.
  bool Overflowed() const { return palette_.Overflowed(); }
  // Every colour drawn so far (alpha 255), in the order first drawn; index i is Colours()[i].
  const TPngPalette& Palette() const { return palette_; }
  // The pixels, row by row, Width() indices a row.
  const std::vector<uint8_t>& Indices() const { return indices_; }
  const uint8_t* Row(int y) const { return indices_.data() + static_cast<size_t>(y) * width_; }
  // The pixels as RGBA, what the RGBA canvas holds after the same draws.
  TPixmapPtr ToPixmap() const { return Pixels(0, 0, width_, height_); }

 private:
  // The frames' texels as palette indices, -1 where a texel is not drawn (alpha below 128),
  // a frame after another in blocks of about 64 KiB, each block allocated when one of its
  // frames is first drawn: a sheet of thousands of tiles is a few allocations, made and let
  // go at once, not one for each tile drawn.
  struct TImageTexels {
    uint64_t version = 0;
    size_t frameTexels = 0;
    size_t framesPerBlock = 1;
    std::vector<std::unique_ptr<int16_t[]>> blocks;
    std::vector<bool> made;  // by frame; empty until the image is first drawn
  };
  // The index of an opaque colour, added when new; -1 once the palette is full.
  int IndexOf(uint8_t r, uint8_t g, uint8_t b);
  // The texels of `frame` of `image`, made on its first draw; null when the palette is full.
  const int16_t* Texels(const TImage& image, int frame);
  // The rectangle as RGBA, alpha 255; null unless it lies inside.
  TPixmapPtr Pixels(int x, int y, int w, int h) const;

  int width_;
  int height_;
  std::vector<uint8_t> indices_;
  TPngPalette palette_;
  std::unordered_map<uint64_t, TImageTexels> images_;  // by image identity
  uint64_t lastImage_ = 0;                             // the identity of the last image drawn
  TImageTexels* lastTexels_ = nullptr;                 // and its texels
  std::vector<int> texels_;                            // scratch of DrawImage
};

}  // namespace vantor
