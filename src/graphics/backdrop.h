// Backdrop files (BD*.MNI): 720 solid cells of 32 bytes, coded as the solid tiles are, that
// form a picture of 40 x 18 cells (320 x 144 pixels), the cells row by row. The game repeats
// the picture behind the map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace vantor {

inline constexpr int kBackdropCellsAcross = 40;
inline constexpr int kBackdropCellsDown = 18;
inline constexpr int kBackdropCells = kBackdropCellsAcross * kBackdropCellsDown;
inline constexpr int kBackdropCellBytes = 32;
inline constexpr int kBackdropBytes = kBackdropCells * kBackdropCellBytes;  // 23,040
inline constexpr int kBackdropWidth = kBackdropCellsAcross * 8;             // 320
inline constexpr int kBackdropHeight = kBackdropCellsDown * 8;              // 144

// Reads a backdrop from the stream's position: a kBackdropWidth x kBackdropHeight picture,
// opaque. Bytes after the first kBackdropBytes are not read; fewer are refused
// (BackdropTooShort, naming `sourceName`).
TLoaded<TPixmap> ReadBackdrop(TStream& stream, const std::string& sourceName = {});

// The file of a kBackdropWidth x kBackdropHeight picture in the palette's colours (the
// nearest colour of each pixel); empty for a picture of another size.
std::vector<uint8_t> WriteBackdrop(const TPixmap& picture);

}  // namespace vantor
