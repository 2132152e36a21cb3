// The actor image table from a folder whose four info and graphics files come from the input.
#include "fuzz/fuzz_util.h"
#include "graphics/actor_table.h"
#include "graphics/planar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  auto parts = fuzz::SplitInput(data, size, 5);
  const std::string folder = fuzz::ScratchFolder() + "/";
  const char* names[] = {"ACTRINFO.MNI", "ACTORS.MNI", "PLYRINFO.MNI", "PLAYERS.MNI"};
  for (int i = 0; i < 4; ++i) {
    if (!WriteWholeFile(folder + names[i], parts[static_cast<size_t>(i)])) std::abort();
  }
  // A small font and tile strip decoded from the last part.
  TMemoryStream fontBytes(parts[4]);
  auto fontStrip = DecodePlanarPixmap(&fontBytes, 1, 1, 8 * 100, 0);
  TImagePtr font = fontStrip ? LoadImageFrames(*fontStrip, 8, 8, 0, 100) : nullptr;
  TMemoryStream tileBytes(std::move(parts[4]));
  auto tiles = DecodePlanarPixmap(&tileBytes, 0, 1, 8 * 1983, 0);
  TComposer composer(font.get());
  TActorImageTable table;
  // Each info file names at most its first rows and one refusal; then the player.
  const TLoadIssues issues = FillActorImageTable(table, composer, folder, tiles.get());
  if (issues.size() > 2 * (kMaxOverlongRowIssues + 1) + 1) std::abort();
  return 0;
}
