// SDL2 input: the routing of SDL's events to the windows, and the event queue of one window.
// Only the desktop part of the platform includes this.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/input.h"

namespace vantor {

// The virtual key code of an SDL key, or -1 for keys without one.
int VirtualKey(SDL_Keycode key);
// The kMod* bits of SDL's modifier state.
uint16_t Modifiers(Uint16 sdlMods);

class TSdlEvents;
class TTerminationSignals;

// SDL's video subsystem and the routing of its events to the windows.
class TSdlContext {
 public:
  // With `signals`, SDL installs no handlers of its own for SIGINT and SIGTERM, and the
  // windows' events end in a close request once one is caught.
  explicit TSdlContext(const TTerminationSignals* signals = nullptr) : signals_(signals) {}
  TSdlContext(const TSdlContext&) = delete;
  TSdlContext& operator=(const TSdlContext&) = delete;
  ~TSdlContext();

  // Starts SDL's video on a back end that shows windows; false when there is none, and
  // Error() says why.
  bool Init();
  const std::string& Error() const { return error_; }

  void Attach(Uint32 windowId, TSdlEvents* events) { windows_[windowId] = events; }
  void Detach(Uint32 windowId) { windows_.erase(windowId); }

  // Hands every pending SDL event to the window it belongs to (a quit request to every
  // window); `wait` > 0 first waits up to that many milliseconds for one to come.
  void Pump(int waitMs = 0);

  // True once a termination signal has been caught.
  bool Terminating() const;

 private:
  void Route(const SDL_Event& e);
  TSdlEvents* Find(Uint32 windowId);

  const TTerminationSignals* signals_;
  bool initialised_ = false;
  std::string error_;
  std::map<Uint32, TSdlEvents*> windows_;
};

// What the window does when its size changed or it was uncovered.
struct TWindowHooks {
  // Sets the drawing target to the window's new drawable size and gives that size back.
  std::function<void(int& width, int& height)> resized;
  // Paints the last frame again: without a compositor the window's pixels are lost when it
  // is uncovered, and the program may have nothing new to draw for a long time.
  std::function<void()> repaint;
  // Raises the window and asks the display for the keyboard focus.
  std::function<void()> takeFocus;
};

class TSdlEvents final : public TQueuedEvents {
 public:
  TSdlEvents(std::shared_ptr<TSdlContext> context, Uint32 windowId, TWindowHooks hooks);
  ~TSdlEvents() override;

  // Waits on SDL's own timer: the clock is for scripted windows.
  void WaitEvent(TClock& clock, int milliseconds) override;
  // Takes the focus back (the takeFocus hook) at the next pump, once the events the display
  // has sent so far are taken in and before any more are: a flush that follows (the one after
  // a box) then drops what was typed before the window had the focus again and keeps every
  // key typed after.
  void TakeFocusAfterPending() { focusOwed_ = true; }

  // An SDL event of this window, from TSdlContext.
  void Handle(const SDL_Event& e);

 private:
  void Update() override { Pump(); }
  void Pump(int waitMs = 0);

  std::shared_ptr<TSdlContext> context_;
  Uint32 windowId_;
  TWindowHooks hooks_;
  bool exposed_ = false;
  bool resized_ = false;
  bool focusOwed_ = false;
  bool closedOnSignal_ = false;
  int pointerX_ = 0, pointerY_ = 0;
  // The modifiers as the last key event left them: SDL's own state may already hold the
  // events it has read ahead.
  uint16_t mods_ = 0;
};

}  // namespace vantor
