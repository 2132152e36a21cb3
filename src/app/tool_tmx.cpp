// vantor-tool tmx export and tmx import: a level as a Tiled map with its tilesets, and back.
#include <cstdio>
#include <string>
#include <vector>

#include "app/tmx.h"
#include "app/tool_commands.h"
#include "app/viewer.h"
#include "formats/game_folder.h"
#include "graphics/level_graphics.h"
#include "platform/file_replace.h"
#include "platform/path.h"

namespace vantor {

namespace {

int TmxExport(const TToolContext& ctx, const std::string& levelPath, const std::string& outPath) {
  if (IsSameFile(levelPath, outPath)) {
    return InputError(outPath, "is the level being exported; the map must go to another file");
  }
  // A level inside an archive has a path that is no file of its own, so the check above cannot
  // match the archive. GameFileHost gives the file that really holds it.
  if (IsSameFile(GameFileHost(levelPath), outPath)) {
    return InputError(outPath,
                      "is the archive that holds the level; the map must go to another file");
  }
  TLevelFile level;
  TLoadIssues issues;
  std::string problem;
  const bool read = ReadLevelFile(levelPath, level, issues, problem);
  // Printed before the result is tested, so the issues of an unreadable level are shown too.
  PrintIssues(issues, levelPath);
  if (!read) return InputError(levelPath, problem);
  const std::string objects = FindProgramData(ctx.programFolder, kObjectsPng);
  // No list of actor types is passed, unlike in CmdRender, which asks only for the types its level
  // places.
  const std::unique_ptr<TLevelGraphics> graphics = LoadToolGraphics(levelPath, objects);
  if (!graphics) return InputError(levelPath, "its graphics could not be loaded");

  TTmxExport files;
  // The export is built from the bare file name, and the folder is used only when writing. For
  // "maps/a.tmx" that name is "a.tmx". A failed build returns before WriteTmxExport is reached.
  if (!BuildTmxExport(level, *graphics, ExtractFile(outPath), files, problem)) {
    return InputError(levelPath, problem);
  }
  TExportCounts counts;
  std::string failed;
  if (!WriteTmxExport(files, ExtractDir(outPath), counts, failed, problem)) {
    // The error names the file that failed, which need not be `outPath`, as an export has tilesets
    // too.
    return InputError(failed, problem);
  }
  return 0;
}

// True when `path` ends in ".MNI" in any case.
bool IsLevelName(const std::string& path) {
  const std::string name = ExtractFile(path);
  // Five characters mean at least one before the ending, so ".MNI" alone is no level name. The
  // test also keeps `size() - 4` below from wrapping round.
  if (name.size() < 5) return false;
  const std::string ext = name.substr(name.size() - 4);
  // Setting bit 0x20 turns a capital letter into its small one: 'M' is 0x4D and becomes 0x6D, 'm'.
  return ext[0] == '.' && (ext[1] | 0x20) == 'm' && (ext[2] | 0x20) == 'n' &&
         (ext[3] | 0x20) == 'i';
}

int TmxImport(const std::string& inPath, const std::string& outPath, bool force,
              const TWriteCalls& writes) {
  // Refused before anything is read, so that a mistyped command line cannot write a level
  // over the map being edited.
  if (IsSameFile(inPath, outPath)) {
    return InputError(outPath, "is the map being imported; the level must go to another file");
  }
  // --force lifts this name check only; the same-file checks before and after it still hold.
  if (!force && !IsLevelName(outPath)) {
    return InputError(outPath,
                      "is not named like a level (.MNI); give --force to write the level there");
  }
  TTmxImport read;
  std::string problem;
  if (!ReadTmxLevel(inPath, read, problem)) return InputError(inPath, problem);
  // The tileset files are known only once the map has been read, so this check cannot stand with
  // the earlier ones. It still comes before any write.
  for (const std::string& tileset : read.tilesetFiles) {
    if (IsSameFile(tileset, outPath)) {
      return InputError(outPath,
                        "is a tileset file the map uses; the level must go to another file");
    }
  }
  // Warnings do not stop the import; the level is written all the same.
  for (const std::string& warning : read.warnings) {
    std::fprintf(stderr, "vantor-tool: %s: %s\n", inPath.c_str(), warning.c_str());
  }
  // A level file that already holds these bytes is left as it is; a path through an archive
  // puts the level into the archive.
  const std::vector<uint8_t> bytes = WriteLevelFile(read.level);
  if (HoldsExactly(outPath, bytes)) return 0;
  std::string failedPath;
  if (!WriteGameFile(outPath, bytes, failedPath, problem, writes)) {
    return InputError(failedPath, problem);
  }
  return 0;
}

}  // namespace

int CmdTmx(const TToolContext& ctx) {
  // An export with a wrong number of arguments falls through to the last line, which says that it
  // takes two paths.
  if (ctx.args.size() == 3 && ctx.args[0] == "export") {
    return TmxExport(ctx, ctx.args[1], ctx.args[2]);
  }
  // The empty case is tested first, so `args[0]` can be read from here on.
  if (ctx.args.empty() || (ctx.args[0] != "export" && ctx.args[0] != "import")) {
    return UsageError(ctx, "expected export or import");
  }
  if (ctx.args[0] == "import") {
    std::vector<std::string> paths;
    bool force = false;
    // Starts after the word "import". --force may stand before, between or after the two paths.
    for (size_t i = 1; i < ctx.args.size(); ++i) {
      const std::string& arg = ctx.args[i];
      if (arg == "--force") {
        force = true;
      } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
        return UsageError(ctx, "unknown option " + EscapedName(arg));
      } else {
        paths.push_back(arg);
      }
    }
    if (paths.size() == 2) return TmxImport(paths[0], paths[1], force, *ctx.writes);
  }
  return UsageError(ctx, ctx.args[0] + " takes two paths");
}

}  // namespace vantor
