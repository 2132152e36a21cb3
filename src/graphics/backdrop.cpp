/*
 * Converts a backdrop between picture rows and the file's order of cell after cell, both ways
 * through a strip 8 pixels wide. Each strip row is a single planar group, so the strip's rows
 * follow the order of the file's bytes.
 */
#include "graphics/backdrop.h"

#include <cstring>

#include "graphics/planar.h"
#include "graphics/sheets.h"

namespace vantor {

TLoaded<TPixmap> ReadBackdrop(TStream& stream, const std::string& sourceName) {
  TLoaded<TPixmap> read;
  std::vector<uint8_t> bytes;
  stream.ReadBytes(bytes, kBackdropBytes);
  if (bytes.size() < static_cast<size_t>(kBackdropBytes)) {
    read.issues.push_back(
        {TLoadIssueKind::BackdropTooShort, sourceName, 0, static_cast<int64_t>(bytes.size())});
    return read;
  }
  // The cells as one strip 8 pixels wide, as a tile file is decoded, then laid out.
  TMemoryStream cells(std::move(bytes));
  // Flags 0 means four plane bytes a row and no mask, so 32 bytes a cell; -1 decodes from the
  // stream's current position without seeking.
  const TPixmapPtr strip = DecodePlanarPixmap(&cells, 0, 1, kBackdropCells * 8, -1);
  read.value = BuildCellSheet(strip.get(), 8, 8, kBackdropCellsDown, kBackdropCellsAcross);
  return read;
}

std::vector<uint8_t> WriteBackdrop(const TPixmap& picture) {
  if (picture.Width() != kBackdropWidth || picture.Height() != kBackdropHeight) return {};
  TPixmap strip(8, kBackdropCells * 8);
  for (int cell = 0; cell < kBackdropCells; ++cell) {
    // Cell 41, for example, is the second cell of the second row, at x = 8, y = 8.
    const int x = cell % kBackdropCellsAcross * 8;
    const int y = cell / kBackdropCellsAcross * 8;
    for (int row = 0; row < 8; ++row) {
      std::memcpy(strip.Row(cell * 8 + row), picture.Row(y + row) + static_cast<size_t>(x) * 4,
                  8 * 4);
    }
  }
  return EncodePlanar(strip, 0);
}

}  // namespace vantor
