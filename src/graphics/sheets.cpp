/*
 * Turns planar tile and frame data into pixmaps: whole files become 8-pixel-wide strips or
 * separate cells, a strip can be rearranged into a grid, and single frames are read at an offset.
 * The file loaders open their own stream, while the frame readers use the caller's and move its
 * position. Sizes are worked out in 64 bits and checked before they are narrowed to int.
 */
#include "graphics/sheets.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/game_folder.h"
#include "graphics/planar.h"

namespace vantor {

namespace {

// Actor and player frames: 40-byte cells, mask inverted.
constexpr uint8_t kFrameFlags = kPlanarMask | kPlanarMaskInverted;

}  // namespace

// Offsets 65535 and 65536 both give position 65535. A negative offset gives a negative position,
// which ReadFramePixmap refuses.
int64_t FramePosition(int32_t offset) {
  return int64_t{offset} - offset / 65536;
}

int32_t FrameOffset(int64_t position) {
  if (position < 0 || position > int64_t{65535} * 32768 - 1) return -1;
  // Position 65535 gives 1 * 65536 + 0 = 65536, the later of the two offsets that share it. The
  // limit above keeps the result within int32_t.
  return static_cast<int32_t>(position / 65535 * 65536 + position % 65535);
}

TPixmapPtr LoadPlanarPixmap(const std::string& path, uint8_t flags) {
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) return nullptr;
  const int64_t size = stream->Size();
  // Trailing bytes that do not fill a row are dropped: 43 bytes with flags give 8 rows. A negative
  // size counts as an empty file.
  const int64_t rows = size < 0 ? 0 : (flags != 0 ? size / 5 : size / 4);
  if (rows > INT32_MAX || !PixmapSizeAllowed(8, rows)) return nullptr;
  return DecodePlanarPixmap(stream.get(), flags, 1, static_cast<int32_t>(rows), -1);
}

std::optional<std::vector<TPixmapPtr>> LoadPlanarCells(const std::string& path, uint8_t flags,
                                                       int32_t count) {
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) return std::nullopt;
  const int64_t size = stream->Size();
  const int64_t rows = size < 0 ? 0 : (flags != 0 ? size / 5 : size / 4);
  // The whole strip is measured even for a small count, so this refuses the same sizes as
  // LoadPlanarPixmap.
  if (rows > INT32_MAX || !PixmapSizeAllowed(8, rows)) return std::nullopt;
  // Only the cells asked for are read: the rest of the strip would be cut away.
  const auto cells = static_cast<int32_t>(std::min<int64_t>(rows / 8, std::max(count, 0)));
  return DecodePlanarCells(stream.get(), flags, cells);
}

TPixmapPtr LoadMaskedPlanarPixmap(const std::string& path) {
  return LoadPlanarPixmap(path, 3);
}

TPixmapPtr BuildCellSheet(const TPixmap* strip, int32_t cellWidth, int32_t cellHeight, int32_t rows,
                          int32_t columns) {
  if (!strip || cellWidth < 0 || cellHeight < 0 || rows < 0 || columns < 0) return nullptr;
  const int64_t width = int64_t{cellWidth} * columns;
  const int64_t height = int64_t{cellHeight} * rows;
  if (width > INT_MAX || height > INT_MAX || !PixmapSizeAllowed(width, height)) return nullptr;
  const int64_t cells = int64_t{rows} * columns;
  // Both being above zero also means cellHeight is, which the division below needs.
  if (width > 0 && height > 0) {
    // Every cell is a cellWidth x cellHeight rectangle at the left of the strip.
    if (cellWidth > strip->Width() || cells > strip->Height() / cellHeight) return nullptr;
  }
  TPixmapPtr sheet = CreatePixmap(static_cast<int>(width), static_cast<int>(height));
  if (!sheet || width == 0 || height == 0) return sheet;
  const size_t rowBytes = static_cast<size_t>(cellWidth) * 4;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      // With 4 columns and 8 x 8 cells, r = 1 and c = 2 give k = 6: strip rows 48 to 55 go to
      // sheet rows 8 to 15, starting 64 bytes in.
      const int64_t k = int64_t{r} * columns + c;
      for (int32_t y = 0; y < cellHeight; ++y) {
        const uint8_t* from = strip->Row(static_cast<int>(k * cellHeight + y));
        uint8_t* to = sheet->Row(r * cellHeight + y) + static_cast<size_t>(c) * rowBytes;
        std::memcpy(to, from, rowBytes);
      }
    }
  }
  return sheet;
}

TPixmapPtr ReadFramePixmap(TStream* stream, int32_t widthInCells, int32_t heightInCells,
                           int32_t offset) {
  if (!stream || widthInCells < 0 || heightInCells < 0) return nullptr;
  // Refuse an oversized frame before touching the stream.
  if (!PixmapSizeAllowed(int64_t{widthInCells} * 8, int64_t{heightInCells} * 8)) return nullptr;
  const int64_t position = FramePosition(offset);
  // A position exactly at the end passes, and its cells decode as zeros.
  if (position < 0 || position > stream->Size()) return nullptr;
  if (stream->Seek(position) != position) return nullptr;
  // The cells are decoded straight into their places in the frame.
  return DecodePlanarCellSheet(stream, kFrameFlags, widthInCells, heightInCells);
}

TPixmapPtr GetFramePixmap(const TImageInfo* info, TStream* stream, int32_t row, int32_t column) {
  if (!info || !stream || !info->Valid(row, column)) return nullptr;
  const TVantorImageEntry& entry =
      info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(column)];
  return ReadFramePixmap(stream, entry.FWidth, entry.FHeight, entry.FOffset);
}

}  // namespace vantor
