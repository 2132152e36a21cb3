// vantor-tool graphics export GAME OUTDIR, vantor-tool graphics import INDIR GAME.
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "app/game_files.h"
#include "app/tool_commands.h"
#include "codec/graphics_pictures.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// The largest graphics.json read: a manifest of every record 65535 rows could hold.
constexpr int64_t kMaxManifestBytes = int64_t{64} * 1024 * 1024;

// True for a name the game can have: printable ASCII (the manifest holds no other).
bool IsAsciiName(const std::string& name) {
  // Bytes above 0x7F fail whichever way char is signed: 0xE9 is -23 and below 0x20, or 233 and
  // above 0x7E.
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return IsPlainFileName(name);
}

// The paths of the game files read, by the names the manifest gives them.
using TGamePaths = std::map<std::string, std::string>;

// Reads the game file at `path` under its file name; the error line, and false, when it
// cannot be used.
bool ReadGameFile(TGameFiles& game, const std::string& path, TGameFile& out, TGamePaths& paths) {
  std::string problem;
  out.name = ExtractFile(path);
  // The path is recorded before the read, so `paths` also holds files that fail or are skipped
  // later. Export relies on this to protect every game file it tried to read from being an output.
  paths[out.name] = path;
  if (game.Read(path, kMaxGameFileBytes, out.bytes, problem)) return true;
  InputError(path, problem);
  return false;
}

// The graphics files of the game, read; false after the error line.
bool CollectSources(TGameFiles& game, TGraphicsSource& source, TGamePaths& paths) {
  std::vector<std::string> sheetPaths;
  for (const TSheetKind& kind : kTileSheets) {
    const std::string path = game.Resolve(std::string(kind.file));
    // A sheet the game lacks is simply left out. Export reports an error only when no sheet and no
    // actor set was found at all.
    if (!path.empty()) sheetPaths.push_back(path);
  }
  // One backdrop per name as the game matches names, in the order of their upper-case names.
  std::set<std::string> backdrops;
  for (const std::string& name : game.Names()) {
    // Storing upper-case names in a set merges spellings: "bd1.mni" and "BD1.MNI" become one
    // entry, and Resolve below chooses the file for it.
    if (IsBackdropName(name) && IsAsciiName(name)) backdrops.insert(UpperCase(name));
  }
  for (const std::string& upper : backdrops) {
    const std::string path = game.Resolve(upper);
    // The name is tested again because the resolved path may carry another spelling than the one
    // that was looked up.
    if (!path.empty() && IsAsciiName(ExtractFile(path))) sheetPaths.push_back(path);
  }
  for (const std::string& path : sheetPaths) {
    TGameFile file;
    if (!ReadGameFile(game, path, file, paths)) return false;
    const auto sheet = SheetOfFile(file.name, static_cast<int64_t>(file.bytes.size()));
    // A file without a picture is a warning, not a failure, and the other sheets are still
    // exported.
    if (!sheet) {
      std::fprintf(stderr, "vantor-tool: %s: holds no whole cell; it has no picture\n",
                   path.c_str());
      continue;
    }
    source.sheets.emplace_back(*sheet, std::move(file));
  }
  for (const TActorSetKind& kind : kActorSets) {
    const std::string info = game.Resolve(std::string(kind.info));
    const std::string graphics = game.Resolve(std::string(kind.graphics));
    // An actor set needs both files. With neither it is passed over silently, with one it is
    // skipped with a warning naming the missing partner, and with both it is read.
    if (info.empty() && graphics.empty()) continue;
    if (info.empty() || graphics.empty()) {
      const std::string& there = info.empty() ? graphics : info;
      std::fprintf(stderr, "vantor-tool: %s: has no %s beside it; its frames are not exported\n",
                   there.c_str(), std::string(info.empty() ? kind.info : kind.graphics).c_str());
      continue;
    }
    TActorSetFiles set;
    set.folder = kind.folder;
    if (!ReadGameFile(game, info, set.info, paths) ||
        !ReadGameFile(game, graphics, set.graphics, paths)) {
      return false;
    }
    source.actorSets.push_back(std::move(set));
  }
  return true;
}

// The folders an export writes into: OUTDIR and those of its pictures.
std::vector<std::string> ExportFolders(const std::string& outDir,
                                       const std::vector<TGameFile>& files) {
  // OUTDIR comes first because the caller creates folders in this order and the others lie inside
  // it. Two pictures in the same subfolder add that folder once.
  std::vector<std::string> folders{outDir};
  std::set<std::string> seen;
  for (const TGameFile& file : files) {
    const std::string sub = ExtractDir(file.name);
    if (!sub.empty() && seen.insert(sub).second) folders.push_back(JoinPath(outDir, sub));
  }
  return folders;
}

// Builds the whole export in memory before touching the disk, so a game that cannot be read or an
// output that is also an input leaves no folder or file behind.
int Export(const TToolContext& ctx) {
  const std::string& gamePath = ctx.args[1];
  const std::string& outDir = ctx.args[2];
  std::string problem;
  const std::unique_ptr<TGameFiles> game = OpenGameFiles(gamePath, problem);
  if (!game) return InputError(gamePath, problem);
  TGraphicsSource source;
  TGamePaths paths;
  if (!CollectSources(*game, source, paths)) return 1;
  if (source.sheets.empty() && source.actorSets.empty()) {
    return InputError(gamePath,
                      "holds none of the game's graphics files (TILES.MNI, MASKTILE.MNI, "
                      "FONTS.MNI, BD*.MNI, ACTORS.MNI with ACTRINFO.MNI, PLAYERS.MNI with "
                      "PLYRINFO.MNI)");
  }
  const TGraphicsExport result = ExportGraphics(source);

  std::vector<std::string> outputs, inputs;
  // `outputs` has the same order as result.files, and the write loop below pairs them by index.
  for (const TGameFile& file : result.files) outputs.push_back(JoinPath(outDir, file.name));
  for (const auto& [name, path] : paths) inputs.push_back(game->Host(path));
  if (const int refused = RefuseInputAsOutput(outputs, inputs)) return refused;
  for (const std::string& folder : ExportFolders(outDir, result.files)) {
    if (FileType(folder) != TFileType::Folder && !CreateDir(folder)) {
      return CannotCreateFolder(folder);
    }
  }
  int written = 0;
  for (size_t i = 0; i < result.files.size(); ++i) {
    // Files reported as Kept are not counted, so the number given after a failure covers files
    // actually written. The loop stops at the first failure and leaves earlier files in place.
    switch (UpdateFile(outputs[i], result.files[i].bytes, *ctx.writes)) {
      case TFileUpdate::Failed:
        return CannotWriteAfter(outputs[i], written);
      case TFileUpdate::Written:
        ++written;
        break;
      case TFileUpdate::Kept:
        break;
    }
  }
  for (const TGraphicsNote& note : result.notes) {
    // Called here just to print the note; its status is dropped, so an export with notes still
    // returns 0. A note about a game file shows the path it was read from, any other the path
    // under OUTDIR.
    InputError(paths.count(note.file) ? paths[note.file] : JoinPath(outDir, note.file), note.text);
  }
  return 0;
}

// The pictures of an export folder, read with the exact samples they store.
class TFolderPictures final : public TPictureSource {
 public:
  explicit TFolderPictures(std::string folder) : folder_(std::move(folder)) {}

  // `problem` is filled in only when loading did not succeed, so the caller gets the reason
  // together with the returned pixmap.
  TPixmapPtr Load(const std::string& name, std::string& problem) override {
    const std::string path = JoinPath(folder_, name);
    TPngProblem why = TPngProblem::Loaded;
    TPixmapPtr pixels = LoadPngSamples(path, kMaxPngFileBytes, &why);
    switch (why) {
      case TPngProblem::Loaded:
        break;
      case TPngProblem::CannotOpen:
        problem = FileOpenFailure(path);
        break;
      case TPngProblem::TooLarge:
        problem = "is larger than a picture may be";
        break;
      case TPngProblem::NotUsable:
        problem = "is not a PNG file, is damaged, or holds a picture larger than one may be";
        break;
    }
    return pixels;
  }

 private:
  std::string folder_;
};

// Reads the manifest, then the game files it names, then lets ImportGraphics check and convert the
// pictures. Nothing is written until all of that has succeeded.
int Import(const TToolContext& ctx) {
  const std::string& inDir = ctx.args[1];
  const std::string& gamePath = ctx.args[2];
  if (const std::string problem = FolderProblem(inDir); !problem.empty()) {
    return InputError(inDir, problem);
  }
  const std::string manifestPath = JoinPath(inDir, kGraphicsManifestName);
  TStreamPtr stream = OpenRead(manifestPath);
  if (!stream) return CannotOpen(manifestPath);
  const int64_t size = stream->Size();
  // The bound is tested before the string is allocated, so the size of the file cannot demand more
  // than 64 MiB. A negative size is refused too, as it would become huge when cast to size_t.
  if (size < 0 || size > kMaxManifestBytes) {
    return InputError(manifestPath, "is larger than any graphics.json this program writes");
  }
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && stream->Read(text.data(), size) != size) {
    return InputError(manifestPath, "cannot be read whole");
  }
  // Releases the manifest before UpdateFile may have to write the same path at the end.
  stream.reset();
  TGraphicsManifest manifest;
  std::string problem;
  if (!ReadGraphicsManifest(text, manifest, problem)) return InputError(manifestPath, problem);

  const std::unique_ptr<TGameFiles> game = OpenGameFiles(gamePath, problem);
  if (!game) return InputError(gamePath, problem);
  // The game's files by the manifest's names, and the names the game holds them under.
  std::vector<TGameFile> files;
  TGamePaths held;
  // Reads a game file once per manifest name, however many entries mention it, and returns false
  // after the error line has been printed.
  auto read = [&](const std::string& name) {
    if (held.count(name)) return true;
    const std::string found = game->Resolve(name);
    if (found.empty()) {
      InputError(JoinPath(gamePath, name), "is not there, but " + manifestPath + " names it");
      return false;
    }
    TGameFile file;
    // Needed only to satisfy ReadGameFile, which records under the file's own name. `held` is
    // filled under the manifest's name instead, so this map is dropped.
    TGamePaths read;
    if (!ReadGameFile(*game, found, file, read)) return false;
    // The file takes the manifest's spelling so that the import can find it by that name. If the
    // manifest says "TILES.MNI" and the game holds "tiles.mni", `held` maps the first to the path
    // of the second.
    file.name = name;
    held[name] = found;
    files.push_back(std::move(file));
    return true;
  };
  for (const TManifestSheet& sheet : manifest.sheets) {
    if (!read(sheet.file)) return 1;
  }
  for (const TManifestActors& set : manifest.actorSets) {
    if (!read(set.info) || !read(set.graphics)) return 1;
  }

  TFolderPictures pictures(inDir);
  TGraphicsImport result;
  TImportRefusal refusal;
  if (!ImportGraphics(manifest, files, pictures, result, refusal)) {
    switch (refusal.where) {
      case TImportRefusal::TWhere::Picture:
        return InputError(JoinPath(inDir, refusal.name), refusal.text);
      case TImportRefusal::TWhere::Manifest:
        return InputError(manifestPath, refusal.text);
      case TImportRefusal::TWhere::Game:
        // A refused name may not be among the files read, so the path is then built from the game
        // path and the name.
        return InputError(
            held.count(refusal.name) ? held[refusal.name] : JoinPath(gamePath, refusal.name),
            refusal.text);
    }
  }
  // Turns manifest names back into the paths the game resolved, so WriteAll writes to the files
  // that were read. at() throws for a name not in `held`, so changed files must keep the names
  // they were given above.
  for (TGameFile& file : result.changed) file.name = held.at(file.name);
  std::string failed;
  if (!result.changed.empty() && !game->WriteAll(result.changed, *ctx.writes, failed, problem)) {
    return InputError(failed, problem);
  }
  // The manifest is rewritten after the game files, because its new layout describes them as they
  // now stand. In the other order, a failed game write would leave a manifest that does not match
  // the game.
  if (result.relaidOut) {
    const std::string updated = WriteGraphicsManifest(*result.relaidOut);
    if (UpdateFile(manifestPath,
                   std::span(reinterpret_cast<const uint8_t*>(updated.data()), updated.size()),
                   *ctx.writes) == TFileUpdate::Failed) {
      // errno must still be the one UpdateFile left, so no other call may be put between the two.
      return InputError(manifestPath, FileWriteProblem(manifestPath, errno) +
                                          "; the game's files were written with a new layout, "
                                          "so export again before the next import");
    }
  }
  return 0;
}

}  // namespace

int CmdGraphics(const TToolContext& ctx) {
  if (ctx.args.empty()) return UsageError(ctx, "takes export GAME OUTDIR or import INDIR GAME");
  const std::string& mode = ctx.args[0];
  if (mode != "export" && mode != "import") {
    return UsageError(ctx, "takes export or import, not '" + EscapedName(mode) + "'");
  }
  // Export and Import index args[1] and args[2] without checking, so the count has to be exactly
  // three before either runs.
  if (ctx.args.size() != 3) {
    return UsageError(ctx,
                      mode == "export" ? "export takes GAME OUTDIR" : "import takes INDIR GAME");
  }
  return mode == "export" ? Export(ctx) : Import(ctx);
}

}  // namespace vantor
