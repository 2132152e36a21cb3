/*
 * Keeps the key and pointer actions in one table that serves both input lookup and the help texts.
 * An event is matched to a row by its gesture, code and modifiers, and the row says what to do and
 * when. Presses that act once per pass are counted as events arrive and taken later, while held
 * arrows are polled through a repeat timer. The help panel, the usage text and the manual section
 * walk the same rows, which never change once built.
 */
#include "app/actions.h"

#include <algorithm>

#include "platform/input.h"

namespace vantor {

namespace {

constexpr uint16_t kCtrlAlt = kModCtrl | kModAlt;
constexpr TRepeat kArrowRepeat{kScrollDelay, kScrollRate, false};

// With need and refuse both 0 the row matches whatever modifiers are held, so Shift+F5 zooms just
// as F5 does.
TActionRow Key(int key, TAction action, TWhen when, TActionHelp help = {}) {
  return {TGesture::Key, key, 0, 0, action, when, {}, help};
}

// A letter or PageDown and PageUp: Shift may be held, Ctrl and Alt not.
TActionRow PlainKey(int key, TAction action, TActionHelp help = {}, bool systemRepeats = false) {
  // Refusing Ctrl and Alt keeps Ctrl+O apart from the plain letters: Ctrl+G finds no row at all.
  // TKeyInput does not count EachPress rows, so whoever receives the event has to act on it.
  return {TGesture::Key, key, 0, kCtrlAlt, action, TWhen::EachPress, {0, 0, systemRepeats}, help};
}

TActionRow Arrow(int key, TAction action, TActionHelp help = {}) {
  return {TGesture::Key, key, 0, 0, action, TWhen::Held, kArrowRepeat, help};
}

// For a drag or a click the code is the button; the wheel and drop rows use 0, and a lookup has to
// pass the same. TKeyInput and ScrollHeld pass these rows over.
TActionRow Pointer(TGesture gesture, int code, uint16_t need, uint16_t refuse, TAction action,
                   TActionHelp help = {}) {
  return {gesture, code, need, refuse, action, TWhen::Pointer, {}, help};
}

// Order matters twice: FindAction returns the first row that fits, and the help panel and the
// manual list the described rows from top to bottom. Where several rows share one description, as
// the four arrows do, only the first carries it. The number in a description is its place in the
// usage text alone, so Escape, last in the table, comes ninth there, between F1 and Click.
std::vector<TActionRow> MakeTable() {
  using A = TAction;
  using G = TGesture;
  using W = TWhen;
  // The three wheel rows exclude one another by their masks, whatever their order: without Ctrl
  // and Shift the wheel scrolls rows, with Shift but not Ctrl columns, and with Ctrl it zooms,
  // Shift or not.
  return {
      Arrow(kKeyLeft, A::ScrollLeft,
            {"Arrow keys", "scroll",
             "the arrow keys and the wheel scroll by 2 cells (Shift+wheel: columns),", 1,
             "Scroll the view 2 cells in the arrow's direction (2k cells at zoom 1/k); a key held "
             "down\n"
             "repeats after a pause."}),
      Arrow(kKeyRight, A::ScrollRight),
      Arrow(kKeyUp, A::ScrollUp),
      Arrow(kKeyDown, A::ScrollDown),
      Pointer(G::Wheel, 0, 0, kModCtrl | kModShift, A::WheelRows,
              {"Wheel", "scroll rows; Shift+wheel: columns", "", 0,
               "Scroll 2 rows a notch (2k at zoom 1/k), up towards the top; with Shift held, or "
               "with a\n"
               "horizontal wheel, as many columns, up and left towards the left edge."}),
      Pointer(G::Wheel, 0, kModShift, kModCtrl, A::WheelColumns),
      Pointer(G::Drag, kButtonLeft, 0, 0, A::Pan,
              {"Drag", "pan (left or middle button)",
               "dragging with the left or middle button pans,", 2,
               "Pan the view with the left or the middle button held: the map follows the pointer "
               "by whole\n"
               "cells."}),
      Pointer(G::Drag, kButtonMiddle, 0, 0, A::Pan),
      Pointer(G::Wheel, 0, kModCtrl, 0, A::WheelZoom,
              {"Ctrl+wheel", "zoom about the pointer", "Ctrl+wheel zooms about the pointer,", 3,
               "Zoom one step in (wheel up) or out about the pointer: the cell under it stays "
               "under it."}),
      Key(kKeyMinus, A::ZoomOut, W::OncePerPass,
          {"- +", "zoom out, in", "- and + zoom out and in (1/8, 1/4, 1/2, 1, 2, 3, 4),", 4,
           "Zoom one step out or in about the middle of the window (also the keypad's minus and "
           "plus,\n"
           "and =).\n"
           "The steps are 1/8, 1/4, 1/2, 1, 2, 3 and 4."}),
      Key(kKeyKeypadMinus, A::ZoomOut, W::OncePerPass),
      Key(kKeyPlus, A::ZoomIn, W::OncePerPass),
      Key(kKeyKeypadPlus, A::ZoomIn, W::OncePerPass),
      Key(kKeyF5, A::Zoom1, W::OncePerPass,
          {"F5 F6 F7 F8", "zoom 1, 2, 3, 4", "F5 to F8 zoom 1 to 4,", 5,
           "Zoom 1, 2, 3 or 4 times."}),
      Key(kKeyF6, A::Zoom2, W::OncePerPass),
      Key(kKeyF7, A::Zoom3, W::OncePerPass),
      Key(kKeyF8, A::Zoom4, W::OncePerPass),
      Key(kKeyF11, A::FullScreen, W::OncePerPass,
          {"F11", "full screen", "F11 toggles full screen,", 6,
           "Toggle full screen (the whole desktop, at its own resolution)."}),
      Key(kKeyTab, A::NextMode, W::OncePerPass,
          {"Tab", "actors: images, numbers, placeholders",
           "Tab cycles how actors are shown (sprites, type numbers, placeholder cells),", 7,
           "Show the actors as their sprites, as their type numbers, or as placeholder cells, in "
           "turn."}),
      Key(kKeyF1, A::Report, W::OncePerPass,
          {"F1", "level report", "F1 shows the level's report,", 8,
           "Show the level's report: its size, backdrop and music, animation type, and the rain "
           "and\n"
           "backdrop scrolling flags."}),
      Pointer(G::Click, kButtonLeft, 0, 0, A::Highlight,
              {"Click", "highlight the type of the actor on top",
               "A click frames every actor of the type on top in that cell;", 10,
               "Highlight every actor of the type of the actor drawn on top in the clicked cell, "
               "and count\n"
               "them; a click on a cell without an actor clears it."}),
      PlainKey(
          'I', A::Inspector,
          {"I", "inspector line", "I shows the inspector line (the cell under the pointer),", 11,
           "Toggle the inspector line along the bottom: the cell under the pointer, its word "
           "and tile,\n"
           "the actor on it, the zoom and the display mode; once the pointer has left the "
           "window, that it\n"
           "is outside.\n"
           "Where the window is too narrow for the whole line, the fields that matter least "
           "are left\n"
           "out whole."}),
      PlainKey('B', A::Backdrop,
               {"B", "backdrop behind the map", "B the level's backdrop behind the map,", 12,
                "Toggle the level's backdrop behind the map, repeated as the game repeats it and "
                "scrolled\n"
                "at half the map's speed where the level says so; solid tiles 0 to 9 are not "
                "drawn, as\n"
                "in the game.\n"
                "Where the backdrop file is missing or too short, the clear colour stays, and the "
                "inspector\n"
                "line says why."}),
      PlainKey('A', A::Attributes,
               {"A", "tile attributes (marks below)", "A the tile attributes,", 13,
                "Toggle the marks of the tile attributes of TILEATTR.MNI: a red line on each "
                "edge the tile\n"
                "blocks movement across (floor, ceiling, walls), and a square in a corner for "
                "slippery (cyan,\n"
                "top left), in front of actors (green, top right), sloped (orange, bottom left) "
                "and can be\n"
                "clung to (pink, bottom right)."}),
      PlainKey('G', A::Grid,
               {"G", "grid", "G grid lines and", 14,
                "Toggle the grid lines, and the 1-pixel line around the map that shows where it "
                "ends."}),
      PlainKey('H', A::Help,
               {"H", "this help", "H the list of every key, which Escape closes first.", 15,
                "Show the panel that lists these keys and pointer actions, and hide it again.\n"
                "Where the window is too small for the whole panel, it shows in two columns, or in "
                "pages:\n"
                "H then shows the next page, and hides the panel after the last."}),
      PlainKey(kKeyPageDown, A::NextLevel,
               {"PageDown PageUp", "next, previous level of the folder",
                "PageDown and PageUp open the next and previous level of the folder;", 16,
                "Open the next or the previous level of the current level's folder, or of its "
                "archive for a\n"
                "level inside one (every entry that loads as a level, in name order ignoring "
                "case).\n"
                "At the last or the first level, the inspector line (or, while it is off, the "
                "caption) says\n"
                "\"last level of the folder\" or \"first level of the folder\" until the next "
                "key."},
               true),
      PlainKey(kKeyPageUp, A::PreviousLevel, {}, true),
      {G::Key,
       'O',
       kModCtrl,
       kModAlt,
       A::OpenFile,
       W::EachPress,
       {},
       {"Ctrl+O", "open a file", "Ctrl+O, or a file dropped on the window, opens another file.", 17,
        "Open another level (or archive) with the file chooser."}},
      Pointer(G::Drop, 0, 0, 0, A::OpenDropped,
              {"Drop a file", "open it", "", 0, "Open the file dropped on the window."}),
      Key(kKeyEscape, A::CloseOrQuit, W::EndOfPass,
          {"Escape", "close this help; else quit", "Escape or the close box ends it.", 9,
           "Close the help panel when it is open; else quit, as the window's close box does."}),
  };
}

// A label as a roff tag: a hyphen there is the minus sign of the key.
std::string RoffTag(std::string_view label) {
  // Turns "- +" into "\- +". Only labels pass through here.
  std::string tag;
  for (const char c : label) {
    if (c == '-' || c == '\\') tag += '\\';
    tag += c;
  }
  return tag;
}

}  // namespace

const std::vector<TActionRow>& ActionTable() {
  // Built on the first call and not changed afterwards, so a row pointer from FindAction stays
  // valid while the program runs.
  static const std::vector<TActionRow> kTable = MakeTable();
  return kTable;
}

const TActionRow* FindAction(TGesture gesture, int code, uint16_t mods) {
  for (const TActionRow& row : ActionTable()) {
    // All needed bits must be held and no refused one; other modifiers are ignored. Shift+wheel
    // fails the WheelRows row, which refuses Shift, and goes on to WheelColumns, while Alt+wheel
    // still scrolls rows.
    if (row.gesture == gesture && row.code == code && (mods & row.need) == row.need &&
        (mods & row.refuse) == 0) {
      return &row;
    }
  }
  return nullptr;
}

const std::vector<THelpLine>& HelpLines() {
  static const std::vector<THelpLine> kLines = [] {
    std::vector<THelpLine> lines;
    for (const TActionRow& row : ActionTable()) {
      // Rows without a label are further keys or buttons of an action described on an earlier row;
      // they work but take no line of their own.
      if (!row.help.label.empty()) lines.push_back({row.help.label, row.help.effect});
    }
    return lines;
  }();
  return kLines;
}

std::string KeysUsage() {
  std::vector<const TActionHelp*> described;
  for (const TActionRow& row : ActionTable()) {
    if (!row.help.usage.empty()) described.push_back(&row.help);
  }
  std::stable_sort(
      described.begin(), described.end(),
      [](const TActionHelp* a, const TActionHelp* b) { return a->usagePlace < b->usagePlace; });
  std::string text;
  for (const TActionHelp* help : described) {
    // The parts are joined by single spaces into running prose, so each brings its own
    // punctuation.
    if (!text.empty()) text += ' ';
    text += help->usage;
  }
  return text;
}

std::string ManualKeys() {
  std::string roff;
  for (const TActionRow& row : ActionTable()) {
    if (row.help.label.empty()) continue;
    roff += ".TP\n.B ";
    roff += RoffTag(row.help.label);
    roff += '\n';
    // The text goes in unescaped and its line breaks become roff input lines, so none of its lines
    // may start with a dot or an apostrophe, which roff would read as a request.
    roff += row.help.manual;
    roff += '\n';
  }
  return roff;
}

// ---- the loop's keys -----------------------------------------------------------------

void TKeyInput::Take(const TEvent& event) {
  if (!held_.Take(event)) return;
  const TActionRow* row = FindAction(TGesture::Key, event.key, event.mods);
  // Held rows are polled in ScrollHeld instead. The count is kept per action, not per key, so
  // minus and keypad minus together add up to 2 presses of ZoomOut, which TakePressed reports as
  // one.
  if (row && (row->when == TWhen::OncePerPass || row->when == TWhen::EndOfPass)) {
    ++presses_[static_cast<size_t>(row->action)];
  }
}

bool TKeyInput::Repeats(const TActionRow& row) {
  // The timer takes an 8-bit key: without this test code 336 would be cut to 80 and share that
  // key's timing. A row with such a code never repeats.
  if (row.code < 0 || row.code > 255) return false;
  return repeat_.Acts(static_cast<uint8_t>(row.code), held_.Down(row.code), row.repeat.delay,
                      row.repeat.rate);
}

bool TKeyInput::TakePressed(TAction action) {
  // Reading empties the count: three presses since the last call give true once, then false until
  // the next press.
  int& presses = presses_[static_cast<size_t>(action)];
  const bool pressed = presses > 0;
  presses = 0;
  return pressed;
}

void TKeyInput::Forget() {
  // Both are cleared together: a key still marked down would go on scrolling, and a press not yet
  // taken would act later.
  held_.Clear();
  presses_.fill(0);
}

bool ScrollHeld(TViewport& view, TKeyInput& keys) {
  const int step = view.ScrollStep();
  bool acted = false;
  for (const TActionRow& row : ActionTable()) {
    // The test of when comes first, so only the arrow rows reach the timer. The loop does not stop
    // at the first hit: with Left and Up both due, the view moves by (-step, 0) and then by (0,
    // -step), a diagonal.
    if (row.when != TWhen::Held || !keys.Repeats(row)) continue;
    acted = true;
    switch (row.action) {
      case TAction::ScrollLeft:
        view.ScrollBy(-step, 0);
        break;
      case TAction::ScrollRight:
        view.ScrollBy(step, 0);
        break;
      case TAction::ScrollUp:
        view.ScrollBy(0, -step);
        break;
      case TAction::ScrollDown:
        view.ScrollBy(0, step);
        break;
      default:
        break;
    }
  }
  return acted;
}

}  // namespace vantor
