/*
 * Opens windows that draw on a software canvas and take their input from a script. OpenWindow
 * builds the canvas, keyboard and logs as shared objects, records them in opened_ and hands the
 * same ones to the window, so what a loop does to its window can be read from the record. A resize
 * reaches the canvas through the keyboard's arrival callback, whether the script or SetFullscreen
 * made it.
 */
#include "support/headless_window.h"

namespace vantor {

namespace {

class THeadlessWindow final : public TWindow {
 public:
  THeadlessWindow(const THeadlessWindowSystem::TOpened& opened, int desktopWidth, int desktopHeight)
      : canvas_(opened.canvas),
        keyboard_(opened.keyboard),
        captions_(opened.captions),
        focusTaken_(opened.focusTaken),
        resizable_(opened.resizable),
        desktopWidth_(desktopWidth),
        desktopHeight_(desktopHeight) {}
  TDrawLayer& Layer() override { return *canvas_; }
  TEventSource& Events() override { return *keyboard_; }
  void SetCaption(const std::string& caption) override { captions_->push_back(caption); }
  void TakeFocus() override { ++*focusTaken_; }
  void SetResizable(int, int) override { *resizable_ = true; }
  // The canvas takes the desktop's size, and back the size it had, as a resize the window
  // makes itself.
  void SetFullscreen(bool on) override {
    // Without this return, a second switch to fullscreen would save the desktop's size as the
    // windowed one.
    if (on == fullscreen_) return;
    fullscreen_ = on;
    if (on) {
      windowedWidth_ = canvas_->Width();
      windowedHeight_ = canvas_->Height();
    }
    keyboard_->Arrive(on ? TEvent::Resize(desktopWidth_, desktopHeight_)
                         : TEvent::Resize(windowedWidth_, windowedHeight_));
  }
  bool Fullscreen() const override { return fullscreen_; }

 private:
  std::shared_ptr<TSoftwareCanvas> canvas_;
  std::shared_ptr<TScriptedKeyboard> keyboard_;
  std::shared_ptr<std::vector<std::string>> captions_;
  std::shared_ptr<int> focusTaken_;
  std::shared_ptr<bool> resizable_;
  int desktopWidth_, desktopHeight_;
  int windowedWidth_ = 0, windowedHeight_ = 0;
  bool fullscreen_ = false;
};

}  // namespace

std::unique_ptr<TWindow> THeadlessWindowSystem::OpenWindow(const std::string& caption, int width,
                                                           int height, int hz) {
  if (!unavailable.empty()) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(width, height);
  auto keyboard = std::make_shared<TScriptedKeyboard>(script_);
  // A scripted resize changes the canvas as it arrives, as a real one changes the window.
  keyboard->SetArrival([canvas = canvas.get()](const TEvent& e) {
    // The callback holds a plain pointer, so the canvas must live as long as the keyboard is used;
    // the record and the window each hold both.
    if (e.type == TEventType::Resize) canvas->Resize(e.width, e.height);
  });
  auto captions = std::make_shared<std::vector<std::string>>();
  auto focusTaken = std::make_shared<int>(0);
  opened_.push_back({caption, width, height, hz, canvas, keyboard, captions, focusTaken,
                     std::make_shared<bool>(false)});
  // The constructor copies the shared pointers, so the window is unaffected when opened_ grows and
  // moves its records.
  return std::make_unique<THeadlessWindow>(opened_.back(), desktopWidth_, desktopHeight_);
}

}  // namespace vantor
