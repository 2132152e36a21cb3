/*
 * Builds input events, decides which of them should wake a waiting loop, and queues them beside a
 * table of held keys and press counts. Push updates the key table, hit counts and close flag first
 * and queues the event afterwards, so key queries already reflect events still waiting. Take
 * removes the front event and leaves that state alone. Hits and the close request are reset by
 * being read, whereas held keys change through later events or explicit calls.
 */
#include "platform/events.h"

#include <algorithm>
#include <utility>

namespace vantor {

TEvent TEvent::Key(TEventType type, int key, uint16_t mods, bool repeat) {
  return {.type = type, .key = key, .repeat = repeat, .mods = mods};
}

TEvent TEvent::Motion(int x, int y, int buttons) {
  return {.type = TEventType::Motion, .x = x, .y = y, .buttons = buttons};
}

TEvent TEvent::Button(TEventType type, int button, int x, int y, uint16_t mods) {
  return {.type = type, .mods = mods, .x = x, .y = y, .button = button};
}

TEvent TEvent::Wheel(int wheelX, int wheelY, int x, int y, uint16_t mods) {
  return {
      .type = TEventType::Wheel, .mods = mods, .x = x, .y = y, .wheelX = wheelX, .wheelY = wheelY};
}

TEvent TEvent::Resize(int width, int height) {
  return {.type = TEventType::Resize, .width = width, .height = height};
}

TEvent TEvent::Drop(std::string path) {
  return {.type = TEventType::Drop, .path = std::move(path)};
}

TEvent TEvent::Of(TEventType type) {
  return {.type = type};
}

bool Wakes(const TEvent& event, bool anyMotion) {
  switch (event.type) {
    case TEventType::KeyDown:
      return !event.repeat;
    case TEventType::Motion:
      return anyMotion || event.buttons != 0;
    case TEventType::PointerLeft:
      return anyMotion;
    case TEventType::KeyUp:
    case TEventType::FocusGained:
    case TEventType::FocusLost:
      return false;
    // Button, wheel, resize, expose, drop and close land here, as would a type added later without
    // a case.
    default:
      return true;
  }
}

bool IsInputEvent(TEventType type) {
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

namespace {

// Guards the 256-entry key arrays: a negative key cast to size_t would index far past their end.
bool InRange(int key) {
  return key >= 0 && key < 256;
}

}  // namespace

bool THeldKeys::Take(const TEvent& event) {
  switch (event.type) {
    case TEventType::KeyDown:
      if (!InRange(event.key) || event.repeat) return false;
      down_[static_cast<size_t>(event.key)] = true;
      return true;
    case TEventType::KeyUp:
      if (InRange(event.key)) down_[static_cast<size_t>(event.key)] = false;
      break;
    case TEventType::FocusLost:
      down_.fill(false);
      break;
    default:
      break;
  }
  return false;
}

bool THeldKeys::Down(int key) const {
  return InRange(key) && down_[static_cast<size_t>(key)];
}

void THeldKeys::Set(int key, bool down) {
  if (InRange(key)) down_[static_cast<size_t>(key)] = down;
}

void TEventQueue::Push(TEvent event) {
  // Take returns true just for a non-repeated press in 0 to 255, so the index needs no check here.
  if (down_.Take(event)) ++hits_[static_cast<size_t>(event.key)];
  switch (event.type) {
    case TEventType::Close:
      close_ = true;
      break;
    case TEventType::Motion:
      // Only the last entry is compared, so a click between two moves keeps both and their order.
      // Moves to x 1, 2 and 3 with the same buttons leave one event at 3.
      if (!pending_.empty() && pending_.back().type == TEventType::Motion &&
          pending_.back().buttons == event.buttons) {
        pending_.back() = std::move(event);
        return;
      }
      break;
    default:
      break;
  }
  // Dropping the oldest event loses no key state or close request, since both were recorded above.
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
  return down_.Down(key);
}

int TEventQueue::TakeHits(int key) {
  return InRange(key) ? std::exchange(hits_[static_cast<size_t>(key)], 0) : 0;
}

bool TEventQueue::TakeClose() {
  return std::exchange(close_, false);
}

void TEventQueue::FlushInput() {
  down_.Clear();
  hits_.fill(0);
  std::erase_if(pending_, [](const TEvent& e) { return IsInputEvent(e.type); });
}

void TEventQueue::SetKeyDown(int key, bool down) {
  down_.Set(key, down);
}

void TEventQueue::AddHit(int key) {
  if (InRange(key)) ++hits_[static_cast<size_t>(key)];
}

// The motionWakes_ setting survives this.
void TEventQueue::Clear() {
  down_.Clear();
  hits_.fill(0);
  close_ = false;
  pending_.clear();
}

}  // namespace vantor
