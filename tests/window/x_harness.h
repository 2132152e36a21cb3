// Real-window test harness: a private Xvfb server, programs started on it, windows found by
// caption, real key events through XTest, and screenshots of a window's client area.
// No X11 header is included here (its macros clash with ordinary names); the X types stay
// inside x_harness.cpp.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace vantor::wintest {

using TMs = std::chrono::milliseconds;

// A program started with posix_spawn; its standard output and error go to log files.
class TProcess {
 public:
  // Starts argv[0] (a path) with the current environment plus `env` ("NAME=value" entries
  // replace variables of the same name, a bare "NAME" removes the variable). Null when it
  // cannot be started; `error` says why.
  static std::unique_ptr<TProcess> Start(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env,
                                         const std::string& logPrefix, std::string& error);
  ~TProcess();  // kills the program if it still runs
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the program has ended within `timeout` (128 + signal number when a
  // signal ended it); on timeout the program is killed and the result is empty.
  std::optional<int> WaitExit(TMs timeout);
  // The processor time (user and system, every thread) the program has used so far, from
  // /proc/<pid>/stat; empty once it has ended or when the file cannot be read.
  std::optional<double> CpuSeconds();
  // What the program wrote so far, for failure messages.
  std::string Output() const;

 private:
  TProcess(pid_t pid, std::string logPrefix) : pid_(pid), logPrefix_(std::move(logPrefix)) {}
  void Reap(int status);
  pid_t pid_;
  std::string logPrefix_;
  std::optional<int> status_;
};

// A window of the display, by its X id.
using TWindowId = unsigned long;

// An Xvfb server of its own on a free display number (:90 and up), and one connection to it.
class TXDisplay {
 public:
  // Starts the server and connects; null when no server could be started within `timeout`.
  static std::unique_ptr<TXDisplay> Start(const std::string& logDir, TMs timeout,
                                          std::string& error,
                                          const std::string& screen = "1024x768x24");
  ~TXDisplay();
  TXDisplay(const TXDisplay&) = delete;
  TXDisplay& operator=(const TXDisplay&) = delete;

  // ":90" and the like; "DISPLAY=:90" for TProcess::Start.
  const std::string& Name() const { return name_; }
  std::string DisplayEnv() const { return "DISPLAY=" + name_; }
  // The environment for programs under test: this display, the X11 back ends of SDL and GTK.
  std::vector<std::string> ProgramEnv() const;

  // The root window: its screenshot is the whole screen, as a person sees it.
  TWindowId Root();
  // The caption of a window: _NET_WM_NAME, else WM_NAME; empty when it has none.
  std::string Caption(TWindowId window);
  // The first icon a window offers the desktop (_NET_WM_ICON), with its alpha; null when it
  // has none.
  TPixmapPtr Icon(TWindowId window);
  // Every viewable top-level window whose caption is exactly `caption`.
  std::vector<TWindowId> WindowsCaptioned(const std::string& caption);
  // Polls until a viewable top-level window captioned `caption` that is not in `except`
  // appears; empty on timeout. A program's message box (a GTK dialog) is found this way, by
  // its caption and by not being the program's main window; its text is not read.
  std::optional<TWindowId> WaitForWindow(const std::string& caption, TMs timeout,
                                         const std::vector<TWindowId>& except = {});
  // Polls until the window is no longer viewable (unmapped or destroyed); false on timeout.
  bool WaitUntilGone(TWindowId window, TMs timeout);
  // Captions of every viewable top-level window, for failure messages.
  std::vector<std::string> VisibleCaptions();

  // Gives the window the keyboard focus and moves the pointer into it.
  bool Focus(TWindowId window);
  // Waits until the keyboard focus is on the window (or inside it), woken by the window's
  // focus events, so that a key can follow the moment the focus arrives; false on timeout.
  bool WaitForFocus(TWindowId window, TMs timeout);
  // The window that has the keyboard focus: 0 for none, 1 for "the window under the
  // pointer" (PointerRoot), else a window id.
  TWindowId FocusedWindow();
  // Moves the pointer to a point of the screen.
  bool MovePointer(int x, int y);
  // Presses the key named by its X keysym name ("Escape", "Right", "F6"), holds it for
  // `hold`, and releases it. False when the name has no key on this display.
  bool PressKey(const std::string& keysym, TMs hold);
  // The two halves of a press, for holding a key while watching the screen.
  bool KeyDown(const std::string& keysym);
  bool KeyUp(const std::string& keysym);
  // Presses the keys in order, holds them together briefly and releases them in reverse
  // order: {"Control_L", "l"}.
  bool PressChord(const std::vector<std::string>& keysyms);
  // Types printable ASCII text, with Shift for the characters that need it. False when a
  // character has no key on this display.
  bool TypeText(const std::string& text);
  // Moves the pointer to window pixel (x, y) of `window`, as a mouse does: the server sends
  // the motion to whichever window is under it.
  bool MovePointer(TWindowId window, int x, int y);
  // Presses or releases pointer button `button` (1 left, 2 middle, 3 right) where the pointer
  // is.
  bool ButtonDown(int button);
  bool ButtonUp(int button);
  // Turns the wheel `notches` notches where the pointer is: up (away from the user) when
  // positive; the horizontal wheel, right when positive, when `horizontal`.
  bool Wheel(int notches, bool horizontal = false);
  // Asks the server to give the window a client area of width x height, as a window manager
  // does when the user drags its border; true once the server has done so.
  bool ResizeWindow(TWindowId window, int width, int height);
  // The same with the window's top-left corner moved to (x, y) of the screen.
  bool PlaceWindow(TWindowId window, int x, int y, int width, int height);
  // Asks the window to close as a window manager's close box does: a WM_DELETE_WINDOW client
  // message sent through the server. False when the window does not take that protocol.
  bool RequestClose(TWindowId window);

  // Position on the screen and size of a window's client area.
  struct TGeometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<TGeometry> Geometry(TWindowId window);

  // The client area of the window, alpha 255 (only the part on the screen when it reaches
  // past the screen's edges); null when it cannot be read.
  TPixmapPtr Screenshot(TWindowId window);
  // Polls screenshots until two consecutive ones are equal and returns the last; null when
  // the screen has not settled within `timeout`.
  TPixmapPtr WaitSettled(TWindowId window, TMs timeout);
  // Polls screenshots until one equals `expected`; true then. On timeout returns false with
  // `last` set to the settled (or the last) screenshot.
  bool WaitForPicture(TWindowId window, const TPixmap& expected, TMs timeout, TPixmapPtr& last);

  // A window of the harness's own that shows `picture`, for checking the harness itself.
  std::optional<TWindowId> ShowPicture(const std::string& caption, const TPixmap& picture);
  // Removes a window that ShowPicture made.
  bool DestroyPicture(TWindowId window);
  // Keysym names of the key presses a ShowPicture window received since the last call.
  std::vector<std::string> ReceivedKeys(TWindowId window);
  // The key presses and releases a ShowPicture window received since the last call, with the
  // server's timestamps (milliseconds).
  struct TKeyEvent {
    std::string keysym;
    bool press = false;
    unsigned long time = 0;
  };
  std::vector<TKeyEvent> ReceivedKeyEvents(TWindowId window);

 private:
  TXDisplay() = default;
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
  std::string name_;
};

// Differences between two pictures of the same size.
struct TPixelDiff {
  bool sameSize = true;
  int64_t count = 0;                 // differing pixels
  std::vector<std::string> samples;  // "(x,y) actual #AARRGGBB expected #AARRGGBB", the first few
  std::string Describe() const;
};
TPixelDiff ComparePixmaps(const TPixmap& actual, const TPixmap& expected, size_t maxSamples = 16);

// Saves <dir>/<name>_actual.png, _expected.png and _diff.png (differing pixels red on a dimmed
// copy of the expected picture); returns the folder for the failure message.
std::string SaveFailureImages(const std::string& dir, const std::string& name,
                              const TPixmap& actual, const TPixmap& expected);

// Milliseconds of sleep, for the gap between two key presses.
void SleepFor(TMs duration);

}  // namespace vantor::wintest
