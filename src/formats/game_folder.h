// The game folder as one file system: loose files and the entries of the folder's archives
// behind one lookup, and paths that pass through an archive as through a folder
// ("game/GAME.STN/A1.MNI" names the entry A1.MNI of game/GAME.STN).
//
// A game file's name resolves first to the loose file of the folder (the exact name, else
// the one name equal to it ignoring ASCII case), else to the entry of that name, ignoring
// ASCII case, in the folder's archives: the *.STN archives before the *.VOL ones, each group
// in ASCII-case-blind name order, the first match winning. Names inside an archive resolve
// to its own entries first, then as names of the archive's folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor {

// Whether `a` comes before `b`: ASCII letters compared without regard to case, names equal
// that way in byte order.
bool CaseBlindLess(std::string_view a, std::string_view b);
// Whether the two names are equal ignoring ASCII case.
bool CaseBlindEqual(std::string_view a, std::string_view b);

// True for the archive extensions STN and VOL, in any case.
bool HasArchiveExtension(std::string_view path);
// True when `path` names a regular file with an archive extension.
bool IsArchiveFile(const std::string& path);

// An entry of an archive as a reader opens it.
struct TArchiveName {
  std::string name;
  int64_t offset = 0;
  int64_t size = 0;  // the bytes the archive holds for it
};
// The entries of `archive` that can be opened, in directory order: those extraction writes,
// their sizes cut to the bytes the archive holds. None for a file whose directory is not an
// archive's (IsPlausibleArchive).
std::vector<TArchiveName> ArchiveNames(TStream& archive);
// The first of `names` equal to `name` ignoring ASCII case; null when none is.
const TArchiveName* FindArchiveName(const std::vector<TArchiveName>& names, std::string_view name);

// A path split where it passes through an archive: the archive's path (a regular file with
// an archive extension, as the path spells it) and what follows it ("" for the archive
// itself given with a trailing separator).
struct TArchivePath {
  std::string archive;
  std::string entry;
};
// Nothing when no folder of `path` is an archive.
std::optional<TArchivePath> SplitArchivePath(const std::string& path);

// Opens the file `path` names: a loose file by that exact path, or, through an archive, the
// first of its entries with that name ignoring ASCII case, as a window of the archive. Null
// when there is none.
TStreamPtr OpenGamePath(const std::string& path);
// What is wrong, in a few words, with `path` as a file OpenGamePath opens ("no such file",
// "no such entry in game/GAME.STN", ...); empty when it opens.
std::string GamePathProblem(const std::string& path);
// True when OpenGamePath opens `path`.
bool IsGameFile(const std::string& path);
// The file on the disk that holds `path`: the archive for an entry of one, else `path`.
std::string GameFileHost(const std::string& path);

// The archives of `folder` ("" the current folder) in lookup order, as paths.
std::vector<std::string> FolderArchives(const std::string& folder);

// The game file `path` names (a folder or an archive, a separator and a name), resolved by
// the rules above: a path OpenGamePath opens, or `path` itself when nothing resolves it.
std::string ResolveGameFile(const std::string& path);
// OpenGamePath(ResolveGameFile(path)).
TStreamPtr OpenGameFile(const std::string& path);

// One name a folder or an archive resolves.
struct TGameListing {
  std::string name;
  int64_t size = 0;
  std::string source;  // "." for a loose file, else the archive's file name
};
// Every name that `path` resolves, a folder's loose files and its archives' entries, or an
// archive's entries, in ASCII-case-blind name order; a name that an earlier source holds
// (ignoring ASCII case) is left out. False with `problem` set when `path` is neither a folder
// nor an archive.
bool ListGameNames(const std::string& path, std::vector<TGameListing>& out, std::string& problem);

// Writes `bytes` as the game file `path`: a loose file is replaced whole (ReplaceFile); a path
// through an archive puts the file into the archive (PutArchiveEntries). False with
// `problemPath` and `problem` set, nothing changed, on any failure.
bool WriteGameFile(const std::string& path, std::span<const uint8_t> bytes,
                   std::string& problemPath, std::string& problem,
                   const TWriteCalls& calls = SystemWriteCalls());

}  // namespace vantor
