/*
 * Opens windows that exist only in memory, for running without a display. Drawing goes to a
 * software canvas, events come from a scripted keyboard, and caption changes and focus requests
 * are merely noted. OpenWindow hands the same shared objects to the window and to its record in
 * opened_, so what happens in the window shows through the record.
 */
#include "platform/window.h"

namespace vantor {

namespace {

class THeadlessWindow final : public TWindow {
 public:
  THeadlessWindow(std::shared_ptr<TSoftwareCanvas> canvas,
                  std::shared_ptr<TScriptedKeyboard> keyboard,
                  std::shared_ptr<std::vector<std::string>> captions,
                  std::shared_ptr<int> focusTaken)
      : canvas_(std::move(canvas)),
        keyboard_(std::move(keyboard)),
        captions_(std::move(captions)),
        focusTaken_(std::move(focusTaken)) {}
  TDrawLayer& Layer() override { return *canvas_; }
  TEventSource& Events() override { return *keyboard_; }
  void SetCaption(const std::string& caption) override { captions_->push_back(caption); }
  void TakeFocus() override { ++*focusTaken_; }

 private:
  std::shared_ptr<TSoftwareCanvas> canvas_;
  std::shared_ptr<TScriptedKeyboard> keyboard_;
  std::shared_ptr<std::vector<std::string>> captions_;
  std::shared_ptr<int> focusTaken_;
};

}  // namespace

std::unique_ptr<TWindow> THeadlessWindowSystem::OpenWindow(const std::string& caption, int width,
                                                           int height, int hz) {
  // A refused opening returns null before anything is made or recorded.
  if (!unavailable.empty()) return nullptr;
  auto canvas = std::make_shared<TSoftwareCanvas>(width, height);
  auto keyboard = std::make_shared<TScriptedKeyboard>(script_);
  // A scripted resize changes the canvas as it arrives, as a real one changes the window.
  keyboard->SetArrival([canvas = canvas.get()](const TEvent& e) {
    // The canvas is captured as a bare pointer, so whoever keeps the keyboard delivering events
    // must keep the canvas alive too.
    if (e.type == TEventType::Resize) canvas->Resize(e.width, e.height);
  });
  auto captions = std::make_shared<std::vector<std::string>>();
  auto focusTaken = std::make_shared<int>(0);
  // The opening caption goes into the record itself; the captions list starts empty and gets only
  // later SetCaption calls.
  opened_.push_back({caption, width, height, hz, canvas, keyboard, captions, focusTaken});
  return std::make_unique<THeadlessWindow>(canvas, keyboard, captions, focusTaken);
}

}  // namespace vantor
