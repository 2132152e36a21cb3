// Path pieces and file-system queries. Backslashes are accepted as separators and given
// back as "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

inline constexpr char kPathSeparator = '/';

// The characters after the last "." of the file-name part, without the dot; empty if none.
std::string ExtractExt(std::string_view path);
// The part after the last "/" or backslash.
std::string ExtractFile(std::string_view path);
// The part before the last separator, without a trailing separator (a root keeps it);
// empty when the path has none. Backslashes come back as "/".
std::string ExtractDir(std::string_view path);
// `name` in `folder`: the two joined by one separator, or `name` alone when `folder` is ""
// (the current folder).
std::string JoinPath(const std::string& folder, const std::string& name);
// Upper-cases the ASCII letters a to z only.
std::string UpperCase(std::string_view text);

enum class TFileType { None = 0, File = 1, Folder = 2 };
TFileType FileType(const std::string& path);
// True when both paths name one existing file (the same device and inode, links followed),
// so that a command can refuse an output that is one of its inputs before reading anything.
bool IsSameFile(const std::string& a, const std::string& b);

// The names of the regular files in `folder` ("" is the current folder), in no particular
// order; none when it cannot be read.
std::vector<std::string> FolderFileNames(const std::string& folder);

// True when `name` is a plain file name: not empty, no "/", "\\" or ":", not made of dots
// only, and no control characters.
bool IsPlainFileName(std::string_view name);

// A file the game names, found as the game's own case-insensitive file system would: `path`
// itself when something has that exact name, else the one entry of its folder whose name
// equals the file-name part ignoring ASCII case (the first in byte order if several), else
// `path`. Only the file-name part is compared that way, not the folders above it.
std::string FindIgnoringCase(const std::string& path);

// A name read from a file, fit to print: every byte outside printable ASCII, and the
// backslash, becomes "\xNN" (two upper-case hex digits), so no byte of it reaches a terminal
// as a control code and the text maps back to the bytes.
std::string EscapedName(std::string_view name);

// What is wrong, in a few words, with `path` as a file to read ("no such file", "is a
// folder, not a file", "permission denied"); empty when it can be opened.
std::string FileReadProblem(const std::string& path);
// Why `path` could not be opened for reading: FileReadProblem's words, or "cannot be opened"
// when it finds nothing wrong (the file changed meanwhile).
std::string FileOpenFailure(const std::string& path);
// What is wrong with `path` as an existing folder ("no such folder", "is not a folder");
// empty when it is one.
std::string FolderProblem(const std::string& path);
// Whether the user may write the file at `path` (links followed). The superuser may write
// any file, so for it a regular file's own write bits decide, as they do for a person who
// asks before overwriting a write-protected file.
bool UserMayWrite(const std::string& path);
// Why a file cannot be written at `path` ("is a folder, not a file", "cannot be written: the
// folder DIR does not exist", ...). `error` is the errno of a write that failed: a full disk
// and the like are named from it ("cannot be written: no space left on device"); a general
// "cannot be written" when nothing more is known.
std::string FileWriteProblem(const std::string& path, int error = 0);
// Why CreateDir(path) fails ("is not a folder" when a file is in the way, ...).
std::string CreateFolderProblem(const std::string& path);

// The folder that holds the running executable, from its real path (not argument 0).
std::string ProgramFolder();
// Where an installed program keeps its data, seen from the real folder of its executable:
// ../share/vantor for the default layout (the build's install folders decide).
std::string InstalledDataFolder(const std::string& programFolder);
// The path of the program data file `name` (objects.png, the icon): beside the executable
// when it is there (a build tree), else in InstalledDataFolder when it is there (an
// installed tree), else beside the executable, so that a message names the first place.
std::string FindProgramData(const std::string& programFolder, const std::string& name);
bool ChangeDir(const std::string& folder);
std::string CurrentDir();
bool CreateDir(const std::string& folder);

}  // namespace vantor
