// Writers for the formats this project reads: fixtures of the tests, make-demo, and the levels
// that tmx import writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/level_map.h"

namespace vantor {

// A level file: header, ActorSize = 3 * actors, the actors, then `cells` as they are
// (a well-formed level has kLevelCellWords cells).
std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width,
                                const std::vector<TVantorActorStruct>& actors,
                                const std::vector<uint16_t>& cells);
// The same with the header's actor list length as given, which need not be 3 x the actors.
std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width, uint16_t actorSize,
                                std::span<const TVantorActorStruct> actors,
                                std::span<const uint16_t> cells);

struct TArchiveFile {
  std::string name;  // up to 12 bytes, padded with zero bytes
  std::vector<uint8_t> data;
};
// An archive with `slots` directory slots (at least files.size()); unused slots are zero.
std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots);

// An actor info file for the given rows (offsets ascending, entries back to back).
std::vector<uint8_t> WriteActorInfo(const std::vector<std::vector<TVantorImageEntry>>& rows);

}  // namespace vantor
