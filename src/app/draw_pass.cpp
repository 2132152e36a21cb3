/*
 * Builds a frame back to front, so each later step covers the earlier ones: cleared layer,
 * backdrop, tiles, actors, attribute marks. The tile step goes to the tile cache first and falls
 * back to drawing cell by cell when there is no cache or it declines. Tiles and actors subtract
 * the same view origin, which keeps them aligned as the view scrolls. The scene is kept apart from
 * presenting it, so a caller can add to the layer before the flip.
 */
#include "app/draw_pass.h"

#include <algorithm>

#include "app/actor_picture.h"
#include "app/attribute_view.h"
#include "app/tile_cache.h"

namespace vantor {

namespace {

// Words that let the backdrop show are skipped before decoding, so a backdrop drawn earlier stays
// visible in those cells.
void DrawTiles(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
               const TLevelGraphics& graphics, bool backdrop) {
  const int32_t width = level.MapWidth;
  if (width == 0) return;
  // Clipping to DrawnRows keeps the row pointers below inside TileMap, even when it holds fewer
  // rows than MapHeight says.
  const TCellRange cells = view.VisibleCells(width, DrawnRows(level));

  const TImage* solid = graphics.solidTiles.get();
  const TImage* masked = graphics.maskedTiles.get();
  // A missing image counts as zero frames, so the frame test in the loop also guards the
  // dereference.
  const int solidFrames = solid ? solid->FrameCount() : 0;
  const int maskedFrames = masked ? masked->FrameCount() : 0;

  for (int64_t row = cells.row0; row < cells.row1; ++row) {
    const uint16_t* words = level.TileMap.data() + row * width;
    // The subtraction is done in cells before scaling: row 12 with the view at row 10 lands at y =
    // 2 * 8 = 16.
    const auto y = static_cast<float>((row - view.ViewRow()) * kCellPixels);
    for (int64_t col = cells.col0; col < cells.col1; ++col) {
      if (backdrop && BackdropShowsThrough(words[col])) continue;
      const TCellImage cell = DecodeCell(words[col]);
      const auto x = static_cast<float>((col - view.ViewCol()) * kCellPixels);
      if (cell.kind == TCellKind::Solid) {
        if (cell.frame < solidFrames) draw.VDrawImage(*solid, x, y, cell.frame);
      } else if (cell.kind == TCellKind::Masked) {
        if (cell.frame < maskedFrames) draw.VDrawImage(*masked, x, y, cell.frame);
      }
    }
  }
}

void DrawActors(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                const TLevelGraphics& graphics, uint8_t mode) {
  char digits[8];
  for (const TVantorActorStruct& actor : level.Actors) {
    // No actor is culled here; one left of or above the view gets a negative position, such as
    // column 3 with the view at 5, giving x = -16.
    const auto x = static_cast<float>((int32_t{actor.PosX} - view.ViewCol()) * kCellPixels);
    const auto y = static_cast<float>((int32_t{actor.PosY} - view.ViewRow()) * kCellPixels);
    const TActorPicture picture = ActorPicture(actor.ActorType, graphics, mode);
    if (picture.kind == TPictureKind::Number) {
      draw.VDrawText(TypeDigits(actor.ActorType, digits), x, y, 0, 0);
    } else {
      // Any kind other than Number must come with an image, as the pointer is not tested.
      draw.VDrawImage(*picture.image, x, y, picture.frame);
    }
  }
}

}  // namespace

int64_t DrawnRows(const TVantorMap& level) {
  if (level.MapWidth == 0) return 0;
  // Integer division drops a partial last row: 95 words at width 10 give 9 rows, whatever larger
  // height the header has.
  return std::min<int64_t>(level.MapHeight,
                           static_cast<int64_t>(level.TileMap.size() / level.MapWidth));
}

void DrawLevelScene(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                    const TLevelGraphics& graphics, uint8_t mode, TTileCache* tiles,
                    const TSceneViews& views) {
  draw.Layer().Cls();
  TBackdropStrips strips;
  if (views.backdrop) {
    strips.backdrop = views.backdrop;
    // The origin is kept in `strips` so that the cache composes its tiles against the same
    // backdrop position as the one drawn here.
    strips.origin = views.backdropOrigin.value_or(
        BackdropOrigin(level.Backdrop, view.ViewCol(), view.ViewRow()));
    DrawBackdrop(draw, *views.backdrop, strips.origin);
  }
  if (!tiles || !tiles->DrawTiles(draw, level, view, graphics, strips)) {
    DrawTiles(draw, level, view, graphics, views.backdrop != nullptr);
  }
  DrawActors(draw, level, view, graphics, mode);
  if (views.attributes) DrawAttributeMarks(draw, level, view, *views.attributes);
}

void DrawLevel(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
               const TLevelGraphics& graphics, uint8_t mode, TTileCache* tiles,
               const TSceneViews& views) {
  DrawLevelScene(draw, level, view, graphics, mode, tiles, views);
  draw.Layer().Flip();
}

}  // namespace vantor
