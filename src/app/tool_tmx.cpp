// vantor-tool tmx export and tmx import: a level as a Tiled map with its tilesets, and back.
#include <string>

#include "app/tmx.h"
#include "app/tool_commands.h"
#include "app/viewer.h"
#include "graphics/level_graphics.h"
#include "platform/file_replace.h"
#include "platform/input.h"
#include "platform/path.h"

namespace vantor {

namespace {

int TmxExport(const TToolContext& ctx, const std::string& levelPath, const std::string& outPath) {
  TConsoleDialogs dialogs;
  TLevelFile level;
  std::string problem;
  if (!ReadLevelFile(levelPath, dialogs, level, problem)) {
    return InputError(levelPath, problem);
  }
  const std::string objects = FindProgramData(ctx.programFolder, kObjectsPng);
  const std::unique_ptr<TLevelGraphics> graphics =
      LoadLevelGraphics(GraphicsFolder(levelPath), objects, dialogs);
  if (!graphics) return InputError(levelPath, "its graphics could not be loaded");

  TTmxExport files;
  if (!BuildTmxExport(level, *graphics, ExtractFile(outPath), files, problem)) {
    return InputError(levelPath, problem);
  }
  TExportCounts counts;
  std::string failed;
  if (!WriteTmxExport(files, ExtractDir(outPath), counts, failed, problem)) {
    return InputError(failed, problem);
  }
  return 0;
}

int TmxImport(const std::string& inPath, const std::string& outPath) {
  TLevelFile level;
  std::string problem;
  if (!ReadTmxLevel(inPath, level, problem)) return InputError(inPath, problem);
  if (!ReplaceFile(outPath, WriteLevelFile(level))) return CannotWrite(outPath);
  return 0;
}

}  // namespace

int CmdTmx(const TToolContext& ctx) {
  if (ctx.args.size() == 3 && ctx.args[0] == "export") {
    return TmxExport(ctx, ctx.args[1], ctx.args[2]);
  }
  if (ctx.args.size() == 3 && ctx.args[0] == "import") return TmxImport(ctx.args[1], ctx.args[2]);
  if (ctx.args.empty() || (ctx.args[0] != "export" && ctx.args[0] != "import")) {
    return UsageError(ctx, "expected export or import");
  }
  return UsageError(ctx, ctx.args[0] + " takes two paths");
}

}  // namespace vantor
