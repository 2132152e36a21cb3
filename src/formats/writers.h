// The archive writer: fixtures of the tests and make-demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive.h"

namespace vantor {

struct TArchiveFile {
  std::string name;  // up to 12 bytes, padded with zero bytes
  std::vector<uint8_t> data;
};
// An archive with `slots` directory slots (at least files.size()); unused slots are zero.
std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots);

}  // namespace vantor
