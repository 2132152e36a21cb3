// Any byte sequence as an archive opened by the viewer: ExtractArchive with a scripted
// confirmation, into a scratch current folder. Cancel writes nothing; OK writes only plain
// files named by the directory, inside the current folder, and leaves the files beside it
// alone.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/extract.h"
#include "formats/archive.h"
#include "fuzz/fuzz_util.h"
#include "platform/path.h"
#include "support/scripted_input.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kSentinel = {'k', 'e', 'e', 'p'};

// root/ holds the archive, a sentinel file and out/, the current folder while the archive
// is extracted.
const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "vantor-fuzz-extract-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    fs::create_directory(fs::path(pattern) / "out");
    return fs::path(pattern);
  }();
  return root;
}

// Makes `folder` current for its lifetime; the fuzzer's own relative paths (corpus,
// artifacts) keep working between inputs.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const fs::path& folder) : saved_(fs::current_path()) {
    if (chdir(folder.c_str()) != 0) std::abort();
  }
  ~TCurrentFolder() {
    if (chdir(saved_.c_str()) != 0) std::abort();
  }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  fs::path saved_;
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void Empty(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const fs::path& root = Root();
  const fs::path out = root / "out";
  const std::string archive = (root / "ARCHIVE.STN").string();
  Empty(out);
  if (!WriteWholeFile(archive, std::span<const uint8_t>(data, size))) std::abort();
  if (!WriteWholeFile((root / "SENTINEL.MNI").string(), kSentinel)) std::abort();
  const std::set<std::string> before = Names(root);

  for (const bool answer : {false, true}) {
    TScriptedDialogs dialogs;
    dialogs.confirmAnswers.push_back(answer);
    {
      const TCurrentFolder inOut(out);
      ExtractArchive(archive, dialogs, "caption", out.string());
    }
    if (dialogs.shown.empty() || dialogs.shown.front().kind != "confirm") std::abort();
    if (dialogs.shown.front().text !=
        "Extract all files from ARCHIVE.STN to folder " + out.string() + "?")
      std::abort();
    if (!answer && !fs::is_empty(out)) std::abort();
  }

  // Nothing appeared or changed beside the current folder.
  if (Names(root) != before) std::abort();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile((root / "SENTINEL.MNI").string(), bytes) || bytes != kSentinel) std::abort();
  if (fs::file_size(archive) != size) std::abort();

  // Every file written is a plain file that the directory names.
  TMemoryStream stream(data, size);
  std::set<std::string> named;
  for (const auto& entry : ReadArchiveDirectory(stream)) named.insert(entry.Name);
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
    if (!IsPlainFileName(name) || named.count(name) == 0) std::abort();
  }
  return 0;
}
