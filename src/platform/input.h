// Keyboard and window events by virtual key code, dialogs, and the clock: each an interface
// with a real implementation and a scripted one for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace vantor {

// Virtual key codes.
enum TKey : int {
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyF1 = 112,
  kKeyF5 = 116,
  kKeyF6 = 117,
  kKeyF7 = 118,
  kKeyF8 = 119,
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

// The keyboard state of one pass of a loop: keys held down, and hits counted since the last
// pass.
struct TPassInput {
  std::set<int> down;
  std::vector<int> hits;
  bool close = false;
};

// Pass i of a loop sees passes[i]; after the script, a close is requested. A loop pass ends
// with its close-request query and, when no close was requested, its Escape query, so the pass
// takes in CloseRequested and the KeyHit(kKeyEscape) that directly follows it; any other query
// after CloseRequested begins the next pass. An Escape scripted in pass i thus ends the loop at
// the end of pass i, and a flush earlier in pass i (the report box's) discards it.
class TScriptedKeyboard final : public TKeyboard {
 public:
  explicit TScriptedKeyboard(std::vector<TPassInput> passes) : passes_(std::move(passes)) {}

  bool KeyDown(int key) override;
  int KeyHit(int key) override;
  void FlushKeys() override;
  bool CloseRequested() override;

  // How many passes have reached their close-request query.
  int Pass() const { return pass_ + (closeAsked_ ? 1 : 0); }
  int Flushes() const { return flushes_; }

 private:
  TPassInput* Current();
  int TakeHits(int key);
  void EndPassIfClosed();
  std::vector<TPassInput> passes_;
  int pass_ = 0;
  int flushes_ = 0;
  bool flushed_ = false;     // the current pass's state was discarded by FlushKeys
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
