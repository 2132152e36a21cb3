#include "graphics/frame_image.h"

#include <utility>
#include <vector>

#include "graphics/sheets.h"
#include "platform/pixmap.h"

namespace vantor {

namespace {

struct THandle {
  int x = 0;
  int y = 0;
};

// The handle of a frame of w x h cells for a keypad anchor: always the top-left corner of a
// cell, so "right" and "bottom" mean the last column or row of cells.
THandle AnchorHandle(int w, int h, uint8_t anchor) {
  const int left = 0;
  const int centre = (w / 2) * 8;
  const int right = (w - 1) * 8;
  const int top = 0;
  const int middle = (h / 2) * 8;
  const int bottom = (h - 1) * 8;
  switch (anchor) {
    case 1:
      return {left, bottom};
    case 2:
      return {centre, bottom};
    case 3:
      return {right, bottom};
    case 4:
      return {left, middle};
    case 5:
      return {centre, middle};
    case 6:
      return {right, middle};
    case 8:
      return {centre, top};
    case 9:
      return {right, top};
    default:
      return {left, top};
  }
}

}  // namespace

TImagePtr GetFrameImage(const TImageInfo* info, TStream* stream, int32_t row, int32_t column,
                        uint8_t anchor, uint8_t flip) {
  if (!info || !stream || !info->Valid(row, column)) return nullptr;
  const TVantorImageEntry& entry =
      info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(column)];
  TPixmapPtr pixmap = ReadFramePixmap(stream, entry.FWidth, entry.FHeight, entry.FOffset);
  if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0) return nullptr;
  if (flip == 1 || flip == 3) pixmap = MirrorHorizontal(*pixmap);
  if (flip == 2 || flip == 3) pixmap = MirrorVertical(*pixmap);
  std::vector<TPixmapPtr> frames;
  frames.push_back(std::move(pixmap));
  auto image = std::make_unique<TImage>(std::move(frames));
  const THandle handle = AnchorHandle(entry.FWidth, entry.FHeight, anchor);
  image->SetHandle(handle.x, handle.y);
  return image;
}

}  // namespace vantor
