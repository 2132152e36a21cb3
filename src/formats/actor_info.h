// The actor info file (ACTRINFO.MNI, PLYRINFO.MNI): rows of frames, each frame its size in
// 8-pixel cells and the position of its picture in the matching graphics file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "platform/stream.h"

namespace vantor {

// The file: a table of one word per row, each the word offset of the row's first entry in
// the file (the first is also the row count), then the entries of 4 words: height, width and
// the offset as a double word.
inline constexpr int kImageEntryWords = 4;
inline constexpr int kImageEntryBytes = 2 * kImageEntryWords;

struct TVantorImageEntry {
  uint16_t FHeight = 0;  // cells
  uint16_t FWidth = 0;   // cells
  int32_t FOffset = 0;   // 64 KiB blocks of 65535 bytes each
  bool operator==(const TVantorImageEntry&) const = default;
};

struct TImageInfo {
  uint16_t FCount = 0;
  std::vector<uint16_t> FOffsets;
  std::vector<std::vector<TVantorImageEntry>> FImageEntries;

  // True when (row, frame) names an entry.
  bool Valid(int64_t row, int64_t frame) const {
    return row >= 0 && frame >= 0 && row < static_cast<int64_t>(FImageEntries.size()) &&
           frame < static_cast<int64_t>(FImageEntries[static_cast<size_t>(row)].size());
  }
};

// Reads the next 8 bytes; null only when `stream` is null.
std::unique_ptr<TVantorImageEntry> ReadImageEntry(TStream* stream);

// The most rows of more than 255 frames an info's issues name; a damaged file can have
// thousands of them.
inline constexpr int kMaxOverlongRowIssues = 16;

// Null when the length is odd or the rows need too much memory. Each of the first
// kMaxOverlongRowIssues rows with more than 255 frames is an issue; such a row is read in full
// all the same. A row whose offset lies beyond the end of the file has no frames.
// `sourceName` is the file the issues name, for a stream opened from one.
TLoaded<TImageInfo> LoadImageInfo(TStream& stream, const std::string& sourceName = {});
// The same from a path, which the issues name; null without issues when it cannot be opened.
TLoaded<TImageInfo> LoadImageInfo(const std::string& path);

// An actor info file for the given rows (offsets ascending, entries back to back).
std::vector<uint8_t> WriteActorInfo(const std::vector<std::vector<TVantorImageEntry>>& rows);

}  // namespace vantor
