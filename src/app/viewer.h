// The viewer's start-up, file choice, dispatch and main loop.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace vantor {

inline constexpr const char* kAppTitle = "VANTOR Level Viewer v1.1";
inline constexpr const char* kOpenFileTitle = "Open File";
inline constexpr const char* kOpenFileFilter =
    "Compatible Files (*.MNI, STN, VOL):MNI,STN,VOL;Data Files (*.MNI):MNI;Packed Files (*.STN, "
    "VOL):STN,VOL";
// The actor placeholder sheet, looked up in the current folder (the program's folder).
inline constexpr const char* kObjectsPng = "objects.png";
inline constexpr int kViewerHz = 60;
inline constexpr int kIdleSleepMs = 50;

// The path to open: args[1] when it is the only argument and names a regular file,
// otherwise what the open-file dialog returns ("" when cancelled).
std::string ChooseFile(const std::vector<std::string>& args, TDialogs& dialogs);

// True for the archive extensions VOL and STN, in any case.
bool IsArchivePath(const std::string& path);

// The prefix the level's graphics file names are appended to: the folder part of the path
// and a separator, or "" for a bare file name (the graphics then lie beside it, in the
// current folder).
std::string GraphicsFolder(const std::string& levelPath);

// Where the viewer reads the placeholder sheet: kObjectsPng, relative to the current folder
// (the program's folder), when that file is there or nowhere else; else the one in the
// installed data folder of the program.
std::string PlaceholderSheetPath(const std::string& programFolder);

// Runs the whole program on the given platform; returns the process's exit status.
int RunViewer(TPlatform& platform);

}  // namespace vantor
