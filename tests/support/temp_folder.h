// Temporary folders for tests that touch files. Each is a fresh folder under the system's
// temporary folder, made with mkdtemp so that no two tests and no two test processes (ctest
// runs them in parallel, and two checkouts may test at once) ever share one; it is removed
// with everything in it when it goes out of scope.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/stream.h"

namespace vantor::fixtures {

class TTempFolder {
 public:
  TTempFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / ("vantor-" + TestLabel() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) {
      path_ = pattern;
    } else {
      ADD_FAILURE() << "no temporary folder could be made as " << pattern;
    }
  }
  ~TTempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, without a trailing separator.
  const std::string& Path() const { return path_; }

  // The path of `name` inside the folder. Without a folder it is "", which no file operation
  // accepts, so a failed set-up never writes anywhere else.
  std::string File(const std::string& name) const {
    return path_.empty() ? std::string() : path_ + "/" + name;
  }

  // Makes the folder `name` (and the folders above it) inside this one; gives back its path.
  std::string Folder(const std::string& name) const {
    const std::string path = File(name);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    EXPECT_FALSE(error) << "could not make " << path;
    return path;
  }

  // Writes `bytes` as the file `name` in the folder; gives back its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = File(name);
    EXPECT_TRUE(WriteWholeFile(path, bytes)) << "could not write " << path;
    return path;
  }

 private:
  // The running test's name, or its suite's in SetUpTestSuite, in characters that are safe in
  // a file name: it only helps a person tell left-over folders apart.
  static std::string TestLabel() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::string label = "test";
    if (const ::testing::TestInfo* info = unit.current_test_info()) {
      label = std::string(info->test_suite_name()) + "." + info->name();
    } else if (const ::testing::TestSuite* suite = unit.current_test_suite()) {
      label = suite->name();
    }
    if (label.size() > 64) label.resize(64);
    for (char& c : label) {
      const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
      if (!safe) c = '_';
    }
    return label;
  }

  std::string path_;
};

// Makes `folder` the current folder for its lifetime and then restores the one before. Declare
// it after the TTempFolder it enters, so that it is left before the folder is removed.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& folder) {
    std::error_code error;
    saved_ = std::filesystem::current_path(error);
    std::filesystem::current_path(folder, error);
    if (error) ADD_FAILURE() << "could not enter " << folder;
  }
  ~TCurrentFolder() {
    std::error_code ignored;
    if (!saved_.empty()) std::filesystem::current_path(saved_, ignored);
  }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// The names of the entries of `folder`.
inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The bytes of the file at `path`; none when it cannot be read.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) bytes.clear();
  return bytes;
}

// Makes `path` a file of `size` bytes that reads as zeros and takes next to no disk space (as
// `truncate -s` makes it), for the files too large to be read; false when it cannot.
inline bool WriteSparseFile(const std::string& path, uintmax_t size) {
  if (!WriteWholeFile(path, std::span<const uint8_t>())) return false;
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
}

// 64 GiB: more than any reader may take into memory.
inline constexpr uintmax_t kHugeFileBytes = uintmax_t{64} << 30;

}  // namespace vantor::fixtures
