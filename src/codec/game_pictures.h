// The game's planar graphics files as pictures and back: tile, font and backdrop files as
// sheets of 8 x 8 cells, actor and player frames one picture each. A picture holds colour
// numbers: index c (0 to 15) is colour c, opaque; index 16 + c is colour c, transparent (the
// colour a masked pixel keeps in the planes). Nothing here reads or writes a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform/png.h"

namespace vantor {

// Cells of a sheet in a row; cell k lies at x = 8 (k mod 40), y = 8 (k div 40).
inline constexpr int kSheetColumns = 40;
inline constexpr int kGameColours = 16;
// The index of colour c drawn transparent.
inline constexpr uint8_t kTransparentIndex = kGameColours;

struct TIndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // row by row, width x height
  uint8_t At(int x, int y) const {
    return indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  bool operator==(const TIndexedPicture&) const = default;
};

// How one 8 x 8 cell is stored: 8 rows of an optional mask byte, then planes 0 to 3.
enum class TCellCoding : uint8_t {
  Solid,     // 32 bytes, no mask: every pixel opaque (solid tiles, backdrops)
  Masked,    // 40 bytes, a mask bit of 1 is transparent (masked tiles, actor frames)
  FontMask,  // 40 bytes, a mask bit of 1 is opaque (the font)
};
int CellBytes(TCellCoding coding);
inline bool HasMask(TCellCoding coding) {
  return coding != TCellCoding::Solid;
}

// A sheet of `cells` cells, 40 a row (320 pixels wide, 8 x ceil(cells / 40) high), cell k
// decoded from bytes k x CellBytes of `file`. Cells the file does not hold whole, and the
// rest of the last row, are index 0 in a picture without a mask and transparent colour 0
// in one with. Empty for 0 cells.
TIndexedPicture CellSheetPicture(std::span<const uint8_t> file, TCellCoding coding, int cells);
// The size a sheet of `cells` cells has.
int SheetWidth(int cells);
int SheetHeight(int cells);
// Writes the cells of `sheet` (which must have the size of a sheet of `cells` cells) into
// `file`, as far as the file holds them whole; every other byte stays.
void PutCellSheet(const TIndexedPicture& sheet, TCellCoding coding, int cells,
                  std::vector<uint8_t>& file);

// A frame of `width` x `height` cells (40 bytes each, masked, row-major) decoded from
// `file` at byte `position`; bytes past the end read as 0, as the reader reads them.
TIndexedPicture FramePicture(std::span<const uint8_t> file, int64_t position, int width,
                             int height);
// The bytes of a frame picture (width and height multiples of 8): its cells row-major.
std::vector<uint8_t> FrameBytes(const TIndexedPicture& picture);

// The palette every picture is written with: the 16 colours, opaque, and for pictures with
// a mask the 16 again with alpha 0.
const TPngPalette& GamePngPalette(bool masked);
// How every picture is written, by graphics export and by the Tiled tilesets alike.
TPngOptions GamePngOptions();
// The PNG file of `picture`; false when it cannot be encoded (an index the palette lacks).
bool EncodeGamePicture(const TIndexedPicture& picture, bool masked, std::vector<uint8_t>& out);

// Why an RGBA picture cannot be taken as colour numbers: the first pixel that is no colour
// of the game, or a transparent one where the picture has no mask.
struct TPixelRefusal {
  int x = 0;
  int y = 0;
  uint32_t argb = 0;
  bool transparent = false;  // refused as transparent in a picture without a mask
  // "pixel 3,5 is #12ab34, which is not one of the 16 colours" and the like.
  std::string Text() const;
};

// The colour numbers of an RGBA picture (any PNG read with LoadPngSamples). A pixel with
// alpha 128 or more must be exactly one of the 16 colours; one with less is transparent and
// keeps the number of its colour when that is one of the 16, else 0. Without a mask, a
// transparent pixel is refused. False, with the first refused pixel, when one is.
bool PictureFromPixels(const TPixmap& pixels, bool masked, TIndexedPicture& out,
                       TPixelRefusal& refusal);

// The game colours as RGBA: the pixmap of `picture`, transparent pixels with alpha 0.
TPixmapPtr PicturePixels(const TIndexedPicture& picture);
// The colour numbers of a pixmap of the game's colours (as the decoders make them): alpha
// below 128 is transparent (16 + c), a colour that is none of the 16 counts as 0.
TIndexedPicture PictureOfGamePixels(const TPixmap& pixels);
// True when some pixel of `picture` is transparent.
bool HasTransparentPixels(const TIndexedPicture& picture);

}  // namespace vantor
