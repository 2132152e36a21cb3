// What a reader found in a file besides its value: each finding a kind and its details. The
// readers of the game's files return them with what they read and say nothing themselves;
// the programs word them (the viewer in its boxes, the tool in its lines).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantor {

enum class TLoadIssueKind : uint8_t {
  // The level map.
  ActorWordsNotTriple,  // count: the actor word count, not a multiple of 3
  CellCountNotExact,    // count: the cell words after the actors, not kLevelCellWords
  MapWidthZero,         // the map is refused
  MapTooLarge,          // count: the cell words; the map is refused
  CellWordMisaligned,   // at: the first such cell's index, value: its word; the map is refused
  // The actor info.
  InfoRowOverlong,  // at: the row, count: its frames (more than 255)
  InfoTooLarge,     // the frames of all rows need too much memory; the info is refused
  // The level's graphics.
  TileSheetUnreadable,       // file: the tile file, which gives no picture
  PlaceholderSheetTooLarge,  // file: the sheet, count: the largest size read, in bytes
  PlayerPictureMissing,      // file: the player info; its frame for actor slot 0 gives nothing
  // The backdrop and the tile attributes.
  BackdropTooShort,        // file: the backdrop, count: its bytes (too few); it is refused
  TileAttributesTooShort,  // file: the tile attributes, count: its bytes (too few); refused
};

struct TLoadIssue {
  TLoadIssueKind kind{};
  // The file the finding is about, named as its reader was given it; empty for a stream the
  // reader was given no name for.
  std::string file = {};
  int64_t at = 0;
  int64_t count = 0;
  int64_t value = 0;
  bool operator==(const TLoadIssue&) const = default;
};

// In the order they were found. Every reader bounds how many it gives.
using TLoadIssues = std::vector<TLoadIssue>;

// A reader's result: the value (null when the file was refused) and what was found.
template <class T>
struct TLoaded {
  std::unique_ptr<T> value;
  TLoadIssues issues;
};

}  // namespace vantor
