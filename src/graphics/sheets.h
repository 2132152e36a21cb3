// Whole tile and font files as strips, strips cut into cell sheets, and single actor frames
// read at the offset their actor info gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace vantor {

// The file position of a frame offset: each 64 KiB block of the offset holds 65535 bytes of
// the file (P = offset - offset / 65536).
int64_t FramePosition(int32_t offset);
// The frame offset that names file position `position`, the writer's side of FramePosition;
// -1 for a position no offset names in whole blocks (below 0 or above 2147450879).
int32_t FrameOffset(int64_t position);

// The whole file as an 8-pixel-wide strip (rows = size / 5 with flags, size / 4 without);
// null when it cannot be opened or the strip would be too large.
TPixmapPtr LoadPlanarPixmap(const std::string& path, uint8_t flags);
TPixmapPtr LoadMaskedPlanarPixmap(const std::string& path);
// The first `count` 8 x 8 cells of that strip (all it holds when fewer), each a pixmap of its
// own, decoded straight from the file; nullopt when LoadPlanarPixmap gives null.
std::optional<std::vector<TPixmapPtr>> LoadPlanarCells(const std::string& path, uint8_t flags,
                                                       int32_t count);

// Lays rows x columns cells of the strip out row by row; null when the strip is null, holds
// fewer cells, or the sheet would be too large.
TPixmapPtr BuildCellSheet(const TPixmap* strip, int32_t cellWidth, int32_t cellHeight, int32_t rows,
                          int32_t columns);

// One frame of widthInCells x heightInCells cells (40 bytes each, flags 3) at the position of
// `offset`; null when the stream is null, the position cannot be reached exactly, or the
// frame would be too large.
TPixmapPtr ReadFramePixmap(TStream* stream, int32_t widthInCells, int32_t heightInCells,
                           int32_t offset);

// Frame `column` of row `row` of `info`; null when either is null or (row, column) is not
// in the info (the stream is not touched then).
TPixmapPtr GetFramePixmap(const TImageInfo* info, TStream* stream, int32_t row, int32_t column);

}  // namespace vantor
