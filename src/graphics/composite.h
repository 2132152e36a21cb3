// Actor pictures assembled from several frames, and glyph stamps, composed on an off-screen
// software canvas with an exact key colour.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/actor_info.h"
#include "platform/draw_layer.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace vantor {

// The composer: its canvas, the font image glyphs are drawn from, and the cached bases
// (built on first use, then kept).
class TComposer {
 public:
  explicit TComposer(const TImage* font);
  TComposer(const TComposer&) = delete;
  TComposer& operator=(const TComposer&) = delete;
  ~TComposer();

  const TImage* Font() const { return font_; }
  void SetFont(const TImage* font) { font_ = font; }

  // Implementation details live in composite.cpp.
  struct TCache;
  TCache& Cache() { return *cache_; }

 private:
  const TImage* font_;
  std::unique_ptr<TCache> cache_;
};

enum class TCentredBase { A /* row 29, column 0 */, B /* row 0, column 0 */ };

TImagePtr ComposeCentred(TComposer& composer, const TImageInfo* info, TStream* stream, int32_t row,
                         int32_t column, TCentredBase base);
TImagePtr ComposeGlyphPanel(TComposer& composer, const TImageInfo* info, TStream* stream,
                            int32_t index);
TImagePtr ComposeColumn(TComposer& composer, const TImageInfo* info, TStream* stream, int32_t size);
TImagePtr ComposeGlyphBlock(TComposer& composer, const TImageInfo* info, TStream* stream,
                            int32_t index);
// Stamps font glyph `glyph` into frame 0 of `image` at keypad position `position`.
void StampGlyph(TComposer& composer, TImage* image, int32_t glyph, int32_t position);

}  // namespace vantor
