// Path pieces and file-system queries. Backslashes are accepted as separators and given
// back as "/".
#pragma once

#include <string>
#include <string_view>

namespace vantor {

inline constexpr char kPathSeparator = '/';

// The characters after the last "." of the file-name part, without the dot; empty if none.
std::string ExtractExt(std::string_view path);
// The part after the last "/" or backslash.
std::string ExtractFile(std::string_view path);
// The part before the last separator, without a trailing separator (a root keeps it);
// empty when the path has none. Backslashes come back as "/".
std::string ExtractDir(std::string_view path);
// Upper-cases the ASCII letters a to z only.
std::string UpperCase(std::string_view text);

enum class TFileType { None = 0, File = 1, Folder = 2 };
TFileType FileType(const std::string& path);

// True when `name` is a plain file name: not empty, no "/", "\\" or ":", not made of dots
// only, and no control characters.
bool IsPlainFileName(std::string_view name);

// The folder that holds the running executable, from its real path (not argument 0).
std::string ProgramFolder();
bool ChangeDir(const std::string& folder);
std::string CurrentDir();
bool CreateDir(const std::string& folder);

}  // namespace vantor
