// The desktop facilities loaded at run time, so that a program links none of SDL2, X11 and
// GTK 3 and loads them only when it opens a window or shows a dialog: the SDL2 window system
// (what vantor-tool browse opens) and the GTK 3 dialogs (the viewer's boxes and chooser).
// Each lives in a module beside the executable, or in the program's library folder once
// installed; the module takes what it needs of the platform from the executable.
#pragma once

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/window.h"

namespace vantor {

class TTerminationSignals;

// The modules' file names.
inline constexpr const char* kWindowModule = "vantor-window-sdl.so";
inline constexpr const char* kDialogsModule = "vantor-dialogs-gtk.so";

// The path of module `name` for a program in `programFolder`: beside it, else in the
// installed tree's library folder; the first of the two when neither holds it.
std::string FindModule(const std::string& programFolder, const std::string& name);

// The SDL2 window system of the window module (CreateSdlWindowSystem); when the module cannot
// be loaded, a window system that opens no window and says why it cannot.
std::unique_ptr<TWindowSystem> LoadSdlWindowSystem(TClock& clock,
                                                   const TTerminationSignals* signals = nullptr);

// Dialogs that load the dialogs module when the first one is to be shown, and are its GTK 3
// dialogs from then on (CreateGtkDialogs). When the module cannot be loaded, what a dialog
// says goes to standard error after one line naming the module, a confirmation is answered
// Cancel and the chooser chooses nothing, as GTK's dialogs do without a display.
std::unique_ptr<TDialogs> CreateLazyGtkDialogs(const TTerminationSignals* signals = nullptr);

}  // namespace vantor
