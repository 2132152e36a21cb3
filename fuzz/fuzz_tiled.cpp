// Any byte sequence as a Tiled map with up to four tileset files: the TMX and JSON readers,
// the map-to-level conversion, and the writers on whatever was read. The input is the map,
// then the tileset files in the order the map first names them.
#include "formats/level_tiled.h"
#include "formats/tiled_map.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::vector<std::vector<uint8_t>> parts = fuzz::SplitInput(data, size, 5);
  std::vector<std::string> named;
  const TTilesetOpener open = [&](const std::string& source) -> TStreamPtr {
    size_t k = 0;
    while (k < named.size() && named[k] != source) ++k;
    if (k == named.size()) named.push_back(source);
    if (k + 1 >= parts.size()) return nullptr;
    return std::make_unique<TMemoryStream>(parts[k + 1]);
  };
  TMemoryStream stream(parts[0]);
  std::string problem;
  const std::unique_ptr<TTiledMap> map = ReadTiledMap(stream, open, problem);
  if (!map) {
    if (problem.empty()) std::abort();
    // Every text from the file is escaped: no control byte reaches a terminal.
    for (const char c : problem) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
  }
  for (const TTiledLayer& layer : map->layers) {
    if (layer.kind == TTiledLayerKind::Tiles &&
        layer.gids.size() != static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height))
      std::abort();
  }
  TLevelFile level;
  if (TiledMapToLevel(*map, level, problem)) {
    const TVantorMap& m = level.map;
    if (m.TileMap.size() < 4) std::abort();
    if (static_cast<size_t>(m.MapWidth) * m.MapHeight > m.TileMap.size()) std::abort();
    if (m.ActorSize / 3u != m.Actors.size()) std::abort();
    for (uint16_t word : m.TileMap) {
      if (word % 8 != 0) std::abort();
    }
    fuzz::TSinkStream sink;
    const std::vector<uint8_t> bytes = WriteLevelFile(level);
    sink.WriteBytes(bytes);
  } else if (problem.empty()) {
    std::abort();
  }
  // What was read can be written again, in both formats.
  if (map->layers.size() < 8) {
    const std::string tmx = WriteTmx(*map, {true, TTiledCompression::Zlib});
    const std::string json = WriteTiledJson(*map);
    if (tmx.empty() != json.empty()) std::abort();
  }
  return 0;
}
