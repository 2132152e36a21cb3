// The packed archive (STN, VOL): a directory of 20-byte entries, then the packed files. Its
// reader, its extraction and its writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor {

// A directory entry: the name in 12 bytes, padded, then the offset and the size of the data
// as little-endian double words. The first entry's offset is where the data begin, so it
// tells how many slots the directory has.
inline constexpr int kArchiveNameBytes = 12;
inline constexpr int kArchiveEntryBytes = kArchiveNameBytes + 4 + 4;

struct TVantorFileEntry {
  std::string Name;  // trimmed of characters of code 32 or less at both ends
  int32_t Offset = 0;
  int32_t Size = 0;
};

// Reads the next 20 bytes as one directory entry; null only when `stream` is null.
std::unique_ptr<TVantorFileEntry> ReadFileEntry(TStream* stream);

// The directory as extraction reads it: slot count from the first entry, the stop rule,
// and no slot read beyond the end of the archive.
std::vector<TVantorFileEntry> ReadArchiveDirectory(TStream& archive);

// True when the directory at the start of `archive` is one an archive holds: a first offset
// that is a positive multiple of 20 within the archive; in every slot that ReadArchiveDirectory
// reads, a name of printable ASCII characters followed only by its padding (zero bytes or
// blanks), and data that lie within the archive, after the directory when there are any.
// A slot that ends the directory, as the one after the last entry that names the entry
// count, is not tested. Leaves `archive` at its start. Extraction itself does not ask this:
// the tool refuses, before anything else, a file that fails it.
bool IsPlausibleArchive(TStream& archive);

// The directory slots of the game's own archives (4000 bytes before the first data).
inline constexpr int kGameArchiveSlots = 200;

// Why `name` cannot be an entry's name, in a few words ("is longer than 12 bytes"); empty
// when it can: 1 to 12 bytes of printable ASCII, neither beginning nor ending with a blank
// (the reader trims them), without "/", "\\" or ":", and not made of dots only.
std::string EntryNameProblem(std::string_view name);

// An entry of an archive to write: its name and `size` bytes of `source` from `offset`.
struct TArchiveWriteEntry {
  std::string name;
  TStream* source = nullptr;
  int64_t offset = 0;
  int64_t size = 0;
};

// Why `entries` cannot be written as an archive of `slots` directory slots ("is full (3
// slots)", "would be larger than 2 GiB", "slot 3 would end the directory: an entry there may
// not be named 3"); empty when they can.
std::string ArchiveLayoutProblem(const std::vector<TArchiveWriteEntry>& entries, int slots);

// Writes the archive as the game's own are laid out: `slots` slots of 20 bytes, the entries
// in order, then the slot that ends the directory (the entry count as its name, offset 0,
// size 0), the other slots zero bytes; then the data back to back in directory order from
// the end of the directory. False when ArchiveLayoutProblem finds a problem, a source gives
// fewer bytes than its entry's size, or the output falls short.
bool WriteArchiveLayout(TStream& out, const std::vector<TArchiveWriteEntry>& entries, int slots);

struct TExtractResult {
  int written = 0;
  int failed = 0;            // entries that could not be written
  std::string firstFailure;  // name of the first of them
  int notCreated = 0;        // of them, those whose file could not be created (no right to write)
  // The entry whose writing failed part-way (a full disk), which ended the extraction: no
  // entry after it was tried. Empty when none did; `stopError` is the errno.
  std::string stoppedAt = {};
  int stopError = 0;
  // Entries left out because the folder's file of that name is one extraction must not
  // replace (TExtractOptions::keep), in directory order.
  std::vector<std::string> kept = {};
};

struct TExtractOptions {
  // File names, compared ignoring ASCII case, that are never written: the program's own
  // files when extracting into its folder.
  std::vector<std::string> keep;
  const TWriteCalls* calls = &SystemWriteCalls();
};

// Data past the end of the archive are written as zero bytes, but one extraction writes at
// most this many of them.
inline constexpr int64_t kMaxZeroFill = int64_t{64} * 1024 * 1024;

// What extraction does with one entry of the directory.
enum class TEntryAction {
  Write,
  SkipEmptyName,   // an empty slot: not a failure
  SkipUnsafeName,  // not a plain file name
  SkipOffset,      // the offset lies before the start or past the end of the archive
  SkipFill,        // the zero bytes past the end would exceed what is left of kMaxZeroFill
};

// Decides, in directory order, what extraction does with each entry of an archive of
// `archiveSize` bytes. Every entry that is skipped, except an empty slot, is one that could
// not be written.
std::vector<TEntryAction> PlanExtraction(const std::vector<TVantorFileEntry>& entries,
                                         int64_t archiveSize);

// Writes every entry of the directory into `folder` ("" = the current folder): unsafe names
// and empty names are skipped, entries whose offset lies outside the archive are skipped,
// data past the end are written as zeros (up to 64 MiB of zeros; a larger fill fails).
// Which entries are written is what PlanExtraction decides; names in `options.keep` are left
// out. Each file replaces the old one whole (platform/file_replace.h): a link of that name
// is replaced, never written through, and a folder or other special file in the way is not
// touched (the entry could not be created). An entry whose writing fails part-way leaves
// the old file as it was and stops the extraction.
TExtractResult ExtractEntries(TStream& archive, const std::vector<TVantorFileEntry>& entries,
                              const std::string& folder, const TExtractOptions& options = {});

// The one message about the entries that could not be written ("" when there are none),
// for example "2 files could not be written, the first: A1.MNI", or for an extraction that
// stopped "A1.MNI could not be written (no space left on device), so the extraction stopped
// there; 3 files were written".
std::string ExtractFailureText(const TExtractResult& result);
// The one message about the entries left out as the program's own files ("" when there are
// none), for example "2 files were not extracted because they would replace files of this
// program: VANTOR-TOOL, OBJECTS.PNG".
std::string ExtractKeptText(const TExtractResult& result);

// For the fixtures of the tests and make-demo: an archive with `slots` directory slots (at
// least files.size()), the files' data back to back after them in directory order; unused
// slots are zero.
struct TArchiveFile {
  std::string name;  // up to 12 bytes, padded with zero bytes
  std::vector<uint8_t> data;
};
std::vector<uint8_t> WriteArchive(const std::vector<TArchiveFile>& files, int slots);

}  // namespace vantor
