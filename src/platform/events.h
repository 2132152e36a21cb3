// The input of a window as one queue of events: keys, pointer, wheel, resize, dropped files,
// focus and close. The keyboard queries (key down, key hit, flush, close requested) are
// answered from the state the queue keeps as events go in; the loop takes the events
// themselves for everything else.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace vantor {

enum class TEventType : uint8_t {
  KeyDown,      // key, repeat, mods
  KeyUp,        // key, mods
  Motion,       // x, y, buttons
  ButtonDown,   // button, x, y, mods
  ButtonUp,     // button, x, y, mods
  Wheel,        // wheelX, wheelY, x, y, mods
  Resize,       // width, height: the new drawable size
  Expose,       // part of the window must be painted again
  Drop,         // path: a file dropped on the window
  FocusGained,  //
  FocusLost,    // keys held until now count as released
  Close,        // the close box, or the session ends
  PointerLeft,  // the pointer left the window; the next pointer event says where it is again
};

// Modifier keys held, as bits of TEvent::mods.
inline constexpr uint16_t kModShift = 1;
inline constexpr uint16_t kModCtrl = 2;
inline constexpr uint16_t kModAlt = 4;

// Pointer buttons, and their bits in TEvent::buttons.
enum TButton : int { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };
constexpr int ButtonBit(int button) {
  return button >= 1 && button <= 8 ? 1 << (button - 1) : 0;
}

// Every member has a default, so that an event can be written with designated initializers.
struct TEvent {
  TEventType type = TEventType::KeyDown;
  int key = 0;          // virtual key code
  bool repeat = false;  // a key down sent by the system's own key repetition
  uint16_t mods = 0;    // kMod* bits
  int x = 0, y = 0;     // pointer position in window pixels
  int button = 0;       // TButton
  int buttons = 0;      // ButtonBit of every button held
  int wheelX = 0;       // notches: right is positive
  int wheelY = 0;       // notches: up (away from the user) is positive
  int width = 0, height = 0;
  std::string path = {};

  static TEvent Key(TEventType type, int key, uint16_t mods = 0, bool repeat = false);
  static TEvent Motion(int x, int y, int buttons = 0);
  static TEvent Button(TEventType type, int button, int x, int y, uint16_t mods = 0);
  static TEvent Wheel(int wheelX, int wheelY, int x, int y, uint16_t mods = 0);
  static TEvent Resize(int width, int height);
  static TEvent Drop(std::string path);
  static TEvent Of(TEventType type);
};

// Whether the event is worth waking an idle loop for: a key press (not the system's
// repetition), a button, the wheel, motion with a button held, a resize, an expose, a drop or
// a close. Key releases, plain motion, the pointer leaving and focus changes wait for the next
// pass; with `anyMotion`, plain motion and the pointer leaving wake too (for a view that
// follows the pointer).
bool Wakes(const TEvent& event, bool anyMotion = false);

// Whether the event is input from the keyboard or the pointer (a key, a button, the wheel,
// motion): what a flush drops.
bool IsInputEvent(TEventType type);

// The keys held, as a window's key events say: a press (not the system's repetition) holds its
// key, a release lets it go, a lost focus lets every key go (keys released while another
// window has the focus send no release here). Keys are the virtual codes 0 to 255.
class THeldKeys {
 public:
  // Takes an event in; true when it was a press of a key in that range.
  bool Take(const TEvent& event);
  bool Down(int key) const;
  void Set(int key, bool down);
  void Clear() { down_.fill(false); }

 private:
  std::array<bool, 256> down_{};
};

// The events of one window not yet taken, and the key state they make.
class TEventQueue {
 public:
  // At most this many events wait; the oldest give way to new ones.
  static constexpr size_t kCapacity = 4096;

  // Takes an event in: a key press sets the key down and counts a hit (the system's own
  // repetition does neither), a release clears it, a lost focus releases every key, a close
  // request is kept until asked for. Pointer motion right after pointer motion with the same
  // buttons replaces it.
  void Push(TEvent event);
  // The oldest event not yet taken; false when there is none.
  bool Take(TEvent& event);
  bool HasWaking() const;
  // Whether plain motion wakes (Wakes' `anyMotion`); off at first.
  void SetMotionWakes(bool wakes) { motionWakes_ = wakes; }
  bool Empty() const { return pending_.empty(); }

  bool KeyDown(int key) const;
  // The presses of `key` since the last call for it; resets the count.
  int TakeHits(int key);
  // True once per close request.
  bool TakeClose();
  // Releases every key, forgets the hits and drops the key, button, wheel and motion events
  // not yet taken; window events (resize, expose, drop, focus, close) stay.
  void FlushInput();

  // Sets the key state outright, for scripts: `down` held, `hits` counted presses.
  void SetKeyDown(int key, bool down);
  void AddHit(int key);
  void SetClose(bool close) { close_ = close; }
  void Clear();

 private:
  THeldKeys down_;
  std::array<int, 256> hits_{};
  bool motionWakes_ = false;
  bool close_ = false;
  std::deque<TEvent> pending_;
};

}  // namespace vantor
