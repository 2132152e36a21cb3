// The viewer's actions and the one table that binds keys and pointer gestures to them. The
// viewer loop dispatches every key through it; the help panel, `vantor-viewer --help` and the
// manual page's keys are printed from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_fill.h"
#include "app/view.h"
#include "platform/events.h"
#include "platform/key_repeat.h"

namespace vantor {

// Key repetition of the arrow keys, in loop passes.
inline constexpr uint8_t kScrollDelay = 4;
inline constexpr uint8_t kScrollRate = 1;

// What the user can do in the viewer. Within one loop pass the held keys act first, then the
// keys that act once a pass, each group in the order of this list; then the pass's events in
// the order they came; then Escape.
enum class TAction : uint8_t {
  // Held keys.
  ScrollLeft,
  ScrollRight,
  ScrollUp,
  ScrollDown,
  // Once a pass.
  NextMode,
  Report,
  Zoom1,
  Zoom2,
  Zoom3,
  Zoom4,
  ZoomOut,
  ZoomIn,
  FullScreen,
  // At each press.
  NextLevel,
  PreviousLevel,
  OpenFile,
  Inspector,
  Backdrop,
  Attributes,
  Grid,
  Help,
  // Pointer gestures.
  WheelRows,
  WheelColumns,
  WheelZoom,
  Pan,
  Highlight,
  OpenDropped,
  // At the end of the pass.
  CloseOrQuit,
};
inline constexpr size_t kActionCount = static_cast<size_t>(TAction::CloseOrQuit) + 1;

enum class TGesture : uint8_t { Key, Wheel, Drag, Click, Drop };

// When a row's action is taken.
enum class TWhen : uint8_t {
  Held,         // each pass while the key is held, by the row's repetition
  OncePerPass,  // once in a pass in which one of the action's keys was pressed
  EachPress,    // at each press, among the pass's events
  EndOfPass,    // at the end of the pass, when no close was requested
  Pointer,      // with the gesture's event
};

// Held rows: the key acts when first seen down, then `delay` passes later, then every `rate`
// passes. EachPress rows: `system`, the system's own repetition of the key presses it again.
struct TRepeat {
  uint8_t delay = 0;
  uint8_t rate = 0;
  bool system = false;
};

// How the help describes a row. A row with no label is described by the row above it.
struct TActionHelp {
  std::string_view label;   // the help panel's name for it, and the manual page's tag
  std::string_view effect;  // the help panel's words
  std::string_view usage;   // the words of --help, with their punctuation; "" for none
  int usagePlace = 0;       // where they stand in --help, from 1
  std::string_view manual;  // the manual page's text, roff source lines
};

struct TActionRow {
  TGesture gesture = TGesture::Key;
  int code = 0;         // the key, or the button of a drag or a click
  uint16_t need = 0;    // kMod* bits that must be held
  uint16_t refuse = 0;  // kMod* bits that must not be; the others do not matter
  TAction action = TAction::CloseOrQuit;
  TWhen when = TWhen::Pointer;
  TRepeat repeat;
  TActionHelp help;
};

// Every binding of the viewer, in the order of its help.
const std::vector<TActionRow>& ActionTable();
// The first row for the gesture, its key or button and the modifiers held; null for none.
const TActionRow* FindAction(TGesture gesture, int code, uint16_t mods);

// One line of the help panel: a key or pointer action and what it does.
struct THelpLine {
  std::string_view action;
  std::string_view effect;
};
// Every key and pointer action of the viewer, in the panel's order.
const std::vector<THelpLine>& HelpLines();

// The sentences of `vantor-viewer --help` about the keys and the pointer, on one line.
std::string KeysUsage();
// The items of the manual page's KEYS AND POINTER section, in roff.
std::string ManualKeys();

// The keys of the viewer loop, from the window's key events alone.
class TKeyInput {
 public:
  // Takes in an event: a key press (not the system's repetition) holds its key and, when the
  // key's row acts once a pass or at the end of one, counts for its action; a release lets
  // the key go; a lost focus lets every key go.
  void Take(const TEvent& event);
  // Whether the key of a Held row acts in this pass by the row's repetition; asked once each
  // pass for each such row.
  bool Repeats(const TActionRow& row);
  // Whether a key of `action` was pressed since the action was last asked for; forgets the
  // presses.
  bool TakePressed(TAction action);
  // Lets every key go and forgets the presses, for after a box or the chooser had the
  // keyboard (whose own keys and the repetition are flushed with Repeat().FlushAllKeys).
  void Forget();
  TKeyRepeat& Repeat() { return repeat_; }

 private:
  THeldKeys held_;
  std::array<int, kActionCount> presses_{};
  TKeyRepeat repeat_;
};

// The arrow keys held in one loop pass, in the table's order (Left, Right, Up, Down), each by
// its row's repetition: each that acts moves the origin ScrollStep cells, not clamped. True
// when any acted.
bool ScrollHeld(TViewport& view, TKeyInput& keys);

}  // namespace vantor
