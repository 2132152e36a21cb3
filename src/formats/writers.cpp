/*
 * Packs named byte blobs into one buffer: a directory of 20-byte entries, then the contents in the
 * same order.
 */
#include "formats/writers.h"

#include <algorithm>

#include "formats/little_endian.h"

namespace vantor {

std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots) {
  const size_t slotCount = std::max(files.size(), static_cast<size_t>(std::max(slots, 0)));
  std::vector<uint8_t> out;
  // With 4 slots, files of 5 and 7 bytes get offsets 80 and 85.
  int64_t offset = static_cast<int64_t>(slotCount) * 20;
  for (const auto& file : files) {
    std::string name = file.name.substr(0, 12);
    name.resize(12, '\0');
    out.insert(out.end(), name.begin(), name.end());
    AppendInt(out, static_cast<int32_t>(offset));
    AppendInt(out, static_cast<int32_t>(file.data.size()));
    offset += static_cast<int64_t>(file.data.size());
  }
  // Padding has to precede the data, or unused slots would make the stored offsets wrong.
  out.resize(slotCount * 20, 0);
  for (const auto& file : files) out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

}  // namespace vantor
