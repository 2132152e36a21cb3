/*
 * Finds the levels next to a given one by sorting the candidate names and loading them in turn
 * until one loads without an issue. Folders and archives differ in how names are gathered: a
 * folder is filtered by extension, while an archive offers its entries whatever they are called.
 * Both then share the same order and the same loading test, so stepping through either works
 * alike.
 */
#include "app/level_folder.h"

#include <algorithm>

#include "formats/game_folder.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// At least one character must precede the dot: "A.mni" passes, ".MNI" alone does not.
bool EndsInMni(std::string_view name) {
  return name.size() > 4 && name[name.size() - 4] == '.' &&
         UpperCase(name.substr(name.size() - 3)) == "MNI";
}

}  // namespace

bool LevelNameLess(std::string_view a, std::string_view b) {
  return CaseBlindLess(a, b);
}

std::vector<std::string> FolderLevelNames(const std::string& folder) {
  std::vector<std::string> names = FolderFileNames(folder);
  std::erase_if(names, [](const std::string& name) { return !EndsInMni(name); });
  std::sort(names.begin(), names.end(), LevelNameLess);
  return names;
}

std::unique_ptr<TVantorMap> LoadLevelQuietly(const std::string& path) {
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) return nullptr;
  // Graphics files, which are most of the .MNI files of a game's folder, are told by their
  // size at once instead of being read through.
  if (!LevelSizeIsExact(*stream)) return nullptr;
  TLoaded<TVantorMap> level = LoadMap(*stream);
  if (!level.issues.empty()) return nullptr;
  return std::move(level.value);
}

// An archive that cannot be opened gives an empty list, which callers see as having no levels.
std::vector<std::string> ArchiveLevelCandidates(const std::string& archive) {
  const TStreamPtr stream = OpenRead(archive);
  std::vector<std::string> names;
  if (!stream) return names;
  for (const TArchiveName& entry : ArchiveNames(*stream)) {
    // A name the lookup gives to an earlier entry cannot be opened as this one.
    const bool hidden = std::any_of(names.begin(), names.end(), [&entry](const std::string& name) {
      return CaseBlindEqual(name, entry.name);
    });
    if (!hidden) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), LevelNameLess);
  return names;
}

std::optional<TFoundLevel> FirstArchiveLevel(const std::string& archive) {
  for (const std::string& name : ArchiveLevelCandidates(archive)) {
    std::string candidate = JoinPath(archive, name);
    if (auto level = LoadLevelQuietly(candidate)) {
      return TFoundLevel{std::move(candidate), std::move(level)};
    }
  }
  return std::nullopt;
}

// Just the sign of `step` counts: 3 finds the same level as 1, and 0 finds none.
std::optional<TFoundLevel> SiblingLevel(const std::string& path, int step) {
  const std::string folder = ExtractDir(path);
  const std::string current = ExtractFile(path);
  // Inside an archive every entry is tried: the loading tells levels from the rest.
  const std::vector<std::string> names =
      IsArchiveFile(folder) ? ArchiveLevelCandidates(folder) : FolderLevelNames(folder);
  const auto first = [&](auto begin, auto end) -> std::optional<TFoundLevel> {
    for (auto it = begin; it != end; ++it) {
      std::string candidate = JoinPath(folder, *it);
      if (auto level = LoadLevelQuietly(candidate)) {
        return TFoundLevel{std::move(candidate), std::move(level)};
      }
    }
    return std::nullopt;
  };
  if (step > 0) {
    // upper_bound starts past the current name, so the current level is not found again; if it is
    // not in the list, the search starts at the name that would follow it.
    return first(std::upper_bound(names.begin(), names.end(), current, LevelNameLess), names.end());
  }
  if (step < 0) {
    // lower_bound stops at the current name and the reversed iterator begins one before it: in L1,
    // L2, L3 with L2 current, L1 is tried first. At the first name the range is empty.
    const auto before = std::lower_bound(names.begin(), names.end(), current, LevelNameLess);
    return first(std::make_reverse_iterator(before), names.rend());
  }
  return std::nullopt;
}

}  // namespace vantor
