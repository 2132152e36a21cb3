#include "app/view.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vantor {

namespace {

// floor(a / b) for b > 0.
int FloorDiv(int a, int b) {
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
  const auto first = [&](int64_t c) {
    return FirstPixel(WindowPos(c * kCellPixels, virtualScale));
  };
  while (first(k + 1) <= at) ++k;
  while (first(k) > at) --k;
  return k;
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

void SetZoom(TVirtualDraw& draw, TViewState& view, TZoom zoom, const TVantorMap& level) {
  if (ZoomStep(zoom) < 0) zoom = TZoom{};
  view.Zoom = zoom;
  const int32_t w = view.Width;
  const int32_t h = view.Height;
  if (zoom.parts > 1) {
    draw.SetVirtualSize(w * zoom.parts, h * zoom.parts);
  } else {
    draw.SetVirtualSize(w / zoom.times, h / zoom.times);
  }
  // floor(W / (8 z)), in integers: W * parts / (8 * times).
  view.ViewCols = w * zoom.parts / (kCellPixels * zoom.times);
  view.ViewRows = h * zoom.parts / (kCellPixels * zoom.times);
  view.MaxViewRow = std::max<int32_t>(int32_t{level.MapHeight} - view.ViewRows, 0);
  view.MaxViewCol = std::max<int32_t>(int32_t{level.MapWidth} - view.ViewCols, 0);
}

void SetZoom(TVirtualDraw& draw, TViewState& view, uint8_t zoom, const TVantorMap& level) {
  SetZoom(draw, view, TZoom{zoom == 0 ? 1 : zoom, 1}, level);
}

void ClampView(TViewState& view) {
  if (view.ViewCol < 0) view.ViewCol = 0;
  if (view.ViewRow < 0) view.ViewRow = 0;
  if (view.ViewCol > view.MaxViewCol) view.ViewCol = view.MaxViewCol;
  if (view.ViewRow > view.MaxViewRow) view.ViewRow = view.MaxViewRow;
}

void ResizeView(TVirtualDraw& draw, TViewState& view, int width, int height,
                const TVantorMap& level) {
  view.Width = std::max(width, 1);
  view.Height = std::max(height, 1);
  SetZoom(draw, view, view.Zoom, level);
  ClampView(view);
}

void ZoomAbout(TVirtualDraw& draw, TViewState& view, TZoom zoom, int ax, int ay,
               const TVantorMap& level) {
  const int from = CellWindowPixels(view.Zoom);
  const int to = CellWindowPixels(zoom);
  view.ViewCol += FloorDiv(ax, from) - FloorDiv(ax, to);
  view.ViewRow += FloorDiv(ay, from) - FloorDiv(ay, to);
  SetZoom(draw, view, zoom, level);
  ClampView(view);
}

int FirstPixel(double edge) {
  return static_cast<int>(std::clamp(std::ceil(edge - 0.5), -1e8, 1e8));
}

double WindowPos(int64_t v, double virtualScale) {
  return static_cast<float>(static_cast<float>(v) * virtualScale);
}

TCellPos CellAtPixel(const TVirtualDraw& draw, const TViewState& view, int x, int y) {
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp(view.ViewCol + CellAlong(x, draw.VirtualScaleX())),
          clamp(view.ViewRow + CellAlong(y, draw.VirtualScaleY()))};
}

int ScrollStep(const TViewState& view) {
  return kScrollStep * std::max(view.Zoom.parts, 1);
}

bool ScrollView(TViewState& view, TKeyRepeat& repeat, TKeyboard& keyboard) {
  const int step = ScrollStep(view);
  bool acted = false;
  if (repeat.KeyHitRepeat(keyboard, kKeyLeft, kScrollDelay, kScrollRate)) {
    view.ViewCol -= step;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyRight, kScrollDelay, kScrollRate)) {
    view.ViewCol += step;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyUp, kScrollDelay, kScrollRate)) {
    view.ViewRow -= step;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyDown, kScrollDelay, kScrollRate)) {
    view.ViewRow += step;
    acted = true;
  }
  return acted;
}

// ---- dragging ------------------------------------------------------------------------

void TDrag::Begin(const TViewState& view, int button, int x, int y) {
  active_ = true;
  moved_ = false;
  button_ = button;
  Restart(view, x, y);
}

void TDrag::Restart(const TViewState& view, int x, int y) {
  x0_ = x;
  y0_ = y;
  col0_ = view.ViewCol;
  row0_ = view.ViewRow;
}

bool TDrag::MoveTo(TViewState& view, int x, int y) {
  if (!active_) return false;
  const int c = CellWindowPixels(view.Zoom);
  // Integer division truncates toward zero.
  const int dCols = (x - x0_) / c;
  const int dRows = (y - y0_) / c;
  if (dCols != 0 || dRows != 0) moved_ = true;
  const int32_t col = view.ViewCol;
  const int32_t row = view.ViewRow;
  view.ViewCol = col0_ - dCols;
  view.ViewRow = row0_ - dRows;
  ClampView(view);
  return view.ViewCol != col || view.ViewRow != row;
}

bool TDrag::End(TViewState& view, int x, int y) {
  if (!active_) return false;
  MoveTo(view, x, y);
  active_ = false;
  return !moved_;
}

}  // namespace vantor
