/*
 * Finds, opens, lists and writes game files that lie loose in a folder or as entries of an
 * archive, the latter spelled as archive path, slash, entry name. ResolveGameFile turns a wanted
 * name into such a path, and OpenGamePath opens a path as it stands; OpenGameFile does the one
 * after the other. Loose files come before archives, and FolderArchives sets the order among
 * archives, which lookup and listing share. Nothing is cached: each call reads the directories
 * again, so it sees an archive that WriteGameFile has just replaced.
 */
#include "formats/game_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "formats/archive.h"
#include "formats/archive_edit.h"
#include "platform/path.h"

namespace vantor {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes stay as they are, so the comparisons
// built on it do not depend on the system's settings.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names an archive's directory gives, read from the file at `path`; none when it is not
// one.
std::vector<TArchiveName> ArchiveNamesOf(const std::string& path) {
  // A file that cannot be opened and one that is not an archive both give an empty list;
  // GamePathProblem has to look again to tell them apart.
  const TStreamPtr stream = OpenRead(path);
  return stream ? ArchiveNames(*stream) : std::vector<TArchiveName>{};
}

// The entry `name` of the archive at `archive` as a window of it; null when there is none.
TStreamPtr OpenEntry(const std::string& archive, std::string_view name) {
  TStreamPtr stream = OpenRead(archive);
  if (!stream) return nullptr;
  const std::vector<TArchiveName> names = ArchiveNames(*stream);
  const TArchiveName* found = FindArchiveName(names, name);
  if (!found) return nullptr;
  // The window takes over the archive's stream, so the caller holds a single object. The range
  // comes from ArchiveNames and so ends within the archive.
  return std::make_unique<TWindowStream>(std::move(stream), found->offset, found->size);
}

// `name` looked up in the archives of `folder`, in lookup order: the path through the first
// archive that holds it, or "".
std::string FindInFolderArchives(const std::string& folder, const std::string& name) {
  // Archives are read one at a time and the search ends at the first hit, so an entry in an
  // earlier archive hides one of the same name in a later one.
  for (const std::string& archive : FolderArchives(folder)) {
    const std::vector<TArchiveName> names = ArchiveNamesOf(archive);
    if (const TArchiveName* found = FindArchiveName(names, name)) {
      return JoinPath(archive, found->name);
    }
  }
  return {};
}

// Rule one in a folder: the loose file, else the folder's archives; "" when neither has it.
std::string ResolveInFolder(const std::string& folder, const std::string& name) {
  std::string loose = FindIgnoringCase(JoinPath(folder, name));
  // The type is tested because a folder may bear the name; it must not hide an entry of an
  // archive.
  if (FileType(loose) == TFileType::File) return loose;
  return FindInFolderArchives(folder, name);
}

// Adds to `out` the names of `names` that no earlier source holds.
void AddListings(std::vector<TGameListing>& out, std::vector<std::string>& seen,
                 const std::vector<TArchiveName>& names, const std::string& source) {
  for (const TArchiveName& name : names) {
    // Keys are in upper case and are added as the loop runs, so a repeated name within one archive
    // is dropped too. The first one stays, the same one FindArchiveName would give.
    const std::string key = UpperCase(name.name);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    out.push_back({name.name, name.size, source});
  }
}

}  // namespace

// Orders by letters ignoring case, then by length, then by exact bytes: A1 comes before A10, and
// GAME.STN before game.stn. The last step gives names that differ only in case a fixed order, so
// the sorted result does not depend on the order the folder was read in.
bool CaseBlindLess(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    const auto x = static_cast<unsigned char>(Lower(a[i]));
    const auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool CaseBlindEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool HasArchiveExtension(std::string_view path) {
  const std::string ext = UpperCase(ExtractExt(path));
  return ext == "STN" || ext == "VOL";
}

bool IsArchiveFile(const std::string& path) {
  return HasArchiveExtension(path) && FileType(path) == TFileType::File;
}

std::vector<TArchiveName> ArchiveNames(TStream& archive) {
  std::vector<TArchiveName> names;
  if (!IsPlausibleArchive(archive)) return names;
  const int64_t size = std::max<int64_t>(archive.Size(), 0);
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(archive);
  // The plan has one action for each entry, at the same index. Using it here keeps the names that
  // can be looked up the same as those extraction would write.
  const std::vector<TEntryAction> plan = PlanExtraction(entries, size);
  for (size_t k = 0; k < entries.size(); ++k) {
    if (plan[k] != TEntryAction::Write) continue;
    const TVantorFileEntry& entry = entries[k];
    // Entries planned as Write have an offset from 0 to `size`, so the upper bound is not
    // negative, as std::clamp needs. In an archive of 5000 bytes, an entry of 150 at offset 4800
    // has room for 200 and keeps its 150.
    const int64_t present = std::clamp<int64_t>(entry.Size, 0, size - entry.Offset);
    names.push_back({entry.Name, entry.Offset, present});
  }
  archive.Seek(0);
  return names;
}

// The result points into `names`, so it is valid only while that vector lives unchanged; it must
// not be called on a temporary whose result is used later. Of duplicates the first wins.
const TArchiveName* FindArchiveName(const std::vector<TArchiveName>& names, std::string_view name) {
  const auto found = std::find_if(names.begin(), names.end(), [name](const TArchiveName& entry) {
    return CaseBlindEqual(entry.name, name);
  });
  return found == names.end() ? nullptr : &*found;
}

std::optional<TArchivePath> SplitArchivePath(const std::string& path) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  // Only a folder of the path can be an archive, and at most one of them is a file: the
  // first, from the left, that is a regular file.
  for (size_t cut = normal.find('/', 1); cut != std::string::npos;
       cut = normal.find('/', cut + 1)) {
    const std::string prefix = normal.substr(0, cut);
    const TFileType type = FileType(prefix);
    if (type == TFileType::Folder) continue;
    if (type == TFileType::File && HasArchiveExtension(prefix)) {
      return TArchivePath{prefix, normal.substr(cut + 1)};
    }
    // Nothing can lie below a missing folder or a file that is not an archive, so longer prefixes
    // are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

TStreamPtr OpenGamePath(const std::string& path) {
  // The path is first tried as an ordinary file, so the archive is read only when that fails.
  if (TStreamPtr loose = OpenRead(path)) return loose;
  const std::optional<TArchivePath> split = SplitArchivePath(path);
  if (!split || split->entry.empty()) return nullptr;
  return OpenEntry(split->archive, split->entry);
}

// Follows the steps of OpenGamePath to find the one that fails; an empty result means that no
// problem was found.
std::string GamePathProblem(const std::string& path) {
  const std::optional<TArchivePath> split = SplitArchivePath(path);
  if (!split) return FileReadProblem(path);
  if (const std::string problem = FileReadProblem(split->archive); !problem.empty()) {
    return split->archive + ": " + problem;
  }
  const std::vector<TArchiveName> names = ArchiveNamesOf(split->archive);
  // An empty list may also come from a valid archive without usable entries, so the file is tested
  // again before it is called no archive.
  if (names.empty()) {
    const TStreamPtr stream = OpenRead(split->archive);
    if (!stream || !IsPlausibleArchive(*stream)) return split->archive + " is not an archive";
  }
  if (split->entry.empty()) return "is an archive, not a file in it";
  if (!FindArchiveName(names, split->entry)) return "no such entry in " + split->archive;
  return {};
}

bool IsGameFile(const std::string& path) {
  return OpenGamePath(path) != nullptr;
}

std::string GameFileHost(const std::string& path) {
  // Whatever exists at the path is its own host. An entry such as game/GAME.STN/A1.MNI has the
  // archive game/GAME.STN as its host, and a path that is neither comes back unchanged.
  if (FileType(path) != TFileType::None) return path;
  const std::optional<TArchivePath> split = SplitArchivePath(path);
  return split ? split->archive : path;
}

// The STN archives come before the VOL ones whatever their names: B.STN, a.vol and A.STN give
// A.STN, B.STN, a.vol. The lookups take the first hit, so this order decides which archive wins.
std::vector<std::string> FolderArchives(const std::string& folder) {
  std::vector<std::string> stn;
  std::vector<std::string> vol;
  for (std::string& name : FolderFileNames(folder)) {
    const std::string ext = UpperCase(ExtractExt(name));
    if (ext == "STN") {
      stn.push_back(std::move(name));
    } else if (ext == "VOL") {
      vol.push_back(std::move(name));
    }
  }
  std::sort(stn.begin(), stn.end(), CaseBlindLess);
  std::sort(vol.begin(), vol.end(), CaseBlindLess);
  std::vector<std::string> paths;
  paths.reserve(stn.size() + vol.size());
  for (const std::string& name : stn) paths.push_back(JoinPath(folder, name));
  for (const std::string& name : vol) paths.push_back(JoinPath(folder, name));
  return paths;
}

// Always returns a path to try: when nothing is found it is the given one or what FindIgnoringCase
// made of it, and the failure shows when it is opened.
std::string ResolveGameFile(const std::string& path) {
  const std::string name = ExtractFile(path);
  if (name.empty()) return path;
  if (const std::optional<TArchivePath> split = SplitArchivePath(path)) {
    // A name inside an archive: its own entry first, then the archive's folder.
    const std::vector<TArchiveName> names = ArchiveNamesOf(split->archive);
    if (const TArchiveName* found = FindArchiveName(names, split->entry)) {
      return JoinPath(split->archive, found->name);
    }
    // Below, only the last part of the path is looked up, so for an entry "sub/X" the search would
    // find an unrelated X.
    if (split->entry.find('/') != std::string::npos) return path;
    std::string resolved = ResolveInFolder(ExtractDir(split->archive), name);
    return resolved.empty() ? path : resolved;
  }
  std::string loose = FindIgnoringCase(path);
  if (FileType(loose) == TFileType::File) return loose;
  std::string inArchive = FindInFolderArchives(ExtractDir(path), name);
  return inArchive.empty() ? loose : inArchive;
}

TStreamPtr OpenGameFile(const std::string& path) {
  return OpenGamePath(ResolveGameFile(path));
}

bool ListGameNames(const std::string& path, std::vector<TGameListing>& out, std::string& problem) {
  out.clear();
  std::vector<std::string> seen;
  std::string archive = path;
  // Lets an archive be given with a slash at its end: game/GAME.STN/ is listed as game/GAME.STN.
  if (const std::optional<TArchivePath> split = SplitArchivePath(path);
      split && split->entry.empty()) {
    archive = split->archive;
  }
  if (FileType(archive) == TFileType::File) {
    const TStreamPtr stream = OpenRead(archive);
    if (!stream) {
      problem = FileOpenFailure(archive);
      return false;
    }
    if (!IsPlausibleArchive(*stream)) {
      problem = "is neither a folder nor an archive";
      return false;
    }
    AddListings(out, seen, ArchiveNames(*stream), ExtractFile(archive));
  } else {
    if (const std::string why = FolderProblem(path); !why.empty()) {
      problem = why == "is not a folder" ? "is neither a folder nor an archive" : why;
      return false;
    }
    std::vector<std::string> loose = FolderFileNames(path);
    std::sort(loose.begin(), loose.end(), CaseBlindLess);
    std::vector<TArchiveName> files;
    for (const std::string& name : loose) {
      struct stat st {};
      const std::string file = JoinPath(path, name);
      // A file whose size cannot be read is still listed, with size 0.
      files.push_back({name, 0, ::stat(file.c_str(), &st) == 0 ? int64_t{st.st_size} : 0});
    }
    // Every loose file resolves by its exact name, even one equal to another ignoring case.
    for (const TArchiveName& file : files) {
      out.push_back({file.name, file.size, "."});
      // Entered before the archives are read, so a loose a1.mni hides the entry A1.MNI of every
      // archive in the folder.
      seen.push_back(UpperCase(file.name));
    }
    for (const std::string& each : FolderArchives(path)) {
      AddListings(out, seen, ArchiveNamesOf(each), ExtractFile(each));
    }
  }
  // Sorted only after all sources are merged, because which duplicate stays depends on the order
  // they were added in.
  std::stable_sort(out.begin(), out.end(), [](const TGameListing& a, const TGameListing& b) {
    return CaseBlindLess(a.name, b.name);
  });
  return true;
}

bool WriteGameFile(const std::string& path, std::span<const uint8_t> bytes,
                   std::string& problemPath, std::string& problem, const TWriteCalls& calls) {
  const std::optional<TArchivePath> split =
      FileType(path) == TFileType::None ? SplitArchivePath(path) : std::nullopt;
  if (!split) {
    if (ReplaceFile(path, bytes, calls)) return true;
    const int error = errno;
    problemPath = path;
    problem = FileWriteProblem(path, error);
    return false;
  }
  TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // The upper-case name is used for a new entry; an existing one keeps its spelling in
  // PutArchiveEntries. `input` points to `stream`, which must live until that call returns. An
  // empty or overlong name is refused there.
  TArchiveInput input{path, UpperCase(split->entry), &stream};
  if (split->entry.find('/') != std::string::npos) {
    problemPath = path;
    problem = "cannot be written: an archive holds no folders";
    return false;
  }
  const TArchiveProblem failed = PutArchiveEntries(split->archive, {input}, calls);
  if (!failed) return true;
  // The problem may be about the archive and not the path given here, so its own path is passed
  // on.
  problemPath = failed.path;
  problem = failed.text;
  return false;
}

}  // namespace vantor
