// The graphics window: a drawing layer plus the keyboard of that window. The real one is
// an SDL2 window (desktop.h); the tests' headless one draws on a software canvas and reads a
// scripted keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_layer.h"
#include "platform/input.h"

namespace vantor {

// When a frame was drawn and shown, in milliseconds of the window's clock.
struct TPresent {
  int64_t tick = 0;    // the 60 Hz tick it was shown at
  double startMs = 0;  // the frame's clear
  double waitMs = 0;   // everything handed over; waiting for the tick begins
  double tickMs = 0;   // the tick has come; showing begins
  double shownMs = 0;  // shown
};

class TWindow {
 public:
  virtual ~TWindow() = default;
  virtual TDrawLayer& Layer() = 0;
  // The window's events; its keyboard queries are answered from them.
  virtual TEventSource& Events() = 0;
  TKeyboard& Keyboard() { return Events(); }
  // Changes the window's caption.
  virtual void SetCaption(const std::string& caption) = 0;
  // Lets the user resize and maximise the window, down to minWidth x minHeight. Each change
  // of the drawable size resizes the layer and comes as a Resize event.
  virtual void SetResizable(int minWidth, int minHeight) = 0;
  // Desktop fullscreen on or off; the new size comes as a Resize event.
  virtual void SetFullscreen(bool on) = 0;
  virtual bool Fullscreen() const = 0;
  // The number of draw submissions (clears, batched geometry, the copy to the screen) of the
  // last presented frame; -1 when the window does not count them.
  virtual int DrawCallsLastFrame() const { return -1; }
  // Raises the window and gives it the keyboard focus, for after a dialog of another toolkit
  // has closed: without a window manager the keys would otherwise go to no window. The focus
  // is asked for only once the events sent before it are taken in (at the next keyboard
  // query), so a flush right after the dialog never drops a key typed into the window after
  // it had the focus again.
  virtual void TakeFocus() {}
  // Called after each frame the window shows (for measurements); windows that do not keep
  // time never call it.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): the real window keeps it
  virtual void SetPresentObserver(std::function<void(const TPresent&)> /*observer*/) {}
};

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;
  // Opens a window with a client area of width x height, presenting at most `hz` frames a
  // second; null when no window can be opened.
  virtual std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                              int hz) = 0;
  // Why no window can be opened here at all, in a few words ("no display (DISPLAY is not
  // set)"); empty when windows may be opened. Asked before anything is shown.
  virtual std::string Unavailable() { return {}; }
  // Why the last OpenWindow gave no window; empty when it gave one.
  virtual std::string OpenError() const { return {}; }
};

// Everything the application takes from outside.
struct TPlatform {
  TDialogs& dialogs;
  TWindowSystem& windows;
  TClock& clock;
  std::vector<std::string> args;  // args[0] is the program's own path
  std::string programFolder;      // real folder of the executable
};

}  // namespace vantor
