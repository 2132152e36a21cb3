// Actor frames as images: mirrored on request, the handle on one of nine keypad anchors.
#pragma once

#include <cstdint>

#include "formats/actor_info.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace vantor {

// Flip: 1 left to right, 2 top to bottom, 3 both, other values none. Anchor: keypad layout
// (1 bottom-left ... 9 top-right), other values top-left. Every call decodes afresh and
// returns an image of its own.
TImagePtr GetFrameImage(const TImageInfo* info, TStream* stream, int32_t row, int32_t column,
                        uint8_t anchor, uint8_t flip);

}  // namespace vantor
