// What the pointer and the window do to the view: a resize, the wheel (scrolling, and
// zooming with Ctrl), dragging with the left or middle button, and clicks.
#pragma once

#include <optional>

#include "app/view.h"
#include "draw/virtual_draw.h"
#include "platform/events.h"

namespace vantor {

// A press and release of the left or middle button that moved the view by no cell.
struct TClick {
  int x = 0, y = 0;  // window pixels, where the button went down
  int button = 0;
  bool operator==(const TClick&) const = default;
};

class TNavigator {
 public:
  // Applies one event to the view; true when the window is to be drawn again.
  //  - Resize: the view takes the new size (origin kept, clamped).
  //  - Wheel, by its row of the action table: with Ctrl, one zoom step per notch about the
  //    pointer, up zooming in; otherwise ScrollStep rows per notch (up towards row 0), or
  //    columns with Shift or from the horizontal wheel (up and left towards column 0).
  //  - A button of a drag row (left or middle) down, motion, up: the drag of TDrag; a press
  //    and release that moves no cell is kept as the click.
  //  - A lost focus ends a drag.
  bool Apply(TVirtualDraw& draw, TViewport& view, const TEvent& event);

  // The last click, once.
  std::optional<TClick> TakeClick();
  bool Dragging() const { return drag_.Active(); }
  // Where the pointer was last seen (by motion, a button or the wheel), in window pixels.
  int PointerX() const { return pointerX_; }
  int PointerY() const { return pointerY_; }

 private:
  TDrag drag_;
  int pointerX_ = 0, pointerY_ = 0;
  std::optional<TClick> click_;
};

}  // namespace vantor
