#include "app/game_files.h"

#include <algorithm>

#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

class TFolderGameFiles final : public TGameFiles {
 public:
  explicit TFolderGameFiles(std::string folder) : folder_(std::move(folder)) {
    names_ = FolderFileNames(folder_);
    std::sort(names_.begin(), names_.end());
  }

  std::vector<std::string> Names() override { return names_; }

  std::string Resolve(const std::string& name) override {
    if (std::binary_search(names_.begin(), names_.end(), name)) return name;
    const std::string wanted = UpperCase(name);
    for (const std::string& candidate : names_) {
      if (UpperCase(candidate) == wanted) return candidate;
    }
    return {};
  }

  bool Read(const std::string& name, int64_t maxBytes, std::vector<uint8_t>& bytes,
            std::string& problem) override {
    const std::string path = Shown(name);
    TStreamPtr stream = OpenRead(path);
    if (!stream) {
      problem = FileOpenFailure(path);
      return false;
    }
    const int64_t size = stream->Size();
    if (size < 0 || size > maxBytes) {
      problem = "is larger than the " + std::to_string(maxBytes >> 20) +
                " MiB a graphics file of the game may have";
      return false;
    }
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && stream->Read(bytes.data(), size) != size) {
      problem = "cannot be read whole";
      return false;
    }
    return true;
  }

  std::string Shown(const std::string& name) const override { return JoinPath(folder_, name); }

  bool WriteAll(const std::vector<TGameFile>& files, const TWriteCalls& calls,
                std::string& failedPath) override {
    TFileBatch batch(calls);
    for (const TGameFile& file : files) {
      if (batch.Stage(Shown(file.name), file.bytes, false) == TFileUpdate::Failed) {
        failedPath = Shown(file.name);
        return false;
      }
    }
    return batch.PublishAll(failedPath);
  }

 private:
  std::string folder_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<TGameFiles> OpenGameFiles(const std::string& path, std::string& problem) {
  problem = FolderProblem(path);
  if (!problem.empty()) return nullptr;
  return std::make_unique<TFolderGameFiles>(path);
}

}  // namespace vantor
