// The real desktop facilities: an SDL2 window renderer on its OpenGL driver with SDL2
// keyboard events, and GTK 3 dialogs.
#pragma once

#include <memory>

#include "platform/input.h"
#include "platform/window.h"

namespace vantor {

// Windows are SDL2 windows; presentation is paced by `clock` at the window's rate.
std::unique_ptr<TWindowSystem> CreateSdlWindowSystem(TClock& clock);
// Native GTK 3 dialogs (file chooser, message boxes). Never changes the current folder.
std::unique_ptr<TDialogs> CreateGtkDialogs();

}  // namespace vantor
