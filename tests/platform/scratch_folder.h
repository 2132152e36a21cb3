// A temporary folder for file tests, removed with its contents at the end of the test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vantor {

class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor_test_XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

}  // namespace vantor
