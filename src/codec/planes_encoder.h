// The 16-colour-to-planes encoder: a picture in the 16 palette colours becomes four whole
// bit-planes (plane 0 first), written to "SHADOW_END.RAW".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace vantor {

inline constexpr const char* kPlanesFileName = "SHADOW_END.RAW";

// The colour number of a red, green, blue triple: each of the 16 palette colours maps back
// to its own number; other colours go by the same thresholds.
uint8_t PlanesColourNumber(uint8_t red, uint8_t green, uint8_t blue);

// The four planes of `picture`, each (width / 8) x height bytes, the leftmost pixel of a
// byte in bit 7; alpha is ignored. Empty when the width is not a multiple of 8.
std::vector<uint8_t> EncodeSixteenColourPlanes(const TPixmap& picture);

enum class TPlanesWrite : uint8_t {
  Written,
  NoPicture,         // nothing was done
  WidthNotMultiple,  // the width is not a multiple of 8: nothing was written
  NotWritten,        // the file could not be created or written
};

// Writes the planes of `picture` to "SHADOW_END.RAW" in `folder` (empty: the current
// folder).
TPlanesWrite WritePlanesFile(const TPixmap* picture, const std::string& folder = {});

}  // namespace vantor
