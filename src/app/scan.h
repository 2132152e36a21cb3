// The actor occurrence scan: where one actor type is placed across the extracted levels.
#pragma once

#include <cstdint>
#include <string>

#include "formats/load_issue.h"

namespace vantor {

// Where the scan's findings and the loader's issues go, in the order the scan makes them.
class TScanReport {
 public:
  virtual ~TScanReport() = default;
  // One placement of the type: "ActorType <type>: <path>, (X=<x>, Y=<y>)".
  virtual void Found(const std::string& text) = 0;
  // The issues of one level (which name its path), as it is read, before its findings; only
  // for a level that has some.
  virtual void Issues(const TLoadIssues& issues) = 0;
};

// Loads the levels folder + "/" + episode + n + ".MNI" for the episodes "A", "B", "C" and
// "BONUS" and n from 1 to 11, each episode ending at its first level that does not load.
// Every actor of type `actorType` is one finding, in level and actor order. A type below 0 or
// above 65535 matches nothing. No summary.
void ScanActorType(int32_t actorType, const std::string& folder, TScanReport& report);

}  // namespace vantor
