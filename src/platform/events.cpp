#include "platform/events.h"

#include <algorithm>
#include <utility>

namespace vantor {

TEvent TEvent::Key(TEventType type, int key, uint16_t mods, bool repeat) {
  TEvent e;
  e.type = type;
  e.key = key;
  e.mods = mods;
  e.repeat = repeat;
  return e;
}

TEvent TEvent::Motion(int x, int y, int buttons) {
  TEvent e;
  e.type = TEventType::Motion;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  return e;
}

TEvent TEvent::Button(TEventType type, int button, int x, int y, uint16_t mods) {
  TEvent e;
  e.type = type;
  e.button = button;
  e.x = x;
  e.y = y;
  e.mods = mods;
  return e;
}

TEvent TEvent::Wheel(int wheelX, int wheelY, int x, int y, uint16_t mods) {
  TEvent e;
  e.type = TEventType::Wheel;
  e.wheelX = wheelX;
  e.wheelY = wheelY;
  e.x = x;
  e.y = y;
  e.mods = mods;
  return e;
}

TEvent TEvent::Resize(int width, int height) {
  TEvent e;
  e.type = TEventType::Resize;
  e.width = width;
  e.height = height;
  return e;
}

TEvent TEvent::Drop(std::string path) {
  TEvent e;
  e.type = TEventType::Drop;
  e.path = std::move(path);
  return e;
}

TEvent TEvent::Of(TEventType type) {
  TEvent e;
  e.type = type;
  return e;
}

bool Wakes(const TEvent& event, bool anyMotion) {
  switch (event.type) {
    case TEventType::KeyDown:
      return !event.repeat;
    case TEventType::Motion:
      return anyMotion || event.buttons != 0;
    case TEventType::KeyUp:
    case TEventType::FocusGained:
    case TEventType::FocusLost:
      return false;
    default:
      return true;
  }
}

namespace {

bool InRange(int key) {
  return key >= 0 && key < 256;
}

bool IsInput(TEventType type) {
  switch (type) {
    case TEventType::KeyDown:
    case TEventType::KeyUp:
    case TEventType::Motion:
    case TEventType::ButtonDown:
    case TEventType::ButtonUp:
    case TEventType::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TEventQueue::Push(TEvent event) {
  switch (event.type) {
    case TEventType::KeyDown:
      if (InRange(event.key) && !event.repeat) {
        down_[static_cast<size_t>(event.key)] = true;
        ++hits_[static_cast<size_t>(event.key)];
      }
      break;
    case TEventType::KeyUp:
      if (InRange(event.key)) down_[static_cast<size_t>(event.key)] = false;
      break;
    case TEventType::FocusLost:
      // Keys released while another window has the focus send no release here.
      down_.fill(false);
      break;
    case TEventType::Close:
      close_ = true;
      break;
    case TEventType::Motion:
      if (!pending_.empty() && pending_.back().type == TEventType::Motion &&
          pending_.back().buttons == event.buttons) {
        pending_.back() = std::move(event);
        return;
      }
      break;
    default:
      break;
  }
  if (pending_.size() >= kCapacity) pending_.pop_front();
  pending_.push_back(std::move(event));
}

bool TEventQueue::Take(TEvent& event) {
  if (pending_.empty()) return false;
  event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

bool TEventQueue::HasWaking() const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [this](const TEvent& e) { return Wakes(e, motionWakes_); });
}

bool TEventQueue::KeyDown(int key) const {
  return InRange(key) && down_[static_cast<size_t>(key)];
}

int TEventQueue::TakeHits(int key) {
  return InRange(key) ? std::exchange(hits_[static_cast<size_t>(key)], 0) : 0;
}

bool TEventQueue::TakeClose() {
  return std::exchange(close_, false);
}

void TEventQueue::FlushInput() {
  down_.fill(false);
  hits_.fill(0);
  std::erase_if(pending_, [](const TEvent& e) { return IsInput(e.type); });
}

void TEventQueue::SetKeyDown(int key, bool down) {
  if (InRange(key)) down_[static_cast<size_t>(key)] = down;
}

void TEventQueue::AddHit(int key) {
  if (InRange(key)) ++hits_[static_cast<size_t>(key)];
}

void TEventQueue::Clear() {
  down_.fill(false);
  hits_.fill(0);
  close_ = false;
  pending_.clear();
}

}  // namespace vantor
