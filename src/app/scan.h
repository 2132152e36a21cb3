// The actor occurrence scan: where one actor type is placed across the extracted levels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input.h"

namespace vantor {

// Loads the levels folder + "/" + episode + n + ".MNI" for the episodes "A", "B", "C" and
// "BONUS" and n from 1 to 11, each episode ending at its first level that does not load.
// Every actor of type `actorType` gives one message to `findings`, in level and actor order:
// "ActorType <type>: <path>, (X=<x>, Y=<y>)". The loader's own messages go to `loader` as each
// level is read. A type below 0 or above 65535 matches nothing. No summary message.
void ScanActorType(int32_t actorType, const std::string& folder, TNotifier& findings,
                   TNotifier& loader);
// The same with every message to one notifier.
void ScanActorType(int32_t actorType, const std::string& folder, TNotifier& notify);

}  // namespace vantor
