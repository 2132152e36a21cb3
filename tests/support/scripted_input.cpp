/*
 * Plays scripted input pass by pass, and answers dialogs from queues while logging them. Polls,
 * waits, arrivals and close queries first go through Update, which steps to the next pass once the
 * current one has had its close query and loads a pass only once. Key events derived from the
 * script wait in keyState_ and are taken ahead of those in queue_.
 */
#include "support/scripted_input.h"

namespace vantor {

// ---- scripted keyboard ---------------------------------------------------------------

void TScriptedKeyboard::Update() {
  // A pass that has had its close-request query is over: the next pass begins.
  if (closeAsked_) {
    closeAsked_ = false;
    ++pass_;
  }
  // Loading a pass twice would bring back events and hits already taken from it.
  if (loaded_ == pass_) return;
  // The keys the events have said are held, as the last pass left them.
  std::set<int> held;
  // This has to be read before the queue is cleared and given the new keys. At the first load
  // loaded_ is -1, so nothing counts as held.
  for (int key = 0; key < 256 && loaded_ >= 0; ++key) {
    if (queue_.KeyDown(key)) held.insert(key);
  }
  loaded_ = pass_;
  queue_.Clear();
  keyState_.clear();
  if (pass_ >= static_cast<int>(passes_.size())) return;
  const TPassInput& p = passes_[static_cast<size_t>(pass_)];
  if (keyEvents_) {
    // With A held before, B down now and C hit, the events are A up, B down, C down, C up. A key
    // both newly down and hit gets two presses and no release.
    for (const int key : held) {
      if (!p.down.count(key)) keyState_.push_back(TEvent::Key(TEventType::KeyUp, key));
    }
    for (const int key : p.down) {
      if (!held.count(key)) keyState_.push_back(TEvent::Key(TEventType::KeyDown, key));
    }
    for (const int key : p.hits) {
      keyState_.push_back(TEvent::Key(TEventType::KeyDown, key));
      if (!p.down.count(key)) keyState_.push_back(TEvent::Key(TEventType::KeyUp, key));
    }
  }
  for (const int key : p.down) queue_.SetKeyDown(key, true);
  for (const int key : p.hits) queue_.AddHit(key);
  queue_.SetClose(p.close);
  for (const TEvent& e : p.events) {
    if (arrival_) arrival_(e);
    queue_.Push(e);
  }
}

int TScriptedKeyboard::KeyHit(int key) {
  if (closeAsked_ && key == kKeyEscape) {
    // The Escape query right after the close query is the last query of the same pass.
    const int n = queue_.TakeHits(key);
    // Counting the pass here and clearing closeAsked_ together keeps the next Update from counting
    // it again. Pass() does not change: with pass_ at 2 it is 3 before and after.
    closeAsked_ = false;
    ++pass_;
    return n;
  }
  return TQueuedEvents::KeyHit(key);
}

void TScriptedKeyboard::FlushKeys() {
  TQueuedEvents::FlushKeys();
  // Presses still waiting as events go too, or a loop reading events would see keys it had
  // flushed.
  keyState_.clear();
  ++flushes_;
}

bool TScriptedKeyboard::PollEvent(TEvent& event) {
  Update();
  if (keyState_.empty()) return queue_.Take(event);
  event = std::move(keyState_.front());
  keyState_.pop_front();
  return true;
}

bool TScriptedKeyboard::CloseRequested() {
  Update();
  // With three scripted passes, pass_ 3 is past the end and requests a close without asking the
  // queue.
  const bool close = pass_ >= static_cast<int>(passes_.size()) || queue_.TakeClose();
  closeAsked_ = true;
  return close;
}

void TScriptedKeyboard::Arrive(const TEvent& event) {
  Update();
  if (arrival_) arrival_(event);
  queue_.Push(event);
}

void TScriptedKeyboard::WaitEvent(TClock& clock, int milliseconds) {
  Update();
  if (!queue_.HasWaking()) clock.Sleep(milliseconds);
}

// ---- dialogs -------------------------------------------------------------------------

void TScriptedDialogs::Notify(const std::string& caption, const std::string& text) {
  shown.push_back({"notify", caption, text});
}

std::string TScriptedDialogs::RequestFile(const std::string& title, const std::string& filter,
                                          const std::string& initialPath) {
  shown.push_back({"open", title, filter + "|" + initialPath});
  if (fileAnswers.empty()) return {};
  std::string answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

bool TScriptedDialogs::Confirm(const std::string& caption, const std::string& text) {
  shown.push_back({"confirm", caption, text});
  if (confirmAnswers.empty()) return false;
  const bool answer = confirmAnswers.front();
  confirmAnswers.pop_front();
  return answer;
}

std::vector<std::string> TScriptedDialogs::Notifications() const {
  std::vector<std::string> texts;
  for (const auto& s : shown) {
    if (s.kind == "notify") texts.push_back(s.text);
  }
  return texts;
}

}  // namespace vantor
