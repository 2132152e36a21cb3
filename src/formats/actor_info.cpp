#include "formats/actor_info.h"

#include <algorithm>

#include "formats/game_folder.h"
#include "formats/little_endian.h"

namespace vantor {

namespace {

// Rows may overlap, so the frames of all rows together can exceed the file many times over;
// a file whose rows need more than this many bytes of entries is refused.
constexpr int64_t kMaxEntryBytes = int64_t{256} * 1024 * 1024;

int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

uint16_t Word16At(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads `count` bytes; those the stream does not deliver are 0.
void ReadPadded(TStream& stream, std::vector<uint8_t>& bytes, int64_t count) {
  bytes.assign(static_cast<size_t>(count), 0);
  if (count > 0) stream.Read(bytes.data(), count);
}

TLoaded<TImageInfo> LoadImageInfoFrom(TStream& stream, const std::string& sourceName) {
  TLoaded<TImageInfo> loaded;
  const int64_t size = stream.Size();
  if (size < 0 || size % 2 != 0) return loaded;

  auto info = std::make_unique<TImageInfo>();
  info->FCount = stream.ReadShort();
  const int rows = info->FCount;
  info->FOffsets.resize(static_cast<size_t>(rows));
  info->FImageEntries.resize(static_cast<size_t>(rows));
  if (rows == 0) {
    loaded.value = std::move(info);
    return loaded;
  }

  // The first word is the row count and the first row's offset at once.
  info->FOffsets[0] = info->FCount;
  std::vector<uint8_t> bytes;
  ReadPadded(stream, bytes, 2 * static_cast<int64_t>(rows - 1));
  for (int i = 1; i < rows; ++i) {
    info->FOffsets[static_cast<size_t>(i)] = Word16At(&bytes[2 * static_cast<size_t>(i - 1)]);
  }

  // The frame count of a row is the gap to the next row's offset (or to the end of the file
  // for the last row) in 4-word entries, kept in 16 bits as the file's own reader does.
  // Only the entries that begin inside the file are kept: the rest would read as zeros.
  std::vector<int64_t> kept(static_cast<size_t>(rows), 0);
  int bigRows = 0;
  int64_t totalEntries = 0;
  for (int i = 0; i < rows; ++i) {
    const int64_t offset = info->FOffsets[static_cast<size_t>(i)];
    const int64_t next =
        i + 1 < rows ? int64_t{info->FOffsets[static_cast<size_t>(i) + 1]} : size / 2;
    // The difference is taken in signed 32 bits (it wraps only for files of 4 GiB or more).
    const auto n = static_cast<uint16_t>(static_cast<int32_t>(next - offset) / kImageEntryWords);
    if (n > 255 && bigRows++ < kMaxOverlongRowIssues) {
      loaded.issues.push_back({TLoadIssueKind::InfoRowOverlong, sourceName, i, n, 0});
    }
    const int64_t start = 2 * static_cast<int64_t>(offset);
    const int64_t inFile =
        start < size ? (size - start + kImageEntryBytes - 1) / kImageEntryBytes : 0;
    kept[static_cast<size_t>(i)] = std::min<int64_t>(n, inFile);
    totalEntries += kept[static_cast<size_t>(i)];
    if (totalEntries * kImageEntryBytes > kMaxEntryBytes) {
      loaded.issues.push_back({TLoadIssueKind::InfoTooLarge, sourceName, 0, 0, 0});
      return loaded;
    }
  }

  for (int i = 0; i < rows; ++i) {
    const int64_t count = kept[static_cast<size_t>(i)];
    auto& row = info->FImageEntries[static_cast<size_t>(i)];
    if (count == 0) continue;
    stream.Seek(2 * static_cast<int64_t>(info->FOffsets[static_cast<size_t>(i)]));
    ReadPadded(stream, bytes, count * kImageEntryBytes);
    row.resize(static_cast<size_t>(count));
    for (int64_t f = 0; f < count; ++f) {
      const uint8_t* p = &bytes[static_cast<size_t>(f * kImageEntryBytes)];
      row[static_cast<size_t>(f)] = {Word16At(p), Word16At(p + 2), Int32At(p + 4)};
    }
  }
  loaded.value = std::move(info);
  return loaded;
}

}  // namespace

std::unique_ptr<TVantorImageEntry> ReadImageEntry(TStream* stream) {
  if (!stream) return nullptr;
  auto entry = std::make_unique<TVantorImageEntry>();
  entry->FHeight = stream->ReadShort();
  entry->FWidth = stream->ReadShort();
  entry->FOffset = stream->ReadInt();
  return entry;
}

TLoaded<TImageInfo> LoadImageInfo(TStream& stream, const std::string& sourceName) {
  return LoadImageInfoFrom(stream, sourceName);
}

TLoaded<TImageInfo> LoadImageInfo(const std::string& path) {
  auto stream = OpenGamePath(path);
  if (!stream) return {};
  return LoadImageInfoFrom(*stream, path);
}

std::vector<uint8_t> WriteActorInfo(const std::vector<std::vector<TVantorImageEntry>>& rows) {
  std::vector<uint8_t> out;
  // The offset table is as many words long as there are rows, so the first row begins at
  // word offset rows.size().
  size_t offset = rows.size();
  if (rows.empty()) AppendWord(out, 0);
  for (const auto& row : rows) {
    AppendWord(out, static_cast<uint16_t>(offset));
    offset += kImageEntryWords * row.size();
  }
  for (const auto& row : rows) {
    for (const auto& entry : row) {
      AppendWord(out, entry.FHeight);
      AppendWord(out, entry.FWidth);
      AppendInt(out, entry.FOffset);
    }
  }
  return out;
}

}  // namespace vantor
