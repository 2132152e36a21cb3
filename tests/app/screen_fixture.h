// What the app tests draw on and measure with: a map of a given size, and a software canvas of
// the viewer's window with the drawing layer and the view the draw pass uses.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "platform/draw_layer.h"

namespace vantor::fixtures {

// A map of `width` x `height` cells, each holding `word`, and the 4 words past the cells that
// a loaded map has.
inline TVantorMap MapOfSize(uint16_t width, uint16_t height, uint16_t word = 0) {
  TVantorMap map;
  map.MapWidth = width;
  map.MapHeight = height;
  map.TileMap.assign(static_cast<size_t>(width) * height + 4, word);
  return map;
}

// A canvas of `width` x `height` as the viewer has it: the clear colour set, the zoom's
// arithmetic applied for `level`, the origin at (col, row), not clamped.
struct TScreen {
  TSoftwareCanvas canvas;
  TVirtualDraw draw{canvas};
  TViewport view;

  TScreen(const TVantorMap& level, TZoom zoom, int col = 0, int row = 0, int width = kViewWidth,
          int height = kViewHeight)
      : canvas(width, height), view(draw, width, height, zoom, level) {
    draw.SetClsColorPacked(kViewerClsColor);
    view.ScrollBy(col, row);
  }
  // Zoom 1 to 4.
  TScreen(const TVantorMap& level, int zoom, int col = 0, int row = 0)
      : TScreen(level, TZoom{zoom, 1}, col, row) {}
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  uint32_t At(int x, int y) const { return canvas.Pixels().ReadPixel(x, y); }
  // The window pixel at the centre of texel (u, v) of the cell at view position (c, r).
  uint32_t Texel(int c, int r, int u, int v) const {
    const double sx = draw.VirtualScaleX();
    const double sy = draw.VirtualScaleY();
    return At(static_cast<int>(std::floor((8 * c + u + 0.5) * sx)),
              static_cast<int>(std::floor((8 * r + v + 0.5) * sy)));
  }
};

}  // namespace vantor::fixtures
