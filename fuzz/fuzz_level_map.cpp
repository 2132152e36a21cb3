// Any byte sequence as a level file.
#include "formats/level_map.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  TMemoryStream stream(data, size);
  const TLoaded<TVantorMap> loaded = LoadMap(stream);
  // Each issue at most once, and a refusal always says why.
  if (loaded.issues.size() > 3 || (!loaded.value && loaded.issues.empty())) std::abort();
  if (const TVantorMap* map = loaded.value.get()) {
    // Every cell of the visible rows lies in the map.
    if (static_cast<size_t>(map->MapWidth) * map->MapHeight > map->TileMap.size()) std::abort();
    if (map->Actors.size() != map->ActorSize / 3u) std::abort();
  }
  return 0;
}
