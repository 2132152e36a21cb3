// The tile attribute file TILEATTR.MNI: one byte for every 8 cell words, which says how a
// player meets the tile those words show. Its reader, its writer and the facts of its layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "platform/stream.h"

namespace vantor {

// The file's size: bytes 0 to 1999 belong to the solid tiles, then 5 bytes to each masked
// tile, of which the first is used (byte w / 8 for cell word w in both cases).
inline constexpr int kTileAttributeBytes = 7000;

// The bits of an attribute byte.
inline constexpr uint8_t kAttrFloor = 1 << 0;      // blocks movement down
inline constexpr uint8_t kAttrCeiling = 1 << 1;    // blocks movement up
inline constexpr uint8_t kAttrWallLeft = 1 << 2;   // blocks movement left
inline constexpr uint8_t kAttrWallRight = 1 << 3;  // blocks movement right
inline constexpr uint8_t kAttrSlippery = 1 << 4;
inline constexpr uint8_t kAttrFront = 1 << 5;  // drawn in front of actors
inline constexpr uint8_t kAttrSlope = 1 << 6;
inline constexpr uint8_t kAttrCling = 1 << 7;  // can be clung to

struct TTileAttributes {
  std::array<uint8_t, kTileAttributeBytes> bytes{};

  // The byte of cell word `word`; 0 for the words from 56000 up, which show no tile and have
  // no byte.
  uint8_t OfWord(uint16_t word) const {
    const size_t at = word / 8u;
    return at < bytes.size() ? bytes[at] : uint8_t{0};
  }
  // The byte of a masked tile's word is its first of five.
  uint8_t& Solid(int tile) { return bytes[static_cast<size_t>(tile)]; }
  uint8_t& Masked(int tile) { return bytes[2000 + 5 * static_cast<size_t>(tile)]; }
};

// Reads the attributes from the stream's position; bytes after the first kTileAttributeBytes
// are not read. Fewer bytes are refused (TileAttributesTooShort, naming `sourceName`).
TLoaded<TTileAttributes> ReadTileAttributes(TStream& stream, const std::string& sourceName = {});

// The file's bytes.
std::vector<uint8_t> WriteTileAttributes(const TTileAttributes& attributes);

}  // namespace vantor
