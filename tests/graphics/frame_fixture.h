// Actor and player frames for graphics tests: frame pictures encoded in the frame data layout,
// stored one after another in a graphics file, with the actor info rows that point at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/planar.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace vantor::fixtures {

// The bytes of a frame picture as the frame data file keeps it: its 8 x 8 cells row by row,
// 40 bytes each (a mask byte and four planes for every pixel row, opaque where the mask bit
// is 0). The picture's size is a whole number of cells.
inline std::vector<uint8_t> FrameBytes(const TPixmap& picture) {
  std::vector<uint8_t> bytes;
  for (int cy = 0; cy < picture.Height() / 8; ++cy) {
    for (int cx = 0; cx < picture.Width() / 8; ++cx) {
      const TPixmapPtr cell = PixmapWindow(picture, cx * 8, cy * 8, 8, 8);
      const std::vector<uint8_t> encoded = EncodePlanar(*cell, kPlanarMask | kPlanarMaskInverted);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
  }
  return bytes;
}

inline TPixmapPtr FilledPixmap(int w, int h, uint32_t argb) {
  auto p = CreatePixmap(w, h);
  FillPixmap(*p, argb);
  return p;
}

struct TFrameFixture {
  std::vector<std::vector<TVantorImageEntry>> rows;
  std::vector<uint8_t> graphics;

  // Appends `picture` to the graphics file as the next frame of `row`.
  void Add(size_t row, const TPixmap& picture) {
    const int64_t position = static_cast<int64_t>(graphics.size());
    // Each 64 KiB block of the offset holds 65535 bytes of the file.
    const auto offset = static_cast<int32_t>(position / 65535 * 65536 + position % 65535);
    if (rows.size() <= row) rows.resize(row + 1);
    rows[row].push_back({static_cast<uint16_t>(picture.Height() / 8),
                         static_cast<uint16_t>(picture.Width() / 8), offset});
    const std::vector<uint8_t> bytes = FrameBytes(picture);
    graphics.insert(graphics.end(), bytes.begin(), bytes.end());
  }
  void AddFilled(size_t row, int w, int h, uint32_t argb) { Add(row, *FilledPixmap(w, h, argb)); }

  // The actor info file of the rows, as its reader gives it back.
  std::unique_ptr<TImageInfo> Info() const {
    TMemoryStream stream(WriteActorInfo(rows));
    return LoadImageInfo(stream).value;
  }
};

}  // namespace vantor::fixtures
