#include "platform/window.h"

namespace vantor {

namespace {

class THeadlessWindow final : public TWindow {
 public:
  THeadlessWindow(std::shared_ptr<TSoftwareCanvas> canvas,
                  std::shared_ptr<TScriptedKeyboard> keyboard)
      : canvas_(std::move(canvas)), keyboard_(std::move(keyboard)) {}
  TDrawLayer& Layer() override { return *canvas_; }
  TEventSource& Events() override { return *keyboard_; }

 private:
  std::shared_ptr<TSoftwareCanvas> canvas_;
  std::shared_ptr<TScriptedKeyboard> keyboard_;
};

}  // namespace

std::unique_ptr<TWindow> THeadlessWindowSystem::OpenWindow(const std::string& caption, int width,
                                                           int height, int hz) {
  auto canvas = std::make_shared<TSoftwareCanvas>(width, height);
  auto keyboard = std::make_shared<TScriptedKeyboard>(script_);
  // A scripted resize changes the canvas as it arrives, as a real one changes the window.
  keyboard->SetArrival([canvas = canvas.get()](const TEvent& e) {
    if (e.type == TEventType::Resize) canvas->Resize(e.width, e.height);
  });
  opened_.push_back({caption, width, height, hz, canvas, keyboard});
  return std::make_unique<THeadlessWindow>(canvas, keyboard);
}

}  // namespace vantor
