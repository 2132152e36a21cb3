#include "app/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer_start.h"
#include "platform/events.h"
#include "platform/input.h"

namespace vantor {
namespace {

std::optional<TAction> ActionOf(TGesture gesture, int code, uint16_t mods) {
  const TActionRow* row = FindAction(gesture, code, mods);
  return row ? std::optional<TAction>(row->action) : std::nullopt;
}

// The modifiers a binding takes: Shift is free for the letters and the page keys, Ctrl and Alt
// are not; the keys that act once a pass take any; the wheel's row follows Ctrl, then Shift.
TEST(ActionTable, EachGestureFindsTheRowOfItsModifiers) {
  using A = TAction;
  using G = TGesture;
  struct TCase {
    const char* what = "";
    G gesture = G::Key;
    int code = 0;
    uint16_t mods = 0;
    std::optional<TAction> want;
  };
  const TCase cases[] = {
      {"I", G::Key, 'I', 0, A::Inspector},
      {"Shift+I", G::Key, 'I', kModShift, A::Inspector},
      {"Ctrl+I", G::Key, 'I', kModCtrl, std::nullopt},
      {"Alt+G", G::Key, 'G', kModAlt, std::nullopt},
      {"O alone", G::Key, 'O', 0, std::nullopt},
      {"Ctrl+O", G::Key, 'O', kModCtrl, A::OpenFile},
      {"Ctrl+Shift+O", G::Key, 'O', kModCtrl | kModShift, A::OpenFile},
      {"Ctrl+Alt+O", G::Key, 'O', kModCtrl | kModAlt, std::nullopt},
      {"Shift+PageDown", G::Key, kKeyPageDown, kModShift, A::NextLevel},
      {"Ctrl+PageUp", G::Key, kKeyPageUp, kModCtrl, std::nullopt},
      {"Ctrl+Tab", G::Key, kKeyTab, kModCtrl, A::NextMode},
      {"keypad minus", G::Key, kKeyKeypadMinus, 0, A::ZoomOut},
      {"= and +", G::Key, kKeyPlus, kModShift, A::ZoomIn},
      {"F8", G::Key, kKeyF8, 0, A::Zoom4},
      {"Alt+Escape", G::Key, kKeyEscape, kModAlt, A::CloseOrQuit},
      {"an unbound key", G::Key, 'X', 0, std::nullopt},
      {"wheel", G::Wheel, 0, 0, A::WheelRows},
      {"Alt+wheel", G::Wheel, 0, kModAlt, A::WheelRows},
      {"Shift+wheel", G::Wheel, 0, kModShift, A::WheelColumns},
      {"Ctrl+Shift+wheel", G::Wheel, 0, kModCtrl | kModShift, A::WheelZoom},
      {"middle drag", G::Drag, kButtonMiddle, kModCtrl, A::Pan},
      {"right drag", G::Drag, kButtonRight, 0, std::nullopt},
      {"middle click", G::Click, kButtonMiddle, 0, std::nullopt},
      {"drop", G::Drop, 0, 0, A::OpenDropped},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ActionOf(c.gesture, c.code, c.mods), c.want) << c.what;
  }
}

// A later row that a gesture also matches would never act: no gesture is bound twice.
TEST(ActionTable, NoGestureIsBoundTwice) {
  const std::vector<TActionRow>& table = ActionTable();
  for (size_t i = 0; i < table.size(); ++i) {
    for (int m = 0; m <= (kModShift | kModCtrl | kModAlt); ++m) {
      const auto mods = static_cast<uint16_t>(m);
      const TActionRow& row = table[i];
      if ((mods & row.need) != row.need || (mods & row.refuse) != 0) continue;
      EXPECT_EQ(FindAction(row.gesture, row.code, mods), &row)
          << "row " << i << " is hidden by an earlier one with modifiers " << mods;
    }
  }
}

// Every line of the help names its binding and says what it does, the first row included, and
// --help describes each described row once, in lines of at most 80 letters.
TEST(ActionTable, TheHelpDescribesEveryRowOnceInLinesThatFit) {
  const std::vector<TActionRow>& table = ActionTable();
  ASSERT_FALSE(table.empty());
  EXPECT_FALSE(table.front().help.label.empty());
  std::vector<int> places;
  for (const TActionRow& row : table) {
    if (row.help.label.empty()) continue;
    EXPECT_FALSE(row.help.effect.empty()) << row.help.label;
    EXPECT_FALSE(row.help.manual.empty()) << row.help.label;
    if (!row.help.usage.empty()) places.push_back(row.help.usagePlace);
  }
  std::vector<int> ordered = places;
  std::sort(ordered.begin(), ordered.end());
  EXPECT_EQ(std::adjacent_find(ordered.begin(), ordered.end()), ordered.end())
      << "two rows share a place in --help";

  ::testing::internal::CaptureStdout();
  ASSERT_EQ(ReadViewerCommandLine({"vantor-viewer", "--help"}).exitStatus, 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  size_t from = 0;
  while (from < help.size()) {
    const size_t end = help.find('\n', from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - from, 80u) << help.substr(from, end - from);
    from = end + 1;
  }
  // The words of each row, whatever the line breaks.
  std::string flat = help;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  for (const TActionRow& row : table) {
    if (!row.help.usage.empty()) {
      EXPECT_NE(flat.find(row.help.usage), std::string::npos) << row.help.usage;
    }
  }
}

TEST(ActionTable, FillLinesBreaksBetweenWordsAtTheWidth) {
  struct TCase {
    const char* text;
    size_t width;
    const char* want;
  };
  const TCase cases[] = {
      {"aa bb cc", 5, "aa bb\ncc\n"},          {"aa bb cc", 4, "aa\nbb\ncc\n"},
      {"a longword b", 4, "a\nlongword\nb\n"},  // a word wider than a line stands alone
      {"  spaced   out ", 20, "spaced out\n"}, {"", 10, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FillLines(c.text, c.width), c.want) << c.text;
}

// The loop's keys come from events alone: presses count for their actions once (not the
// system's repetition), a release or a lost focus lets a held key go, and Forget drops both.
TEST(KeyInput, PressesAndHeldKeysComeFromTheEvents) {
  using E = TEventType;
  const TActionRow* left = FindAction(TGesture::Key, kKeyLeft, 0);
  ASSERT_TRUE(left);
  TKeyInput keys;
  keys.Take(TEvent::Key(E::KeyDown, kKeyTab, kModCtrl));
  keys.Take(TEvent::Key(E::KeyDown, kKeyTab, 0, true));  // the system's repetition
  keys.Take(TEvent::Key(E::KeyDown, kKeyKeypadMinus));
  keys.Take(TEvent::Key(E::KeyDown, 'I'));  // acts at its press, counted for nothing
  EXPECT_TRUE(keys.TakePressed(TAction::NextMode));
  EXPECT_FALSE(keys.TakePressed(TAction::NextMode)) << "taken once";
  EXPECT_TRUE(keys.TakePressed(TAction::ZoomOut));
  EXPECT_FALSE(keys.TakePressed(TAction::Inspector));

  // Held Left acts at once, then after the delay of 4 passes, then every pass.
  keys.Take(TEvent::Key(E::KeyDown, kKeyLeft));
  std::vector<bool> acts;
  acts.reserve(7);
  for (int pass = 0; pass < 7; ++pass) acts.push_back(keys.Repeats(*left));
  EXPECT_EQ(acts, (std::vector<bool>{true, false, false, false, true, true, true}));
  keys.Take(TEvent::Key(E::KeyUp, kKeyLeft));
  EXPECT_FALSE(keys.Repeats(*left));
  keys.Take(TEvent::Key(E::KeyDown, kKeyLeft));
  EXPECT_TRUE(keys.Repeats(*left)) << "pressed again, it starts over";
  keys.Take(TEvent::Of(E::FocusLost));
  EXPECT_FALSE(keys.Repeats(*left));

  keys.Take(TEvent::Key(E::KeyDown, kKeyLeft));
  keys.Take(TEvent::Key(E::KeyDown, kKeyEscape));
  keys.Forget();
  EXPECT_FALSE(keys.TakePressed(TAction::CloseOrQuit));
  EXPECT_FALSE(keys.Repeats(*left));
}

}  // namespace
}  // namespace vantor
