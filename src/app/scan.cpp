#include "app/scan.h"

#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

void ScanActorType(int32_t actorType, const std::string& folder, TScanReport& report) {
  static constexpr const char* kEpisodes[] = {"A", "B", "C", "BONUS"};
  static constexpr int kLevelsPerEpisode = 11;
  const bool matchable = actorType >= 0 && actorType <= 65535;
  for (const char* episode : kEpisodes) {
    for (int n = 1; n <= kLevelsPerEpisode; ++n) {
      const std::string path = folder + "/" + episode + std::to_string(n) + ".MNI";
      // Found in any case; the issues name the path as formed here.
      const TStreamPtr stream = OpenGameFile(path);
      // A level that does not load ends its episode: the rest of it is not tried.
      if (!stream) break;
      const TLoaded<TVantorMap> loaded = LoadMap(*stream, path);
      if (!loaded.issues.empty()) report.Issues(loaded.issues);
      const std::unique_ptr<TVantorMap>& map = loaded.value;
      if (!map) break;
      if (!matchable) continue;
      for (const TVantorActorStruct& actor : map->Actors) {
        if (actor.ActorType != actorType) continue;
        report.Found("ActorType " + std::to_string(actorType) + ": " + path + ", (X=" +
                     std::to_string(actor.PosX) + ", Y=" + std::to_string(actor.PosY) + ")");
      }
    }
  }
}

}  // namespace vantor
