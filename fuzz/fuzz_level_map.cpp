// Any byte sequence as a level file.
#include "formats/level_map.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  fuzz::TSilentNotifier notify;
  TMemoryStream stream(data, size);
  auto map = LoadMap(stream, notify);
  if (map) {
    // Every cell of the visible rows lies in the map.
    if (static_cast<size_t>(map->MapWidth) * map->MapHeight > map->TileMap.size()) std::abort();
    if (map->Actors.size() != map->ActorSize / 3u) std::abort();
  }
  return 0;
}
