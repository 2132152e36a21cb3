// The levels of a folder in the order PageDown and PageUp step through them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/level_map.h"

namespace vantor {

// Whether `a` comes before `b`: ASCII letters compared without regard to case, names equal
// that way in byte order.
bool LevelNameLess(std::string_view a, std::string_view b);

// The regular files of `folder` ("" is the current folder) whose names end in ".MNI" in any
// case, in LevelNameLess order.
std::vector<std::string> FolderLevelNames(const std::string& folder);

// A level that loads without an issue: null when it does not load or when loading it gives
// any issue (a graphics file, a damaged or short level). The file is read as the viewer reads
// the one it opens.
std::unique_ptr<TVantorMap> LoadLevelQuietly(const std::string& path);

struct TFoundLevel {
  std::string path;
  std::unique_ptr<TVantorMap> level;
};

// The entries of the archive at `archive` that PageDown and PageUp try, in LevelNameLess
// order: every name the archive resolves (a later entry of a name an earlier one has is
// left out).
std::vector<std::string> ArchiveLevelCandidates(const std::string& archive);
// The first of them that loads without a message, with its path through the archive.
std::optional<TFoundLevel> FirstArchiveLevel(const std::string& archive);
// The level `step` places from `path` in its folder (+1 the next, -1 the previous) among
// those that load without an issue, skipping the others; none past the first or last. The
// file at `path` need not be one of them: the order places it all the same.
std::optional<TFoundLevel> SiblingLevel(const std::string& path, int step);

}  // namespace vantor
