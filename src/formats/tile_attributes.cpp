/*
 * Copies the tile attribute bytes unchanged between a stream and TTileAttributes; a short read
 * gives an issue and no value.
 */
#include "formats/tile_attributes.h"

#include <algorithm>

namespace vantor {

TLoaded<TTileAttributes> ReadTileAttributes(TStream& stream, const std::string& sourceName) {
  TLoaded<TTileAttributes> read;
  std::vector<uint8_t> bytes;
  stream.ReadBytes(bytes, kTileAttributeBytes);
  if (bytes.size() < static_cast<size_t>(kTileAttributeBytes)) {
    // Returning before `value` is made leaves it null, which marks the refusal; count holds the
    // bytes actually got.
    read.issues.push_back({TLoadIssueKind::TileAttributesTooShort, sourceName, 0,
                           static_cast<int64_t>(bytes.size())});
    return read;
  }
  read.value = std::make_unique<TTileAttributes>();
  std::copy(bytes.begin(), bytes.end(), read.value->bytes.begin());
  return read;
}

std::vector<uint8_t> WriteTileAttributes(const TTileAttributes& attributes) {
  return {attributes.bytes.begin(), attributes.bytes.end()};
}

}  // namespace vantor
