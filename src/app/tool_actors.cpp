/*
 * Builds the actor image table from a game folder or an archive and writes it out as one PNG per
 * filled slot and a manifest. The arguments, and a clash between outputs and inputs, are checked
 * before the output folder is made, so a refused run creates nothing. The manifest is collected
 * while the pictures are saved and written last.
 */
#include <cstdio>
#include <string>

#include "app/tool_commands.h"
#include "formats/game_folder.h"
#include "graphics/actor_table.h"
#include "graphics/sheets.h"
#include "platform/image.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Slot 7 gives slot_007.png. The clash check and the saving loop both take their names from here,
// so they cannot differ.
std::string SlotFileName(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "slot_%03d.png", slot);
  return name;
}

}  // namespace

// actors FOLDER OUTDIR: the actor image table built from FOLDER's graphics, one PNG per
// filled slot and a manifest of their sizes and handles.
int CmdActors(const TToolContext& ctx) {
  if (ctx.args.size() != 2) return UsageError(ctx, "takes FOLDER OUTDIR");
  const std::string& folder = ctx.args[0];
  const std::string& outDir = ctx.args[1];
  // An archive is a folder of game files too.
  if (const std::string problem = FolderProblem(folder);
      !problem.empty() && !IsArchiveFile(folder)) {
    return InputError(folder, problem);
  }

  const std::string prefix = folder + "/";
  // The files read, as they are found; none of the files written may be one of them.
  std::vector<std::string> inputs;
  for (const char* name :
       {"TILES.MNI", "FONTS.MNI", "ACTORS.MNI", "ACTRINFO.MNI", "PLAYERS.MNI", "PLYRINFO.MNI"}) {
    inputs.push_back(GameFileHost(ResolveGameFile(prefix + name)));
  }
  // Lists every possible slot, because which ones are filled is known only once the table has been
  // built.
  std::vector<std::string> outputs = {outDir + "/manifest.tsv"};
  for (int slot = 0; slot < kActorTypes; ++slot)
    outputs.push_back(outDir + "/" + SlotFileName(slot));
  if (const int refused = RefuseInputAsOutput(outputs, inputs)) return refused;
  // One of the two info files is enough; only when both are missing is the folder refused.
  if (!IsGameFile(ResolveGameFile(prefix + "ACTRINFO.MNI")) &&
      !IsGameFile(ResolveGameFile(prefix + "PLYRINFO.MNI"))) {
    return InputError(folder, "holds neither ACTRINFO.MNI nor PLYRINFO.MNI");
  }
  const TPixmapPtr tileStrip = LoadPlanarPixmap(ResolveGameFile(prefix + "TILES.MNI"), 0);
  const TPixmapPtr fontStrip = LoadPlanarPixmap(ResolveGameFile(prefix + "FONTS.MNI"), 1);
  // Without a font strip the composer below is given a null font.
  const TImagePtr font = fontStrip ? LoadImageFrames(*fontStrip, 8, 8, 0, 100) : nullptr;

  TComposer composer(font.get());
  TActorImageTable table;
  // Issues are printed but do not end the run; the slots that were filled are still written.
  PrintIssues(FillActorImageTable(table, composer, prefix, tileStrip.get()), folder);

  if (!CreateDir(outDir)) return CannotCreateFolder(outDir);
  std::string manifest;
  int written = 0;
  for (int slot = 0; slot < kActorTypes; ++slot) {
    const TImage* image = table[static_cast<size_t>(slot)].get();
    // An empty slot gets neither a picture nor a manifest line, so the numbers may have gaps.
    if (!image) continue;
    const std::string path = outDir + "/" + SlotFileName(slot);
    if (!SavePng(image->Frame(0), path, {}, *ctx.writes)) return CannotWriteAfter(path, written);
    ++written;
    manifest += std::to_string(slot) + "\t" + std::to_string(image->Width()) + "\t" +
                std::to_string(image->Height()) + "\t" + std::to_string(image->HandleX()) + "\t" +
                std::to_string(image->HandleY()) + "\n";
  }
  const std::string manifestPath = outDir + "/manifest.tsv";
  if (!ReplaceFile(manifestPath,
                   {reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()},
                   *ctx.writes)) {
    return CannotWriteAfter(manifestPath, written);
  }
  return 0;
}

}  // namespace vantor
