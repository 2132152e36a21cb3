// The game's 16-colour planar graphics: the palette and the row-interleaved decoder, and the
// encoder that writes the same layout (for fixtures and the demo game).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pixmap.h"
#include "platform/stream.h"

namespace vantor {

// 16 ARGB words, indexed by colour number.
using TPalette = std::array<uint32_t, 16>;

// The standard EGA colour set.
const TPalette& DefaultPalette();
// The palette every planar decode uses (module state, the default until replaced).
void RestoreDefaultPalette();
void SetPalette(const TPalette& palette);
TPalette GetPalette();

// Decoder flags.
inline constexpr uint8_t kPlanarMask = 1;          // a mask byte starts every group
inline constexpr uint8_t kPlanarMaskInverted = 2;  // opaque where the mask bit is 0
inline constexpr uint8_t kPlanarOpaque = 4;        // every pixel opaque

// Decodes W groups x H rows from `stream` (seeking to startPosition first unless it is -1)
// into a (W * 8) x H RGBA pixmap. Null when the stream is null, W or H is negative, or the
// picture would exceed kMaxPixmapBytes.
TPixmapPtr DecodePlanarPixmap(TStream* stream, uint8_t flags, int32_t widthInGroups,
                              int32_t heightInRows, int32_t startPosition);

// Decodes 8 x 8 cells stored one after the other from the stream's position (each 8 groups,
// its top row first), `columns` x `rows` of them, into a (columns * 8) x (rows * 8) sheet
// laid out row by row; bytes the stream does not have decode as zeros. The same pixels as
// DecodePlanarPixmap of one group's width cut into cells. Null when the stream is null, a
// count is negative, or the sheet would exceed kMaxPixmapBytes.
TPixmapPtr DecodePlanarCellSheet(TStream* stream, uint8_t flags, int32_t columns, int32_t rows);
// Decodes `count` such cells from the stream's position, each into a pixmap of its own;
// empty when the stream is null, the count is not positive, or their strip would exceed
// kMaxPixmapBytes.
std::vector<TPixmapPtr> DecodePlanarCells(TStream* stream, uint8_t flags, int32_t count);

// The colour number of an ARGB word of the default palette (nearest colour otherwise).
uint8_t PaletteIndex(uint32_t argb);

// Encodes `pixmap` (width a multiple of 8) in the row-interleaved layout: per group of 8
// pixels an optional mask byte (with kPlanarMask; under kPlanarMaskInverted a 1 bit marks a
// transparent pixel, otherwise an opaque one), then planes 0 to 3. Pixels with alpha below
// 128 are transparent.
std::vector<uint8_t> EncodePlanar(const TPixmap& pixmap, uint8_t flags);

}  // namespace vantor
