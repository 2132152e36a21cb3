// Any byte sequence as the level the viewer opens: the map, its report and the draw pass
// over the demo game's graphics, at a zoom, display mode and view origin from the input, the
// overlays and cell queries on it, and the whole-map picture for small maps.
#include <filesystem>

#include "app/cell_query.h"
#include "app/demo.h"
#include "app/draw_pass.h"
#include "app/overlays.h"
#include "app/report.h"
#include "app/view.h"
#include "formats/level_map.h"
#include "fuzz/fuzz_util.h"
#include "graphics/placeholder_sheet.h"
#include "platform/png.h"

namespace {

using namespace vantor;

// The demo game's graphics, loaded once per process.
const TLevelGraphics& Graphics() {
  static const std::unique_ptr<TLevelGraphics> graphics = [] {
    const std::string folder = fuzz::ScratchFolder();
    std::string error;
    if (!WriteDemoGame(folder, error)) std::abort();
    const std::string objects = folder + "/objects.png";
    const TPixmapPtr sheet = BuildPlaceholderSheet();
    if (!sheet || !SavePng(*sheet, objects)) std::abort();
    auto loaded = LoadLevelGraphics(folder + "/", objects).value;
    if (!loaded || !loaded->solidTiles || !loaded->placeholders) std::abort();
    return loaded;
  }();
  return *graphics;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TLevelGraphics& graphics = Graphics();
  if (size < 5) return 0;
  const uint8_t zoom = data[0] % 6;  // 0 and 5 as well as the four zooms
  const uint8_t mode = data[1] % 4;  // one past the last display mode as well
  const int32_t col = static_cast<int8_t>(data[2]) * 64;
  const int32_t row = static_cast<int8_t>(data[3]) * 64;
  TMemoryStream stream(data + 4, size - 4);
  const std::unique_ptr<TVantorMap> level = LoadMap(stream).value;
  if (!level) return 0;
  (void)LevelReport(*level);
  // Up to 21845 actors are drawn one by one; a few hundred show every case and keep the
  // target fast under the sanitizers.
  if (level->Actors.size() > 256) level->Actors.resize(256);

  static TSoftwareCanvas canvas(kViewWidth, kViewHeight);
  TVirtualDraw draw(canvas);
  TViewport view(draw, kViewWidth, kViewHeight, TZoom{zoom, 1}, *level);
  view.MoveTo(col, row);
  if (view.ViewCol() < 0 || view.ViewRow() < 0 || view.ViewCol() > view.MaxViewCol() ||
      view.ViewRow() > view.MaxViewRow())
    std::abort();
  draw.SetClsColorPacked(kViewerClsColor);
  DrawLevel(draw, *level, view, graphics, mode);

  // The same frame with every overlay, the inspector on a cell near the view's corner and the
  // first actor's type highlighted; and what the cells around it hold.
  TOverlays overlays;
  overlays.inspector = overlays.grid = overlays.help = true;
  overlays.inspectCol = view.ViewCol() + static_cast<int8_t>(data[2]) / 4;
  overlays.inspectRow = view.ViewRow() + static_cast<int8_t>(data[3]) / 4;
  if (!level->Actors.empty()) overlays.highlight = level->Actors.front().ActorType;
  DrawLevelScene(draw, *level, view, graphics, mode);
  DrawOverlays(draw, {*level, graphics, view, mode, "1"}, overlays);
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const auto cell =
          CellContents(*level, graphics, mode, overlays.inspectCol + dx, overlays.inspectRow + dy);
      if (cell && cell->Top() && *cell->Top() >= level->Actors.size()) std::abort();
    }
  }

  // The whole map at 1x, as `render --whole` draws it, when it is small.
  const int64_t w = int64_t{level->MapWidth} * kCellPixels;
  const int64_t h = int64_t{level->MapHeight} * kCellPixels;
  if (w > 0 && h > 0 && w * h <= 256 * 256) {
    TSoftwareCanvas whole(static_cast<int>(w), static_cast<int>(h));
    TVirtualDraw wholeDraw(whole);
    const TViewport all = TViewport::Cells(wholeDraw, 0, 0, level->MapWidth, level->MapHeight);
    DrawLevel(wholeDraw, *level, all, graphics, mode);
  }
  return 0;
}
