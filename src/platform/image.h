// TImage: one or more equal-sized frames with a handle, the point that lands on the drawing
// position. Images carry no flags: transparency comes from the alpha channel only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace vantor {

class TImage {
 public:
  // All frames must have the same size; `frames` must not be empty.
  explicit TImage(std::vector<TPixmapPtr> frames);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  const TPixmap& Frame(int index) const { return *frames_[static_cast<size_t>(index)]; }
  // The frame's pixmap for writing; the image shows the changed pixels afterwards.
  TPixmap& LockFrame(int index);

  int HandleX() const { return handleX_; }
  int HandleY() const { return handleY_; }
  void SetHandle(int x, int y) {
    handleX_ = x;
    handleY_ = y;
  }

  // Identity and change count, for renderers that keep a texture per image.
  uint64_t Id() const { return id_; }
  uint64_t Version() const { return version_; }

 private:
  std::vector<TPixmapPtr> frames_;
  int width_ = 0;
  int height_ = 0;
  int handleX_ = 0;
  int handleY_ = 0;
  uint64_t id_;
  uint64_t version_ = 0;
};

using TImagePtr = std::unique_ptr<TImage>;

// An image of one frame, a copy of `pixmap`, handle (0, 0); null for a 0-pixel pixmap.
TImagePtr ImageFromPixmap(const TPixmap& pixmap);
// A multi-frame image of `count` cells of cellW x cellH taken from `sheet` from cell `first`
// on, cells numbered row by row from the top-left. Null when first + count exceeds the cells
// the sheet holds, or when any argument is not positive (first may be 0).
TImagePtr LoadImageFrames(const TPixmap& sheet, int cellW, int cellH, int first, int count);
// The same from a PNG file; null when it cannot be read.
TImagePtr LoadImageFramesPng(const std::string& path, int cellW, int cellH, int first, int count);

}  // namespace vantor
