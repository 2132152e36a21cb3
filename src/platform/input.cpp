#include "platform/input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vantor {

// ---- scripted keyboard ---------------------------------------------------------------

TPassInput* TScriptedKeyboard::Current() {
  if (flushed_ || pass_ >= static_cast<int>(passes_.size())) return nullptr;
  return &passes_[static_cast<size_t>(pass_)];
}

int TScriptedKeyboard::TakeHits(int key) {
  TPassInput* p = Current();
  if (!p) return 0;
  const auto n = std::count(p->hits.begin(), p->hits.end(), key);
  p->hits.erase(std::remove(p->hits.begin(), p->hits.end(), key), p->hits.end());
  return static_cast<int>(n);
}

// A pass that has had its close-request query is over: the next pass begins.
void TScriptedKeyboard::EndPassIfClosed() {
  if (!closeAsked_) return;
  closeAsked_ = false;
  ++pass_;
  flushed_ = false;
}

bool TScriptedKeyboard::KeyDown(int key) {
  EndPassIfClosed();
  const TPassInput* p = Current();
  return p && p->down.count(key) > 0;
}

int TScriptedKeyboard::KeyHit(int key) {
  if (closeAsked_ && key == kKeyEscape) {
    // The Escape query right after the close query is the last query of the same pass.
    const int n = TakeHits(key);
    EndPassIfClosed();
    return n;
  }
  EndPassIfClosed();
  return TakeHits(key);
}

void TScriptedKeyboard::FlushKeys() {
  EndPassIfClosed();
  ++flushes_;
  flushed_ = true;
}

bool TScriptedKeyboard::CloseRequested() {
  EndPassIfClosed();
  const bool close =
      pass_ >= static_cast<int>(passes_.size()) || passes_[static_cast<size_t>(pass_)].close;
  closeAsked_ = true;
  return close;
}

// ---- dialogs -------------------------------------------------------------------------

void TScriptedDialogs::Notify(const std::string& text) {
  shown.push_back({"notify", AppTitle(), text});
}

std::string TScriptedDialogs::RequestFile(const std::string& title, const std::string& filter,
                                          const std::string& initialPath) {
  shown.push_back({"open", title, filter + "|" + initialPath});
  if (fileAnswers.empty()) return {};
  std::string answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

bool TScriptedDialogs::Confirm(const std::string& text) {
  shown.push_back({"confirm", AppTitle(), text});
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

void TConsoleDialogs::Notify(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// ---- clocks --------------------------------------------------------------------------

void TSteadyClock::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double TSteadyClock::NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vantor
