// Keyboard and window events by virtual key code, dialogs, and the clock: each an interface
// with a real implementation and a scripted one for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

// Where messages go. The caption of a box is the application title at that moment.
class TNotifier {
 public:
  virtual ~TNotifier() = default;
  virtual void Notify(const std::string& text) = 0;
};

class TDialogs : public TNotifier {
 public:
  // Open-file dialog; returns the chosen path or "" when cancelled. The filter string is
  // "Label:EXT,EXT;Label:EXT" (extensions without dots, matched without regard to case).
  virtual std::string RequestFile(const std::string& title, const std::string& filter,
                                  const std::string& initialPath) = 0;
  // OK/Cancel confirmation; true for OK.
  virtual bool Confirm(const std::string& text) = 0;

  void SetAppTitle(std::string title) { appTitle_ = std::move(title); }
  const std::string& AppTitle() const { return appTitle_; }

 private:
  std::string appTitle_;
};

class TClock {
 public:
  virtual ~TClock() = default;
  virtual void Sleep(int milliseconds) = 0;
  // Milliseconds since some fixed point.
  virtual double NowMs() = 0;
};

// ---- test and headless implementations ----------------------------------------------

// The input of one pass of a loop: keys held down, keys hit since the last pass, a close
// request, then events that arrive at the start of the pass, in order, on top of that state
// (a key press among them is held and counted as a hit as a real one is).
struct TPassInput {
  TPassInput(std::set<int> down = {}, std::vector<int> hits = {}, bool close = false,
             std::vector<TEvent> events = {})
      : down(std::move(down)), hits(std::move(hits)), close(close), events(std::move(events)) {}
  std::set<int> down;
  std::vector<int> hits;
  bool close = false;
  std::vector<TEvent> events;
};

// Pass i of a loop sees passes[i]; after the script, a close is requested. A loop pass ends
// with its close-request query and, when no close was requested, its Escape query, so the pass
// takes in CloseRequested and the KeyHit(kKeyEscape) that directly follows it; any other query
// after CloseRequested begins the next pass. An Escape scripted in pass i thus ends the loop at
// the end of pass i, and a flush earlier in pass i (the report box's) discards it. Events not
// taken in their pass are dropped when the next one begins.
//
// The keys held and hit also come as key events, for a loop that takes its keys from events
// alone: ahead of the pass's own events, a release of each key held before (at the end of the
// last pass, after its flushes and events) that is no longer held, a press of each key held now
// that was not, and for each hit a press, and a release unless the key is held. They wake no
// wait, and the key state of the queries is the pass's as without them.
class TScriptedKeyboard final : public TQueuedEvents {
 public:
  explicit TScriptedKeyboard(std::vector<TPassInput> passes) : passes_(std::move(passes)) {}

  int KeyHit(int key) override;
  void FlushKeys() override;
  bool CloseRequested() override;
  bool PollEvent(TEvent& event) override;
  // Whether the keys held and hit come as key events too (on at first).
  void SetKeyEvents(bool on) { keyEvents_ = on; }
  // Sleeps `milliseconds` on the clock unless the current pass has an event that wakes.
  void WaitEvent(TClock& clock, int milliseconds) override;

  // Called with each event of a pass as it arrives, before the loop can take it (the
  // headless window resizes its canvas on a resize).
  void SetArrival(std::function<void(const TEvent&)> arrival) { arrival_ = std::move(arrival); }
  // An event the window makes itself (a fullscreen window's resize), in the current pass.
  void Arrive(const TEvent& event);

  // How many passes have reached their close-request query.
  int Pass() const { return pass_ + (closeAsked_ ? 1 : 0); }
  int Flushes() const { return flushes_; }

 private:
  // Ends the pass if it has had its close-request query, then makes sure the current pass's
  // input is in the queue.
  void Update() override;
  std::vector<TPassInput> passes_;
  std::function<void(const TEvent&)> arrival_;
  std::deque<TEvent> keyState_;  // the key events of the pass's held keys and hits not yet taken
  bool keyEvents_ = true;
  int pass_ = 0;
  int loaded_ = -1;  // the pass whose input is in the queue
  int flushes_ = 0;
  bool closeAsked_ = false;  // the current pass has had its close-request query
};

struct TShownText {
  std::string kind;  // "notify", "confirm" or "open"
  std::string caption;
  std::string text;
  bool operator==(const TShownText&) const = default;
};

class TScriptedDialogs final : public TDialogs {
 public:
  void Notify(const std::string& text) override;
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override;
  bool Confirm(const std::string& text) override;

  std::deque<std::string> fileAnswers;  // "" when empty
  std::deque<bool> confirmAnswers;      // false when empty
  std::vector<TShownText> shown;
  // The texts of the notifications, in the order shown.
  std::vector<std::string> Notifications() const;
};

// Notifications as lines on standard error; confirmations answer OK; no file dialog.
class TConsoleDialogs final : public TDialogs {
 public:
  void Notify(const std::string& text) override;
  std::string RequestFile(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  bool Confirm(const std::string&) override { return true; }
};

class TSteadyClock final : public TClock {
 public:
  void Sleep(int milliseconds) override;
  double NowMs() override;
};

class TFakeClock final : public TClock {
 public:
  void Sleep(int milliseconds) override {
    now_ += milliseconds;
    ++sleeps_;
  }
  double NowMs() override { return now_; }
  void Advance(double ms) { now_ += ms; }
  int Sleeps() const { return sleeps_; }

 private:
  double now_ = 0;
  int sleeps_ = 0;
};

}  // namespace vantor
