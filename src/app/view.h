// The view onto the level's grid: window size, zoom, origin, visible cells, scrolling and
// clamping, and dragging the view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "draw/virtual_draw.h"
#include "formats/level_map.h"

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

// Where the draw pass puts things on the window.
// The first window pixel whose centre lies at or right of `edge`, in the range of int.
int FirstPixel(double edge);
// Where virtual position v lies on the window: VDrawImage's own arithmetic.
double WindowPos(int64_t v, double virtualScale);

// A map cell; it may lie outside the map.
struct TCellPos {
  int32_t col = 0;
  int32_t row = 0;
  bool operator==(const TCellPos&) const = default;
};

// Cells [col0, col1) x [row0, row1) of a map; empty when either span is.
struct TCellRange {
  int64_t col0 = 0, row0 = 0, col1 = 0, row1 = 0;
  bool Empty() const { return col0 >= col1 || row0 >= row1; }
  int64_t Count() const { return Empty() ? 0 : (col1 - col0) * (row1 - row0); }
  bool operator==(const TCellRange&) const = default;
};

// The view onto a level's grid: the drawable size W x H, the zoom step, the origin (ViewCol,
// ViewRow: the map cell at the top-left corner), the visible cells and the largest origin,
// and the drawing scale they give. Every change that takes a TVirtualDraw sets its virtual
// resolution to the view's: W / z by H / z, or W k by H k at zoom 1/k.
//
// The origin stays within [0, MaxViewCol] x [0, MaxViewRow] after a resize, a zoom about a
// pixel and a move; a scroll (the arrow keys) may leave it outside until Clamp, which the
// viewer runs at the end of each loop pass, and a zoom to a step keeps it where it is.
class TViewport {
 public:
  // A window of kViewWidth x kViewHeight at zoom 1 onto a map of no cells.
  TViewport() = default;
  // A window of width x height pixels (at least 1 x 1) onto `level` at `zoom` (any zoom that
  // is not a step counts as 1), the origin at 0,0.
  TViewport(TVirtualDraw& draw, int width, int height, TZoom zoom, const TVantorMap& level);
  // The cells [col, col + cols) x [row, row + rows) of a map, drawn at 1x: one virtual pixel a
  // pixel of the layer of `draw`, whatever its size. The origin is the one given, and stays.
  static TViewport Cells(TVirtualDraw& draw, int32_t col, int32_t row, int32_t cols, int32_t rows);

  // Another level in the same window: the origin at 0,0; the size and zoom stay.
  void Show(TVirtualDraw& draw, const TVantorMap& level);
  // The zoom's arithmetic for `zoom` (not a step: 1): the visible cells floor(W / c(z)) by
  // floor(H / c(z)) and the largest origin; the origin is not moved.
  void SetZoom(TVirtualDraw& draw, TZoom zoom);
  // Zooms to `zoom` keeping the map cell under window pixel (ax, ay) where it is: ViewCol +=
  // floor(ax / c(z1)) - floor(ax / c(z2)), ViewRow likewise with ay; then the clamp.
  void ZoomAbout(TVirtualDraw& draw, TZoom zoom, int ax, int ay);
  // A new drawable size (at least 1 x 1): the zoom's arithmetic again; the origin is kept and
  // clamped.
  void Resize(TVirtualDraw& draw, int width, int height);
  // Moves the origin by whole cells, not clamped.
  void ScrollBy(int64_t cols, int64_t rows);
  // Puts the origin at (col, row), clamped.
  void MoveTo(int64_t col, int64_t row);
  // Pulls the origin into [0, maximum], column then row.
  void Clamp();

  int32_t ViewCol() const { return viewCol_; }
  int32_t ViewRow() const { return viewRow_; }
  int32_t ViewCols() const { return viewCols_; }  // whole cell columns that fit in the window
  int32_t ViewRows() const { return viewRows_; }  // whole cell rows that fit
  int32_t MaxViewCol() const { return maxViewCol_; }
  int32_t MaxViewRow() const { return maxViewRow_; }
  int32_t Width() const { return width_; }  // the drawable size, in pixels
  int32_t Height() const { return height_; }
  TZoom Zoom() const { return zoom_; }
  // Window pixels per virtual pixel, as the drawing layer was set.
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  // The cells of a map of mapCols x mapRows cells that the window shows, from the origin up to
  // the smaller of the view's and the map's extent.
  TCellRange VisibleCells(int64_t mapCols, int64_t mapRows) const;
  // The map cell drawn at window pixel (x, y): the one whose tile covers that pixel, as the
  // draw pass places tiles. It may lie outside the map.
  TCellPos CellAt(int x, int y) const;
  // Cells an arrow key step or a wheel notch moves: 2, or 2 k at zoom 1/k.
  int ScrollStep() const;

  bool operator==(const TViewport&) const = default;

 private:
  void Arrange(TVirtualDraw& draw);

  int32_t viewCol_ = 0;
  int32_t viewRow_ = 0;
  int32_t viewCols_ = 0;
  int32_t viewRows_ = 0;
  int32_t maxViewCol_ = 0;
  int32_t maxViewRow_ = 0;
  int32_t width_ = kViewWidth;
  int32_t height_ = kViewHeight;
  int32_t mapCols_ = 0;
  int32_t mapRows_ = 0;
  TZoom zoom_;
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
};

// Dragging the view with a button held: the origin follows the pointer by whole cells.
class TDrag {
 public:
  // The button went down at window pixel (x, y).
  void Begin(const TViewport& view, int button, int x, int y);
  // The pointer is at (x, y): the origin becomes (c0 - trunc((x - x0) / c), r0 - trunc((y -
  // y0) / c)), clamped, with (x0, y0) and (c0, r0) the pointer and the origin when the
  // button went down and c the cell size in window pixels. True when the origin changed.
  bool MoveTo(TViewport& view, int x, int y);
  // The button came up at (x, y): the last move, then the end of the drag. True when the
  // press was a click: the pointer never went a whole cell away from where it went down.
  bool End(TViewport& view, int x, int y);
  // The zoom changed while dragging: the drag goes on from the pointer at (x, y) and the
  // origin as they are now.
  void Restart(const TViewport& view, int x, int y);
  void Cancel() { active_ = false; }

  bool Active() const { return active_; }
  int Button() const { return button_; }
  // Where the button went down.
  int PressX() const { return pressX_; }
  int PressY() const { return pressY_; }

 private:
  bool active_ = false;
  bool moved_ = false;
  int button_ = 0;
  int pressX_ = 0, pressY_ = 0;
  int x0_ = 0, y0_ = 0;
  int32_t col0_ = 0, row0_ = 0;
};

}  // namespace vantor
