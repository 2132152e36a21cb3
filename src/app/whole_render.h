// The whole map at 1x as a PNG file (vantor-tool render --whole): MapWidth x 8 by
// MapHeight x 8 pixels on the viewer's clear colour, drawn by the viewer's draw pass.
#pragma once

#include <cstdint>
#include <string>

#include "app/draw_pass.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"

namespace vantor {

// Draws the map in bands of 16 cell rows on up to `threads` threads (0: as many as the
// machine has, up to 8), each band straight into palette indices, a byte a pixel, and
// compresses them as pieces of one indexed PNG with the fast setting, its palette the colours
// the picture uses in the order of their words; with more than 256 colours the bands are
// drawn once more and written as RGBA rows. No RGBA picture of the whole map is held. Every
// pixel is the one a single draw of the whole map gives, as each takes the same draws in the
// same order, and the file's bytes do not depend on the threads. False when the file cannot
// be written (or the map has no rows). With the backdrop view, the backdrop lies as it does
// behind a view at 0,0: the map's pixel (x, y) shows the backdrop's (x mod 320, y mod 144)
// wherever it shows.
bool SaveWholeLevel(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
                    const std::string& path, unsigned threads = 0, const TSceneViews& views = {});

}  // namespace vantor
