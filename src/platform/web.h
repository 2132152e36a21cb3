// The platform of the web page (built with emscripten only): the window is the page's
// <canvas>, drawn on a software canvas whose pixels the page's script puts on the screen; the
// events are the page's, pushed in by its script; the clock and the waits are the browser's,
// reached through the page's JavaScript library (web/library.js) while the C++ loop is
// suspended.
#pragma once

#include <memory>
#include <string>

#include "platform/draw_layer.h"
#include "platform/frame_pacer.h"
#include "platform/input.h"
#include "platform/window.h"

namespace vantor {

// The browser's clock: its monotonic milliseconds, and sleeps that give the page back the
// browser until they end.
class TWebClock final : public TClock {
 public:
  void Sleep(int milliseconds) override;
  double NowMs() override;
};

// The page's events, pushed by its script. A wait for them lets the browser run until a
// waking event is pushed or the time is up.
class TWebEvents final : public TQueuedEvents {
 public:
  void WaitEvent(TClock& clock, int milliseconds) override;
  // Takes one event of the page in; a resize changes the canvas first, as a real window's
  // does. True when a wait of the loop is to end for it.
  bool Push(const TEvent& event);
  // The canvas the page's resizes change, at least minWidth x minHeight.
  void SetCanvas(TSoftwareCanvas* canvas, int minWidth, int minHeight) {
    canvas_ = canvas;
    minWidth_ = minWidth;
    minHeight_ = minHeight;
  }

 protected:
  void Update() override {}

 private:
  TSoftwareCanvas* canvas_ = nullptr;
  int minWidth_ = 1, minHeight_ = 1;
};

// The page's messages: a notification is one line on the page, a reader's finding the line
// the tool prints for it ("<file>: <words>"), the level's report an HTML dialog; there is no file
// dialog (Ctrl+O opens the page's file input instead) and no confirmation (an archive is never
// extracted in the browser).
class TWebDialogs final : public TDialogs {
 public:
  void Notify(const std::string& caption, const std::string& text) override;
  void NotifyIssue(const std::string& caption, const std::string& boxText, const std::string& file,
                   const std::string& words) override;
  void Report(const std::string& caption, const std::string& text) override;
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
};

// The one window of the page: its <canvas>. It opens at the size the page gives the canvas,
// whatever size is asked for.
class TWebWindowSystem final : public TWindowSystem {
 public:
  explicit TWebWindowSystem(TClock& clock) : clock_(clock) {}
  // Sets the size the next window opens at (the page's, in whole pixels).
  void SetPageSize(int width, int height) {
    pageWidth_ = width;
    pageHeight_ = height;
  }
  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override;
  // The events of the window open now; null while none is.
  TWebEvents* Events() { return events_; }
  // Called by the window as it closes.
  void Closed() { events_ = nullptr; }

 private:
  TClock& clock_;
  int pageWidth_ = 640, pageHeight_ = 480;
  TWebEvents* events_ = nullptr;
};

}  // namespace vantor
