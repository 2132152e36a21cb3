// The view onto the level's grid: origin, visible cells, window size, zoom, scrolling and
// clamping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "platform/input.h"
#include "platform/key_repeat.h"

namespace vantor {

// The viewer's window at start-up, in pixels; the view arithmetic uses the window's drawable
// size, which the user may change.
inline constexpr int kViewWidth = 640;
inline constexpr int kViewHeight = 480;
// The smallest window.
inline constexpr int kMinViewWidth = 160;
inline constexpr int kMinViewHeight = 120;
// Cells moved by one step of an arrow key at zoom 1 and above; 2 k cells at zoom 1/k.
inline constexpr int kScrollStep = 2;
// Key repetition of the arrow keys, in loop passes.
inline constexpr uint8_t kScrollDelay = 4;
inline constexpr uint8_t kScrollRate = 1;

// A zoom factor: `times` (1 to 4) when it magnifies, 1/`parts` (2, 4 or 8) when it shrinks.
struct TZoom {
  int times = 1;
  int parts = 1;
  bool operator==(const TZoom&) const = default;
};

// The zoom steps, smallest first: 1/8, 1/4, 1/2, 1, 2, 3, 4.
inline constexpr TZoom kZoomSteps[] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
inline constexpr int kZoomStepCount = 7;

// The place of a zoom among kZoomSteps; -1 when it is none of them.
int ZoomStep(TZoom zoom);
// The step `delta` steps away, held at the smallest and the largest.
TZoom ZoomStepBy(TZoom zoom, int delta);
// Window pixels per map cell: c(z) = 8 z (24 at zoom 3, 1 at zoom 1/8).
constexpr int CellWindowPixels(TZoom zoom) {
  return kCellPixels * zoom.times / zoom.parts;
}
// "1", "3", "1/8".
std::string ZoomText(TZoom zoom);
// One of "1", "2", "3", "4", "1/2", "1/4", "1/8"; empty for anything else.
std::optional<TZoom> ParseZoom(std::string_view text);

struct TViewState {
  int32_t ViewCol = 0;         // map column at the left edge
  int32_t ViewRow = 0;         // map row at the top edge
  int32_t ViewCols = 0;        // whole cell columns that fit in the window
  int32_t ViewRows = 0;        // whole cell rows that fit
  int32_t MaxViewCol = 0;      // largest allowed ViewCol
  int32_t MaxViewRow = 0;      // largest allowed ViewRow
  int32_t Width = kViewWidth;  // the window's drawable size, in pixels
  int32_t Height = kViewHeight;
  TZoom Zoom;  // as last set by SetZoom
  bool operator==(const TViewState&) const = default;
};

// Sets the view's zoom, the virtual resolution (W / z by H / z, or W k by H k at zoom 1/k,
// for the view's size W x H; the drawing layer is that size), the visible columns and rows
// floor(W / c(z)) by floor(H / c(z)) and the maximum origin for `level`; the origin is not
// moved.
void SetZoom(TVirtualDraw& draw, TViewState& view, TZoom zoom, const TVantorMap& level);
// The same for zoom 1 to 4; 0 counts as 1.
void SetZoom(TVirtualDraw& draw, TViewState& view, uint8_t zoom, const TVantorMap& level);

// Pulls the origin into [0, maximum], column then row.
void ClampView(TViewState& view);

// A new window size (at least 1 x 1): the zoom's arithmetic again with it; the origin is kept
// and clamped.
void ResizeView(TVirtualDraw& draw, TViewState& view, int width, int height,
                const TVantorMap& level);

// Zooms to `zoom` keeping the map cell under window pixel (ax, ay) where it is: ViewCol +=
// floor(ax / c(z1)) - floor(ax / c(z2)), ViewRow likewise with ay; then SetZoom and the
// clamp.
void ZoomAbout(TVirtualDraw& draw, TViewState& view, TZoom zoom, int ax, int ay,
               const TVantorMap& level);

// Where the draw pass puts things on the window.
// The first window pixel whose centre lies at or right of `edge`, in the range of int.
int FirstPixel(double edge);
// Where virtual position v lies on the window: VDrawImage's own arithmetic.
double WindowPos(int64_t v, double virtualScale);
// The map cell drawn at window pixel (x, y) under the drawing scale of `draw`: the one whose
// tile covers that pixel, as the draw pass places tiles. It may lie outside the map.
struct TCellPos {
  int32_t col = 0;
  int32_t row = 0;
  bool operator==(const TCellPos&) const = default;
};
TCellPos CellAtPixel(const TVirtualDraw& draw, const TViewState& view, int x, int y);

// Cells an arrow key step or a wheel notch moves: 2, or 2 k at zoom 1/k.
int ScrollStep(const TViewState& view);

// The arrow keys of one loop pass, Left, Right, Up, Down in this order, each through
// KeyHitRepeat(key, 4, 1); each key that acts moves the origin ScrollStep cells. True when
// any acted.
bool ScrollView(TViewState& view, TKeyRepeat& repeat, TKeyboard& keyboard);

// Dragging the view with a button held: the origin follows the pointer by whole cells.
class TDrag {
 public:
  // The button went down at window pixel (x, y).
  void Begin(const TViewState& view, int button, int x, int y);
  // The pointer is at (x, y): the origin becomes (c0 - trunc((x - x0) / c), r0 - trunc((y -
  // y0) / c)), clamped, with (x0, y0) and (c0, r0) the pointer and the origin when the
  // button went down and c the cell size in window pixels. True when the origin changed.
  bool MoveTo(TViewState& view, int x, int y);
  // The button came up at (x, y): the last move, then the end of the drag. True when the
  // press was a click: the pointer never went a whole cell away from where it went down.
  bool End(TViewState& view, int x, int y);
  // The zoom changed while dragging: the drag goes on from the pointer at (x, y) and the
  // origin as they are now.
  void Restart(const TViewState& view, int x, int y);
  void Cancel() { active_ = false; }

  bool Active() const { return active_; }
  int Button() const { return button_; }

 private:
  bool active_ = false;
  bool moved_ = false;
  int button_ = 0;
  int x0_ = 0, y0_ = 0;
  int32_t col0_ = 0, row0_ = 0;
};

}  // namespace vantor
