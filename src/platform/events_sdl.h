// SDL2 input: the routing of SDL's events to the windows, and the keyboard of one window.
// Only the desktop part of the platform includes this.
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "platform/input.h"

namespace vantor {

// The virtual key code of an SDL key, or -1 for keys without one.
int VirtualKey(SDL_Keycode key);

// Keys and close requests of one window, filled by TSdlContext::Pump.
struct TKeyState {
  std::array<bool, 256> down{};
  std::array<int, 256> hits{};
  bool closeRequested = false;
  // Part of the window was uncovered and must be painted again.
  bool exposed = false;

  void ReleaseAll() { down.fill(false); }
};

// SDL's video subsystem and the routing of its events to the windows.
class TSdlContext {
 public:
  TSdlContext() = default;
  TSdlContext(const TSdlContext&) = delete;
  TSdlContext& operator=(const TSdlContext&) = delete;
  ~TSdlContext();

  bool Init();

  void Attach(Uint32 windowId, TKeyState* state) { windows_[windowId] = state; }
  void Detach(Uint32 windowId) { windows_.erase(windowId); }

  // Handles every pending event: keys go to the window they were typed in, close requests
  // to their window (a quit request to every window).
  void Pump();

 private:
  TKeyState* Find(Uint32 windowId);

  bool initialised_ = false;
  std::map<Uint32, TKeyState*> windows_;
};

class TSdlKeyboard final : public TKeyboard {
 public:
  // `repaint` is called when the window was uncovered: without a compositor its pixels are
  // lost then, and the program may have nothing new to draw for a long time.
  TSdlKeyboard(std::shared_ptr<TSdlContext> context, Uint32 windowId,
               std::function<void()> repaint);
  ~TSdlKeyboard() override;

  bool KeyDown(int key) override;
  int KeyHit(int key) override;
  void FlushKeys() override;
  bool CloseRequested() override;

 private:
  void Pump();

  std::shared_ptr<TSdlContext> context_;
  Uint32 windowId_;
  std::function<void()> repaint_;
  TKeyState state_;
};

}  // namespace vantor
