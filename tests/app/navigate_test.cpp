/*
 * Feeds scripted input events to a TNavigator and checks what they do to a TViewport: its zoom,
 * its origin in cells, and the click or drag left in the navigator. Each row of the table gets a
 * new screen and navigator, has its events applied in order, and is judged by the end state,
 * because a click or a drag takes several events to form. A second test follows one window resize
 * and reads the result of Apply, which tells whether a new frame is wanted.
 */
#include "app/navigate.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "platform/draw_layer.h"
#include "screen_fixture.h"

namespace vantor {
namespace {

using fixtures::MapOfSize;
using fixtures::TScreen;

// The mask of held buttons that a motion event carries while the left button is down.
const int kLeft = ButtonBit(kButtonLeft);

// Origins are in map cells and event positions in window pixels, so an expected move depends on
// the zoom: a cell is 8 pixels wide at zoom 1 and 24 at zoom 3.
struct TCase {
  const char* what = "";
  TZoom zoom;
  int col = 0, row = 0;  // origin before
  std::vector<TEvent> events;
  TZoom wantZoom;
  int wantCol = 0, wantRow = 0;
  // Holds the position and button of the press, not of the release; nullopt where the events must
  // not count as a click.
  std::optional<TClick> click;
};

// A 640 x 480 window on a 512 x 256 map: at zoom 1 the origin can go to 432, 196.
TEST(Navigator, EventsMoveAndZoomTheView) {
  using E = TEventType;
  // Dragging pulls the map along, so the origin moves against the pointer: from 300 to 276 is 24
  // pixels left, 3 cells at zoom 1, and column 50 becomes 53. In the last row the pointer at (320,
  // 240) is over cell (90, 80); at zoom 2 that cell is 20 columns and 15 rows in, which puts the
  // origin at 70, 65. The 32 pixels dragged after that are 2 cells of 16, giving column 72.
  const TCase cases[] = {
      {"a notch down: 2 rows",
       {1, 1},
       10,
       10,
       {TEvent::Wheel(0, -1, 5, 5)},
       {1, 1},
       10,
       12,
       std::nullopt},
      {"three notches up",
       {1, 1},
       10,
       10,
       {TEvent::Wheel(0, 3, 5, 5)},
       {1, 1},
       10,
       4,
       std::nullopt},
      {"Shift: columns",
       {1, 1},
       10,
       10,
       {TEvent::Wheel(0, -2, 5, 5, kModShift)},
       {1, 1},
       14,
       10,
       std::nullopt},
      {"horizontal, left",
       {1, 1},
       10,
       10,
       {TEvent::Wheel(-1, 0, 5, 5)},
       {1, 1},
       8,
       10,
       std::nullopt},
      {"at 1/4 a notch is 8 rows",
       {1, 4},
       0,
       0,
       {TEvent::Wheel(0, -1, 5, 5)},
       {1, 4},
       0,
       8,
       std::nullopt},
      {"at 2 a notch is still 2",
       {2, 1},
       10,
       10,
       {TEvent::Wheel(0, -1, 5, 5)},
       {2, 1},
       10,
       12,
       std::nullopt},
      {"scrolling clamps",
       {1, 1},
       1,
       195,
       {TEvent::Wheel(-1, -1, 5, 5)},
       {1, 1},
       0,
       196,
       std::nullopt},
      // 1 to 2 about (100, 60): 10 + 12 - 6, 10 + 7 - 3; then 2 to 3: 16 + 6 - 4, 14 + 3 - 2.
      {"Ctrl, two notches up about the pointer",
       {1, 1},
       10,
       10,
       {TEvent::Wheel(0, 2, 100, 60, kModCtrl)},
       {3, 1},
       18,
       15,
       std::nullopt},
      {"Ctrl, a notch down from 4 to 3",
       {4, 1},
       20,
       20,
       {TEvent::Wheel(0, -1, 0, 0, kModCtrl)},
       {3, 1},
       20,
       20,
       std::nullopt},
      {"Ctrl at the smallest zoom",
       {1, 8},
       0,
       0,
       {TEvent::Wheel(0, -1, 9, 9, kModCtrl)},
       {1, 8},
       0,
       0,
       std::nullopt},
      {"a left drag",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 300, 200), TEvent::Motion(280, 170, kLeft),
        TEvent::Button(E::ButtonUp, kButtonLeft, 276, 176)},
       {1, 1},
       53,
       53,
       std::nullopt},
      {"a middle drag with motion after the release",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonMiddle, 300, 200),
        TEvent::Motion(316, 200, ButtonBit(kButtonMiddle)),
        TEvent::Button(E::ButtonUp, kButtonMiddle, 316, 200), TEvent::Motion(0, 0)},
       {1, 1},
       48,
       50,
       std::nullopt},
      {"the right button does not drag",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonRight, 300, 200),
        TEvent::Motion(200, 100, ButtonBit(kButtonRight)),
        TEvent::Button(E::ButtonUp, kButtonRight, 200, 100)},
       {1, 1},
       50,
       50,
       std::nullopt},
      {"a click: less than a cell",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 300, 200), TEvent::Motion(305, 195, kLeft),
        TEvent::Button(E::ButtonUp, kButtonLeft, 306, 194)},
       {1, 1},
       50,
       50,
       TClick{300, 200, kButtonLeft}},
      {"a click at zoom 3: less than 24 pixels",
       {3, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 300, 200),
        TEvent::Button(E::ButtonUp, kButtonLeft, 323, 177)},
       {3, 1},
       50,
       50,
       TClick{300, 200, kButtonLeft}},
      {"a drag at the edge is no click though the origin cannot move",
       {1, 1},
       0,
       0,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 300, 200),
        TEvent::Button(E::ButtonUp, kButtonLeft, 340, 240)},
       {1, 1},
       0,
       0,
       std::nullopt},
      {"a lost focus ends the drag",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 300, 200), TEvent::Of(E::FocusLost),
        TEvent::Motion(200, 100, kLeft), TEvent::Button(E::ButtonUp, kButtonLeft, 200, 100)},
       {1, 1},
       50,
       50,
       std::nullopt},
      // The drag goes on from where the pointer and the origin are after the zoom.
      {"zooming while dragging",
       {1, 1},
       50,
       50,
       {TEvent::Button(E::ButtonDown, kButtonLeft, 320, 240),
        TEvent::Wheel(0, 1, 320, 240, kModCtrl), TEvent::Motion(288, 240, kLeft),
        TEvent::Button(E::ButtonUp, kButtonLeft, 288, 240)},
       {2, 1},
       72,
       65,
       std::nullopt},
  };
  const TVantorMap level = MapOfSize(512, 256);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScreen s(level, c.zoom, c.col, c.row);
    TViewport& view = s.view;
    // New for each case, so that no drag or pending click carries over from the one before.
    TNavigator nav;
    for (const TEvent& e : c.events) nav.Apply(s.draw, view, e);
    EXPECT_EQ(view.Zoom(), c.wantZoom);
    EXPECT_EQ(view.ViewCol(), c.wantCol);
    EXPECT_EQ(view.ViewRow(), c.wantRow);
    // Taking the click also clears it: the second call must return nothing, or one press could be
    // acted on twice.
    EXPECT_EQ(nav.TakeClick(), c.click);
    EXPECT_EQ(nav.TakeClick(), std::nullopt);
    // Every case that presses a button also releases it or loses the focus, so no drag may be left
    // open.
    EXPECT_FALSE(nav.Dragging());
  }
}

TEST(Navigator, AResizeTakesTheNewSizeAndAsksForAFrame) {
  const TVantorMap level = MapOfSize(512, 256);
  // Column 430 is within the limit of 432 for a window 80 cells wide, but past the limit of the
  // wider window that follows.
  TScreen s(level, TZoom{1, 1}, 430, 0);
  TVirtualDraw& draw = s.draw;
  TViewport& view = s.view;
  TNavigator nav;
  // The canvas changes size before the event is applied, so the layer and the event agree on 1024
  // x 768.
  s.canvas.Resize(1024, 768);
  EXPECT_TRUE(nav.Apply(draw, view, TEvent::Resize(1024, 768)));
  EXPECT_EQ(view.Width(), 1024);
  EXPECT_EQ(view.ViewCols(), 128);
  // 1024 / 8 is 128 columns, so the last valid origin is 512 - 128 = 384 and the resize has to
  // pull 430 back to it.
  EXPECT_EQ(view.ViewCol(), 384);
  // Events that change nothing ask for no frame.
  EXPECT_FALSE(nav.Apply(draw, view, TEvent::Motion(3, 3)));
  // The origin is already at the right end, so a notch to the right is clamped to no movement at
  // all.
  EXPECT_FALSE(nav.Apply(draw, view, TEvent::Wheel(1, 0, 3, 3)));
  EXPECT_FALSE(nav.Apply(draw, view, TEvent::Of(TEventType::Expose)));
}

}  // namespace
}  // namespace vantor
