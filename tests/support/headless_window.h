// Windows drawn on software canvases with scripted keyboards, for running the programs'
// loops without a display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw_layer.h"
#include "platform/window.h"
#include "support/scripted_input.h"

namespace vantor {

// Windows drawn on software canvases with scripted keyboards. The canvases stay readable
// after the window is closed, for tests.
class THeadlessWindowSystem final : public TWindowSystem {
 public:
  explicit THeadlessWindowSystem(std::vector<TPassInput> script = {})
      : script_(std::move(script)) {}
  // The size a window takes in fullscreen (1920 x 1080 unless set).
  void SetDesktopSize(int width, int height) {
    desktopWidth_ = width;
    desktopHeight_ = height;
  }
  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override;
  std::string Unavailable() override { return unavailable; }
  std::string OpenError() const override { return unavailable; }

  struct TOpened {
    std::string caption;
    int width, height, hz;
    std::shared_ptr<TSoftwareCanvas> canvas;
    std::shared_ptr<TScriptedKeyboard> keyboard;
    std::shared_ptr<std::vector<std::string>> captions;  // each caption set after opening
    std::shared_ptr<int> focusTaken;                     // how often the window took the focus back
    std::shared_ptr<bool> resizable;
  };
  const std::vector<TOpened>& Opened() const { return opened_; }

  // When set, no window opens, and this is why.
  std::string unavailable;

 private:
  std::vector<TPassInput> script_;
  std::vector<TOpened> opened_;
  int desktopWidth_ = 1920;
  int desktopHeight_ = 1080;
};

}  // namespace vantor
