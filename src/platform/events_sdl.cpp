#include "platform/events_sdl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/termination_signals.h"
#include "platform/x11_errors_sdl.h"

namespace vantor {

namespace {

// SDL keys and their virtual key codes, besides the letters, digits and F1 to F12.
constexpr std::pair<SDL_Keycode, int> kKeyTable[] = {
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn},
    {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},
    {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, 32},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},
    {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},
    {SDLK_KP_0, 96},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_MINUS, kKeyMinus},
    {SDLK_EQUALS, kKeyPlus},
    {SDLK_PLUS, kKeyPlus},
};

}  // namespace

uint16_t Modifiers(Uint16 sdlMods) {
  uint16_t mods = 0;
  if (sdlMods & KMOD_SHIFT) mods |= kModShift;
  if (sdlMods & KMOD_CTRL) mods |= kModCtrl;
  if (sdlMods & KMOD_ALT) mods |= kModAlt;
  return mods;
}

int VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  for (const auto& [sdl, code] : kKeyTable) {
    if (sdl == key) return code;
  }
  return -1;
}

// ---- the context ---------------------------------------------------------------------

TSdlContext::~TSdlContext() {
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool TSdlContext::Init() {
  if (initialised_) return true;
  if (!error_.empty()) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool haveX11 = x11 && *x11;
  const bool haveWayland = wayland && *wayland;
  if (!haveX11 && !haveWayland) {
    error_ = "no display (DISPLAY is not set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // SDL's handlers would turn the signals into a quit event that no one reads while a box
  // is open.
  if (signals_) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the back ends of the displays that are named (unless the user chose one): SDL would
  // otherwise fall back to a back end that shows nothing, and the program would run unseen.
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                haveX11 && haveWayland ? "x11,wayland" : (haveX11 ? "x11" : "wayland"));
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = "the display " + std::string(haveX11 ? x11 : wayland) + " cannot be reached (" +
             SDL_GetError() + ")";
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error_ = "no display (SDL's video driver " + driver + " shows nothing)";
    return false;
  }
  if (driver == "x11") PassOverEventsSentToGoneWindows();
  SDL_StopTextInput();
  initialised_ = true;
  return true;
}

bool TSdlContext::Terminating() const {
  return signals_ && signals_->Received() != 0;
}

void TSdlContext::Pump(int waitMs) {
  SDL_Event e;
  if (waitMs > 0 && SDL_WaitEventTimeout(&e, waitMs)) Route(e);
  while (SDL_PollEvent(&e)) Route(e);
}

void TSdlContext::Route(const SDL_Event& e) {
  Uint32 windowId = 0;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      windowId = e.key.windowID;
      break;
    case SDL_MOUSEMOTION:
      windowId = e.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      windowId = e.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      windowId = e.wheel.windowID;
      break;
    case SDL_WINDOWEVENT:
      windowId = e.window.windowID;
      break;
    case SDL_DROPFILE:
      windowId = e.drop.windowID;
      break;
    case SDL_QUIT:
      for (auto& [id, w] : windows_) w->Handle(e);
      return;
    default:
      return;
  }
  if (TSdlEvents* w = Find(windowId)) {
    w->Handle(e);
  } else if (e.type == SDL_DROPFILE) {
    SDL_free(e.drop.file);
  }
}

TSdlEvents* TSdlContext::Find(Uint32 windowId) {
  const auto it = windows_.find(windowId);
  if (it != windows_.end()) return it->second;
  // Events without a window (id 0) belong to the only window, if there is one.
  return windows_.size() == 1 && windowId == 0 ? windows_.begin()->second : nullptr;
}

// ---- the events of a window ----------------------------------------------------------

TSdlEvents::TSdlEvents(std::shared_ptr<TSdlContext> context, Uint32 windowId, TWindowHooks hooks)
    : context_(std::move(context)), windowId_(windowId), hooks_(std::move(hooks)) {
  context_->Attach(windowId_, this);
}

TSdlEvents::~TSdlEvents() {
  context_->Detach(windowId_);
}

void TSdlEvents::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      mods_ = Modifiers(e.key.keysym.mod);
      const int vk = VirtualKey(e.key.keysym.sym);
      if (vk < 0 || vk > 255) break;
      // The system's own key repetition is not a press.
      queue_.Push(TEvent::Key(e.type == SDL_KEYDOWN ? TEventType::KeyDown : TEventType::KeyUp, vk,
                              mods_, e.key.repeat != 0));
      break;
    }
    case SDL_MOUSEMOTION:
      pointerX_ = e.motion.x;
      pointerY_ = e.motion.y;
      queue_.Push(TEvent::Motion(e.motion.x, e.motion.y, static_cast<int>(e.motion.state)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointerX_ = e.button.x;
      pointerY_ = e.button.y;
      queue_.Push(TEvent::Button(
          e.type == SDL_MOUSEBUTTONDOWN ? TEventType::ButtonDown : TEventType::ButtonUp,
          e.button.button, e.button.x, e.button.y, mods_));
      break;
    case SDL_MOUSEWHEEL: {
      const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      pointerX_ = e.wheel.mouseX;
      pointerY_ = e.wheel.mouseY;
#endif
      queue_.Push(TEvent::Wheel(sign * e.wheel.x, sign * e.wheel.y, pointerX_, pointerY_, mods_));
      break;
    }
    case SDL_DROPFILE:
      queue_.Push(TEvent::Drop(e.drop.file ? e.drop.file : ""));
      SDL_free(e.drop.file);
      break;
    case SDL_QUIT:
      queue_.Push(TEvent::Of(TEventType::Close));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          queue_.Push(TEvent::Of(TEventType::Close));
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          exposed_ = true;
          queue_.Push(TEvent::Of(TEventType::Expose));
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          queue_.Push(TEvent::Of(TEventType::FocusGained));
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          mods_ = 0;
          queue_.Push(TEvent::Of(TEventType::FocusLost));
          break;
        case SDL_WINDOWEVENT_LEAVE:
          queue_.Push(TEvent::Of(TEventType::PointerLeft));
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A window being resized by hand sends many; the drawing target follows the last.
          resized_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TSdlEvents::WaitEvent(TClock& /*clock*/, int milliseconds) {
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(milliseconds, 0));
  Pump();
  // Events that do not wake (the system's key repetition, plain motion, releases) are taken
  // in and the wait goes on.
  while (!queue_.HasWaking()) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) break;
    Pump(static_cast<int>(deadline - now));
  }
}

void TSdlEvents::Pump(int waitMs) {
  // Nothing is waited for while the focus is owed, and nothing more is read after asking for
  // it: the display may deliver a key to the window as soon as it has the focus.
  context_->Pump(focusOwed_ ? 0 : waitMs);
  // A termination signal ends the window's loop as its close box does. A wait on SDL's
  // events ends at the latest after the loop's idle time, when this is seen.
  if (!closedOnSignal_ && context_->Terminating()) {
    closedOnSignal_ = true;
    queue_.Push(TEvent::Of(TEventType::Close));
  }
  if (std::exchange(focusOwed_, false) && hooks_.takeFocus) hooks_.takeFocus();
  if (std::exchange(resized_, false)) {
    int w = 0, h = 0;
    if (hooks_.resized) hooks_.resized(w, h);
    queue_.Push(TEvent::Resize(w, h));
    exposed_ = false;  // nothing is left to show again until the next frame
  }
  if (std::exchange(exposed_, false) && hooks_.repaint) hooks_.repaint();
}

}  // namespace vantor
