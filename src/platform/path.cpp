/*
 * Takes path strings apart, asks the file system about them, and puts into words why a read, a
 * write or a new folder is refused. The string helpers come first and touch no disk; the queries
 * and the folder creation build on them, chiefly on ExtractDir, JoinPath and FileType. Failure is
 * reported by the return value: an empty string, false, None or a phrase. The problem functions
 * look at the file system as it is when they are called, so their answer describes that moment.
 * Relative paths depend on the process's current folder, which ChangeDir moves for every thread.
 */
#include "platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

// The data folder relative to the executable's folder, from the install folders the build
// was configured with.
#ifndef VANTOR_DATA_FROM_BIN
#define VANTOR_DATA_FROM_BIN "../share/vantor"
#endif

namespace vantor {

namespace {

std::string Normalised(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

std::string ExtractFile(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  // A path that ends in a separator has an empty file name: "a/" is cut at 1 and leaves substr(2),
  // which is "".
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ExtractExt(std::string_view path) {
  const std::string file = ExtractFile(path);
  const size_t dot = file.find_last_of('.');
  // Only the file name is searched, so the dot in "a.b/c" gives no extension; "x.tar.gz" gives
  // "gz".
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string ExtractDir(std::string_view path) {
  const std::string p = Normalised(path);
  const size_t cut = p.find_last_of('/');
  // Empty means that there is no folder part, which is not the root: "x" gives "", while "/x"
  // gives "/" further down.
  if (cut == std::string::npos) return {};
  std::string dir = p.substr(0, cut);
  // Doubled separators before the file name ("a//b") are one separator.
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  // A root keeps its separator: "/" and drive roots such as "C:/".
  if (dir.empty()) return "/";
  if (dir.size() == 2 && dir[1] == ':') return dir + "/";
  return dir;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // An explicit range instead of toupper keeps the result independent of the locale and leaves
    // the bytes of UTF-8 letters alone.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

TFileType FileType(const std::string& path) {
  struct stat st {};
  // stat follows links, so a broken link is None, as is a path that may not be looked up; None
  // does not prove that the name is free.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return TFileType::None;
  if (S_ISREG(st.st_mode)) return TFileType::File;
  if (S_ISDIR(st.st_mode)) return TFileType::Folder;
  return TFileType::None;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
    return false;
  }
  // Inode numbers are unique only within one device, so both must match.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<std::string> FolderFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With `error` passed in, failures end the loop instead of throwing; names gathered before a
  // failed step are still returned.
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // A link counts as what it points at; a broken one is no file.
    std::error_code unreadable;
    if (it->is_regular_file(unreadable)) names.push_back(it->path().filename().string());
  }
  return names;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty()) return false;
  // Refuses "." and "..", which name folders.
  if (name.find_first_not_of('.') == std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, bytes from 128 up would be negative and count as below 32, refusing
    // every UTF-8 name.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || u < 32 || u == 127;
  });
}

std::string FindIgnoringCase(const std::string& path) {
  if (path.empty()) return path;
  struct stat st {};
  // lstat, not stat: a link with the exact name counts as found even when its target is gone.
  if (::lstat(path.c_str(), &st) == 0) return path;
  const std::string name = ExtractFile(path);
  if (name.empty()) return path;
  const std::string folder = ExtractDir(path);
  const std::string wanted = UpperCase(name);
  std::string best;
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string candidate = entry->d_name;
      if (UpperCase(candidate) != wanted) continue;
      // std::string compares bytes as unsigned char: byte order.
      if (best.empty() || candidate < best) best = candidate;
    }
    ::closedir(dir);
  }
  return best.empty() ? path : JoinPath(folder, best);
}

std::string EscapedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      // Byte 0x9C gives 9 and 12, hence "\x9C"; with a negative char the shift would index outside
      // the table.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

namespace {

// The system's reason for errno `error`, as a phrase in lower case ("permission denied").
std::string Reason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// The folder a new entry at `path` goes into ("." for a bare name).
std::string ParentOf(const std::string& path) {
  const std::string parent = ExtractDir(path);
  return parent.empty() ? std::string(".") : parent;
}

}  // namespace

std::string FileReadProblem(const std::string& path) {
  if (path.empty()) return "no such file (the name is empty)";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string("no such file") : Reason(errno);
  }
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return Reason(errno);
  return {};
}

std::string FileOpenFailure(const std::string& path) {
  const std::string problem = FileReadProblem(path);
  return problem.empty() ? "cannot be opened" : problem;
}

std::string FolderProblem(const std::string& path) {
  if (path.empty()) return "no such folder (the name is empty)";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string("no such folder") : Reason(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  return {};
}

bool UserMayWrite(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  // The superuser passes access checks whatever the write bits say, so the mode is read instead:
  // 0444 & 0222 is 0 and refuses, 0644 leaves 0200 and allows.
  if (::geteuid() == 0) return !S_ISREG(st.st_mode) || (st.st_mode & 0222) != 0;
  // AT_EACCESS tests the effective user, the one that opening a file goes by and that geteuid()
  // names above.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string FileWriteProblem(const std::string& path, int error) {
  if (path.empty()) return "cannot be written (the name is empty)";
  struct stat st {};
  const bool present = ::lstat(path.c_str(), &st) == 0;
  // A link is replaced itself, whatever it points at.
  if (present && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "is a named pipe, not a regular file, and is left as it is";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      return "is a device, not a regular file, and is left as it is";
    }
    if (!S_ISREG(st.st_mode)) return "is not a regular file, and is left as it is";
  }
  // The folder is examined before the file's permissions, since a missing folder explains the
  // failure better than anything after it.
  const std::string parent = ParentOf(path);
  struct stat folder {};
  if (::stat(parent.c_str(), &folder) != 0) {
    if (errno == ENOENT) return "cannot be written: the folder " + parent + " does not exist";
    return "cannot be written: " + parent + ": " + Reason(errno);
  }
  if (!S_ISDIR(folder.st_mode)) return "cannot be written: " + parent + " is not a folder";
  if (present && S_ISREG(st.st_mode) && !UserMayWrite(path)) {
    return ::geteuid() == 0 ? "cannot be written: it is write-protected"
                            : "cannot be written: permission denied";
  }
  // Checked for an existing writable file too: adding or replacing an entry needs write permission
  // on the folder itself.
  if (::access(parent.c_str(), W_OK) != 0) return "cannot be written: " + Reason(errno);
  // The failures of the writing itself, which the file system's state no longer shows once
  // the half-written file is gone.
  if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS ||
      error == ENAMETOOLONG) {
    return "cannot be written: " + Reason(error);
  }
  return "cannot be written";
}

std::string CreateFolderProblem(const std::string& path) {
  if (path.empty()) return "cannot create the folder (the name is empty)";
  if (FileType(path) == TFileType::Folder) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return "is not a folder";
  // The nearest ancestor that exists says why.
  std::string parent = ParentOf(path);
  // Climbs to the first ancestor that exists: for "/a/b/c" with only "/a" present, "/a/b" is None
  // and "/a" ends the loop. A root, which is its own ExtractDir, and a single relative name, whose
  // ExtractDir is empty, end it too.
  while (FileType(parent) == TFileType::None && ExtractDir(parent) != parent &&
         !ExtractDir(parent).empty()) {
    parent = ExtractDir(parent);
  }
  if (FileType(parent) == TFileType::File)
    return "cannot create the folder: " + parent + " is a file";
  if (::access(parent.c_str(), W_OK) != 0) return "cannot create the folder: " + Reason(errno);
  return "cannot create the folder";
}

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for it.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return ExtractDir(buffer);
}

std::string InstalledDataFolder(const std::string& programFolder) {
  if (programFolder.empty()) return {};
  // The program folder is a real path, so ".." is its parent and may be folded away.
  std::filesystem::path folder =
      (std::filesystem::path(programFolder) / VANTOR_DATA_FROM_BIN).lexically_normal();
  std::string text = folder.string();
  // Normalising a path that ends in ".." leaves a separator: "/opt/bin/.." becomes "/opt/". The
  // size test keeps a bare "/" whole.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string FindProgramData(const std::string& programFolder, const std::string& name) {
  std::string beside = JoinPath(programFolder, name);
  // Without a program folder `beside` is the bare name, sought in the current folder by whoever
  // opens it.
  if (programFolder.empty() || FileType(beside) == TFileType::File) return beside;
  const std::string installed = JoinPath(InstalledDataFolder(programFolder), name);
  return FileType(installed) == TFileType::File ? installed : beside;
}

bool ChangeDir(const std::string& folder) {
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

std::string CurrentDir() {
  char buffer[PATH_MAX];
  // getcwd fails when the current folder has been removed or its path outgrows the buffer; the
  // result is then empty.
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool CreateDir(const std::string& folder) {
  if (folder.empty()) return false;
  if (FileType(folder) == TFileType::Folder) return true;
  const std::string parent = ExtractDir(folder);
  // Missing ancestors are made from the top down: "a/b/c" recurses to "a", then makes "a/b", then
  // itself. The result is ignored because mkdir below fails anyway if the parent is not there.
  if (!parent.empty() && parent != folder && FileType(parent) == TFileType::None) CreateDir(parent);
  // The second test accepts a folder that another process made meanwhile, or that the recursion
  // made for a path ending in "/".
  return ::mkdir(folder.c_str(), 0755) == 0 || FileType(folder) == TFileType::Folder;
}

}  // namespace vantor
