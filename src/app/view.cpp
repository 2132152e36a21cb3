#include "app/view.h"

#include <algorithm>

namespace vantor {

void SetZoom(TVirtualDraw& draw, TViewState& view, uint8_t zoom, const TVantorMap& level) {
  const int z = zoom == 0 ? 1 : zoom;
  draw.SetVirtualSize(kViewWidth / z, kViewHeight / z);
  view.ViewCols = kViewWidth / (kCellPixels * z);
  view.ViewRows = kViewHeight / (kCellPixels * z);
  view.MaxViewRow = std::max<int32_t>(int32_t{level.MapHeight} - view.ViewRows, 0);
  view.MaxViewCol = std::max<int32_t>(int32_t{level.MapWidth} - view.ViewCols, 0);
}

void ClampView(TViewState& view) {
  if (view.ViewCol < 0) view.ViewCol = 0;
  if (view.ViewRow < 0) view.ViewRow = 0;
  if (view.ViewCol > view.MaxViewCol) view.ViewCol = view.MaxViewCol;
  if (view.ViewRow > view.MaxViewRow) view.ViewRow = view.MaxViewRow;
}

bool ScrollView(TViewState& view, TKeyRepeat& repeat, TKeyboard& keyboard) {
  bool acted = false;
  if (repeat.KeyHitRepeat(keyboard, kKeyLeft, kScrollDelay, kScrollRate)) {
    view.ViewCol -= kScrollStep;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyRight, kScrollDelay, kScrollRate)) {
    view.ViewCol += kScrollStep;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyUp, kScrollDelay, kScrollRate)) {
    view.ViewRow -= kScrollStep;
    acted = true;
  }
  if (repeat.KeyHitRepeat(keyboard, kKeyDown, kScrollDelay, kScrollRate)) {
    view.ViewRow += kScrollStep;
    acted = true;
  }
  return acted;
}

}  // namespace vantor
