#include "formats/tile_attributes.h"

#include <algorithm>

namespace vantor {

TTileAttributesRead ReadTileAttributes(TStream& stream) {
  TTileAttributesRead read;
  std::vector<uint8_t> bytes;
  stream.ReadBytes(bytes, kTileAttributeBytes);
  read.size = static_cast<int64_t>(bytes.size());
  if (bytes.size() < static_cast<size_t>(kTileAttributeBytes)) {
    read.problem = TTileAttributesProblem::Short;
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
