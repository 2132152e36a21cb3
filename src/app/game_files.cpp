/*
 * Gives the graphics commands one interface to files that lie loose in a folder or inside its
 * archives. Paths come from Resolve and are then passed to Read, Host and WriteAll. Writing is in
 * two phases: loose files are staged, archives are replaced, and the staged files are published
 * last, so that a failure in the earlier steps leaves the loose files unreplaced.
 */
#include "app/game_files.h"

#include <cerrno>
#include <map>
#include <memory>

#include "formats/archive_edit.h"
#include "formats/game_folder.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

class TLookupGameFiles final : public TGameFiles {
 public:
  TLookupGameFiles(std::string root, std::vector<TGameListing> listing)
      : root_(std::move(root)), listing_(std::move(listing)) {}

  // The names are those listed when the game was opened; files added later do not appear, though
  // Resolve looks at the path anew.
  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    names.reserve(listing_.size());
    for (const TGameListing& entry : listing_) names.push_back(entry.name);
    return names;
  }

  std::string Resolve(const std::string& name) override {
    const std::string path = ResolveGameFile(JoinPath(root_, name));
    // The lookup's answer is tested, so a name without a file gives an empty string instead of an
    // unusable path.
    return IsGameFile(path) ? path : std::string();
  }

  bool Read(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& bytes,
            std::string& problem) override {
    TStreamPtr stream = OpenGamePath(path);
    if (!stream) {
      problem = GamePathProblem(path);
      if (problem.empty()) problem = "cannot be opened";
      return false;
    }
    const int64_t size = stream->Size();
    if (size < 0 || size > maxBytes) {
      // The shift turns bytes into MiB: 67108864 >> 20 is 64.
      problem = "is larger than the " + std::to_string(maxBytes >> 20) +
                " MiB a graphics file of the game may have";
      return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // An empty file succeeds without a read, and a short read counts as a failure, so on success
    // `bytes` holds the whole file.
    if (size > 0 && stream->Read(bytes.data(), size) != size) {
      problem = "cannot be read whole";
      return false;
    }
    return true;
  }

  std::string Host(const std::string& path) override { return GameFileHost(path); }

  bool WriteAll(const std::vector<TGameFile>& files, const TWriteCalls& calls,
                std::string& failedPath, std::string& problem) override {
    TFileBatch loose(calls);
    std::map<std::string, std::vector<const TGameFile*>> archives;
    for (const TGameFile& file : files) {
      // A path that exists on the disk is taken as a loose file; a path is split into archive and
      // entry when nothing is found there.
      const std::optional<TArchivePath> split =
          FileType(file.name) == TFileType::None ? SplitArchivePath(file.name) : std::nullopt;
      if (split) {
        archives[split->archive].push_back(&file);
      } else if (loose.Stage(file.name, file.bytes, false) == TFileUpdate::Failed) {
        // errno is saved first because the string assignments that follow may change it.
        const int error = errno;
        failedPath = file.name;
        problem = FileWriteProblem(file.name, error);
        return false;
      }
    }
    for (const auto& [archive, entries] : archives) {
      // `inputs` holds raw pointers into these streams; owning each through unique_ptr keeps its
      // address fixed while the vector grows, and both outlive the call that uses them.
      std::vector<std::unique_ptr<TMemoryStream>> streams;
      std::vector<TArchiveInput> inputs;
      for (const TGameFile* file : entries) {
        streams.push_back(std::make_unique<TMemoryStream>(file->bytes.data(), file->bytes.size()));
        // The entry name is the last path component in capitals, so game/GAME.STN/tiles.mni is put
        // as TILES.MNI.
        inputs.push_back({file->name, UpperCase(ExtractFile(file->name)), streams.back().get()});
      }
      const TArchiveProblem failed = PutArchiveEntries(archive, inputs, calls);
      if (failed) {
        failedPath = failed.path;
        problem = failed.text;
        return false;
      }
    }
    if (loose.PublishAll(failedPath)) return true;
    const int error = errno;
    problem = FileWriteProblem(failedPath, error);
    return false;
  }

 private:
  std::string root_;
  std::vector<TGameListing> listing_;
};

}  // namespace

std::unique_ptr<TGameFiles> OpenGameFiles(const std::string& path, std::string& problem) {
  std::vector<TGameListing> listing;
  if (!ListGameNames(path, listing, problem)) return nullptr;
  return std::make_unique<TLookupGameFiles>(path, std::move(listing));
}

}  // namespace vantor
