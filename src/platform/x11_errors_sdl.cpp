#include "platform/x11_errors_sdl.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vantor {

namespace {

// Xlib keeps one error handler for the whole process and passes it no user data, so the one
// it had before is kept here.
XErrorHandler gPreviousHandler = nullptr;

int PassOverGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

}  // namespace

void PassOverEventsSentToGoneWindows() {
  const XErrorHandler previous = XSetErrorHandler(PassOverGoneWindows);
  if (previous != PassOverGoneWindows) gPreviousHandler = previous;
}

}  // namespace vantor
