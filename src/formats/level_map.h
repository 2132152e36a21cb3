// The level map file: two header bytes, the map width, the actor placements and the cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/stream.h"

namespace vantor {

struct TVantorActorStruct {
  uint16_t ActorType = 0;
  uint16_t PosX = 0;
  uint16_t PosY = 0;
  bool operator==(const TVantorActorStruct&) const = default;
};

struct TVantorMap {
  uint8_t Backdrop = 0;
  uint8_t Music = 0;
  uint16_t MapWidth = 0;
  uint16_t MapHeight = 0;
  uint16_t ActorSize = 0;
  std::vector<TVantorActorStruct> Actors;
  std::vector<uint16_t> TileMap;  // cell (x, y) is TileMap[x + y * MapWidth]
};

// A well-formed level holds exactly this many cell words.
inline constexpr int kLevelCellWords = 32764;

// Whether the header and the size of the level in `stream` leave the loader nothing to say
// about its actor count and its amount of cell data: ActorSize a multiple of 3, and exactly
// kLevelCellWords cell words after the actors. Reads the header from the start; the stream is
// left at its start. A cheap first test for telling levels from other files.
bool LevelSizeIsExact(TStream& stream);

// Reads the next three words; null only when `stream` is null.
std::unique_ptr<TVantorActorStruct> ReadActorStruct(TStream* stream);

// Reads a level from the stream's current position; messages go to `notify`. Null when the
// map is rejected (a cell word that is not a multiple of 8, a width of 0).
// `sourceName` is the path the size message begins with, for a stream opened from one.
std::unique_ptr<TVantorMap> LoadMap(TStream& stream, TNotifier& notify,
                                    const std::string& sourceName = {});
// The same from a path; null also when the file cannot be opened (no message then). The
// size message begins with the path.
std::unique_ptr<TVantorMap> LoadMap(const std::string& path, TNotifier& notify);

}  // namespace vantor
