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

std::string FolderPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

// Whether the header and the size leave the loader nothing to say about the actor count and
// the amount of cell data: ActorSize a multiple of 3, and exactly kLevelCellWords cell words
// after the actors. The stream is left at its start.
bool SizeIsRight(TStream& stream) {
  const int64_t size = stream.Size();
  stream.ReadByte();
  stream.ReadByte();
  stream.ReadShort();
  const int64_t actorWords = stream.ReadShort();
  stream.Seek(0);
  if (actorWords % 3 != 0) return false;
  return (size - 6 - 2 * actorWords) / 2 == kLevelCellWords;
}

std::unique_ptr<TVantorMap> LoadLevelQuietly(const std::string& path) {
  TStreamPtr stream = OpenRead(path);
  if (!stream) return nullptr;
  // Graphics files, which are most of the .MNI files of a game's folder, are told by their
  // size at once instead of being read through.
  if (!SizeIsRight(*stream)) return nullptr;
  TMessageCounter messages;
  std::unique_ptr<TVantorMap> level = LoadMap(*stream, messages);
  if (messages.count > 0) return nullptr;
  return level;
}

std::optional<TFoundLevel> SiblingLevel(const std::string& path, int step) {
  const std::string folder = ExtractDir(path);
  const std::string current = ExtractFile(path);
  const std::vector<std::string> names = FolderLevelNames(folder);
  if (step > 0) {
    auto it = std::upper_bound(names.begin(), names.end(), current, LevelNameLess);
    for (; it != names.end(); ++it) {
      const std::string candidate = FolderPath(folder, *it);
      if (auto level = LoadLevelQuietly(candidate)) return TFoundLevel{candidate, std::move(level)};
    }
  } else if (step < 0) {
    auto it = std::lower_bound(names.begin(), names.end(), current, LevelNameLess);
    while (it != names.begin()) {
      --it;
      const std::string candidate = FolderPath(folder, *it);
      if (auto level = LoadLevelQuietly(candidate)) return TFoundLevel{candidate, std::move(level)};
    }
  }
  return std::nullopt;
}

}  // namespace vantor
