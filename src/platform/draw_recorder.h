// A drawing layer that draws nothing: it notes the images and fonts a pass draws with, so that
// a frame can be run once over it and what it needs made ready (TDrawLayer::Prepare) before
// it is drawn.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/draw_layer.h"

namespace vantor {

class TDrawRecorder final : public TDrawLayer {
 public:
  // The size, scale, colours and font of `like`.
  explicit TDrawRecorder(const TDrawLayer& like);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Cls() override {}
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawText(std::string_view text, float x, float y) override;
  void DrawRect(float /*x*/, float /*y*/, float /*w*/, float /*h*/) override {}
  void Flip() override {}
  TPixmapPtr Grab(int /*x*/, int /*y*/, int /*w*/, int /*h*/) override { return nullptr; }

  // The images drawn (a frame of them at least), each once, in the order first drawn; they
  // are the caller's, to be used while they live.
  const std::vector<const TImage*>& Images() const { return images_; }
  // The fonts text was drawn in, each once, in the order first used.
  const std::vector<const TFont*>& Fonts() const { return fonts_; }

 private:
  int width_, height_;
  std::vector<const TImage*> images_;
  std::unordered_set<uint64_t> imageIds_;
  std::vector<const TFont*> fonts_;
};

}  // namespace vantor
