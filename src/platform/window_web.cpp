#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/web.h"

// The page's side, in web/library.js.
extern "C" {
// Puts width x height RGBA pixels on the page's canvas.
void vantor_page_present(const uint8_t* rgba, int width, int height);
void vantor_page_caption(const char* text);
void vantor_page_notify(const char* text);
// A reader's finding about `file` ("" for the file being opened), in the tool's words.
void vantor_page_issue(const char* file, const char* words);
void vantor_page_report(const char* title, const char* text);
// Opens the page's file input.
void vantor_page_choose();
void vantor_page_fullscreen(int on);
// Suspends the caller until a waking event is pushed or `milliseconds` have passed.
void vantor_page_wait(int milliseconds);
}

namespace vantor {

void TWebClock::Sleep(int milliseconds) {
  emscripten_sleep(static_cast<unsigned>(std::max(milliseconds, 0)));
}

double TWebClock::NowMs() {
  return emscripten_get_now();
}

void TWebEvents::WaitEvent(TClock& /*clock*/, int milliseconds) {
  if (!queue_.HasWaking()) vantor_page_wait(std::max(milliseconds, 0));
}

bool TWebEvents::Push(const TEvent& event) {
  TEvent e = event;
  if (e.type == TEventType::Resize) {
    e.width = std::max(e.width, minWidth_);
    e.height = std::max(e.height, minHeight_);
    if (canvas_) canvas_->Resize(e.width, e.height);
  }
  queue_.Push(e);
  return queue_.HasWaking();
}

// The page's line is about the files the page was given, whatever the caption.
void TWebDialogs::Notify(const std::string& /*caption*/, const std::string& text) {
  vantor_page_notify(text.c_str());
}

void TWebDialogs::NotifyIssue(const std::string& /*caption*/, const std::string& /*boxText*/,
                              const std::string& file, const std::string& words) {
  vantor_page_issue(file.c_str(), words.c_str());
}

void TWebDialogs::Report(const std::string& caption, const std::string& text) {
  vantor_page_report(caption.c_str(), text.c_str());
}

std::string TWebDialogs::RequestFile(const std::string& /*title*/, const std::string& /*filter*/,
                                     const std::string& /*initialPath*/) {
  vantor_page_choose();
  return {};
}

bool TWebDialogs::Confirm(const std::string& /*caption*/, const std::string& /*text*/) {
  return false;
}

namespace {

// The software canvas with a present that shows its pixels on the page and then waits for
// the next tick of the window's 60 Hz timer, as the desktop window's present does. The drawing
// state (scale, colours, font) is this layer's and is handed to the canvas with each call.
class TWebLayer final : public TDrawLayer {
 public:
  TWebLayer(int width, int height, TClock& clock, int hz)
      : canvas_(width, height), pacer_(clock, hz) {}

  int Width() const override { return canvas_.Width(); }
  int Height() const override { return canvas_.Height(); }
  void Cls() override {
    Sync();
    canvas_.Cls();
  }
  void DrawImage(const TImage& image, float x, float y, int frame) override {
    Sync();
    canvas_.DrawImage(image, x, y, frame);
  }
  void DrawText(std::string_view text, float x, float y) override {
    Sync();
    canvas_.DrawText(text, x, y);
  }
  void DrawRect(float x, float y, float w, float h) override {
    Sync();
    canvas_.DrawRect(x, y, w, h);
  }
  void Flip() override {
    const TPixmap& pixels = canvas_.Pixels();
    vantor_page_present(pixels.Data(), pixels.Width(), pixels.Height());
    pacer_.WaitTick();
  }
  TPixmapPtr Grab(int x, int y, int w, int h) override { return canvas_.Grab(x, y, w, h); }

  TSoftwareCanvas& Canvas() { return canvas_; }

 private:
  void Sync() {
    canvas_.SetScale(ScaleX(), ScaleY());
    const TColor c = Color();
    canvas_.SetColor(c.r, c.g, c.b);
    const TColor k = ClsColor();
    canvas_.SetClsColor(k.r, k.g, k.b);
    canvas_.SetFont(&Font());
  }

  TSoftwareCanvas canvas_;
  TFramePacer pacer_;
};

class TWebWindow final : public TWindow {
 public:
  TWebWindow(TWebWindowSystem& system, int width, int height, TClock& clock, int hz)
      : system_(system), layer_(width, height, clock, hz) {
    events_.SetCanvas(&layer_.Canvas(), 1, 1);
  }
  ~TWebWindow() override { system_.Closed(); }
  TWebWindow(const TWebWindow&) = delete;
  TWebWindow& operator=(const TWebWindow&) = delete;

  TDrawLayer& Layer() override { return layer_; }
  TEventSource& Events() override { return events_; }
  TWebEvents& WebEvents() { return events_; }
  void SetCaption(const std::string& caption) override { vantor_page_caption(caption.c_str()); }
  void SetResizable(int minWidth, int minHeight) override {
    events_.SetCanvas(&layer_.Canvas(), minWidth, minHeight);
  }
  void SetFullscreen(bool on) override {
    fullscreen_ = on;
    vantor_page_fullscreen(on ? 1 : 0);
  }
  bool Fullscreen() const override { return fullscreen_; }

 private:
  TWebWindowSystem& system_;
  TWebLayer layer_;
  TWebEvents events_;
  bool fullscreen_ = false;
};

}  // namespace

std::unique_ptr<TWindow> TWebWindowSystem::OpenWindow(const std::string& caption, int /*width*/,
                                                      int /*height*/, int hz) {
  auto window = std::make_unique<TWebWindow>(*this, pageWidth_, pageHeight_, clock_, hz);
  events_ = &window->WebEvents();
  window->SetCaption(caption);
  return window;
}

}  // namespace vantor
