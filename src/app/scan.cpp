#include "app/scan.h"

#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

void ScanActorType(int32_t actorType, const std::string& folder, TNotifier& findings,
                   TNotifier& loader) {
  static constexpr const char* kEpisodes[] = {"A", "B", "C", "BONUS"};
  static constexpr int kLevelsPerEpisode = 11;
  const bool matchable = actorType >= 0 && actorType <= 65535;
  for (const char* episode : kEpisodes) {
    for (int n = 1; n <= kLevelsPerEpisode; ++n) {
      const std::string path = folder + "/" + episode + std::to_string(n) + ".MNI";
      // Found in any case; the messages name the path as formed here.
      const TStreamPtr stream = OpenGameFile(path);
      const std::unique_ptr<TVantorMap> map = stream ? LoadMap(*stream, loader, path) : nullptr;
      if (!map) break;  // the rest of this episode is not tried
      if (!matchable) continue;
      for (const TVantorActorStruct& actor : map->Actors) {
        if (actor.ActorType != actorType) continue;
        findings.Notify("ActorType " + std::to_string(actorType) + ": " + path + ", (X=" +
                        std::to_string(actor.PosX) + ", Y=" + std::to_string(actor.PosY) + ")");
      }
    }
  }
}

void ScanActorType(int32_t actorType, const std::string& folder, TNotifier& notify) {
  ScanActorType(actorType, folder, notify, notify);
}

}  // namespace vantor
