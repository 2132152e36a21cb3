/*
 * Turns a window size, a zoom and a map size into the grid arithmetic of the view, and maps pixels
 * back to cells. Changes of size, zoom or level pass through Arrange, which sets the virtual
 * resolution and derives the visible cells and the largest origin, and a clamp afterwards relies
 * on those results. Hit testing repeats the edge arithmetic of drawing, so a pixel resolves to the
 * cell painted there. A drag keeps a pointer and origin anchor and moves the viewport relative to
 * it.
 */
#include "app/view.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vantor {

namespace {

// floor(a / b) for b > 0.
int FloorDiv(int a, int b) {
  // Division truncates toward zero, so a negative value with a remainder needs one less: -5 / 8
  // gives 0, the floor is -1.
  const int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The cell, counted from the view's origin, whose tiles cover window pixel `pixel` along one
// axis: the last k whose first pixel FirstPixel(WindowPos(8 k)) is at or before it.
int64_t CellAlong(int pixel, double virtualScale) {
  // Far outside any window the estimate is exact enough; near it the steps settle it.
  const int at = std::clamp(pixel, -(1 << 24), 1 << 24);
  const double cell = kCellPixels * virtualScale;
  auto k = static_cast<int64_t>(std::floor((at + 0.5) / cell));
  // WindowPos rounds to float, so the estimate can miss by a cell near an edge. The loops end
  // because `at` stays well inside the 1e8 limit of FirstPixel.
  const auto first = [&](int64_t c) {
    return FirstPixel(WindowPos(c * kCellPixels, virtualScale));
  };
  while (first(k + 1) <= at) ++k;
  while (first(k) > at) --k;
  return k;
}

// A value in the range of int32_t, held at its ends.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int ZoomStep(TZoom zoom) {
  for (int i = 0; i < kZoomStepCount; ++i) {
    if (kZoomSteps[i] == zoom) return i;
  }
  return -1;
}

TZoom ZoomStepBy(TZoom zoom, int delta) {
  const int step = ZoomStep(zoom);
  if (step < 0) return zoom;
  return kZoomSteps[std::clamp(step + delta, 0, kZoomStepCount - 1)];
}

std::string ZoomText(TZoom zoom) {
  if (zoom.parts > 1) return "1/" + std::to_string(zoom.parts);
  return std::to_string(zoom.times);
}

std::optional<TZoom> ParseZoom(std::string_view text) {
  for (const TZoom& z : kZoomSteps) {
    if (ZoomText(z) == text) return z;
  }
  return std::nullopt;
}

int FirstPixel(double edge) {
  // Pixel p has its centre at p + 0.5: edge 2.5 gives 2, edge 2.6 gives 3. The clamp comes before
  // the cast, as converting an out-of-range double to int is undefined.
  return static_cast<int>(std::clamp(std::ceil(edge - 0.5), -1e8, 1e8));
}

double WindowPos(int64_t v, double virtualScale) {
  return static_cast<float>(static_cast<float>(v) * virtualScale);
}

// ---- the viewport --------------------------------------------------------------------

TViewport::TViewport(TVirtualDraw& draw, int width, int height, TZoom zoom, const TVantorMap& level)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      mapCols_(level.MapWidth),
      mapRows_(level.MapHeight),
      zoom_(zoom) {
  Arrange(draw);
}

TViewport TViewport::Cells(TVirtualDraw& draw, int32_t col, int32_t row, int32_t cols,
                           int32_t rows) {
  TViewport view;
  TDrawLayer& layer = draw.Layer();
  draw.SetVirtualSize(layer.Width(), layer.Height());
  view.width_ = layer.Width();
  view.height_ = layer.Height();
  // The largest origin stays 0 here, so Clamp or MoveTo on this view would pull a positive origin
  // back to 0.
  view.viewCol_ = col;
  view.viewRow_ = row;
  view.viewCols_ = cols;
  view.viewRows_ = rows;
  view.scaleX_ = draw.VirtualScaleX();
  view.scaleY_ = draw.VirtualScaleY();
  return view;
}

void TViewport::Arrange(TVirtualDraw& draw) {
  if (ZoomStep(zoom_) < 0) zoom_ = TZoom{};
  const int32_t w = width_;
  const int32_t h = height_;
  if (zoom_.parts > 1) {
    draw.SetVirtualSize(w * zoom_.parts, h * zoom_.parts);
  } else {
    draw.SetVirtualSize(w / zoom_.times, h / zoom_.times);
  }
  // Read back, not taken from the zoom: 640 pixels at zoom 3 give 213 virtual pixels, a scale
  // slightly above 3.
  scaleX_ = draw.VirtualScaleX();
  scaleY_ = draw.VirtualScaleY();
  // floor(W / (8 z)), in integers: W * parts / (8 * times).
  viewCols_ = w * zoom_.parts / (kCellPixels * zoom_.times);
  viewRows_ = h * zoom_.parts / (kCellPixels * zoom_.times);
  maxViewRow_ = std::max<int32_t>(mapRows_ - viewRows_, 0);
  maxViewCol_ = std::max<int32_t>(mapCols_ - viewCols_, 0);
}

void TViewport::Show(TVirtualDraw& draw, const TVantorMap& level) {
  viewCol_ = 0;
  viewRow_ = 0;
  mapCols_ = level.MapWidth;
  mapRows_ = level.MapHeight;
  Arrange(draw);
}

void TViewport::SetZoom(TVirtualDraw& draw, TZoom zoom) {
  zoom_ = zoom;
  Arrange(draw);
}

void TViewport::ZoomAbout(TVirtualDraw& draw, TZoom zoom, int ax, int ay) {
  const int from = CellWindowPixels(zoom_);
  const int to = CellWindowPixels(zoom);
  // Uses the old zoom, so it must precede SetZoom. With ax = 320, going from zoom 1 to 2 adds 40 -
  // 20 = 20 columns.
  ScrollBy(FloorDiv(ax, from) - FloorDiv(ax, to), FloorDiv(ay, from) - FloorDiv(ay, to));
  SetZoom(draw, zoom);
  Clamp();
}

void TViewport::Resize(TVirtualDraw& draw, int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Arrange(draw);
  Clamp();
}

void TViewport::ScrollBy(int64_t cols, int64_t rows) {
  viewCol_ = Saturate(viewCol_ + cols);
  viewRow_ = Saturate(viewRow_ + rows);
}

void TViewport::MoveTo(int64_t col, int64_t row) {
  viewCol_ = Saturate(col);
  viewRow_ = Saturate(row);
  Clamp();
}

void TViewport::Clamp() {
  if (viewCol_ < 0) viewCol_ = 0;
  if (viewRow_ < 0) viewRow_ = 0;
  // The maximum is never negative, so this cannot undo the tests against 0.
  if (viewCol_ > maxViewCol_) viewCol_ = maxViewCol_;
  if (viewRow_ > maxViewRow_) viewRow_ = maxViewRow_;
}

TCellRange TViewport::VisibleCells(int64_t mapCols, int64_t mapRows) const {
  return {std::max<int64_t>(viewCol_, 0), std::max<int64_t>(viewRow_, 0),
          std::min<int64_t>(int64_t{viewCol_} + viewCols_, mapCols),
          std::min<int64_t>(int64_t{viewRow_} + viewRows_, mapRows)};
}

TCellPos TViewport::CellAt(int x, int y) const {
  return {Saturate(viewCol_ + CellAlong(x, scaleX_)), Saturate(viewRow_ + CellAlong(y, scaleY_))};
}

int TViewport::ScrollStep() const {
  // At zoom 1 and below a step covers 16 window pixels: 2 cells of 8, or 16 cells of 1 at zoom
  // 1/8.
  return kScrollStep * std::max(zoom_.parts, 1);
}

// ---- dragging ------------------------------------------------------------------------

void TDrag::Begin(const TViewport& view, int button, int x, int y) {
  active_ = true;
  moved_ = false;
  button_ = button;
  pressX_ = x;
  pressY_ = y;
  Restart(view, x, y);
}

void TDrag::Restart(const TViewport& view, int x, int y) {
  x0_ = x;
  y0_ = y;
  col0_ = view.ViewCol();
  row0_ = view.ViewRow();
}

bool TDrag::MoveTo(TViewport& view, int x, int y) {
  if (!active_) return false;
  const int c = CellWindowPixels(view.Zoom());
  // Integer division truncates toward zero.
  const int dCols = (x - x0_) / c;
  const int dRows = (y - y0_) / c;
  // Stays set when the pointer returns to its start, so such a press is no click.
  if (dCols != 0 || dRows != 0) moved_ = true;
  const TCellPos before{view.ViewCol(), view.ViewRow()};
  // Counted from the anchor, not the last event, so part cells are not lost between moves.
  view.MoveTo(int64_t{col0_} - dCols, int64_t{row0_} - dRows);
  return !(TCellPos{view.ViewCol(), view.ViewRow()} == before);
}

bool TDrag::End(TViewport& view, int x, int y) {
  if (!active_) return false;
  // Must run while the drag is active; it may still set moved_.
  MoveTo(view, x, y);
  active_ = false;
  return !moved_;
}

}  // namespace vantor
