// The SDL2 windows: an SDL window with the renderer of renderer_sdl.h and the keyboard of
// events_sdl.h.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/events_sdl.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/renderer_sdl.h"

namespace vantor {

namespace {

// ---- windows -------------------------------------------------------------------------

class TSdlWindow final : public TWindow {
 public:
  TSdlWindow(std::shared_ptr<TSdlContext> context, SDL_Window* window, SDL_Renderer* renderer,
             int width, int height, TClock& clock, int hz)
      : context_(std::move(context)),
        window_(window),
        renderer_(renderer),
        layer_(std::make_unique<TSdlRenderer>(renderer, width, height, clock, hz)),
        events_(std::make_unique<TSdlEvents>(
            context_, SDL_GetWindowID(window),
            TWindowHooks{[this](int& w, int& h) { Resized(w, h); },
                         [layer = layer_.get()] { layer->ShowLastFrameAgain(); },
                         [window] {
                           SDL_RaiseWindow(window);
                           SDL_SetWindowInputFocus(window);
                         }})) {}

  ~TSdlWindow() override {
    events_.reset();
    layer_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }

  TDrawLayer& Layer() override { return *layer_; }
  TEventSource& Events() override { return *events_; }
  int DrawCallsLastFrame() const override { return layer_->DrawCallsLastFrame(); }
  void SetPresentObserver(std::function<void(const TPresent&)> observer) override {
    layer_->SetPresentObserver(std::move(observer));
  }
  void SetCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_, caption.c_str());
  }
  void TakeFocus() override { events_->TakeFocusAfterPending(); }
  void SetResizable(int minWidth, int minHeight) override {
    SDL_SetWindowMinimumSize(window_, minWidth, minHeight);
    SDL_SetWindowResizable(window_, SDL_TRUE);
  }
  void SetFullscreen(bool on) override {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  bool Fullscreen() const override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

 private:
  // The drawing target follows the window's drawable size. (The renderer's output size is
  // that of its target texture while one is set.)
  void Resized(int& width, int& height) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &width, &height);
#else
    SDL_GL_GetDrawableSize(window_, &width, &height);
#endif
    layer_->Resize(width, height);
    width = layer_->Width();
    height = layer_->Height();
  }

  std::shared_ptr<TSdlContext> context_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<TSdlRenderer> layer_;
  std::unique_ptr<TSdlEvents> events_;
};

// The OpenGL renderer, or when the system has none, the first driver that works.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return r;
  std::fprintf(stderr, "No OpenGL renderer (%s); trying the others\n", SDL_GetError());
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, i, 0)) return r;
  }
  return nullptr;
}

// The largest icon file read. The build's icon is 48 x 48 pixels; one of 256 x 256 takes
// 513 KB even at 16 bits a channel without compression.
constexpr int64_t kProgramIconMaxBytes = int64_t{1} << 20;

// The program's icon, program data like objects.png (written by `vantor-tool make-icon`); a
// window keeps the desktop's default icon when it is missing, unusable or too large to be one
// (which one line on standard error tells).
void SetProgramIcon(SDL_Window* window) {
  const std::string path = FindProgramData(ProgramFolder(), "icon.png");
  TPngProblem problem = TPngProblem::Loaded;
  const TPixmapPtr icon = LoadPng(path, kProgramIconMaxBytes, &problem);
  if (problem == TPngProblem::TooLarge) {
    std::fprintf(stderr, "'%s' is larger than an icon can be (%d MiB), so it is not read\n",
                 path.c_str(), static_cast<int>(kProgramIconMaxBytes >> 20));
  }
  if (!icon) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon->Data(), icon->Width(), icon->Height(), 32, icon->Pitch(), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

class TSdlWindowSystem final : public TWindowSystem {
 public:
  TSdlWindowSystem(TClock& clock, const TTerminationSignals* signals)
      : clock_(clock), context_(std::make_shared<TSdlContext>(signals)) {}

  std::string Unavailable() override {
    return context_->Init() ? std::string() : context_->Error();
  }
  std::string OpenError() const override { return openError_; }

  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override {
    openError_.clear();
    if (width <= 0 || height <= 0) {
      openError_ = "a window of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels cannot be made";
      return nullptr;
    }
    if (!context_->Init()) {
      openError_ = context_->Error();
      return nullptr;
    }
    // An OpenGL window from the start, so that the renderer need not make the window again;
    // a plain one where OpenGL is missing. It is shown once it has its icon: a desktop that
    // looks at a new window's icon when it appears finds the program's.
    SDL_Window* window = nullptr;
    const Uint32 attempts[] = {SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL, SDL_WINDOW_HIDDEN};
    for (const Uint32 flags : attempts) {
      window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
      if (window) break;
    }
    if (!window) {
      openError_ = std::string("SDL cannot make the window (") + SDL_GetError() + ")";
      return nullptr;
    }
    SetProgramIcon(window);
    SDL_Renderer* renderer = CreateRenderer(window);
    if (!renderer) {
      openError_ = std::string("SDL cannot draw in the window (") + SDL_GetError() + ")";
      SDL_DestroyWindow(window);
      return nullptr;
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    return std::make_unique<TSdlWindow>(context_, window, renderer, width, height, clock_, hz);
  }

 private:
  TClock& clock_;
  std::shared_ptr<TSdlContext> context_;
  std::string openError_;
};

}  // namespace

std::unique_ptr<TWindowSystem> CreateSdlWindowSystem(TClock& clock,
                                                     const TTerminationSignals* signals) {
  return std::make_unique<TSdlWindowSystem>(clock, signals);
}

}  // namespace vantor
