// The view onto the level's grid: origin, visible cells, zoom, scrolling and clamping.
#pragma once

#include <cstdint>

#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "platform/input.h"
#include "platform/key_repeat.h"

namespace vantor {

// The viewer's window, in pixels; the view arithmetic always uses this size.
inline constexpr int kViewWidth = 640;
inline constexpr int kViewHeight = 480;
// Pixels per map cell at zoom 1.
inline constexpr int kCellPixels = 8;
// Cells moved by one step of an arrow key, at every zoom.
inline constexpr int kScrollStep = 2;
// Key repetition of the arrow keys, in loop passes.
inline constexpr uint8_t kScrollDelay = 4;
inline constexpr uint8_t kScrollRate = 1;

struct TViewState {
  int32_t ViewCol = 0;     // map column at the left edge
  int32_t ViewRow = 0;     // map row at the top edge
  int32_t ViewCols = 0;    // whole cell columns that fit in the window
  int32_t ViewRows = 0;    // whole cell rows that fit
  int32_t MaxViewCol = 0;  // largest allowed ViewCol
  int32_t MaxViewRow = 0;  // largest allowed ViewRow
  bool operator==(const TViewState&) const = default;
};

// Sets the virtual resolution (640 / zoom by 480 / zoom), the visible columns and rows and
// the maximum origin for `level`; the origin is not moved. A zoom of 0 counts as 1.
void SetZoom(TVirtualDraw& draw, TViewState& view, uint8_t zoom, const TVantorMap& level);

// Pulls the origin into [0, maximum], column then row.
void ClampView(TViewState& view);

// The arrow keys of one loop pass, Left, Right, Up, Down in this order, each through
// KeyHitRepeat(key, 4, 1); each key that acts moves the origin 2 cells. True when any acted.
bool ScrollView(TViewState& view, TKeyRepeat& repeat, TKeyboard& keyboard);

}  // namespace vantor
