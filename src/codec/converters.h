// Converters from planar pictures stored in several arrangements to RGBA pixmaps.
//
// W is the number of bytes per row of one plane and H the number of rows. 16-colour data
// holds 8 pixels per byte (the picture is W * 8 pixels wide) in four whole planes, plane k
// weighing 2^k, coloured with the replaceable palette of graphics/planar.h as it is at the
// moment of conversion. 4-colour data holds 4 pixels per byte, two bits each (top pair
// leftmost), coloured with a fixed four-colour palette. In every byte the highest bits
// belong to the leftmost pixel.
//
// Flags are those of the planar decoder: 1 a mask is stored, 2 the mask is inverted, 4
// every pixel is opaque. A transparent pixel keeps its colour with alpha 0. Converters
// without flags make every pixel opaque.
//
// Every converter returns null for a null or unopenable source, a negative W or H, or a
// picture above the pixmap limit; it allocates nothing before that test. Data missing at
// the end of the stream decodes as colour 0 with a clear mask. A converter given an open
// stream leaves it open, positioned after the last byte read.
#pragma once

#include <cstdint>
#include <string>

#include "codec/pics.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

namespace vantor {

// The fixed four-colour palette: black, light cyan, light magenta, white.
inline constexpr uint32_t kFourColourPalette[4] = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};

// Planes one after another: with flag 1 a mask plane at S and colour planes at S + D to
// S + 4D, otherwise colour planes at S to S + 3D. S = -1: the stream's position; D = -1:
// the stream's size divided by 5 (flag 1) or 4.
TPixmapPtr DecodeSequentialPlanarPixmap(TStream* stream, uint8_t flags, int32_t width,
                                        int32_t height, int32_t start, int32_t planeSize);
// DecodeSequentialPlanarPixmap with D = W * H.
TPixmapPtr DecodeAdjacentPlanarPixmap(TStream* stream, uint8_t flags, int32_t width, int32_t height,
                                      int32_t start);
// A container image: plane k at base + k * planeSize + entry.Offset; opaque.
TPixmapPtr DecodePicsImagePixmap(TStream* stream, const TImageEntry& entry, int32_t base,
                                 int32_t planeSize);

// A "PIC" file: the bytes P, I, C, 0, then W and H (16-bit) and the four planes; opaque.
// Null also when the magic differs.
TPixmapPtr LoadPicPixmap(TStream* source);
TPixmapPtr LoadPicPixmap(const std::string& source);
// A "PIC" file from its size fields on.
TPixmapPtr ReadPicPixmap(TStream* source);
TPixmapPtr ReadPicPixmap(const std::string& source);

// Four planes of W * H bytes with 192 unused bytes after each of the first three, read in
// order from the current position (with W = 40, H = 200 the planes start every 8192 bytes).
TPixmapPtr LoadPagedPlanarPixmap(TStream* source, int32_t width, int32_t height);
TPixmapPtr LoadPagedPlanarPixmap(const std::string& source, int32_t width, int32_t height);
// The same arrangement inside a packet-coded run-length file.
TPixmapPtr LoadRLEPagedPlanarPixmap(TStream* source, int32_t width, int32_t height);
TPixmapPtr LoadRLEPagedPlanarPixmap(const std::string& source, int32_t width, int32_t height);

// 4-colour: with flag 1 a mask block of W * H bytes, then the colour block of W * H bytes,
// from S (-1: the current position). A pixel's mask is set when either of its bits is 1.
TPixmapPtr DecodeFourColourPixmap(TStream* stream, uint8_t flags, int32_t width, int32_t height,
                                  int32_t start);
// A 4-colour container image: the colour block at base + entry.Offset; opaque.
TPixmapPtr DecodePicsFourColourPixmap(TStream* stream, const TImageEntry& entry, int32_t base);
// 4-colour with the even rows first ((W * H) / 2 bytes), 192 unused bytes, then the odd
// rows; opaque. With an odd H the rows the data does not reach stay colour 0, and nothing
// is written below the picture.
TPixmapPtr LoadInterlacedFourColourPixmap(TStream* source, int32_t width, int32_t height);
TPixmapPtr LoadInterlacedFourColourPixmap(const std::string& source, int32_t width, int32_t height);

}  // namespace vantor
