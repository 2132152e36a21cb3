// A unique scratch folder per test, removed with everything in it when the test ends, and a
// guard that makes a folder current for the length of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/stream.h"

namespace vantor::fixtures {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = "/tmp/vantor-formats-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TTempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes `bytes` as the file `name` in the folder and gives back its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = File(name);
    WriteWholeFile(path, bytes);
    return path;
  }

 private:
  std::string path_;
};

// The names of the entries of `folder`.
inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& folder) : saved_(CurrentDir()) { ChangeDir(folder); }
  ~TCurrentFolder() { ChangeDir(saved_); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::string saved_;
};

}  // namespace vantor::fixtures
