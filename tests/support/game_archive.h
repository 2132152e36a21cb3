// Archives laid out by hand as the game lays out its own, for the tests of what the programs
// write into archives: `slots` directory slots of 20 bytes; the entries in order (an entry
// without a name leaves its slot zero bytes); then, when asked, the slot that names the entry
// count, offset 0 and size 0; the other slots zero; the data back to back after the
// directory. Built from those facts alone, not by the writer under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::fixtures {

struct TGameEntry {
  std::string name;
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> GameArchive(const std::vector<TGameEntry>& entries, int slots = 200,
                                        bool countSlot = true) {
  std::vector<uint8_t> bytes(static_cast<size_t>(slots) * 20, 0);
  auto putInt = [&bytes](size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
  };
  uint32_t offset = static_cast<uint32_t>(bytes.size());
  size_t slot = 0;
  int named = 0;
  std::vector<uint8_t> data;
  for (const TGameEntry& entry : entries) {
    if (!entry.name.empty()) {
      std::copy(entry.name.begin(), entry.name.end(), bytes.begin() + 20 * slot);
      putInt(20 * slot + 12, offset);
      putInt(20 * slot + 16, static_cast<uint32_t>(entry.data.size()));
      offset += static_cast<uint32_t>(entry.data.size());
      data.insert(data.end(), entry.data.begin(), entry.data.end());
      ++named;
    }
    ++slot;
  }
  if (countSlot) {
    const std::string count = std::to_string(named);
    std::copy(count.begin(), count.end(), bytes.begin() + 20 * slot);
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// Bytes that tell files apart: `size` bytes from `seed` on.
inline std::vector<uint8_t> Filler(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

}  // namespace vantor::fixtures
