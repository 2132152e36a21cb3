// The game folder the benchmarks run on: the demo game written into a scratch folder, the
// placeholder sheet beside the programs, and the heavier levels some benchmarks add to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/viewer.h"
#include "bench_support.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "graphics/placeholder_sheet.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor::bench {

class TBenchGame {
 public:
  TBenchGame() : scratch_("bench") {
    if (!scratch_.Ok()) {
      error_ = "no scratch folder";
      return;
    }
    folder_ = scratch_.File("game");
    if (!WriteDemoGame(folder_, error_)) return;
    // The sheet the build places beside the programs; one of our own when it is missing.
    objects_ = ProgramFolder() + "/objects.png";
    if (FileType(objects_) != TFileType::File) {
      objects_ = scratch_.File("objects.png");
      TPixmapPtr sheet = BuildPlaceholderSheet();
      if (!sheet || !SavePng(*sheet, objects_)) error_ = "cannot write " + objects_;
    }
  }

  // Empty when the folder is ready.
  const std::string& Error() const { return error_; }
  // The folder as a prefix the graphics file names are appended to.
  std::string Prefix() const { return folder_ + "/"; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& Objects() const { return objects_; }
  const TScratch& Scratch() const { return scratch_; }

  // Writes a level beside the demo's graphics and gives back its path.
  std::string AddLevel(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = File(name);
    if (!WriteWholeFile(path, bytes)) error_ = "cannot write " + path;
    return path;
  }

 private:
  TScratch scratch_;
  std::string folder_;
  std::string objects_;
  std::string error_;
};

// A well-formed level of `width` columns (kLevelCellWords cells) in which every cell shows a
// tile, about one in three a masked one, with `actorCount` actors of types spread over the
// whole table (so composites, glyph stamps, flips, the player, the tile-strip actor, empty
// slots and types without a slot all occur) placed inside the cols x rows cells at the top
// left.
inline std::vector<uint8_t> BuildDenseLevel(uint16_t width, int actorCount, int cols, int rows) {
  std::vector<uint16_t> cells(kLevelCellWords);
  uint32_t r = 12345;
  auto next = [&r] {
    r = r * 1103515245u + 12345u;
    return r >> 8;
  };
  for (uint16_t& cell : cells) {
    const uint32_t v = next();
    cell = v % 3 == 0 ? MaskedCellWord(static_cast<int>(v / 3 % kMaskedTiles))
                      : SolidCellWord(static_cast<int>(1 + v / 3 % (kSolidTiles - 1)));
  }
  std::vector<TVantorActorStruct> actors;
  for (int k = 0; k < actorCount; ++k) {
    TVantorActorStruct a;
    // 37 and 306 share no factor, so the first 306 actors all differ in type (0 to 305).
    a.ActorType = static_cast<uint16_t>(k * 37 % 306);
    a.PosX = static_cast<uint16_t>(1 + k * 7 % (cols - 2));
    a.PosY = static_cast<uint16_t>(2 + k * 11 % (rows - 3));
    actors.push_back(a);
  }
  return WriteLevel(0, 0, width, actors, cells);
}

// The level of the full-view benchmarks: a dense 80-column level with `actorCount` actors
// inside the 80 x 60 cells at the top left, written beside the game's graphics and loaded as
// the viewer loads it. False when it does not load.
struct TFullView {
  std::unique_ptr<TVantorMap> level;
  std::unique_ptr<TLevelGraphics> graphics;
};
inline bool LoadFullView(TBenchGame& game, int actorCount, TFullView& out) {
  if (!game.Error().empty()) return false;
  const std::string path = game.AddLevel("FULLVIEW.MNI", BuildDenseLevel(80, actorCount, 80, 60));
  out.level = LoadMap(path).value;
  if (out.level) {
    out.graphics = LoadLevelGraphics(GraphicsFolder(path), game.Objects()).value;
  }
  return out.level && out.graphics;
}

// The level of the zoomed-out benchmarks: a dense level of 256 x 128 cells (all 32768 of a
// level) with `actorCount` actors spread over it, loaded as the viewer loads it.
inline bool LoadWholeLevel(TBenchGame& game, int actorCount, TFullView& out) {
  if (!game.Error().empty()) return false;
  const std::string path =
      game.AddLevel("WHOLE.MNI", BuildDenseLevel(256, actorCount, 256, kLevelCellWords / 256));
  out.level = LoadMap(path).value;
  if (out.level) {
    out.graphics = LoadLevelGraphics(GraphicsFolder(path), game.Objects()).value;
  }
  return out.level && out.graphics;
}

}  // namespace vantor::bench
