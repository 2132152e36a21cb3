// The viewer's start-up, file choice, dispatch and main loop.
#pragma once

#include "platform/window.h"

namespace vantor {

inline constexpr const char* kAppTitle = "VANTOR Level Viewer v1.1";

// Runs the whole program on the given platform; returns the process's exit status.
int RunViewer(TPlatform& platform);

}  // namespace vantor
