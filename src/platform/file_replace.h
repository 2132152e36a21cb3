// Writing a file so that it is either there whole or not changed at all: the bytes go to a
// new file beside it, which then takes its name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantor {

// Writes `bytes` to a temporary file in the folder of `path` and renames it to `path`. On
// failure nothing is left behind and a file already at `path` is as it was. The new file
// has mode 0644 (less the umask), like files the program creates otherwise.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

enum class TFileUpdate : uint8_t { Kept, Written, Failed };

// Keeps a file that already holds exactly `bytes` (not touched, not even its time);
// otherwise ReplaceFile.
TFileUpdate UpdateFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vantor
