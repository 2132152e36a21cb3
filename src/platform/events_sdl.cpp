#include "platform/events_sdl.h"

#include <cstdio>
#include <utility>

namespace vantor {

namespace {

// SDL keys and their virtual key codes, besides the letters, digits and F1 to F12.
constexpr std::pair<SDL_Keycode, int> kKeyTable[] = {
    {SDLK_BACKSPACE, 8},       {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn}, {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_LSHIFT, 16},         {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},          {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},           {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},          {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, 32},          {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},       {SDLK_END, 35},
    {SDLK_HOME, 36},           {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},         {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},     {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},         {SDLK_KP_0, 96},
    {SDLK_KP_MULTIPLY, 106},   {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},      {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
};

}  // namespace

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
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  SDL_StopTextInput();
  initialised_ = true;
  return true;
}

void TSdlContext::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        TKeyState* s = Find(e.key.windowID);
        const int vk = VirtualKey(e.key.keysym.sym);
        if (!s || vk < 0 || vk > 255) break;
        const auto k = static_cast<size_t>(vk);
        if (e.type == SDL_KEYUP) {
          s->down[k] = false;
        } else if (e.key.repeat == 0) {
          // The system's own key repetition is not a press.
          s->down[k] = true;
          ++s->hits[k];
        }
        break;
      }
      case SDL_WINDOWEVENT: {
        TKeyState* s = Find(e.window.windowID);
        if (!s) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) s->closeRequested = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) s->exposed = true;
        // Keys released while another window has the focus send no key-up here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s->ReleaseAll();
        break;
      }
      case SDL_QUIT:
        for (auto& [id, s] : windows_) s->closeRequested = true;
        break;
      default:
        break;
    }
  }
}

TKeyState* TSdlContext::Find(Uint32 windowId) {
  const auto it = windows_.find(windowId);
  if (it != windows_.end()) return it->second;
  // Events without a window (id 0) belong to the only window, if there is one.
  return windows_.size() == 1 && windowId == 0 ? windows_.begin()->second : nullptr;
}

// ---- the keyboard of a window --------------------------------------------------------

TSdlKeyboard::TSdlKeyboard(std::shared_ptr<TSdlContext> context, Uint32 windowId,
                           std::function<void()> repaint)
    : context_(std::move(context)), windowId_(windowId), repaint_(std::move(repaint)) {
  context_->Attach(windowId_, &state_);
}

TSdlKeyboard::~TSdlKeyboard() {
  context_->Detach(windowId_);
}

bool TSdlKeyboard::KeyDown(int key) {
  Pump();
  return key >= 0 && key < 256 && state_.down[static_cast<size_t>(key)];
}

int TSdlKeyboard::KeyHit(int key) {
  Pump();
  if (key < 0 || key >= 256) return 0;
  return std::exchange(state_.hits[static_cast<size_t>(key)], 0);
}

void TSdlKeyboard::FlushKeys() {
  Pump();
  state_.ReleaseAll();
  state_.hits.fill(0);
}

bool TSdlKeyboard::CloseRequested() {
  Pump();
  return std::exchange(state_.closeRequested, false);
}

void TSdlKeyboard::Pump() {
  context_->Pump();
  if (std::exchange(state_.exposed, false) && repaint_) repaint_();
}

}  // namespace vantor
