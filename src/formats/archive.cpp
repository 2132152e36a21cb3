/*
 * Reads, checks, builds and unpacks archives made of a directory of fixed slots (name, offset,
 * size) followed by the files' data. No entry count is stored: the first entry's offset tells how
 * many slots there are, and a later slot named by its own number ends the directory early, which
 * is why the layout check refuses such names. For unpacking, the entries from ReadArchiveDirectory
 * go to ExtractEntries, which gets one action per entry from PlanExtraction and gathers a result
 * that the two text functions put into words. WriteArchiveLayout streams data from open sources,
 * while WriteArchive builds the whole archive in memory.
 */
#include "formats/archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "formats/little_endian.h"
#include "platform/path.h"

namespace vantor {

namespace {

// Entries are copied through a buffer of this size.
constexpr int64_t kCopyBlock = int64_t{1} << 20;

// A byte that pads a name to its 12 bytes.
bool IsPadding(char c) {
  return c == '\0' || c == ' ';
}

// Bytes above 127 fail whether char is signed or not: they are either negative or greater than
// '~'.
bool IsPrintableAscii(char c) {
  return c >= ' ' && c <= '~';
}

// The unsigned cast keeps bytes from 128 up from counting as control characters.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// For text of blanks only, `first` is the end and `last` the beginning, so the comparison fails
// and the result is empty.
std::string Trimmed(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
  return first < last ? std::string(first, last) : std::string();
}

// Writes `count` bytes of the archive from its current position, and after the data that
// exist `fill` zero bytes; false when the output falls short.
bool CopyEntry(TStream& archive, TStream& out, int64_t count, int64_t fill,
               std::vector<uint8_t>& buffer) {
  // `buffer` must already hold kCopyBlock bytes unless both counts are 0.
  while (count > 0) {
    const int64_t n = std::min(count, kCopyBlock);
    const int64_t got = std::max<int64_t>(archive.Read(buffer.data(), n), 0);
    // A stream that delivers less than its size promised gives zeros, like any read.
    std::fill(buffer.begin() + got, buffer.begin() + n, uint8_t{0});
    if (out.Write(buffer.data(), n) != n) return false;
    count -= n;
  }
  // The buffer still holds the last block of data, so it is cleared once before the zeros are
  // written from it.
  if (fill > 0) std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  while (fill > 0) {
    const int64_t n = std::min(fill, kCopyBlock);
    if (out.Write(buffer.data(), n) != n) return false;
    fill -= n;
  }
  return true;
}

}  // namespace

// Moves the stream on by one slot of 20 bytes: 12 of name, then two 32-bit values. Trimming
// removes the zero bytes or blanks that pad the name.
std::unique_ptr<TVantorFileEntry> ReadFileEntry(TStream* stream) {
  if (!stream) return nullptr;
  auto entry = std::make_unique<TVantorFileEntry>();
  entry->Name = Trimmed(stream->ReadString(kArchiveNameBytes));
  entry->Offset = stream->ReadInt();
  entry->Size = stream->ReadInt();
  return entry;
}

// Starts at the stream's current position, so the caller has to place it at the directory.
std::vector<TVantorFileEntry> ReadArchiveDirectory(TStream& archive) {
  std::vector<TVantorFileEntry> entries;
  entries.push_back(*ReadFileEntry(&archive));
  // The first file's data are taken to begin right after the directory.
  const int32_t slots = entries.front().Offset / kArchiveEntryBytes;
  // Slot 0 is already read. An offset of 60 with slots of 20 bytes means two more; an offset below
  // 40, negative ones included, means none.
  for (int32_t i = 1; i < slots; ++i) {
    // A slot beyond the end of the archive would read as an empty entry, which extracts
    // nothing, and so would every slot after it.
    if (archive.Pos() >= archive.Size()) break;
    auto entry = ReadFileEntry(&archive);
    // The slot that carries its own number ends the directory.
    if (entry->Name == std::to_string(i)) break;
    // Entries with empty names are kept too, so an entry's index stays its slot number.
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// Leaves the stream at position 0 whatever the answer, ready for ReadArchiveDirectory.
bool IsPlausibleArchive(TStream& archive) {
  const int64_t size = archive.Size();
  archive.Seek(0);
  // Read raw and not through ReadFileEntry, whose trimming would hide control bytes from the test
  // below.
  std::string nameBytes = archive.ReadString(kArchiveNameBytes);
  int32_t offset = archive.ReadInt();
  int32_t length = archive.ReadInt();
  const int32_t directoryBytes = offset;
  // The directory must hold at least one slot, consist of whole slots and fit into the archive.
  bool plausible = directoryBytes >= kArchiveEntryBytes &&
                   directoryBytes % kArchiveEntryBytes == 0 && directoryBytes <= size;
  const int32_t slots = directoryBytes / kArchiveEntryBytes;
  // The slots are those ReadArchiveDirectory reads: the directory lies within the archive, so
  // only the slot that carries its own number ends them early.
  for (int32_t i = 1; plausible; ++i) {
    // Only padding at the end is left out, so a zero byte inside a name fails the test, while a
    // name of nothing but padding passes.
    const auto padding = std::find_if_not(nameBytes.rbegin(), nameBytes.rend(), IsPadding).base();
    const bool printable = std::all_of(nameBytes.begin(), padding, IsPrintableAscii);
    // Added in 64 bits, since two large 32-bit values would overflow.
    const bool inside = offset >= 0 && length >= 0 && int64_t{offset} + length <= size;
    // An entry without data may carry any offset from 0 up to the archive's size, even one inside
    // the directory.
    const bool clearOfDirectory = length == 0 || offset >= directoryBytes;
    plausible = printable && inside && clearOfDirectory;
    // `i` is the number of slots read so far; stopping here keeps the file data from being read as
    // a slot.
    if (i >= slots) break;
    nameBytes = archive.ReadString(kArchiveNameBytes);
    offset = archive.ReadInt();
    length = archive.ReadInt();
    if (Trimmed(nameBytes) == std::to_string(i)) break;
  }
  archive.Seek(0);
  return plausible;
}

// The answer is the rest of a sentence that starts with the name; empty means that the name can be
// used.
std::string EntryNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > kArchiveNameBytes) return "is longer than 12 bytes";
  if (!std::all_of(name.begin(), name.end(), IsPrintableAscii)) {
    return "holds a byte that is not printable ASCII";
  }
  if (name.find_first_of("/\\:") != std::string_view::npos) return "holds /, \\ or :";
  if (name.find_first_not_of('.') == std::string_view::npos) return "is made of dots only";
  // The reader trims names, so such a blank would be lost and the file would come back under
  // another name.
  if (name.front() == ' ' || name.back() == ' ') return "begins or ends with a blank";
  return {};
}

// One slot is needed beyond the entries for the end mark, so 3 slots take at most 2 entries. Like
// EntryNameProblem it returns the rest of a sentence, or nothing when the layout works.
std::string ArchiveLayoutProblem(const std::vector<TArchiveWriteEntry>& entries, int slots) {
  // The entries and the slot that ends the directory.
  if (slots < 1 || entries.size() + 1 > static_cast<size_t>(slots)) {
    return "is full (" + std::to_string(std::max(slots, 0)) + " slots)";
  }
  int64_t end = int64_t{slots} * kArchiveEntryBytes;
  for (size_t k = 0; k < entries.size(); ++k) {
    // The reader ends the directory at a slot named by its own number.
    if (k > 0 && entries[k].name == std::to_string(k)) {
      return "slot " + std::to_string(k) + " would end the directory: an entry there may not be " +
             "named " + entries[k].name;
    }
    end += std::max<int64_t>(entries[k].size, 0);
  }
  // `end` is the position after the last byte. No entry's offset or size exceeds it, so this one
  // test covers the 32-bit fields of all of them.
  if (end > INT32_MAX) return "would be larger than 2 GiB, more than an archive's offsets reach";
  return {};
}

// Nothing is written when the layout has a problem. A failure later on returns false with part of
// the archive already in `out`.
bool WriteArchiveLayout(TStream& out, const std::vector<TArchiveWriteEntry>& entries, int slots) {
  if (!ArchiveLayoutProblem(entries, slots).empty()) return false;
  // Zeroed beforehand, so short names are padded and the slots after the end mark stay empty
  // without further work.
  std::vector<uint8_t> directory(static_cast<size_t>(slots) * kArchiveEntryBytes, 0);
  auto putSlot = [&directory](size_t slot, const std::string& name, int64_t offset, int64_t size) {
    uint8_t* at = directory.data() + slot * kArchiveEntryBytes;
    // Limited to the name field, as a longer name would run into the offset.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kArchiveNameBytes), at);
    for (int k = 0; k < 4; ++k) {
      // Lowest byte first: an offset of 0x1234 is stored as 34 12 00 00.
      at[12 + k] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * k));
      at[16 + k] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
    }
  };
  // The first data follow the directory directly; the reader divides this offset by the slot size
  // to find the number of slots.
  int64_t offset = static_cast<int64_t>(directory.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const int64_t size = std::max<int64_t>(entries[k].size, 0);
    putSlot(k, entries[k].name, offset, size);
    offset += size;
  }
  // The end mark, named by its own slot number; the layout check has made sure there is room for
  // it.
  putSlot(entries.size(), std::to_string(entries.size()), 0, 0);
  if (out.Write(directory.data(), static_cast<int64_t>(directory.size())) !=
      static_cast<int64_t>(directory.size())) {
    return false;
  }
  std::vector<uint8_t> buffer;
  for (const TArchiveWriteEntry& entry : entries) {
    int64_t left = std::max<int64_t>(entry.size, 0);
    // An entry without data needs no source, so this comes before the test for one.
    if (left == 0) continue;
    if (!entry.source || entry.source->Seek(entry.offset) != entry.offset) return false;
    if (buffer.empty()) buffer.resize(static_cast<size_t>(kCopyBlock));
    while (left > 0) {
      const int64_t n = std::min(left, kCopyBlock);
      // A short read is a failure here, unlike in CopyEntry: the directory already written
      // promises the full size.
      if (entry.source->Read(buffer.data(), n) != n) return false;
      if (out.Write(buffer.data(), n) != n) return false;
      left -= n;
    }
  }
  return true;
}

// Gives exactly one action per entry in the same order, which ExtractEntries relies on when it
// looks up both by one index.
std::vector<TEntryAction> PlanExtraction(const std::vector<TVantorFileEntry>& entries,
                                         int64_t archiveSize) {
  std::vector<TEntryAction> plan;
  plan.reserve(entries.size());
  // One allowance of zero bytes for the whole archive, not for each entry. Only entries planned as
  // Write use it up, so a smaller one can still fit after another was refused.
  int64_t fillLeft = kMaxZeroFill;
  for (const auto& entry : entries) {
    if (entry.Name.empty()) {
      plan.push_back(TEntryAction::SkipEmptyName);
    } else if (!IsPlainFileName(entry.Name)) {
      plan.push_back(TEntryAction::SkipUnsafeName);
    } else if (entry.Offset < 0 || entry.Offset > archiveSize) {
      plan.push_back(TEntryAction::SkipOffset);
    } else {
      // The part of the entry beyond the archive's end: with 1000 bytes, an offset of 900 and a
      // size of 150, 100 bytes exist and 50 are filled. A negative size gives 0.
      const int64_t fill = std::max<int64_t>(entry.Size - (archiveSize - entry.Offset), 0);
      if (fill > fillLeft) {
        plan.push_back(TEntryAction::SkipFill);
      } else {
        fillLeft -= fill;
        plan.push_back(TEntryAction::Write);
      }
    }
  }
  return plan;
}

// A failure of one entry is counted and the next one tried; only a disk failure ends the loop,
// with the entry and the error noted in the result.
TExtractResult ExtractEntries(TStream& archive, const std::vector<TVantorFileEntry>& entries,
                              const std::string& folder, const TExtractOptions& options) {
  TExtractResult result;
  auto failed = [&result](const std::string& name) {
    if (result.failed++ == 0) result.firstFailure = name;
  };
  std::vector<std::string> keep;
  keep.reserve(options.keep.size());
  // Both sides are put in upper case, so a kept name matches in any mix of cases.
  for (const std::string& name : options.keep) keep.push_back(UpperCase(name));
  const TWriteCalls& calls = options.calls ? *options.calls : SystemWriteCalls();
  const int64_t archiveSize = std::max<int64_t>(archive.Size(), 0);
  const std::vector<TEntryAction> plan = PlanExtraction(entries, archiveSize);
  std::vector<uint8_t> buffer;
  for (size_t k = 0; k < entries.size(); ++k) {
    const TVantorFileEntry& entry = entries[k];
    // Passed over without being counted as a failure, unlike the other skipped entries.
    if (plan[k] == TEntryAction::SkipEmptyName) continue;
    if (plan[k] != TEntryAction::Write) {
      failed(entry.Name);
      continue;
    }
    if (std::find(keep.begin(), keep.end(), UpperCase(entry.Name)) != keep.end()) {
      result.kept.push_back(entry.Name);
      continue;
    }
    auto out = TFileReplacement::Open(JoinPath(folder, entry.Name), calls);
    if (!out) {
      failed(entry.Name);
      ++result.notCreated;
      if (IsDiskFailure(errno)) {
        result.stoppedAt = entry.Name;
        result.stopError = errno;
        break;
      }
      continue;
    }
    const int64_t size = std::max<int32_t>(entry.Size, 0);
    // Not negative, because the plan lets only offsets within the archive through. The rest of
    // `size` goes to CopyEntry as zeros.
    const int64_t present = std::min(size, archiveSize - entry.Offset);
    // Allocated once, at the first entry that has data, and shared by the later ones.
    if (buffer.empty() && size > 0) buffer.resize(static_cast<size_t>(kCopyBlock));
    // Each entry seeks for itself, so the data may lie in any order and even overlap.
    bool ok = archive.Seek(entry.Offset) == entry.Offset;
    ok = ok && CopyEntry(archive, *out, present, size - present, buffer);
    // A file not committed is removed, and the old one stays.
    if (ok && out->Commit()) {
      ++result.written;
      continue;
    }
    failed(entry.Name);
    if (out->Failed() || IsDiskFailure(errno)) {
      // The disk refused the data: every later entry would meet the same.
      result.stoppedAt = entry.Name;
      result.stopError = errno;
      break;
    }
  }
  return result;
}

std::string ExtractFailureText(const TExtractResult& result) {
  if (!result.stoppedAt.empty()) {
    std::string text = EscapedName(result.stoppedAt) + " could not be written";
    if (result.stopError != 0) {
      std::string reason = std::strerror(result.stopError);
      // The system's text stands in the middle of a sentence here, so a capital at its start is
      // lowered.
      if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] += 'a' - 'A';
      text += " (" + reason + ")";
    }
    text += ", so the extraction stopped there; " + std::to_string(result.written) +
            (result.written == 1 ? " file was written" : " files were written");
    // `failed` includes the entry that stopped the run, hence the 1 taken off: a count of 2 reads
    // as "before it 1 file".
    if (result.failed > 1) {
      text += "; before it " + std::to_string(result.failed - 1) +
              (result.failed == 2 ? " file" : " files") +
              " could not be written, the first: " + EscapedName(result.firstFailure);
    }
    return text;
  }
  if (result.failed <= 0) return {};
  if (result.failed == 1) return "1 file could not be written: " + EscapedName(result.firstFailure);
  return std::to_string(result.failed) +
         " files could not be written, the first: " + EscapedName(result.firstFailure);
}

std::string ExtractKeptText(const TExtractResult& result) {
  if (result.kept.empty()) return {};
  std::string names;
  for (const std::string& name : result.kept) {
    if (!names.empty()) names += ", ";
    names += EscapedName(name);
  }
  return (result.kept.size() == 1 ? std::string("1 file was not extracted because it would")
                                  : std::to_string(result.kept.size()) +
                                        " files were not extracted because they would") +
         " replace files of this program: " + names;
}

// Writes no end mark and checks no layout. `slots` can only enlarge the directory: 2 files with 5
// slots give 100 bytes, the last 60 of them zero.
std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots) {
  const size_t slotCount = std::max(files.size(), static_cast<size_t>(std::max(slots, 0)));
  std::vector<uint8_t> out;
  int64_t offset = static_cast<int64_t>(slotCount) * kArchiveEntryBytes;
  for (const auto& file : files) {
    // Cut and then padded to exactly the field's length, since any other length would shift all
    // that follows.
    std::string name = file.name.substr(0, kArchiveNameBytes);
    name.resize(kArchiveNameBytes, '\0');
    out.insert(out.end(), name.begin(), name.end());
    AppendInt(out, static_cast<int32_t>(offset));
    AppendInt(out, static_cast<int32_t>(file.data.size()));
    offset += static_cast<int64_t>(file.data.size());
  }
  // Fills the unused slots before any data are added, so the first file lands at the offset
  // already written for it.
  out.resize(slotCount * kArchiveEntryBytes, 0);
  for (const auto& file : files) out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

}  // namespace vantor
