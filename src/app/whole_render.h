// The whole map at 1x as a PNG file (vantor-tool render --whole): MapWidth x 8 by
// MapHeight x 8 pixels on the viewer's clear colour, drawn by the viewer's draw pass.
#pragma once

#include <cstdint>
#include <string>

#include "formats/level_map.h"
#include "graphics/level_graphics.h"

namespace vantor {

// Draws the map in bands of rows and writes each band's rows as they are drawn, so that no
// picture of the whole map is ever held: a first pass collects the colours for an indexed
// PNG (RGBA when there are more than 256), a second writes the rows. Every pixel is the one
// a single draw of the whole map gives, as each takes the same draws in the same order.
// False when the file cannot be written (or the map has no rows).
bool SaveWholeLevel(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
                    const std::string& path);

}  // namespace vantor
