#include "formats/writers.h"

#include <algorithm>

namespace vantor {

namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutInt(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width,
                                const std::vector<TVantorActorStruct>& actors,
                                const std::vector<uint16_t>& cells) {
  return WriteLevel(backdrop, music, width, static_cast<uint16_t>(3 * actors.size()), actors,
                    cells);
}

std::vector<uint8_t> WriteLevel(uint8_t backdrop, uint8_t music, uint16_t width, uint16_t actorSize,
                                std::span<const TVantorActorStruct> actors,
                                std::span<const uint16_t> cells) {
  std::vector<uint8_t> out;
  // One byte more, for a file that ends in half a word.
  out.reserve(6 + 6 * actors.size() + 2 * cells.size() + 1);
  out.push_back(backdrop);
  out.push_back(music);
  PutWord(out, width);
  PutWord(out, actorSize);
  for (const auto& actor : actors) {
    PutWord(out, actor.ActorType);
    PutWord(out, actor.PosX);
    PutWord(out, actor.PosY);
  }
  for (uint16_t cell : cells) PutWord(out, cell);
  return out;
}

std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots) {
  const size_t slotCount = std::max(files.size(), static_cast<size_t>(std::max(slots, 0)));
  std::vector<uint8_t> out;
  int64_t offset = static_cast<int64_t>(slotCount) * 20;
  for (const auto& file : files) {
    std::string name = file.name.substr(0, 12);
    name.resize(12, '\0');
    out.insert(out.end(), name.begin(), name.end());
    PutInt(out, static_cast<int32_t>(offset));
    PutInt(out, static_cast<int32_t>(file.data.size()));
    offset += static_cast<int64_t>(file.data.size());
  }
  out.resize(slotCount * 20, 0);
  for (const auto& file : files) out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

std::vector<uint8_t> WriteActorInfo(const std::vector<std::vector<TVantorImageEntry>>& rows) {
  std::vector<uint8_t> out;
  // The offset table is as many words long as there are rows, so the first row begins at
  // word offset rows.size(); every entry is 4 words.
  size_t offset = rows.size();
  if (rows.empty()) PutWord(out, 0);
  for (const auto& row : rows) {
    PutWord(out, static_cast<uint16_t>(offset));
    offset += 4 * row.size();
  }
  for (const auto& row : rows) {
    for (const auto& entry : row) {
      PutWord(out, entry.FHeight);
      PutWord(out, entry.FWidth);
      PutInt(out, entry.FOffset);
    }
  }
  return out;
}

}  // namespace vantor
