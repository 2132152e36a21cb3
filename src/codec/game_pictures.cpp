/*
 * Turns planar 8 x 8 cells into pictures of one colour number per pixel and back, and converts
 * such pictures to and from RGBA pixels. The sheet and frame functions only work out where each
 * cell lies in the file and in the picture; DecodeCell and EncodeCell do the bit work, eight
 * pixels at a time in a 64-bit word. RGBA colours find their number through one lookup of the
 * default palette, built on first use. The PNG palettes are filled in the order of the index
 * scheme, so a picture's indices go to the encoder unchanged.
 */
#include "codec/game_pictures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "graphics/planar.h"

namespace vantor {

namespace {

// The word arithmetic below relies on this being 8: one pixel per byte of a uint64_t, one plane
// byte per row.
constexpr int kCell = 8;

// Each byte's 8 bits spread over the 8 bytes of a word, the leftmost pixel (bit 7) in the
// lowest byte: eight pixels' bits of one plane at once.
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    for (int x = 0; x < 8; ++x) {
      // For v = 0x81, bit 7 gives x = 0 and bit 0 gives x = 7, so the word is 0x0100000000000001.
      if ((v >> (7 - x)) & 1) table[static_cast<size_t>(v)] |= uint64_t{1} << (8 * x);
    }
  }
  return table;
}();

// Decodes one cell (CellBytes(coding) bytes at `cell`) into `picture` at (x0, y0).
void DecodeCell(const uint8_t* cell, TCellCoding coding, TIndexedPicture& picture, int x0, int y0) {
  const bool masked = HasMask(coding);
  const int rowBytes = masked ? 5 : 4;
  for (int y = 0; y < kCell; ++y) {
    const uint8_t* row = cell + y * rowBytes;
    const uint8_t* planes = masked ? row + 1 : row;
    // Every spread byte is 0 or 1, so shifting by the plane number never reaches the next pixel's
    // byte. Plane bytes 0x80, 0, 0x80, 0 make the leftmost pixel 1 + 4 = 5 and the other seven 0.
    uint64_t pixels = kSpread[planes[0]] | (kSpread[planes[1]] << 1) | (kSpread[planes[2]] << 2) |
                      (kSpread[planes[3]] << 3);
    if (coding == TCellCoding::Masked) pixels |= kSpread[row[0]] << 4;
    // The complement is an int with its high bits set; without the cast it would index outside the
    // 256 entries. A mask bit of 0 becomes 16 here, the transparent half of the indices.
    if (coding == TCellCoding::FontMask) pixels |= kSpread[static_cast<uint8_t>(~row[0])] << 4;
    uint8_t* out = picture.indices.data() + static_cast<size_t>(y0 + y) * picture.width + x0;
    // Shifting, rather than copying the word's memory, keeps the leftmost pixel first on machines
    // of either byte order.
    for (int x = 0; x < kCell; ++x) out[x] = static_cast<uint8_t>(pixels >> (8 * x));
  }
}

// The bit `bit` of each of 8 indices (packed in a word, the leftmost pixel in its lowest byte)
// gathered into one byte, the leftmost pixel in bit 7: the positions 8k + 9m of the product
// never meet, so nothing carries into the top byte.
uint8_t GatherBits(uint64_t pixels, int bit) {
  // Pixel k's bit lies at 8k, and the factor has bits at 9m. With m = 7 - k the product puts it at
  // 63 - k: pixel 0 in bit 63, pixel 7 in bit 56. The final shift drops everything below.
  return static_cast<uint8_t>((((pixels >> bit) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >>
                              56);
}

// Encodes the cell of `picture` at (x0, y0) into CellBytes(coding) bytes at `cell`. An
// index of 16 or more is its colour (index - 16) with the pixel transparent.
void EncodeCell(const TIndexedPicture& picture, int x0, int y0, TCellCoding coding, uint8_t* cell) {
  const bool masked = HasMask(coding);
  for (int y = 0; y < kCell; ++y) {
    const uint8_t* in = picture.indices.data() + static_cast<size_t>(y0 + y) * picture.width + x0;
    uint64_t pixels = 0;
    for (int x = 0; x < kCell; ++x)
      pixels |= uint64_t{static_cast<uint8_t>(in[x] & 0x1F)} << (8 * x);
    // Index 21 (binary 10101) is transparent colour 5: bit 4 goes to the mask, bits 0 and 2 to
    // planes 0 and 2. Under Solid coding bit 4 is not stored, so the pixel comes back as opaque
    // colour 5.
    if (masked) {
      const uint8_t transparent = GatherBits(pixels, 4);
      *cell++ = coding == TCellCoding::Masked ? transparent : static_cast<uint8_t>(~transparent);
    }
    for (int j = 0; j < 4; ++j) *cell++ = GatherBits(pixels, j);
  }
}

// Sizes must not be negative, since the casts would make them huge. Casting before multiplying
// keeps the product in size_t.
TIndexedPicture BlankPicture(int width, int height, uint8_t fill) {
  TIndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.indices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  return picture;
}

// The colour number of an RGB triple of the default palette; -1 for any other colour. Every
// channel of the 16 colours is 0x00, 0x55, 0xAA or 0xFF, so a triple is looked up by the
// 2-bit codes of its channels.
struct TColourLookup {
  std::array<uint8_t, 256> code{};  // 4: no channel value of the palette
  // Indexed by the three codes as base-4 digits: 0xFF55FF has the codes 3, 1, 3 and the slot 48 +
  // 4 + 3 = 55. Slots of no palette colour hold -1.
  std::array<int8_t, 64> colour{};
  // The channel codes must be complete before the palette loop, which uses them to find each
  // colour's slot.
  TColourLookup() {
    code.fill(4);
    code[0x00] = 0;
    code[0x55] = 1;
    code[0xAA] = 2;
    code[0xFF] = 3;
    colour.fill(-1);
    const TPalette& palette = DefaultPalette();
    for (int c = 0; c < kGameColours; ++c) {
      const uint32_t argb = palette[static_cast<size_t>(c)];
      const size_t r = code[(argb >> 16) & 0xFF], g = code[(argb >> 8) & 0xFF],
                   b = code[argb & 0xFF];
      if (r < 4 && g < 4 && b < 4) colour[r * 16 + g * 4 + b] = static_cast<int8_t>(c);
    }
  }
  int Number(uint8_t r, uint8_t g, uint8_t b) const {
    const size_t cr = code[r], cg = code[g], cb = code[b];
    // Only the code 4 has bit 2 set, so one test of the combined codes finds a foreign channel
    // value and keeps the index below 64.
    if ((cr | cg | cb) & 4) return -1;
    return colour[cr * 16 + cg * 4 + cb];
  }
};

int ColourNumber(uint8_t r, uint8_t g, uint8_t b) {
  static const TColourLookup lookup;
  return lookup.Number(r, g, b);
}

// The first pass inserts the opaque colours and the second the same colours with alpha 0,
// following indices 0 to 15 and 16 to 31.
TPngPalette BuildPalette(bool masked) {
  TPngPalette palette;
  for (int pass = 0; pass < (masked ? 2 : 1); ++pass) {
    for (const uint32_t argb : DefaultPalette()) {
      const uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                               static_cast<uint8_t>(argb),
                               static_cast<uint8_t>(pass == 0 ? 255 : 0)};
      uint32_t word = 0;
      // The word takes the bytes in memory order R, G, B, A, whatever the machine's byte order; it
      // is not the ARGB value of the palette.
      std::memcpy(&word, rgba, 4);
      palette.Insert(word);
    }
  }
  return palette;
}

}  // namespace

// Eight rows of four plane bytes, or of five with the mask byte; DecodeCell and EncodeCell step
// through a cell by the same row sizes.
int CellBytes(TCellCoding coding) {
  return HasMask(coding) ? 40 : 32;
}

int SheetWidth(int cells) {
  return cells > 0 ? kSheetColumns * kCell : 0;
}

// Rounds up to whole rows: 40 cells give 79 / 40 = 1 row (8 pixels), 41 cells give 80 / 40 = 2
// rows (16 pixels).
int SheetHeight(int cells) {
  return cells > 0 ? (cells + kSheetColumns - 1) / kSheetColumns * kCell : 0;
}

TIndexedPicture CellSheetPicture(std::span<const uint8_t> file, TCellCoding coding, int cells) {
  if (cells <= 0) return {};
  TIndexedPicture sheet =
      BlankPicture(SheetWidth(cells), SheetHeight(cells), HasMask(coding) ? kTransparentIndex : 0);
  const size_t cellBytes = static_cast<size_t>(CellBytes(coding));
  // A partial cell at the end is not decoded: 100 bytes of masked cells hold 100 / 40 = 2 whole
  // ones. The minimum is taken in size_t, so a large file cannot overflow the int.
  const int whole = static_cast<int>(std::min<size_t>(file.size() / cellBytes, size_t(cells)));
  for (int k = 0; k < whole; ++k) {
    DecodeCell(file.data() + static_cast<size_t>(k) * cellBytes, coding, sheet,
               k % kSheetColumns * kCell, k / kSheetColumns * kCell);
  }
  return sheet;
}

void PutCellSheet(const TIndexedPicture& sheet, TCellCoding coding, int cells,
                  std::vector<uint8_t>& file) {
  // A sheet of another size is ignored without a signal and the file stays as it was. The test
  // also keeps EncodeCell inside the sheet's indices.
  if (cells <= 0 || sheet.width != SheetWidth(cells) || sheet.height != SheetHeight(cells)) return;
  const size_t cellBytes = static_cast<size_t>(CellBytes(coding));
  const int whole = static_cast<int>(std::min<size_t>(file.size() / cellBytes, size_t(cells)));
  for (int k = 0; k < whole; ++k) {
    EncodeCell(sheet, k % kSheetColumns * kCell, k / kSheetColumns * kCell, coding,
               file.data() + static_cast<size_t>(k) * cellBytes);
  }
}

TIndexedPicture FramePicture(std::span<const uint8_t> file, int64_t position, int width,
                             int height) {
  if (width <= 0 || height <= 0 || position < 0) return {};
  TIndexedPicture frame = BlankPicture(width * kCell, height * kCell, 0);
  constexpr size_t kBytes = 40;
  std::array<uint8_t, kBytes> padded{};
  const int64_t size = static_cast<int64_t>(file.size());
  for (int64_t k = 0; k < int64_t{width} * height; ++k) {
    const int64_t at = position + k * static_cast<int64_t>(kBytes);
    const uint8_t* cell = nullptr;
    if (at + static_cast<int64_t>(kBytes) <= size) {
      cell = file.data() + at;
    } else {
      // A cell that runs past the end decodes its missing bytes as 0.
      padded.fill(0);
      // Only one cell can be cut by the end; later ones start beyond it, copy nothing and need the
      // buffer cleared of that remainder. Zero bytes decode as opaque colour 0, because a mask bit
      // of 0 is opaque in this coding.
      if (at < size) std::memcpy(padded.data(), file.data() + at, static_cast<size_t>(size - at));
      cell = padded.data();
    }
    DecodeCell(cell, TCellCoding::Masked, frame, static_cast<int>(k % width) * kCell,
               static_cast<int>(k / width) * kCell);
  }
  return frame;
}

// The inverse of FramePicture for cells the file held whole, in the same row-major order. The
// divisions drop pixels beyond the last full cell.
std::vector<uint8_t> FrameBytes(const TIndexedPicture& picture) {
  const int width = picture.width / kCell;
  const int height = picture.height / kCell;
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 40);
  for (int cy = 0; cy < height; ++cy) {
    for (int cx = 0; cx < width; ++cx) {
      const size_t k = static_cast<size_t>(cy) * static_cast<size_t>(width) + cx;
      EncodeCell(picture, cx * kCell, cy * kCell, TCellCoding::Masked, bytes.data() + k * 40);
    }
  }
  return bytes;
}

// Both palettes are built on the first call, whichever is asked for, and live until the program
// ends, so callers may keep the reference.
const TPngPalette& GamePngPalette(bool masked) {
  static const TPngPalette opaque = BuildPalette(false);
  static const TPngPalette withMask = BuildPalette(true);
  return masked ? withMask : opaque;
}

TPngOptions GamePngOptions() {
  return TPngOptions{.compressionLevel = 6, .fast = true, .byteIndices = true};
}

bool EncodeGamePicture(const TIndexedPicture& picture, bool masked, std::vector<uint8_t>& out) {
  return EncodeIndexedPng(picture.width, picture.height, picture.indices, GamePngPalette(masked),
                          out, GamePngOptions());
}

std::string TPixelRefusal::Text() const {
  char colour[40];
  std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(argb & 0x00FFFFFF));
  std::string text = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is ";
  // This case comes first because the colour itself may well be one of the 16; the missing mask is
  // the reason for the refusal.
  if (transparent) {
    return text + "transparent (" + colour + " with alpha " + std::to_string(argb >> 24) +
           "), but this picture has no mask";
  }
  text += colour;
  if ((argb >> 24) != 255) text += " with alpha " + std::to_string(argb >> 24);
  return text + ", which is not one of the 16 colours";
}

bool PictureFromPixels(const TPixmap& pixels, bool masked, TIndexedPicture& out,
                       TPixelRefusal& refusal) {
  out = BlankPicture(pixels.Width(), pixels.Height(), 0);
  // Pictures come in runs of one colour: the last lookup is kept.
  uint32_t lastRgb = 0xFFFFFFFF;
  // lastRgb starts with a top byte no 24-bit colour has, so the first pixel is always looked up
  // and this -1 is never taken for a result.
  int lastColour = -1;
  for (int y = 0; y < pixels.Height(); ++y) {
    const uint8_t* p = pixels.Row(y);
    uint8_t* o = out.indices.data() + static_cast<size_t>(y) * out.width;
    for (int x = 0; x < pixels.Width(); ++x, p += 4) {
      const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (rgb != lastRgb) {
        lastRgb = rgb;
        lastColour = ColourNumber(p[0], p[1], p[2]);
      }
      const bool transparent = p[3] < 128;
      // With a mask, a transparent pixel is accepted whatever its colour. On a refusal `out`
      // already has its full size but is filled only up to the refused pixel.
      if ((!transparent && lastColour < 0) || (transparent && !masked)) {
        refusal = TPixelRefusal{x, y, Argb(p[3], p[0], p[1], p[2]), transparent};
        return false;
      }
      if (transparent) {
        o[x] = static_cast<uint8_t>(kTransparentIndex + std::max(lastColour, 0));
      } else {
        o[x] = static_cast<uint8_t>(lastColour);
      }
    }
  }
  return true;
}

TPixmapPtr PicturePixels(const TIndexedPicture& picture) {
  TPixmapPtr pixmap = CreatePixmap(picture.width, picture.height);
  if (!pixmap) return nullptr;
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t index = picture.At(x, y);
      // The low four bits are the colour in both halves of the indices: 5 and 21 both give colour
      // 5, and 21 then loses only its alpha.
      const uint32_t argb = palette[index & 0x0F];
      pixmap->WritePixel(x, y, index >= kTransparentIndex ? argb & 0x00FFFFFF : argb);
    }
  }
  return pixmap;
}

TIndexedPicture PictureOfGamePixels(const TPixmap& pixels) {
  TIndexedPicture picture = BlankPicture(pixels.Width(), pixels.Height(), 0);
  for (int y = 0; y < pixels.Height(); ++y) {
    const uint8_t* p = pixels.Row(y);
    for (int x = 0; x < pixels.Width(); ++x, p += 4) {
      // Unlike PictureFromPixels, this refuses nothing. Without the maximum, an opaque unknown
      // colour would be stored as -1, that is 255, and count as transparent.
      const int colour = std::max(ColourNumber(p[0], p[1], p[2]), 0);
      picture.indices[static_cast<size_t>(y) * picture.width + x] =
          static_cast<uint8_t>(p[3] < 128 ? kTransparentIndex + colour : colour);
    }
  }
  return picture;
}

bool HasTransparentPixels(const TIndexedPicture& picture) {
  return std::any_of(picture.indices.begin(), picture.indices.end(),
                     [](uint8_t index) { return index >= kTransparentIndex; });
}

}  // namespace vantor
