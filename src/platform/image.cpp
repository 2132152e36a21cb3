/*
 * Builds images from copies of pixels, either one whole pixmap or a run of cells cut from a sheet.
 * Each image takes a new id from a shared atomic counter, so images made on different threads
 * still differ.
 */
#include "platform/image.h"

#include <atomic>

#include "platform/png.h"

namespace vantor {

namespace {
std::atomic<uint64_t> nextImageId{1};
}

TImage::TImage(std::vector<TPixmapPtr> frames) : frames_(std::move(frames)), id_(nextImageId++) {
  if (!frames_.empty()) {
    width_ = frames_.front()->Width();
    height_ = frames_.front()->Height();
  }
}

TPixmap& TImage::LockFrame(int index) {
  // Counted when the frame is handed out, not when it is written, so call this again for each
  // later round of changes.
  ++version_;
  return *frames_[static_cast<size_t>(index)];
}

TImagePtr ImageFromPixmap(const TPixmap& pixmap) {
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return nullptr;
  std::vector<TPixmapPtr> frames;
  frames.push_back(std::make_unique<TPixmap>(pixmap));
  return std::make_unique<TImage>(std::move(frames));
}

TImagePtr LoadImageFrames(const TPixmap& sheet, int cellW, int cellH, int first, int count) {
  if (cellW <= 0 || cellH <= 0 || first < 0 || count <= 0) return nullptr;
  const int64_t across = sheet.Width() / cellW;
  const int64_t cells = across * (sheet.Height() / cellH);
  // A sheet smaller than one cell gives 0 cells and ends here, which also keeps the % and / by
  // across below from dividing by zero.
  if (int64_t{first} + count > cells) return nullptr;
  std::vector<TPixmapPtr> frames;
  frames.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int64_t c = int64_t{first} + i;
    frames.push_back(PixmapWindow(sheet, static_cast<int>((c % across) * cellW),
                                  static_cast<int>((c / across) * cellH), cellW, cellH));
  }
  return std::make_unique<TImage>(std::move(frames));
}

TImagePtr LoadImageFramesPng(const std::string& path, int cellW, int cellH, int first, int count) {
  auto sheet = LoadPng(path);
  return sheet ? LoadImageFrames(*sheet, cellW, cellH, first, count) : nullptr;
}

}  // namespace vantor
