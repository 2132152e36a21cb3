/*
 * Replaces the level on show with one from a file or an archive. OpenWhileRunning picks the route
 * by the path and by whether the program is installed; the routes that yield a loaded level end in
 * ShowLoadedLevel, which alone writes to `shown`. A failure on any route leaves `shown` as it was.
 */
#include "app/open_level.h"

#include "app/extract.h"
#include "app/load_issues.h"
#include "app/viewer_start.h"
#include "formats/archive.h"
#include "formats/game_folder.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

TOpenOutcome ShowLoadedLevel(const std::string& path, std::unique_ptr<TVantorMap> level,
                             TShownLevel& shown, TDialogs& dialogs, const std::string& objectsPng) {
  const std::string folder = GraphicsFolder(path);
  // Levels of one folder share the graphics already loaded; the null check covers the case where
  // none are loaded yet.
  if (folder != shown.graphicsFolder || !shown.graphics) {
    TLoaded<TLevelGraphics> graphics = LoadLevelGraphics(folder, objectsPng);
    ShowIssues(dialogs, LevelCaption(path), graphics.issues);
    // Leaves before anything in `shown` is touched, so the old level and its graphics stay paired;
    // the new level is freed with its pointer.
    if (!graphics.value) return TOpenOutcome::Failed;
    shown.graphics = std::move(graphics.value);
    shown.graphicsFolder = folder;
  }
  shown.level = std::move(level);
  shown.path = path;
  return TOpenOutcome::Opened;
}

std::optional<TFoundLevel> OpenArchiveAsFolder(const std::string& path, TDialogs& dialogs,
                                               const std::string& caption) {
  // The stream is opened only to tell an unreadable archive from one without levels, and closes at
  // once.
  if (!OpenRead(path)) {
    dialogs.Notify(caption, path + ": " + FileOpenFailure(path));
    return std::nullopt;
  }
  std::optional<TFoundLevel> found = FirstArchiveLevel(path);
  if (!found) dialogs.Notify(caption, path + ": holds no level");
  return found;
}

TOpenOutcome OpenWhileRunning(const std::string& path, TShownLevel& shown, TDialogs& dialogs,
                              const std::string& programFolder, const std::string& objectsPng) {
  if (path.empty()) return TOpenOutcome::Nothing;
  const std::string shownCaption = LevelCaption(shown.path);
  if (IsArchivePath(path) && IsInstalledProgram(programFolder)) {
    std::optional<TFoundLevel> found = OpenArchiveAsFolder(path, dialogs, shownCaption);
    if (!found) return TOpenOutcome::Failed;
    return ShowLoadedLevel(found->path, std::move(found->level), shown, dialogs, objectsPng);
  }
  if (IsArchivePath(path)) {
    // Every other outcome counts as handled, and only NotOpened needs a message here.
    if (ExtractArchive(path, dialogs, shownCaption, programFolder) != TExtractOutcome::NotOpened) {
      return TOpenOutcome::Archive;
    }
    dialogs.Notify(shownCaption, path + ": " + FileOpenFailure(path));
    return TOpenOutcome::Failed;
  }
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) {
    dialogs.Notify(shownCaption, path + ": " + GamePathProblem(path));
    return TOpenOutcome::Failed;
  }
  TLoaded<TVantorMap> level = LoadMap(*stream);
  stream.reset();
  ShowIssues(dialogs, LevelCaption(path), level.issues);
  // Issues alone do not stop the opening; only a missing level does.
  if (!level.value) return TOpenOutcome::Failed;
  return ShowLoadedLevel(path, std::move(level.value), shown, dialogs, objectsPng);
}

}  // namespace vantor
