// The real desktop facilities: an SDL2 window renderer on its OpenGL driver with SDL2
// keyboard events, and GTK 3 dialogs.
#pragma once

#include <memory>

#include "platform/input.h"
#include "platform/window.h"

namespace vantor {

class TTerminationSignals;

// Windows are SDL2 windows; presentation is paced by `clock` at the window's rate. With
// `signals`, once one of them is caught every window's events end in a close request (and
// SDL leaves the two signals alone).
std::unique_ptr<TWindowSystem> CreateSdlWindowSystem(TClock& clock,
                                                     const TTerminationSignals* signals = nullptr);
// Native GTK 3 dialogs (file chooser, message boxes). Never changes the current folder. With
// `signals`, once one of them is caught the open box or chooser is cancelled and no other
// opens: a box is taken as read, a confirmation as Cancel, the chooser as cancelled.
std::unique_ptr<TDialogs> CreateGtkDialogs(const TTerminationSignals* signals = nullptr);

}  // namespace vantor
