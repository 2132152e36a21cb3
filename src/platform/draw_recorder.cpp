/*
 * Mirrors a layer's size and drawing state, then notes by address the images and fonts drawn with,
 * dropping positions and painting nothing.
 */
#include "platform/draw_recorder.h"

#include <algorithm>

namespace vantor {

TDrawRecorder::TDrawRecorder(const TDrawLayer& like)
    : width_(like.Width()), height_(like.Height()) {
  SetScale(like.ScaleX(), like.ScaleY());
  const TColor colour = like.Color();
  SetColor(colour.r, colour.g, colour.b);
  const TColor cls = like.ClsColor();
  SetClsColor(cls.r, cls.g, cls.b);
  SetFont(&like.Font());
}

void TDrawRecorder::DrawImage(const TImage& image, float /*x*/, float /*y*/, int frame) {
  if (frame < 0 || frame >= image.FrameCount()) return;
  // The set, keyed by image id, decides whether the image is new, while the vector keeps
  // first-drawn order.
  if (imageIds_.insert(image.Id()).second) images_.push_back(&image);
}

void TDrawRecorder::DrawText(std::string_view text, float /*x*/, float /*y*/) {
  const TFont* font = &Font();
  if (!text.empty() && std::find(fonts_.begin(), fonts_.end(), font) == fonts_.end()) {
    fonts_.push_back(font);
  }
}

}  // namespace vantor
