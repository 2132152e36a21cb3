#include "app/draw_pass.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vantor {

namespace {

void DrawTiles(TVirtualDraw& draw, const TVantorMap& level, const TViewState& view,
               const TLevelGraphics& graphics) {
  const int32_t width = level.MapWidth;
  if (width == 0) return;
  // Rows that lie wholly inside TileMap; a loaded map always has MapHeight of them.
  const auto storedRows = static_cast<int64_t>(level.TileMap.size() / level.MapWidth);
  const int64_t rowLimit = std::min<int64_t>(
      {int64_t{view.ViewRow} + view.ViewRows, int64_t{level.MapHeight}, storedRows});
  const int64_t colLimit = std::min<int64_t>(int64_t{view.ViewCol} + view.ViewCols, width);
  const int32_t firstRow = std::max(view.ViewRow, 0);
  const int32_t firstCol = std::max(view.ViewCol, 0);

  const TImage* solid = graphics.SolidTiles.get();
  const TImage* masked = graphics.MaskedTiles.get();
  const int solidFrames = solid ? solid->FrameCount() : 0;
  const int maskedFrames = masked ? masked->FrameCount() : 0;

  for (int64_t row = firstRow; row < rowLimit; ++row) {
    const uint16_t* cells = level.TileMap.data() + row * width;
    const auto y = static_cast<float>((row - view.ViewRow) * kCellPixels);
    for (int64_t col = firstCol; col < colLimit; ++col) {
      const TCellImage cell = DecodeCell(cells[col]);
      const auto x = static_cast<float>((col - view.ViewCol) * kCellPixels);
      if (cell.kind == TCellKind::Solid) {
        if (cell.frame < solidFrames) draw.VDrawImage(*solid, x, y, cell.frame);
      } else if (cell.kind == TCellKind::Masked) {
        if (cell.frame < maskedFrames) draw.VDrawImage(*masked, x, y, cell.frame);
      }
    }
  }
}

void DrawActors(TVirtualDraw& draw, const TVantorMap& level, const TViewState& view,
                const TLevelGraphics& graphics, uint8_t mode) {
  const TImage* sheet = graphics.Placeholders.get();
  const bool numbersOnly = mode == kModeNumbers || sheet == nullptr;
  const int sheetFrames = sheet ? sheet->FrameCount() : 0;
  char digits[8];
  for (const TVantorActorStruct& actor : level.Actors) {
    const int32_t type = actor.ActorType;
    const auto x = static_cast<float>((int32_t{actor.PosX} - view.ViewCol) * kCellPixels);
    const auto y = static_cast<float>((int32_t{actor.PosY} - view.ViewRow) * kCellPixels);
    if (!numbersOnly && type < kActorTypes) {
      const TImage* own = graphics.ActorImages[static_cast<size_t>(type)].get();
      if (mode == kModeSprites && own != nullptr) {
        draw.VDrawImage(*own, x, y, 0);
        continue;
      }
      if (type < sheetFrames) {
        draw.VDrawImage(*sheet, x, y, type);
        continue;
      }
    }
    const auto written = std::to_chars(digits, digits + sizeof digits, type);
    draw.VDrawText(std::string_view(digits, static_cast<size_t>(written.ptr - digits)), x, y, 0, 0);
  }
}

}  // namespace

void DrawLevel(TVirtualDraw& draw, const TVantorMap& level, const TViewState& view,
               const TLevelGraphics& graphics, uint8_t mode) {
  TDrawLayer& layer = draw.Layer();
  layer.Cls();
  DrawTiles(draw, level, view, graphics);
  DrawActors(draw, level, view, graphics, mode);
  layer.Flip();
}

}  // namespace vantor
