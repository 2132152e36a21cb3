// The entry point of the window module (desktop_modules.h).
#include "platform/desktop.h"

extern "C" __attribute__((visibility("default"))) vantor::TWindowSystem* vantor_sdl_window_system(
    vantor::TClock* clock, const vantor::TTerminationSignals* signals) {
  return vantor::CreateSdlWindowSystem(*clock, signals).release();
}
