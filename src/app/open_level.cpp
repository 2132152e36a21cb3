#include "app/open_level.h"

#include "app/extract.h"
#include "app/viewer_start.h"
#include "formats/archive.h"
#include "formats/game_folder.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

TOpenOutcome ShowLoadedLevel(const std::string& path, std::unique_ptr<TVantorMap> level,
                             TShownLevel& shown, TDialogs& dialogs, const std::string& objectsPng) {
  const std::string before = dialogs.AppTitle();
  dialogs.SetAppTitle(LevelCaption(path));
  const std::string folder = GraphicsFolder(path);
  if (folder != shown.graphicsFolder || !shown.graphics) {
    std::unique_ptr<TLevelGraphics> graphics = LoadLevelGraphics(folder, objectsPng, dialogs);
    if (!graphics) {
      dialogs.SetAppTitle(before);
      return TOpenOutcome::Failed;
    }
    shown.graphics = std::move(graphics);
    shown.graphicsFolder = folder;
  }
  shown.level = std::move(level);
  shown.path = path;
  return TOpenOutcome::Opened;
}

std::optional<TFoundLevel> OpenArchiveAsFolder(const std::string& path, TDialogs& dialogs) {
  if (!OpenRead(path)) {
    dialogs.Notify(path + ": " + FileOpenFailure(path));
    return std::nullopt;
  }
  std::optional<TFoundLevel> found = FirstArchiveLevel(path);
  if (!found) dialogs.Notify(path + ": holds no level");
  return found;
}

TOpenOutcome OpenWhileRunning(const std::string& path, TShownLevel& shown, TDialogs& dialogs,
                              const std::string& programFolder, const std::string& objectsPng) {
  if (path.empty()) return TOpenOutcome::Nothing;
  if (IsArchivePath(path) && IsInstalledProgram(programFolder)) {
    std::optional<TFoundLevel> found = OpenArchiveAsFolder(path, dialogs);
    if (!found) return TOpenOutcome::Failed;
    return ShowLoadedLevel(found->path, std::move(found->level), shown, dialogs, objectsPng);
  }
  if (IsArchivePath(path)) {
    if (ExtractArchive(path, dialogs, programFolder) != TExtractOutcome::NotOpened) {
      return TOpenOutcome::Archive;
    }
    dialogs.Notify(path + ": " + FileOpenFailure(path));
    return TOpenOutcome::Failed;
  }
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) {
    dialogs.Notify(path + ": " + GamePathProblem(path));
    return TOpenOutcome::Failed;
  }
  const std::string before = dialogs.AppTitle();
  dialogs.SetAppTitle(LevelCaption(path));
  std::unique_ptr<TVantorMap> level = LoadMap(*stream, dialogs);
  stream.reset();
  dialogs.SetAppTitle(before);
  if (!level) return TOpenOutcome::Failed;
  return ShowLoadedLevel(path, std::move(level), shown, dialogs, objectsPng);
}

}  // namespace vantor
