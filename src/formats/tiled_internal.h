// What the TMX and JSON readers and writers of Tiled maps share. Not part of the formats
// library's interface.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tiled_map.h"

namespace vantor::tiled {

// Counts the cells the tile layers of one map have taken, against kTiledMaxLayerCells.
struct TCellBudget {
  int64_t used = 0;
};

// Checks a tile layer's size against the map limit and the budget, and reserves its cells.
// False with `problem` set.
bool TakeLayerCells(const TTiledLayer& layer, TCellBudget& budget, std::string& problem);

// Turns decoded layer bytes (4 little-endian bytes a cell) into the layer's gids, or CSV text
// into them. False with `problem` set ("its base64 data holds ...").
bool GidsFromBytes(const std::vector<uint8_t>& bytes, TTiledLayer& layer, std::string& problem);
bool GidsFromCsv(std::string_view text, TTiledLayer& layer, std::string& problem);
// Base64 text, decompressed as `compression` says, into the layer's gids.
bool GidsFromBase64(std::string_view text, TTiledCompression compression, TTiledLayer& layer,
                    std::string& problem);

// The layer's name as messages show it: layer 'name'.
std::string LayerLabel(const TTiledLayer& layer);

// Strict number parsing: the whole text must be the number.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  if constexpr (std::is_floating_point_v<T>) {
    if (*first == '+') ++first;
  }
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

// The shortest text that reads back as `value` ("4" for 4.0).
std::string FormatNumber(double value);

// Escapes text for an XML attribute value.
void AppendXmlEscaped(std::string& out, std::string_view text);

// Nesting of group layers the readers follow.
inline constexpr int kMaxGroupDepth = 32;

// The tile-layer data as the writers put it: CSV rows, or base64 of the (compressed) bytes.
// False when compression fails.
bool EncodeLayerData(const TTiledLayer& layer, TTiledDataFormat format, std::string& out);

}  // namespace vantor::tiled
