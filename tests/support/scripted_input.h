// The scripted platform parts the tests, benchmarks and fuzz targets run the program with: a
// keyboard and event queue that plays a script pass by pass, dialogs that answer from queues
// and log what they show, and a clock that moves only when told.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/input.h"

namespace vantor {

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

// Answers from the queues below, and a log of every box and chooser with its caption (the
// chooser's title) and text (the chooser's filter, "|" and its starting path).
class TScriptedDialogs final : public TDialogs {
 public:
  void Notify(const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override;

  std::deque<std::string> fileAnswers;  // "" when empty
  std::deque<bool> confirmAnswers;      // false when empty
  std::vector<TShownText> shown;
  // The texts of the notifications, in the order shown.
  std::vector<std::string> Notifications() const;
};

// Time passes only by Sleep and Advance.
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
