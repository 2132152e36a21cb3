// The SDL window system on an X server and the errors Xlib reports on its connections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/desktop.h"
#include "window_fixture.h"

// Last: Xlib's macros (None, Expose, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace vantor::wintest {
namespace {

using SdlOnX11 = TWindowTest;

// Runs in a child process: an SDL window on `display`, then a window of a connection of its
// own made, destroyed, and sent an event or mapped. Ends with status 0 when the program goes
// on after the error.
void ErrorWithTheWindowOpen(const std::string& display, bool sendEvent) {
  XSetErrorHandler(nullptr);  // Xlib's own handler again, in place of the harness's
  setenv("DISPLAY", display.c_str(), 1);
  TSteadyClock clock;
  const std::unique_ptr<TWindowSystem> windows = CreateSdlWindowSystem(clock);
  if (!windows->Unavailable().empty()) std::_Exit(3);
  const std::unique_ptr<TWindow> window = windows->OpenWindow("x11 errors", 64, 48, 60);
  if (!window) std::_Exit(4);
  Display* d = XOpenDisplay(display.c_str());
  if (!d) std::_Exit(5);
  const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(d, gone);
  if (sendEvent) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 8;
    XSendEvent(d, gone, False, NoEventMask, &event);
  } else {
    XMapWindow(d, gone);
  }
  XSync(d, False);
  std::_Exit(0);
}

// SDL ends its wait for events with an event that it sends to its own window over a second
// connection. When the viewer ends on Escape it destroys the window at once, and a busy server
// may take the destruction before that event: its answer, BadWindow, came when SDL closed the
// connection, and Xlib's own handler ended the viewer with status 1 ("X Error of failed
// request: BadWindow ... X_SendEvent"). Such an error is passed over; any other still ends the
// program.
TEST_F(SdlOnX11, AnEventSentToAWindowThatIsGoneIsPassedOverAndOtherErrorsStillEndTheProgram) {
  const std::string display = x_->Name();
  const struct {
    const char* name;
    bool sendEvent;
    int status;
  } cases[] = {{"an event sent to a window that is gone", true, 0},
               {"a window that is gone mapped", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(ErrorWithTheWindowOpen(display, c.sendEvent), ::testing::ExitedWithCode(c.status),
                "");
  }
}

}  // namespace
}  // namespace vantor::wintest
