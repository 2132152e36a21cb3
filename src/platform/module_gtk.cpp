// The entry point of the dialogs module (desktop_modules.h).
#include "platform/desktop.h"

extern "C" __attribute__((visibility("default"))) vantor::TDialogs* vantor_gtk_dialogs(
    const vantor::TTerminationSignals* signals) {
  return vantor::CreateGtkDialogs(signals).release();
}
