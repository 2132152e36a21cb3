// Shared pieces of the fuzz targets: splitting one input into several files, and a scratch
// folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace vantor::fuzz {

// A stream that takes every byte written to it and keeps only the count, for outputs whose
// content the target does not look at.
class TSinkStream final : public TStream {
 public:
  bool Eof() override { return true; }
  int64_t Pos() override { return written; }
  int64_t Size() override { return written; }
  int64_t Seek(int64_t) override { return written; }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    if (count <= 0) return 0;
    written += count;
    return count;
  }
  int64_t written = 0;
};

// Splits the input into `n` parts: each part but the last is preceded by a 16-bit
// little-endian length (cut to what is left).
inline std::vector<std::vector<uint8_t>> SplitInput(const uint8_t* data, size_t size, int n) {
  std::vector<std::vector<uint8_t>> parts;
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    size_t length = size - pos;
    if (i + 1 < n) {
      if (size - pos >= 2) {
        length = data[pos] | (data[pos + 1] << 8);
        pos += 2;
      } else {
        length = 0;
        pos = size;
      }
      if (length > size - pos) length = size - pos;
    }
    parts.emplace_back(data + pos, data + pos + length);
    pos += length;
  }
  return parts;
}

// A scratch folder made once per process, emptied on every call.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
  return folder;
}

}  // namespace vantor::fuzz
