// A game's files read and written by name, as the graphics commands use them: a folder and
// its archives, or an archive, through the game-folder lookup (formats/game_folder.h).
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
  // Every name the game's lookup lists: loose files, then its archives' entries.
  virtual std::vector<std::string> Names() = 0;
  // The path of the game file `name` names (game/tiles.mni, game/GAME.STN/TILES.MNI), as
  // the lookup resolves it; empty when it names none.
  virtual std::string Resolve(const std::string& name) = 0;
  // The bytes of the file at `path` (one Resolve gave) when it has at most `maxBytes`; false
  // with `problem` in a few words otherwise.
  virtual bool Read(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& bytes,
                    std::string& problem) = 0;
  // The file on the disk that holds `path`: its archive, or itself.
  virtual std::string Host(const std::string& path) = 0;
  // Replaces the files (each named by a path Resolve gave): loose files are each written
  // whole under a temporary name and renamed once every file is written; the entries of
  // one archive are put into it by one replacement of the archive. False with
  // `failedPath` and `problem` when a file could not be written: no file is replaced then,
  // unless a rename or a second archive failed after the first was replaced.
  virtual bool WriteAll(const std::vector<TGameFile>& files, const TWriteCalls& calls,
                        std::string& failedPath, std::string& problem) = 0;
};

// The game at `path` (a folder or an archive); null with `problem` in a few words when it is
// neither.
std::unique_ptr<TGameFiles> OpenGameFiles(const std::string& path, std::string& problem);

}  // namespace vantor
