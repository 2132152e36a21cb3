// Archives written as files: a new one, and the entries of one put, removed and renamed. Each
// writes the whole new archive to a temporary file in the archive's folder and renames it
// over the old one (platform/file_replace.h), laid out as WriteArchiveLayout lays them out
// with the old archive's slot count (kGameArchiveSlots for a new one). On any refusal or
// failure the old archive stays as it was and no temporary file is left.
#pragma once

#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor {

// What stopped an archive command: the path the problem is about, as the caller spelled it,
// and the problem in a few words. Empty `text` when the command did its work.
struct TArchiveProblem {
  std::string path;
  std::string text;
  explicit operator bool() const { return !text.empty(); }
};

// A file for an archive: the path it was read from, for messages, its entry name, and the
// stream of its bytes (all of them, from the start).
struct TArchiveInput {
  std::string path;
  std::string name;
  TStream* stream = nullptr;
};

// The entry name of the file `path`: its file name in upper case.
std::string EntryNameOf(const std::string& path);

// A new archive at `out` of `inputs`, in the order given.
TArchiveProblem CreateArchiveFile(const std::string& out, const std::vector<TArchiveInput>& inputs,
                                  const TWriteCalls& calls = SystemWriteCalls());
// Each input replaces the entry of its name (ignoring ASCII case) in its slot, or, if the
// archive has none, is appended after the last entry.
TArchiveProblem PutArchiveEntries(const std::string& archive,
                                  const std::vector<TArchiveInput>& inputs,
                                  const TWriteCalls& calls = SystemWriteCalls());
// Removes every entry of each name (ignoring ASCII case).
TArchiveProblem RemoveArchiveEntries(const std::string& archive,
                                     const std::vector<std::string>& names,
                                     const TWriteCalls& calls = SystemWriteCalls());
// Gives the entry `from` (ignoring ASCII case) the name `to`.
TArchiveProblem RenameArchiveEntry(const std::string& archive, const std::string& from,
                                   const std::string& to,
                                   const TWriteCalls& calls = SystemWriteCalls());

// The same as the file commands, reading the files at `paths` (loose files or entries of
// archives, game/GAME.STN/A1.MNI) under the names EntryNameOf gives them.
TArchiveProblem CreateArchiveFromFiles(const std::string& out,
                                       const std::vector<std::string>& paths,
                                       const TWriteCalls& calls = SystemWriteCalls());
TArchiveProblem PutFilesIntoArchive(const std::string& archive,
                                    const std::vector<std::string>& paths,
                                    const TWriteCalls& calls = SystemWriteCalls());

}  // namespace vantor
