// A game's files read and written by name, as the graphics commands use them: the folder's
// files, names matched as the game matches them (the exact name, else the one that equals
// it ignoring ASCII case).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/graphics_pictures.h"
#include "platform/file_replace.h"

namespace vantor {

// The largest graphics file read: the game's are far smaller, and no offset of an actor
// info file reaches beyond 2 GiB.
inline constexpr int64_t kMaxGameFileBytes = int64_t{64} * 1024 * 1024;

class TGameFiles {
 public:
  virtual ~TGameFiles() = default;
  // Every file name it holds, in byte order.
  virtual std::vector<std::string> Names() = 0;
  // The name it holds for `name` (exact, else the first in byte order that equals it
  // ignoring ASCII case); empty when it holds none.
  virtual std::string Resolve(const std::string& name) = 0;
  // The bytes of the file `name` (a name it holds) when it has at most `maxBytes`; false
  // with `problem` in a few words otherwise.
  virtual bool Read(const std::string& name, int64_t maxBytes, std::vector<uint8_t>& bytes,
                    std::string& problem) = 0;
  // The path a message names for its file `name`.
  virtual std::string Shown(const std::string& name) const = 0;
  // Replaces the files (names it holds, or new ones) together: each is written whole under
  // a temporary name, then all are renamed. False, errno set and `failedPath` the path of
  // the file that failed, when one could not be written; none was renamed then, unless
  // the renaming itself failed part-way.
  virtual bool WriteAll(const std::vector<TGameFile>& files, const TWriteCalls& calls,
                        std::string& failedPath) = 0;
};

// The game at `path` (a folder); null with `problem` in a few words when it is none.
std::unique_ptr<TGameFiles> OpenGameFiles(const std::string& path, std::string& problem);

}  // namespace vantor
