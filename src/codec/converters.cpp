/*
 * Decodes 16-colour planar and 4-colour packed picture data from a stream into pixmaps of 32-bit
 * pixels. The decoders refuse a null stream or a size that PictureAllowed rejects by returning
 * null, read their blocks through ReadBlock, and leave the pixels to ComposeSixteenColour or
 * ComposeFourColour; the interlaced loader places its pixels itself. Widths are counted in bytes,
 * so one unit is 8 pixels in a 16-colour plane and 4 in a 4-colour block. Overloads that take a
 * path open or unpack the file and pass the stream on. Data that end early are not an error: the
 * missing bytes count as 0.
 */
#include "codec/converters.h"

#include <climits>
#include <cstring>
#include <vector>

#include "codec/rle.h"
#include "formats/game_folder.h"
#include "graphics/planar.h"

namespace vantor {

namespace {

constexpr int kPageGap = 192;  // unused bytes between paged planes and interlaced halves

// True when W bytes of `pixelsPerByte` pixels by H rows make an allowed pixmap.
bool PictureAllowed(int32_t width, int32_t height, int pixelsPerByte) {
  if (width < 0 || height < 0) return false;
  // Widened before multiplying, so the product cannot overflow. At 8 pixels a byte the limit below
  // admits widths up to 67108863, which is why callers may compute width * 8 as a plain int.
  const int64_t pixelWidth = int64_t{width} * pixelsPerByte;
  // The row pitch (4 bytes a pixel) must fit an int as well, even for a picture 0 rows high.
  return pixelWidth <= INT_MAX / 4 && PixmapSizeAllowed(pixelWidth, height);
}

// W * H for a picture that passed PictureAllowed.
size_t PlaneBytes(int32_t width, int32_t height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Reads `count` bytes into `out` in as few calls as the stream allows; bytes missing at the
// end become 0.
void ReadBlock(TStream& stream, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const int64_t n = stream.Read(out + done, static_cast<int64_t>(count - done));
    // End of data and a failed read are treated alike, so callers cannot tell a short stream from
    // one that holds zeros.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < count) std::memset(out + done, 0, count - done);
}

void Skip(TStream& stream, int count) {
  // The buffer bounds `count`: it must not exceed kPageGap. Reading instead of seeking moves on
  // from the current position, and running out of data does no harm.
  uint8_t scratch[kPageGap];
  ReadBlock(stream, scratch, static_cast<size_t>(count));
}

bool Opaque(uint8_t flags, bool maskSet) {
  // kPlanarOpaque overrides the mask. Otherwise a set mask bit means opaque, or transparent with
  // kPlanarMaskInverted. With flags 0 and no mask, where every bit counts as 1, the whole picture
  // is opaque.
  return (flags & kPlanarOpaque) != 0 || maskSet != ((flags & kPlanarMaskInverted) != 0);
}

uint32_t PixelWord(uint32_t colour, bool opaque) {
  // A transparent pixel keeps its colour and loses only the top byte: 0xFF00AA55 becomes
  // 0x0000AA55.
  return opaque ? colour : (colour & 0x00FFFFFF);
}

// Builds the (W * 8) x H pixmap from four colour planes and an optional mask plane (null:
// every mask bit 1).
TPixmapPtr ComposeSixteenColour(const std::vector<uint8_t> (&planes)[4], const uint8_t* mask,
                                uint8_t flags, int32_t width, int32_t height) {
  TPixmapPtr pixmap = CreatePixmap(width * 8, height);
  // A picture without pixels has nothing to write, however many empty rows it claims.
  if (!pixmap || width == 0 || height == 0) return pixmap;
  const TPalette palette = GetPalette();
  // Runs on across rows, as the rows of a plane follow each other without padding: i is y * width
  // + g.
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t g = 0; g < width; ++g, ++i) {
      const uint8_t m = mask ? mask[i] : 0xFF;
      for (int k = 0; k < 8; ++k) {
        // The highest bit is the leftmost pixel. Plane 0 gives the lowest bit of the colour: if
        // the planes' bytes are 0x80, 0x00, 0x80 and 0x80, the first pixel has colour 1 + 4 + 8 =
        // 13.
        const int bit = 7 - k;
        const unsigned colour = ((planes[0][i] >> bit) & 1) | (((planes[1][i] >> bit) & 1) << 1) |
                                (((planes[2][i] >> bit) & 1) << 2) |
                                (((planes[3][i] >> bit) & 1) << 3);
        const bool opaque = Opaque(flags, ((m >> bit) & 1) != 0);
        pixmap->WritePixel(g * 8 + k, y, PixelWord(palette[colour], opaque));
      }
    }
  }
  return pixmap;
}

// Builds the (W * 4) x H pixmap from a colour block and an optional mask block.
TPixmapPtr ComposeFourColour(const std::vector<uint8_t>& colours, const uint8_t* mask,
                             uint8_t flags, int32_t width, int32_t height) {
  TPixmapPtr pixmap = CreatePixmap(width * 4, height);
  if (!pixmap || width == 0 || height == 0) return pixmap;
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t b = 0; b < width; ++b, ++i) {
      const uint8_t m = mask ? mask[i] : 0xFF;
      for (int k = 0; k < 4; ++k) {
        // Pixels are taken from the high bits down: the byte 0x1B gives colours 0, 1, 2 and 3 from
        // left to right.
        const int shift = 6 - 2 * k;
        // The mask has two bits a pixel here, and either one being set is enough.
        const bool opaque = Opaque(flags, ((m >> shift) & 3) != 0);
        const uint32_t colour = kFourColourPalette[(colours[i] >> shift) & 3];
        pixmap->WritePixel(b * 4 + k, y, PixelWord(colour, opaque));
      }
    }
  }
  return pixmap;
}

}  // namespace

// ---- 16 colours ----------------------------------------------------------------------

TPixmapPtr DecodeSequentialPlanarPixmap(TStream* stream, uint8_t flags, int32_t width,
                                        int32_t height, int32_t start, int32_t planeSize) {
  if (stream == nullptr || !PictureAllowed(width, height, 8)) return nullptr;
  const bool masked = (flags & kPlanarMask) != 0;
  const int64_t s = start == -1 ? stream->Pos() : start;
  // The default divides the size of the whole stream, not what remains after the start: 5000 bytes
  // give planes of 1000 with a mask and 1250 without.
  const int64_t d = planeSize == -1 ? stream->Size() / (masked ? 5 : 4) : planeSize;
  const size_t n = PlaneBytes(width, height);

  std::vector<uint8_t> mask;
  stream->Seek(s);
  if (masked) {
    mask.resize(n);
    ReadBlock(*stream, mask.data(), n);
  }
  std::vector<uint8_t> planes[4];
  // The mask comes first and takes up a full plane. With s = 0 and d = 1000 it lies at 0 and the
  // colour planes at 1000, 2000, 3000 and 4000.
  const int64_t p = masked ? s + d : s;
  for (int k = 0; k < 4; ++k) {
    // Each plane needs its own seek because d may be larger than the n bytes this picture takes
    // from it.
    stream->Seek(p + k * d);
    planes[k].resize(n);
    ReadBlock(*stream, planes[k].data(), n);
  }
  return ComposeSixteenColour(planes, masked ? mask.data() : nullptr, flags, width, height);
}

TPixmapPtr DecodeAdjacentPlanarPixmap(TStream* stream, uint8_t flags, int32_t width, int32_t height,
                                      int32_t start) {
  if (stream == nullptr || !PictureAllowed(width, height, 8)) return nullptr;
  const auto planeSize = static_cast<int32_t>(PlaneBytes(width, height));
  // A plane size equal to the picture's own bytes leaves no gaps: 4 bytes by 16 rows gives a plane
  // every 64 bytes.
  return DecodeSequentialPlanarPixmap(stream, flags, width, height, start, planeSize);
}

TPixmapPtr DecodePicsImagePixmap(TStream* stream, const TImageEntry& entry, int32_t base,
                                 int32_t planeSize) {
  const int32_t width = entry.Width;
  const int32_t height = entry.Height;
  if (stream == nullptr || !PictureAllowed(width, height, 8)) return nullptr;
  const size_t n = PlaneBytes(width, height);
  std::vector<uint8_t> planes[4];
  for (int k = 0; k < 4; ++k) {
    // The entry's offset is the same within each plane. Base 100, plane size 8000 and offset 40
    // give 140, 8140, 16140 and 24140.
    stream->Seek(int64_t{base} + int64_t{k} * planeSize + entry.Offset);
    planes[k].resize(n);
    ReadBlock(*stream, planes[k].data(), n);
  }
  return ComposeSixteenColour(planes, nullptr, 0, width, height);
}

TPixmapPtr ReadPicPixmap(TStream* source) {
  if (source == nullptr) return nullptr;
  // The width must be read before the height, and the -1 below makes the planes start right after
  // them.
  const int32_t width = source->ReadShort();
  const int32_t height = source->ReadShort();
  return DecodeAdjacentPlanarPixmap(source, 0, width, height, -1);
}

TPixmapPtr ReadPicPixmap(const std::string& source) {
  TStreamPtr file = OpenGamePath(source);
  return ReadPicPixmap(file.get());
}

TPixmapPtr LoadPicPixmap(TStream* source) {
  if (source == nullptr) return nullptr;
  // The explicit length 4 keeps the zero byte in the comparison; without it the string would end
  // after "PIC".
  if (source->ReadString(4) != std::string("PIC\0", 4)) return nullptr;
  return ReadPicPixmap(source);
}

TPixmapPtr LoadPicPixmap(const std::string& source) {
  TStreamPtr file = OpenGamePath(source);
  return LoadPicPixmap(file.get());
}

TPixmapPtr LoadPagedPlanarPixmap(TStream* source, int32_t width, int32_t height) {
  if (source == nullptr || !PictureAllowed(width, height, 8)) return nullptr;
  const size_t n = PlaneBytes(width, height);
  std::vector<uint8_t> planes[4];
  for (int k = 0; k < 4; ++k) {
    // Only the gaps between planes are skipped. A picture of 40 bytes by 200 rows has 8000-byte
    // planes, which with the gap start 8192 bytes apart.
    if (k > 0) Skip(*source, kPageGap);
    planes[k].resize(n);
    ReadBlock(*source, planes[k].data(), n);
  }
  return ComposeSixteenColour(planes, nullptr, 0, width, height);
}

TPixmapPtr LoadPagedPlanarPixmap(const std::string& source, int32_t width, int32_t height) {
  if (!PictureAllowed(width, height, 8)) return nullptr;
  TStreamPtr file = OpenGamePath(source);
  return LoadPagedPlanarPixmap(file.get(), width, height);
}

TPixmapPtr LoadRLEPagedPlanarPixmap(TStream* source, int32_t width, int32_t height) {
  if (source == nullptr || !PictureAllowed(width, height, 8)) return nullptr;
  auto decoded = ReadRLEStream(source);
  return LoadPagedPlanarPixmap(decoded.get(), width, height);
}

TPixmapPtr LoadRLEPagedPlanarPixmap(const std::string& source, int32_t width, int32_t height) {
  // Checked here as well, so that a refused size costs no reading or unpacking.
  if (!PictureAllowed(width, height, 8)) return nullptr;
  auto decoded = ReadRLEStream(source);
  return LoadPagedPlanarPixmap(decoded.get(), width, height);
}

// ---- 4 colours -----------------------------------------------------------------------

TPixmapPtr DecodeFourColourPixmap(TStream* stream, uint8_t flags, int32_t width, int32_t height,
                                  int32_t start) {
  if (stream == nullptr || !PictureAllowed(width, height, 4)) return nullptr;
  const bool masked = (flags & kPlanarMask) != 0;
  const size_t n = PlaneBytes(width, height);
  // Mask and colours follow each other directly, so one seek serves both; with -1 reading goes on
  // from the current position.
  if (start != -1) stream->Seek(start);
  std::vector<uint8_t> mask;
  if (masked) {
    mask.resize(n);
    ReadBlock(*stream, mask.data(), n);
  }
  std::vector<uint8_t> colours(n);
  ReadBlock(*stream, colours.data(), n);
  return ComposeFourColour(colours, masked ? mask.data() : nullptr, flags, width, height);
}

TPixmapPtr DecodePicsFourColourPixmap(TStream* stream, const TImageEntry& entry, int32_t base) {
  const int32_t width = entry.Width;
  const int32_t height = entry.Height;
  if (stream == nullptr || !PictureAllowed(width, height, 4)) return nullptr;
  const size_t n = PlaneBytes(width, height);
  stream->Seek(int64_t{base} + entry.Offset);
  std::vector<uint8_t> colours(n);
  ReadBlock(*stream, colours.data(), n);
  return ComposeFourColour(colours, nullptr, 0, width, height);
}

TPixmapPtr LoadInterlacedFourColourPixmap(TStream* source, int32_t width, int32_t height) {
  if (source == nullptr || !PictureAllowed(width, height, 4)) return nullptr;
  TPixmapPtr pixmap = CreatePixmap(width * 4, height);
  if (!pixmap) return nullptr;
  // Rows the data does not reach (an odd H) keep colour 0.
  FillPixmap(*pixmap, kFourColourPalette[0]);
  // The first half holds the even rows, the second the odd ones. For 80 bytes by 200 rows each is
  // 8000 bytes, and the second starts at 8192.
  const size_t half = PlaneBytes(width, height) / 2;
  const int64_t pixelWidth = int64_t{width} * 4;
  std::vector<uint8_t> bytes(half);
  for (int part = 0; part < 2; ++part) {
    if (part == 1) Skip(*source, kPageGap);
    ReadBlock(*source, bytes.data(), half);
    for (size_t i = 0; i < half; ++i) {
      for (int k = 0; k < 4; ++k) {
        const int64_t q = static_cast<int64_t>(i) * 4 + k;
        // Byte 80 of the second half, at 320 pixels a row, has q = 320 and so lands at x 0, y 3. A
        // width of 0 makes `half` 0, so the division by pixelWidth is not reached.
        const int64_t y = 2 * (q / pixelWidth) + part;
        // With an odd height the second half can run past the picture: 80 bytes by 3 rows gives
        // halves of 120 bytes, and the last 40 of the second would fall on row 3.
        if (y >= height) break;
        const auto x = static_cast<int>(q % pixelWidth);
        pixmap->WritePixel(x, static_cast<int>(y),
                           kFourColourPalette[(bytes[i] >> (6 - 2 * k)) & 3]);
      }
    }
  }
  return pixmap;
}

TPixmapPtr LoadInterlacedFourColourPixmap(const std::string& source, int32_t width,
                                          int32_t height) {
  if (!PictureAllowed(width, height, 4)) return nullptr;
  TStreamPtr file = OpenGamePath(source);
  return LoadInterlacedFourColourPixmap(file.get(), width, height);
}

}  // namespace vantor
