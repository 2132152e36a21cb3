#include "formats/tiled_map.h"

#include <algorithm>
#include <charconv>

#include "formats/tiled_internal.h"

namespace vantor {

const TTiledProperty* FindProperty(const TTiledProperties& properties, std::string_view name) {
  for (const TTiledProperty& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const TTiledTile* FindTile(const TTiledTileset& tileset, int id) {
  const auto it = std::lower_bound(tileset.tiles.begin(), tileset.tiles.end(), id,
                                   [](const TTiledTile& t, int v) { return t.id < v; });
  return it != tileset.tiles.end() && it->id == id ? &*it : nullptr;
}

const TTiledTileset* TilesetOfGid(const TTiledMap& map, uint32_t gid, int& localId) {
  gid &= ~kTiledFlagBits;
  if (gid == 0) return nullptr;
  // The tileset with the greatest first id not above gid; Tiled keeps them in rising order.
  const TTiledTileset* found = nullptr;
  for (const TTiledTileset& t : map.tilesets) {
    if (t.firstGid > 0 && static_cast<uint32_t>(t.firstGid) <= gid &&
        (!found || t.firstGid > found->firstGid)) {
      found = &t;
    }
  }
  if (!found) return nullptr;
  const int64_t local = int64_t{gid} - found->firstGid;
  // An image grid holds tileCount tiles; an image collection the ids it lists.
  const bool inside = found->columns > 0 || found->tiles.empty()
                          ? local < found->tileCount
                          : FindTile(*found, static_cast<int>(local)) != nullptr;
  if (!inside) return nullptr;
  localId = static_cast<int>(local);
  return found;
}

namespace tiled {

bool TakeLayerCells(const TTiledLayer& layer, TCellBudget& budget, std::string& problem) {
  const int64_t cells = int64_t{layer.width} * layer.height;
  if (layer.width < 0 || layer.height < 0 || cells > kTiledMaxMapCells) {
    problem = LayerLabel(layer) + " is " + std::to_string(layer.width) + " x " +
              std::to_string(layer.height) + " cells, more than this program reads";
    return false;
  }
  if (budget.used + cells > kTiledMaxLayerCells) {
    problem = LayerLabel(layer) + ": the tile layers hold more cells than this program reads";
    return false;
  }
  budget.used += cells;
  return true;
}

std::string LayerLabel(const TTiledLayer& layer) {
  return "layer '" + layer.name + "'";
}

bool GidsFromBytes(const std::vector<uint8_t>& bytes, TTiledLayer& layer, std::string& problem) {
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  if (bytes.size() != cells * 4) {
    problem = LayerLabel(layer) + ": its data holds " + std::to_string(bytes.size()) +
              " bytes, not 4 x " + std::to_string(cells) + " for its cells";
    return false;
  }
  layer.gids.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    const uint8_t* p = bytes.data() + 4 * i;
    layer.gids[i] =
        uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  return true;
}

bool GidsFromCsv(std::string_view text, TTiledLayer& layer, std::string& problem) {
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  layer.gids.clear();
  layer.gids.reserve(cells);
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) {
      ++i;
    }
  };
  skipSpace();
  while (i < text.size()) {
    uint32_t gid = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), gid);
    if (ec != std::errc()) {
      std::string what(text.substr(i, std::min<size_t>(12, text.size() - i)));
      what = what.substr(0, what.find_first_of(" \n\r\t"));
      problem = LayerLabel(layer) + ": its CSV data has '" + what +
                "' where a tile id belongs (cell " + std::to_string(layer.gids.size()) + ")";
      return false;
    }
    if (layer.gids.size() == cells) {
      problem =
          LayerLabel(layer) + ": its CSV data holds more than " + std::to_string(cells) + " cells";
      return false;
    }
    layer.gids.push_back(gid);
    i = static_cast<size_t>(ptr - text.data());
    skipSpace();
    if (i < text.size() && text[i] == ',') {
      ++i;
      skipSpace();
    } else if (i < text.size()) {
      problem =
          LayerLabel(layer) + ": its CSV data has " +
          (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) > 0x7E
               ? std::string("an unexpected byte")
               : std::string{'\'', text[i], '\''}) +
          " after cell " + std::to_string(layer.gids.size() - 1);
      return false;
    }
  }
  if (layer.gids.size() != cells) {
    problem = LayerLabel(layer) + ": its CSV data holds " + std::to_string(layer.gids.size()) +
              " cells, not " + std::to_string(cells);
    return false;
  }
  return true;
}

bool GidsFromBase64(std::string_view text, TTiledCompression compression, TTiledLayer& layer,
                    std::string& problem) {
  std::vector<uint8_t> coded;
  if (!DecodeBase64(text, coded)) {
    problem = LayerLabel(layer) + ": its data is not base64";
    return false;
  }
  const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height) * 4;
  if (compression == TTiledCompression::None) return GidsFromBytes(coded, layer, problem);
  std::vector<uint8_t> bytes;
  std::string why;
  if (!DecompressBytes(compression, coded, expected, bytes, why)) {
    problem =
        LayerLabel(layer) + ": its " + std::string(CompressionName(compression)) + " data " + why;
    return false;
  }
  return GidsFromBytes(bytes, layer, problem);
}

std::string FormatNumber(double value) {
  char text[64];
  const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, ptr) : std::string("0");
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
}

bool EncodeLayerData(const TTiledLayer& layer, TTiledDataFormat format, std::string& out) {
  out.clear();
  if (!format.base64) {
    // Tiled's own shape: one line per row, every id followed by a comma but the last.
    out.reserve(layer.gids.size() * 5 + 2);
    out += '\n';
    char digits[16];
    const size_t width = static_cast<size_t>(std::max(layer.width, 1));
    for (size_t i = 0; i < layer.gids.size(); ++i) {
      const auto [ptr, ec] = std::to_chars(digits, digits + sizeof digits, layer.gids[i]);
      out.append(digits, ptr);
      if (i + 1 < layer.gids.size()) out += ',';
      if ((i + 1) % width == 0 || i + 1 == layer.gids.size()) out += '\n';
    }
    return true;
  }
  std::vector<uint8_t> bytes(layer.gids.size() * 4);
  for (size_t i = 0; i < layer.gids.size(); ++i) {
    const uint32_t g = layer.gids[i];
    bytes[4 * i] = static_cast<uint8_t>(g);
    bytes[4 * i + 1] = static_cast<uint8_t>(g >> 8);
    bytes[4 * i + 2] = static_cast<uint8_t>(g >> 16);
    bytes[4 * i + 3] = static_cast<uint8_t>(g >> 24);
  }
  std::vector<uint8_t> packed;
  if (!CompressBytes(format.compression, bytes, packed)) return false;
  out = EncodeBase64(packed);
  return true;
}

}  // namespace tiled

}  // namespace vantor
