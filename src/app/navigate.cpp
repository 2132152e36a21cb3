/*
 * Turns window and pointer events into scrolling, zooming and dragging of the view. The last
 * pointer position is kept between events, so that an active drag can restart from it after a
 * resize or the wheel has changed the view underneath. A press that ends as a click is stored
 * until TakeClick collects it.
 */
#include "app/navigate.h"

#include <utility>

#include "app/actions.h"

namespace vantor {

bool TNavigator::Apply(TVirtualDraw& draw, TViewport& view, const TEvent& event) {
  const TViewport before = view;
  switch (event.type) {
    case TEventType::Resize:
      view.Resize(draw, event.width, event.height);
      if (drag_.Active()) drag_.Restart(view, pointerX_, pointerY_);
      // True even when the view comes out unchanged, unlike the comparison that answers for the
      // other events.
      return true;
    case TEventType::Wheel: {
      pointerX_ = event.x;
      pointerY_ = event.y;
      const TActionRow* row = FindAction(TGesture::Wheel, 0, event.mods);
      const TAction action = row ? row->action : TAction::WheelRows;
      if (action == TAction::WheelZoom) {
        // Counts down to 0 one notch at a time: a wheelY of -2 makes two steps of -1, each about
        // the pointer.
        for (int n = event.wheelY; n != 0; n += n > 0 ? -1 : 1) {
          view.ZoomAbout(draw, ZoomStepBy(view.Zoom(), n > 0 ? 1 : -1), event.x, event.y);
        }
      } else {
        const int step = view.ScrollStep();
        int cols = event.wheelX * step;
        int rows = -event.wheelY * step;
        if (action == TAction::WheelColumns) {
          cols += rows;
          rows = 0;
        }
        view.ScrollBy(cols, rows);
        view.Clamp();
      }
      if (drag_.Active()) drag_.Restart(view, pointerX_, pointerY_);
      break;
    }
    case TEventType::ButtonDown:
      pointerX_ = event.x;
      pointerY_ = event.y;
      if (!drag_.Active() && FindAction(TGesture::Drag, event.button, event.mods)) {
        drag_.Begin(view, event.button, event.x, event.y);
      }
      break;
    case TEventType::Motion:
      pointerX_ = event.x;
      pointerY_ = event.y;
      drag_.MoveTo(view, event.x, event.y);
      break;
    case TEventType::ButtonUp:
      pointerX_ = event.x;
      pointerY_ = event.y;
      if (drag_.Active() && event.button == drag_.Button()) {
        // The press is read while the drag is still active, since End finishes it.
        const TClick press{drag_.PressX(), drag_.PressY(), drag_.Button()};
        if (drag_.End(view, event.x, event.y)) click_ = press;
      }
      break;
    case TEventType::FocusLost:
      drag_.Cancel();
      break;
    default:
      break;
  }
  return !(view == before);
}

std::optional<TClick> TNavigator::TakeClick() {
  return std::exchange(click_, std::nullopt);
}

}  // namespace vantor
