// Keyboard and window events by virtual key code, dialogs, and the clock: each an interface
// with a real implementation (and a scripted one in the tests' support library).
#pragma once

#include <string>

#include "platform/events.h"

namespace vantor {

class TClock;

// Virtual key codes.
enum TKey : int {
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyF1 = 112,
  kKeyF5 = 116,
  kKeyF6 = 117,
  kKeyF7 = 118,
  kKeyF8 = 119,
  kKeyF11 = 122,
  kKeyKeypadPlus = 107,
  kKeyKeypadMinus = 109,
  kKeyPlus = 187,   // the key of "=" and "+"
  kKeyMinus = 189,  // the key of "-"
};

// Every query first handles the pending window events.
class TKeyboard {
 public:
  virtual ~TKeyboard() = default;
  virtual bool KeyDown(int key) = 0;
  // How often the key was pressed since the last query for it; resets the count.
  virtual int KeyHit(int key) = 0;
  // Discards all pending hits and key-down states.
  virtual void FlushKeys() = 0;
  // True once per close request of the window.
  virtual bool CloseRequested() = 0;
};

// The events of a window (events.h); the keyboard queries are answered from the same queue.
class TEventSource : public TKeyboard {
 public:
  // The oldest event not yet taken; false when there is none. Handles the pending window
  // events first, as every query does.
  virtual bool PollEvent(TEvent& event) = 0;
  // Returns as soon as an event that wakes an idle loop (Wakes) is pending, at the latest
  // after `milliseconds`. A real window waits for its events on the system's timer; a
  // scripted one sleeps on `clock` unless its pass has such an event.
  virtual void WaitEvent(TClock& clock, int milliseconds) = 0;
  // Whether plain pointer motion ends that wait too (off at first).
  virtual void SetMotionWakes(bool wakes) = 0;
};

// An event source whose keyboard queries and events are answered from a TEventQueue that
// Update() brings up to date before each of them: a real window pumps its system's events
// into it, a scripted one loads the input of the current pass.
class TQueuedEvents : public TEventSource {
 public:
  bool KeyDown(int key) override {
    Update();
    return queue_.KeyDown(key);
  }
  int KeyHit(int key) override {
    Update();
    return queue_.TakeHits(key);
  }
  void FlushKeys() override {
    Update();
    queue_.FlushInput();
  }
  bool CloseRequested() override {
    Update();
    return queue_.TakeClose();
  }
  bool PollEvent(TEvent& event) override {
    Update();
    return queue_.Take(event);
  }
  void SetMotionWakes(bool wakes) override { queue_.SetMotionWakes(wakes); }

 protected:
  virtual void Update() = 0;
  TEventQueue queue_;
};

// Boxes and the open-file chooser. Every box is shown with the caption it is given.
class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // A notification box with an OK button; returns once it is closed.
  virtual void Notify(const std::string& caption, const std::string& text) = 0;
  // A box about what a reader found: `boxText` is the viewer's box, `words` the tool's plain
  // words for it, about `file` ("" for the file being opened). A notification box unless the
  // dialogs show findings otherwise.
  virtual void NotifyIssue(const std::string& caption, const std::string& boxText,
                           const std::string& /*file*/, const std::string& /*words*/) {
    Notify(caption, boxText);
  }
  // The level's report (F1): a notification box unless the dialogs show reports otherwise.
  virtual void Report(const std::string& caption, const std::string& text) {
    Notify(caption, text);
  }
  // OK/Cancel confirmation; true for OK.
  virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
  // Open-file dialog; returns the chosen path or "" when cancelled. The filter string is
  // "Label:EXT,EXT;Label:EXT" (extensions without dots, matched without regard to case).
  virtual std::string RequestFile(const std::string& title, const std::string& filter,
                                  const std::string& initialPath) = 0;
};

class TClock {
 public:
  virtual ~TClock() = default;
  virtual void Sleep(int milliseconds) = 0;
  // Milliseconds since some fixed point.
  virtual double NowMs() = 0;
};

// Notifications as lines on standard error; confirmations answer OK; no file dialog.
class TConsoleDialogs final : public TDialogs {
 public:
  void Notify(const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string&, const std::string&) override { return true; }
  std::string RequestFile(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

class TSteadyClock final : public TClock {
 public:
  void Sleep(int milliseconds) override;
  double NowMs() override;
};

}  // namespace vantor
