// The index at the start of a picture container: where its fonts, tiles, images, sprites
// and colour planes lie, and the tables of image and sprite entries that follow it.
//
//   0   2            skipped
//   2   9 x 4        font, tile, image and sprite data, image and sprite entry tables, and
//                    the blue, green and red planes, each in 16-byte units (signed)
//   38  2            intensity plane, in 16-byte units (a 16-bit field)
//   40  4 x 2        font, tile, image and sprite counts
//   48  16 per image entry, then 32 per sprite entry
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace vantor {

struct TImageEntry {
  uint16_t Width = 0;  // bytes per row of one plane
  uint16_t Height = 0;
  int32_t Offset = 0;  // relative to a base the decoding caller supplies
  std::string Name;    // the 8 stored bytes, zero bytes included
};

struct TSpriteEntry {
  uint16_t Width = 0;
  uint16_t Height = 0;
  int32_t Offset = 0;
  int32_t MaskOffset = 0;
  uint64_t HitBox = 0;  // kept whole
  std::string Name;     // the 12 stored bytes, zero bytes included
};

struct TPicsStructure {
  // Byte positions (the stored values multiplied by 16, in 32-bit arithmetic).
  int32_t FontStart = 0;
  int32_t TileStart = 0;
  int32_t ImageStart = 0;
  int32_t SpriteStart = 0;
  int32_t ImageEntriesStart = 0;
  int32_t SpriteEntriesStart = 0;
  int32_t BluePlaneStart = 0;
  int32_t GreenPlaneStart = 0;
  int32_t RedPlaneStart = 0;
  int32_t IntensityPlaneStart = 0;
  uint16_t FontCount = 0;
  int32_t TileCount = 0;
  int32_t ImageCount = 0;   // the length of Images
  int32_t SpriteCount = 0;  // the length of Sprites
  std::vector<TImageEntry> Images;
  std::vector<TSpriteEntry> Sprites;
};

// Reads the index from the stream's current position; the entries follow the 48-byte
// header directly. Data missing at the end of the file reads as zeros (at most 65535
// entries of each kind). Null when the source is null or cannot be opened.
std::unique_ptr<TPicsStructure> ReadPicsStructure(TStream* source);
std::unique_ptr<TPicsStructure> ReadPicsStructure(const std::string& source);
// One 16-byte image entry or 32-byte sprite entry from the current position; null when the
// stream is null.
std::unique_ptr<TImageEntry> ReadPicsImageEntry(TStream* stream);
std::unique_ptr<TSpriteEntry> ReadPicsSpriteEntry(TStream* stream);

// The index as text: "Name=<n>" for the fourteen numbers in field order, then
// "image <i> <Width> <Height> <Offset> <Name>" and
// "sprite <i> <Width> <Height> <Offset> <MaskOffset> <HitBox> <Name>" per entry, each
// line ended by a line feed, names as the upper-case hexadecimal of their bytes.
std::string FormatPicsIndex(const TPicsStructure& pics);

}  // namespace vantor
