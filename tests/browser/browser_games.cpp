// Writes the games the browser tests give the page, with the project's own writers:
//   DIR/made     the demo's graphics; "edge.mni" (64 cells wide, actors on its edges),
//                "WIDE.MNI" (512 wide, every solid and masked tile once) and "MADE.STN", an
//                archive holding "INNER.MNI" and a TILES.MNI of its own (the tiles' colours
//                turned round), which the level inside takes before the loose one
//   DIR/broken   the demo's graphics; "GOOD.MNI", "BROKEN.MNI" (a cell word that is no tile's),
//                "NOTES.TXT" (no file of a game) and "BAD.STN" (no archive)
//   DIR/notiles  the demo's graphics without TILES.MNI, and "A1.MNI"
#include <cstdio>
#include <string>
#include <vector>

#include "app/demo.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "platform/file_replace.h"
#include "platform/path.h"

namespace {

using vantor::TDemoFile;

std::vector<uint8_t> Level(uint16_t width, const std::vector<vantor::TVantorActorStruct>& actors,
                           int seed) {
  std::vector<uint16_t> cells(vantor::kLevelCellWords, 0);
  const int height = vantor::kLevelCellWords / width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int i = x + y * width;
      const int k = (i * 7 + seed) % 3000;
      // Solid tiles 0 to 1999 as words k * 8, masked tiles 0 to 999 as 16000 + k * 40; every
      // ninth cell stays empty.
      if (i % 9 == 4) continue;
      cells[static_cast<size_t>(i)] =
          static_cast<uint16_t>(k < 2000 ? k * 8 : 16000 + (k - 2000) * 40);
    }
  }
  return vantor::WriteLevel(static_cast<uint8_t>(seed & 0x1F), static_cast<uint8_t>(seed * 8),
                            width, actors, cells);
}

bool Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& data) {
  if (!vantor::CreateDir(folder) && vantor::FileType(folder) != vantor::TFileType::Folder) {
    std::fprintf(stderr, "browser_games: %s: cannot make the folder\n", folder.c_str());
    return false;
  }
  const std::string path = vantor::JoinPath(folder, name);
  if (!vantor::ReplaceFile(path, data)) {
    std::fprintf(stderr, "browser_games: %s: cannot write\n", path.c_str());
    return false;
  }
  return true;
}

bool IsGraphics(const TDemoFile& f) {
  return f.name != "A1.MNI" && f.name != "A2.MNI" && f.name != "A3.MNI" && f.name != "DEMO.VOL";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: browser_games DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  vantor::CreateDir(dir);
  const std::vector<TDemoFile> demo = vantor::BuildDemoGame();
  const std::string made = dir + "/made", broken = dir + "/broken", notiles = dir + "/notiles";
  bool ok = true;
  for (const TDemoFile& f : demo) {
    if (!IsGraphics(f)) continue;
    ok = ok && Write(made, f.name, f.data) && Write(broken, f.name, f.data);
    if (f.name != "TILES.MNI") ok = ok && Write(notiles, f.name, f.data);
    if (f.name == "TILES.MNI") {
      // The archive's own tiles: every byte's bits turned round, so every colour differs.
      std::vector<uint8_t> turned = f.data;
      for (uint8_t& b : turned) b = static_cast<uint8_t>(~b);
      const std::vector<vantor::TArchiveFile> packed = {
          {"INNER.MNI", Level(128, {{31, 3, 3}, {0, 1, 1}, {300, 100, 40}}, 5)},
          {"TILES.MNI", turned}};
      ok = ok && Write(made, "MADE.STN", vantor::WriteArchive(packed, 200));
    }
  }
  ok = ok &&
       Write(made, "edge.mni", Level(64, {{31, 0, 0}, {40, 63, 10}, {45, 10, 510}, {2, 5, 5}}, 1));
  ok = ok && Write(made, "WIDE.MNI", Level(512, {{33, 500, 2}, {33, 20, 60}, {200, 256, 30}}, 3));
  ok = ok && Write(broken, "GOOD.MNI", Level(64, {{31, 2, 2}}, 2));
  std::vector<uint16_t> cells(vantor::kLevelCellWords, 8);
  cells[1079] = 9;  // no tile's word: not a multiple of 8
  ok = ok && Write(broken, "BROKEN.MNI", vantor::WriteLevel(0, 0, 64, {}, cells));
  const std::string notes = "notes about the levels\n";
  ok = ok && Write(broken, "NOTES.TXT", std::vector<uint8_t>(notes.begin(), notes.end()));
  ok = ok && Write(broken, "BAD.STN", std::vector<uint8_t>(100, 0xFF));
  for (const TDemoFile& f : demo) {
    if (f.name == "A1.MNI") ok = ok && Write(notiles, f.name, f.data);
  }
  return ok ? 0 : 1;
}
