// What the viewer decides before its window opens: its names and texts, which file to open
// and where the chooser starts, its own options, and where a level's graphics and the
// placeholder sheet are read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/version.h"
#include "platform/input.h"

namespace vantor {

inline constexpr const char* kOpenFileTitle = "Open File";
inline constexpr const char* kOpenFileFilter =
    "Compatible Files (*.MNI, STN, VOL):MNI,STN,VOL;Data Files (*.MNI):MNI;Packed Files (*.STN, "
    "VOL):STN,VOL";
// The actor placeholder sheet, looked up in the current folder (the program's folder).
inline constexpr const char* kObjectsPng = "objects.png";

// The caption of the viewer showing `path`: the title, " - " and the file name.
std::string LevelCaption(const std::string& path);

// The path to open: args[1] when it is the only argument and names a regular file or an entry
// of an archive (game/GAME.STN/A1.MNI),
// otherwise what the open-file dialog returns ("" when cancelled).
std::string ChooseFile(const std::vector<std::string>& args, TDialogs& dialogs);
// Where the open-file dialog starts: the folder the only argument names, or the folder of the
// missing file it names when that folder exists; otherwise "" (the dialog's own choice).
std::string ChooserStart(const std::vector<std::string>& args);

// The argument list with every argument after the program's own path made absolute against
// `startFolder` (the folder the program was started in), before the program makes its own
// folder the current one. Empty and absolute arguments stay as they are.
std::vector<std::string> AbsoluteArguments(std::vector<std::string> args,
                                           const std::string& startFolder);

// True for the archive extensions VOL and STN, in any case.
bool IsArchivePath(const std::string& path);

// The prefix the level's graphics file names are appended to: the folder part of the path
// and a separator, or "" for a bare file name (the graphics then lie beside it, in the
// current folder).
std::string GraphicsFolder(const std::string& levelPath);

// True for an installed program: its data are not beside it but in its installed data folder
// (../share/vantor). An installed viewer writes nothing into its own folder.
bool IsInstalledProgram(const std::string& programFolder);

// Where the viewer reads the placeholder sheet: kObjectsPng, relative to the current folder
// (the program's folder), when that file is there or nowhere else; else the one in the
// installed data folder of the program.
std::string PlaceholderSheetPath(const std::string& programFolder);

// The viewer's command line read.
struct TViewerCommandLine {
  // Set when the program ends here: after `--help` or `--version` (the only argument), which
  // print the usage or the version on standard output, or after a usage error.
  std::optional<int> exitStatus;
  // Otherwise the program's path and at most one LEVEL, ARCHIVE or folder.
  std::vector<std::string> args;
};

// An option the viewer does not know, `--help` or `--version` beside another argument, and a
// second file are usage errors: one line on standard error naming the argument, status 2.
// "--" ends the options, so that a file whose name begins with "-" can be given after it (or
// as ./-name); "-" alone is a file name.
TViewerCommandLine ReadViewerCommandLine(const std::vector<std::string>& args);

}  // namespace vantor
