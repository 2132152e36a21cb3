// The level map file: two header bytes, the map width, the actor placements and the cells.
// Its reader, its writer and the facts of its layout and of its cell words.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "platform/stream.h"

namespace vantor {

// A map cell, and every tile the cells show, is 8 x 8 pixels.
inline constexpr int kCellPixels = 8;

// The actor types 0 to 303 have a slot in the actor image table and a cell of the placeholder
// sheet; a level may place types of any number, but the higher ones have no picture.
inline constexpr int kActorTypes = 304;

// ---- layout ----------------------------------------------------------------------------
// The file: the backdrop byte, the music byte, the width (a word), ActorSize (a word: the
// actor list's length in words, 3 per actor), the actor records of 3 words (type, column,
// row), and then the cell words to the end of the file, row after row.
inline constexpr int kLevelHeaderBytes = 6;
inline constexpr int kActorRecordWords = 3;
inline constexpr int kActorRecordBytes = 2 * kActorRecordWords;
// A well-formed level holds exactly this many cell words.
inline constexpr int kLevelCellWords = 32764;
// The loader keeps this many words of 0 after the file's cell words; they count towards the
// map's rows.
inline constexpr int kLoaderPadWords = 4;

// Where the cell words begin in a file of `actors` actor records.
constexpr int64_t LevelCellsOffset(int64_t actors) {
  return kLevelHeaderBytes + kActorRecordBytes * actors;
}
// The rows the loader gives a level of `cellWords` cell words that is `width` (not 0) wide:
// the cell words and its pad words over the width, kept in 16 bits like the width.
constexpr uint16_t LevelRows(int64_t cellWords, int64_t width) {
  return static_cast<uint16_t>((cellWords + kLoaderPadWords) / width);
}

// ---- cell words ------------------------------------------------------------------------
// A cell word shows nothing when it is 0, solid tile w / 8 from 1 to 15999, masked tile
// (w - 16000) / 40 from 16000 to 55999, and nothing from 56000. The loader refuses a word
// that is not a multiple of 8.
inline constexpr uint16_t kSolidWordStep = 8;
inline constexpr uint16_t kMaskedWordBase = 16000;
inline constexpr uint16_t kMaskedWordStep = 40;
inline constexpr uint16_t kNoTileWordBase = 56000;
// The tiles the words can show: solid tiles 0 to 1999 (tile 0 by the words 1 to 7 only),
// masked tiles 0 to 999.
inline constexpr int kSolidTiles = kMaskedWordBase / kSolidWordStep;
inline constexpr int kMaskedTiles = (kNoTileWordBase - kMaskedWordBase) / kMaskedWordStep;

enum class TCellKind : uint8_t { Empty, Solid, Masked };
struct TCellImage {
  TCellKind kind = TCellKind::Empty;
  int frame = 0;  // the tile, of the solid or the masked tiles
  bool operator==(const TCellImage&) const = default;
};
// What a cell word shows.
constexpr TCellImage DecodeCell(uint16_t word) {
  if (word == 0) return {};
  if (word < kMaskedWordBase) return {TCellKind::Solid, word / kSolidWordStep};
  if (word < kNoTileWordBase) {
    return {TCellKind::Masked, (word - kMaskedWordBase) / kMaskedWordStep};
  }
  return {};
}
// The first word that shows a tile (tile below kSolidTiles or kMaskedTiles); solid tile 0
// gives 0, which shows nothing.
constexpr uint16_t SolidCellWord(int tile) {
  return static_cast<uint16_t>(tile * kSolidWordStep);
}
constexpr uint16_t MaskedCellWord(int tile) {
  return static_cast<uint16_t>(kMaskedWordBase + tile * kMaskedWordStep);
}
// Whether the loader takes the word.
constexpr bool IsLoadableCellWord(uint16_t word) {
  return word % kSolidWordStep == 0;
}

// ---- records ---------------------------------------------------------------------------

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

// The number of cell words of the file `map` was loaded from: TileMap without the pad words.
inline int64_t CellWordCount(const TVantorMap& map) {
  const auto held = static_cast<int64_t>(map.TileMap.size());
  return held >= kLoaderPadWords ? held - kLoaderPadWords : 0;
}

// A level file: the map as the loader reads it (TileMap holds the file's cell words and the
// loader's pad words after them), and the odd byte after the cell data, if any.
struct TLevelFile {
  TVantorMap map;
  std::optional<uint8_t> trailingByte;
};

// ---- reading ---------------------------------------------------------------------------

// Whether the header and the size of the level in `stream` leave the loader nothing to say
// about its actor count and its amount of cell data: ActorSize a multiple of 3, and exactly
// kLevelCellWords cell words after the actors. Reads the header from the start; the stream is
// left at its start. A cheap first test for telling levels from other files.
bool LevelSizeIsExact(TStream& stream);

// Reads the next three words; null only when `stream` is null.
std::unique_ptr<TVantorActorStruct> ReadActorStruct(TStream* stream);

// Reads a level from the stream's current position. Null when the map is rejected (a cell
// word that is not a multiple of 8, a width of 0, a map too large to hold); the issues are
// what the header and the size said, in the order found, at most one of each kind.
// `sourceName` is the file the issues name, for a stream opened from one.
TLoaded<TVantorMap> LoadMap(TStream& stream, const std::string& sourceName = {});
// The same from a path, which the issues name; null without issues when the file cannot be
// opened.
TLoaded<TVantorMap> LoadMap(const std::string& path);

// ---- writing ---------------------------------------------------------------------------
// For the fixtures of the tests, make-demo and the levels that tmx import writes.

// A level file: header, ActorSize = 3 * actors, the actors, then `cells` as they are
// (a well-formed level has kLevelCellWords cells).
std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width,
                                const std::vector<TVantorActorStruct>& actors,
                                const std::vector<uint16_t>& cells);
// The same with the header's actor list length as given, which need not be 3 x the actors.
std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width, uint16_t actorSize,
                                std::span<const TVantorActorStruct> actors,
                                std::span<const uint16_t> cells);
// The bytes of the file: header, actor records, the cell words, the trailing byte.
std::vector<uint8_t> WriteLevelFile(const TLevelFile& level);

}  // namespace vantor
