#include "app/level_folder.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Counts the messages a load gives instead of showing them.
class TMessageCounter final : public TNotifier {
 public:
  void Notify(const std::string&) override { ++count; }
  int count = 0;
};

bool EndsInMni(std::string_view name) {
  return name.size() > 4 && name[name.size() - 4] == '.' &&
         UpperCase(name.substr(name.size() - 3)) == "MNI";
}

}  // namespace

bool LevelNameLess(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(Lower(a[i]));
    const auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> FolderLevelNames(const std::string& folder) {
  std::vector<std::string> names = FolderFileNames(folder);
  std::erase_if(names, [](const std::string& name) { return !EndsInMni(name); });
  std::sort(names.begin(), names.end(), LevelNameLess);
  return names;
}

std::unique_ptr<TVantorMap> LoadLevelQuietly(const std::string& path) {
  TStreamPtr stream = OpenRead(path);
  if (!stream) return nullptr;
  // Graphics files, which are most of the .MNI files of a game's folder, are told by their
  // size at once instead of being read through.
  if (!LevelSizeIsExact(*stream)) return nullptr;
  TMessageCounter messages;
  std::unique_ptr<TVantorMap> level = LoadMap(*stream, messages);
  if (messages.count > 0) return nullptr;
  return level;
}

std::optional<TFoundLevel> SiblingLevel(const std::string& path, int step) {
  const std::string folder = ExtractDir(path);
  const std::string current = ExtractFile(path);
  const std::vector<std::string> names = FolderLevelNames(folder);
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
    return first(std::upper_bound(names.begin(), names.end(), current, LevelNameLess), names.end());
  }
  if (step < 0) {
    const auto before = std::lower_bound(names.begin(), names.end(), current, LevelNameLess);
    return first(std::make_reverse_iterator(before), names.rend());
  }
  return std::nullopt;
}

}  // namespace vantor
