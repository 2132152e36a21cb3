// Opening another file while the viewer runs (Ctrl+O, a dropped file, PageDown and PageUp):
// the level shown changes only when the new one loads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/level_folder.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/input.h"

namespace vantor {

// The level the viewer shows and the files it came from.
struct TShownLevel {
  std::string path;
  std::string graphicsFolder;  // GraphicsFolder(path): where its graphics were read
  std::unique_ptr<TVantorMap> level;
  std::unique_ptr<TLevelGraphics> graphics;
};

enum class TOpenOutcome : uint8_t {
  Nothing,  // no path: the chooser was cancelled
  Archive,  // an archive, confirmed and extracted as at start-up (or not); the level stays
  Failed,   // the file did not load, after its messages; the level shown stays
  Opened,   // the level shown is the new one
};

// An archive opened as a folder, as an installed viewer opens one: its first level in
// LevelNameLess order that loads without an issue. None after one box, captioned `caption`,
// when the archive cannot be read or holds no level.
std::optional<TFoundLevel> OpenArchiveAsFolder(const std::string& path, TDialogs& dialogs,
                                               const std::string& caption);

// Opens `path` in the running viewer. An archive gets the confirmation and extraction of
// start-up (under the caption of the level shown), or, in an installed viewer
// (IsInstalledProgram), is opened as a folder. A level is read as at start-up, its issues shown
// under its own caption (LevelCaption(path)); its graphics are loaded only when its folder
// differs from the shown level's, with the placeholder sheet from `objectsPng`, their issues
// under that caption too. A file that cannot be read gets a message naming it, under the
// caption of the level shown.
TOpenOutcome OpenWhileRunning(const std::string& path, TShownLevel& shown, TDialogs& dialogs,
                              const std::string& programFolder, const std::string& objectsPng);

// Shows `level`, read from `path` already: as OpenWhileRunning from the loaded level on.
TOpenOutcome ShowLoadedLevel(const std::string& path, std::unique_ptr<TVantorMap> level,
                             TShownLevel& shown, TDialogs& dialogs, const std::string& objectsPng);

}  // namespace vantor
