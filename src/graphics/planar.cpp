#include "graphics/planar.h"

#include <array>
#include <climits>
#include <cstring>

namespace vantor {

namespace {

constexpr TPalette kDefaultPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// The palette every decode uses. One table for the whole program: the decoder has no
// palette parameter, and the viewer decodes everything with the default colours.
TPalette currentPalette = kDefaultPalette;

// Reads up to `count` bytes into `out`; bytes the stream does not have stay 0.
void ReadBlock(TStream& stream, uint8_t* out, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int64_t n = stream.Read(out + done, count - done);
    if (n <= 0) break;
    done += n;
  }
}

// Byte k (from the least significant) of entry b is bit 7 - k of b: a planar byte's pixels,
// leftmost first, one a byte.
using TBitSpread = std::array<uint64_t, 256>;
constexpr uint64_t kEveryByteOne = 0x0101010101010101ull;
const TBitSpread& BitSpread() {
  static const TBitSpread table = [] {
    TBitSpread t{};
    for (size_t b = 0; b < t.size(); ++b) {
      for (int k = 0; k < 8; ++k) t[b] |= uint64_t{(b >> (7 - k)) & 1} << (8 * k);
    }
    return t;
  }();
  return table;
}

// Decodes groups of one set of flags with the palette of the moment.
class TGroupDecoder {
 public:
  explicit TGroupDecoder(uint8_t flags)
      : masked_((flags & kPlanarMask) != 0),
        // Opaque when all-opaque is set, or else when (mask bit = 1) differs from the
        // inverted flag.
        allOpaque_((flags & kPlanarOpaque) != 0),
        inverted_((flags & kPlanarMaskInverted) != 0),
        spread_(BitSpread()) {
    const TPalette palette = currentPalette;
    // Entry (drawn << 4 | colour): the colour's four bytes of a pixel, with its alpha where
    // the pixel is drawn and alpha 0 where it is not.
    for (size_t c = 0; c < 16; ++c) {
      const uint32_t argb = palette[c];
      for (size_t a = 0; a < 2; ++a) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                  static_cast<uint8_t>(argb),
                                  static_cast<uint8_t>(a ? argb >> 24 : 0)};
        std::memcpy(&pixels_[a << 4 | c], bytes, 4);
      }
    }
  }

  int64_t GroupBytes() const { return masked_ ? 5 : 4; }

  // Decodes `groups` groups from `in` into the 8 RGBA pixels each gives at `out`.
  void Decode(const uint8_t* in, int64_t groups, uint8_t* out) const {
    for (int64_t g = 0; g < groups; ++g) {
      const uint8_t mask = masked_ ? *in++ : 0xFF;
      // Byte k of `colours` is the colour of pixel k, of `opaque` 1 where it is drawn.
      const uint64_t colours =
          spread_[in[0]] | spread_[in[1]] << 1 | spread_[in[2]] << 2 | spread_[in[3]] << 3;
      const uint64_t opaque =
          allOpaque_ ? kEveryByteOne : (inverted_ ? ~spread_[mask] & kEveryByteOne : spread_[mask]);
      in += 4;
      // Byte k: bit 4 whether pixel k is drawn, bits 0 to 3 its colour.
      const uint64_t entries = colours | opaque << 4;
      uint32_t group[8];
      for (int k = 0; k < 8; ++k) group[k] = pixels_[entries >> (8 * k) & 0x1F];
      std::memcpy(out, group, sizeof group);
      out += sizeof group;
    }
  }

 private:
  bool masked_;
  bool allOpaque_;
  bool inverted_;
  const TBitSpread& spread_;
  std::array<uint32_t, 32> pixels_{};
};

// `count` bytes from the stream's position; those it does not have are 0.
std::vector<uint8_t> ReadGroups(TStream& stream, int64_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
  ReadBlock(stream, bytes.data(), count);
  return bytes;
}

// The side of a cell in pixels, and in rows of one group.
constexpr int kCellSide = 8;

}  // namespace

const TPalette& DefaultPalette() {
  return kDefaultPalette;
}
void RestoreDefaultPalette() {
  currentPalette = kDefaultPalette;
}
void SetPalette(const TPalette& palette) {
  currentPalette = palette;
}
TPalette GetPalette() {
  return currentPalette;
}

TPixmapPtr DecodePlanarPixmap(TStream* stream, uint8_t flags, int32_t widthInGroups,
                              int32_t heightInRows, int32_t startPosition) {
  if (!stream || widthInGroups < 0 || heightInRows < 0) return nullptr;
  const int64_t width = int64_t{widthInGroups} * 8;
  if (width > INT_MAX || !PixmapSizeAllowed(width, heightInRows)) return nullptr;

  const TGroupDecoder decoder(flags);
  const int64_t groups = int64_t{widthInGroups} * heightInRows;
  if (startPosition != -1) stream->Seek(startPosition);
  // Within the pixel limit, so at most 10 MiB.
  const std::vector<uint8_t> bytes = ReadGroups(*stream, groups * decoder.GroupBytes());

  TPixmapPtr pixmap = CreatePixmap(static_cast<int>(width), heightInRows);
  if (!pixmap) return nullptr;
  // Groups are stored row by row, left to right, exactly the order of the pixmap's pixels.
  decoder.Decode(bytes.data(), groups, pixmap->Data());
  return pixmap;
}

TPixmapPtr DecodePlanarCellSheet(TStream* stream, uint8_t flags, int32_t columns, int32_t rows) {
  if (!stream || columns < 0 || rows < 0) return nullptr;
  const int64_t width = int64_t{columns} * kCellSide;
  const int64_t height = int64_t{rows} * kCellSide;
  if (width > INT_MAX || height > INT_MAX || !PixmapSizeAllowed(width, height)) return nullptr;
  const TGroupDecoder decoder(flags);
  const int64_t cellBytes = kCellSide * decoder.GroupBytes();
  const int64_t cells = int64_t{columns} * rows;
  const std::vector<uint8_t> bytes = ReadGroups(*stream, cells * cellBytes);
  TPixmapPtr sheet = CreatePixmap(static_cast<int>(width), static_cast<int>(height));
  if (!sheet) return nullptr;
  const uint8_t* in = bytes.data();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      for (int y = 0; y < kCellSide; ++y, in += decoder.GroupBytes()) {
        decoder.Decode(in, 1, sheet->Row(r * kCellSide + y) + size_t{4} * kCellSide * c);
      }
    }
  }
  return sheet;
}

std::vector<TPixmapPtr> DecodePlanarCells(TStream* stream, uint8_t flags, int32_t count) {
  std::vector<TPixmapPtr> cells;
  // Together within the pixel limit, as the strip of the cells would be.
  if (!stream || count <= 0 || !PixmapSizeAllowed(kCellSide, int64_t{count} * kCellSide)) {
    return cells;
  }
  const TGroupDecoder decoder(flags);
  const int64_t cellBytes = kCellSide * decoder.GroupBytes();
  const std::vector<uint8_t> bytes = ReadGroups(*stream, count * cellBytes);
  cells.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    auto cell = std::make_unique<TPixmap>(kCellSide, kCellSide);
    // A cell's rows are consecutive groups, the order of its pixels.
    decoder.Decode(bytes.data() + k * cellBytes, kCellSide, cell->Data());
    cells.push_back(std::move(cell));
  }
  return cells;
}

uint8_t PaletteIndex(uint32_t argb) {
  const int r = static_cast<int>((argb >> 16) & 0xFF);
  const int g = static_cast<int>((argb >> 8) & 0xFF);
  const int b = static_cast<int>(argb & 0xFF);
  uint8_t best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = kDefaultPalette[static_cast<size_t>(i)];
    const int dr = r - static_cast<int>((c >> 16) & 0xFF);
    const int dg = g - static_cast<int>((c >> 8) & 0xFF);
    const int db = b - static_cast<int>(c & 0xFF);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

std::vector<uint8_t> EncodePlanar(const TPixmap& pixmap, uint8_t flags) {
  std::vector<uint8_t> out;
  if (pixmap.Width() % 8 != 0) return out;
  const bool masked = (flags & kPlanarMask) != 0;
  const bool inverted = (flags & kPlanarMaskInverted) != 0;
  const int groupsPerRow = pixmap.Width() / 8;
  out.reserve(static_cast<size_t>(groupsPerRow) * pixmap.Height() * (masked ? 5 : 4));
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int g = 0; g < groupsPerRow; ++g) {
      uint8_t mask = 0;
      uint8_t planes[4] = {0, 0, 0, 0};
      for (int k = 0; k < 8; ++k) {
        const uint32_t argb = pixmap.ReadPixel(g * 8 + k, y);
        const bool transparent = (argb >> 24) < 128;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> k);
        if (transparent == inverted) mask |= bit;
        const uint8_t colour = PaletteIndex(argb);
        for (int j = 0; j < 4; ++j) {
          if ((colour >> j) & 1) planes[j] |= bit;
        }
      }
      if (masked) out.push_back(mask);
      out.insert(out.end(), planes, planes + 4);
    }
  }
  return out;
}

}  // namespace vantor
