// The packed archive (STN, VOL): a directory of 20-byte entries, then the packed files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/stream.h"

namespace vantor {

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

struct TExtractResult {
  int written = 0;
  int failed = 0;             // entries that could not be written
  std::string firstFailure;   // name of the first of them
};

// Writes every entry of the directory into `folder` ("" = the current folder): unsafe names
// and empty names are skipped, entries whose offset lies outside the archive are skipped,
// data past the end are written as zeros (up to 64 MiB of zeros; a larger fill fails).
TExtractResult ExtractEntries(TStream& archive, const std::vector<TVantorFileEntry>& entries,
                              const std::string& folder);

// Reads the directory of the archive at `path`, asks `dialogs` once ("Extract all files from
// <file> to folder <programFolder>?") and on OK writes every entry into the current folder
// (the program's folder). Reports entries that could not be written in one message.
void ExtractArchive(const std::string& path, TDialogs& dialogs, const std::string& programFolder);

}  // namespace vantor
