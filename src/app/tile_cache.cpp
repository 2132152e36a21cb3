/*
 * Paints the cells of a level into blocks kept as frames of one image, and draws the frames that
 * overlap the view. DrawTiles first decides whether the view's size and scale qualify, then
 * compares a key and the cell words with those of the last build and calls Build only on a
 * difference. Build also sets the block dimensions by which DrawTiles picks and places frames, so
 * it has to run before them. The layer's scale and colour change during drawing and are put back
 * before DrawTiles returns true.
 */
#include "app/tile_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/draw_pass.h"

namespace vantor {

namespace {

// k when `scale` is exactly 1/k for k of 2, 4 or 8; 0 otherwise.
int ShrinkOf(double scale) {
  // Comparing with == works here because 1/2, 1/4 and 1/8 have exact binary values.
  for (const int k : {2, 4, 8}) {
    if (scale == 1.0 / k) return k;
  }
  return 0;
}

bool Whole(double v) {
  return v >= 1 && v <= 64 && v == std::floor(v);
}

}  // namespace

void TTileCache::Build(const TVantorMap& level, const TLevelGraphics& graphics, int cellPixels,
                       int rows, bool backdrop) {
  // A level smaller than a block gets smaller blocks. A width of 100 gives 64 columns a block and
  // (100 + 63) / 64 = 2 blocks across, the second with 36 columns in use. Both block sizes are
  // divisors, so width and rows must be above 0.
  blockCols_ = std::min<int>(kBlockCells, level.MapWidth);
  blockRows_ = std::min(kBlockCells, rows);
  blocksAcross_ = (level.MapWidth + blockCols_ - 1) / blockCols_;
  const int blocksDown = (rows + blockRows_ - 1) / blockRows_;
  const int w = blockCols_ * cellPixels;
  const int h = blockRows_ * cellPixels;
  // Window pixel p of a cell at this size takes texel p * k + k / 2 of the tile (k = 8 / the
  // cell size): the pixel rules at scale 1/k, and texel p at 8 pixels a cell.
  const int k = kCellPixels / cellPixels;
  const TImage* solid = graphics.solidTiles.get();
  const TImage* masked = graphics.maskedTiles.get();
  std::vector<TPixmapPtr> frames;
  frames.reserve(static_cast<size_t>(blocksAcross_) * blocksDown);
  for (int by = 0; by < blocksDown; ++by) {
    for (int bx = 0; bx < blocksAcross_; ++bx) {
      TPixmapPtr frame = CreatePixmap(w, h);  // transparent
      for (int cy = 0; cy < blockRows_; ++cy) {
        const int row = by * blockRows_ + cy;
        // The last block down or across may reach past the level; its remaining pixels stay
        // transparent.
        if (row >= rows) break;
        for (int cx = 0; cx < blockCols_; ++cx) {
          const int col = bx * blockCols_ + cx;
          if (col >= level.MapWidth) break;
          const uint16_t word =
              level.TileMap[static_cast<size_t>(row) * level.MapWidth + static_cast<size_t>(col)];
          if (backdrop && BackdropShowsThrough(word)) continue;
          const TCellImage cell = DecodeCell(word);
          const TImage* image = cell.kind == TCellKind::Solid    ? solid
                                : cell.kind == TCellKind::Masked ? masked
                                                                 : nullptr;
          // A cell without a tile image, or with a frame number past the image's end, also stays
          // transparent.
          if (!image || cell.frame >= image->FrameCount()) continue;
          const TPixmap& tile = image->Frame(cell.frame);
          for (int py = 0; py < cellPixels; ++py) {
            // At 2 pixels a cell k is 4, so rows 0 and 1 read texels 2 and 6; the clamp keeps the
            // read inside a smaller tile.
            const int v = std::min(py * k + k / 2, tile.Height() - 1);
            const uint8_t* src = tile.Row(v);
            uint8_t* dst =
                frame->Row(cy * cellPixels + py) + static_cast<size_t>(cx) * cellPixels * 4;
            for (int px = 0; px < cellPixels; ++px, dst += 4) {
              const int u = std::min(px * k + k / 2, tile.Width() - 1);
              const uint8_t* s = src + static_cast<size_t>(u) * 4;
              // All four bytes are copied without blending, so a tile's own transparent pixels
              // stay transparent in the block.
              dst[0] = s[0];
              dst[1] = s[1];
              dst[2] = s[2];
              dst[3] = s[3];
            }
          }
        }
      }
      // Frames go in row by row, which makes block (bx, by) frame by * blocksAcross_ + bx, the
      // index DrawTiles asks for.
      frames.push_back(std::move(frame));
    }
  }
  blocks_ = frames.empty() ? nullptr : std::make_unique<TImage>(std::move(frames));
}

bool TTileCache::DrawTiles(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                           const TLevelGraphics& graphics, const TBackdropStrips& strips) {
  const int32_t width = level.MapWidth;
  if (width == 0) return false;
  const auto rows = static_cast<int>(DrawnRows(level));
  const TCellRange cells = view.VisibleCells(width, rows);
  // The limits are exclusive: the last column in view is colLimit - 1.
  const int64_t colLimit = cells.col1;
  const int64_t rowLimit = cells.row1;
  const int32_t viewCol = view.ViewCol();
  const int32_t viewRow = view.ViewRow();
  if (cells.Count() <= kMinCells || viewCol < 0 || viewRow < 0) return false;

  // The blocks are drawn at scale `scale`, each block pixel `scale` window pixels.
  const double sx = draw.VirtualScaleX();
  const double sy = draw.VirtualScaleY();
  int cellPixels = 0;
  double scale = 1.0;
  const int shrink = ShrinkOf(sx);
  if (shrink != 0 && ShrinkOf(sy) == shrink) {
    // Shrunken blocks already have window size, so `scale` stays 1: at 1/4 a cell is painted 2
    // pixels wide. At zoom 3 it is painted 8 wide and drawn 3 times as large.
    cellPixels = kCellPixels / shrink;
  } else if (Whole(sx) && sx == sy) {
    cellPixels = kCellPixels;
    scale = sx;
  } else {
    return false;
  }
  // At most 64 MiB of blocks.
  if (int64_t{width} * rows * cellPixels * cellPixels > kMaxPixmapBytes / 4) return false;

  const TImage* solid = graphics.solidTiles.get();
  const TImage* masked = graphics.maskedTiles.get();
  TKey key;
  // 0 stands for a missing image, so one that appears or goes away changes the key as well.
  key.solidId = solid ? solid->Id() : 0;
  key.solidVersion = solid ? solid->Version() : 0;
  key.maskedId = masked ? masked->Id() : 0;
  key.maskedVersion = masked ? masked->Version() : 0;
  key.cellPixels = cellPixels;
  key.width = width;
  key.rows = rows;
  key.backdrop = strips.backdrop != nullptr;
  // The blocks follow edits of the level and another level.
  if (!(key == key_) || level.TileMap != cells_ || !blocks_) {
    Build(level, graphics, cellPixels, rows, key.backdrop);
    key_ = key;
    // A copy of the words, so that a later edit of the level in place shows up in the next
    // comparison.
    cells_ = level.TileMap;
  }
  if (!blocks_) return false;

  TDrawLayer& layer = draw.Layer();
  const float savedX = layer.ScaleX(), savedY = layer.ScaleY();
  const TColor savedColour = layer.Color();
  layer.SetScale(static_cast<float>(scale), static_cast<float>(scale));
  layer.SetColor(255, 255, 255);
  // Window pixels per cell, and the blocks that hold cells in view.
  const double cellX = kCellPixels * sx, cellY = kCellPixels * sy;
  // With 64 columns a block, a view of columns 70 to 149 needs blocks 1 and 2.
  const int firstBX = viewCol / blockCols_, lastBX = static_cast<int>((colLimit - 1) / blockCols_);
  const int firstBY = viewRow / blockRows_, lastBY = static_cast<int>((rowLimit - 1) / blockRows_);
  for (int by = firstBY; by <= lastBY; ++by) {
    for (int bx = firstBX; bx <= lastBX; ++bx) {
      // Negative for a block that begins before the view: block 1 starts at column 64, so with
      // viewCol 70 at scale 1/2 it lands at -6 * 4 = -24.
      const double x = (int64_t{bx} * blockCols_ - viewCol) * cellX;
      const double y = (int64_t{by} * blockRows_ - viewRow) * cellY;
      layer.DrawImage(*blocks_, static_cast<float>(x), static_cast<float>(y),
                      by * blocksAcross_ + bx);
    }
  }
  // The cells past the whole ones in view are not drawn cell by cell: the clear colour there,
  // or the backdrop when it is drawn behind the cells.
  const double right = (colLimit - viewCol) * cellX;
  const double bottom = (rowLimit - viewRow) * cellY;
  // Blocks are drawn whole and can spill past the last whole cell in view. A strip is needed only
  // where the level goes on there and the window still has room.
  const bool stripRight = colLimit < width && right < layer.Width();
  const bool stripBelow = rowLimit < rows && bottom < layer.Height();
  const bool backdropStrips = strips.backdrop && strips.backdrop->picture;
  const TColor cls = layer.ClsColor();
  layer.SetColor(cls.r, cls.g, cls.b);
  layer.SetScale(1.0f, 1.0f);
  if (stripRight && !backdropStrips) {
    layer.DrawRect(static_cast<float>(right), 0, static_cast<float>(layer.Width() - right),
                   static_cast<float>(layer.Height()));
  }
  if (stripBelow && !backdropStrips) {
    layer.DrawRect(0, static_cast<float>(bottom), static_cast<float>(layer.Width()),
                   static_cast<float>(layer.Height() - bottom));
  }
  layer.SetColor(255, 255, 255);
  // The caller's scale is back before the backdrop strips are drawn, whose edges are given as
  // cells times kCellPixels, without sx or sy.
  layer.SetScale(savedX, savedY);
  if (backdropStrips) {
    if (stripRight) {
      DrawBackdropRightOf(draw, *strips.backdrop, strips.origin,
                          (colLimit - viewCol) * kCellPixels);
    }
    if (stripBelow) {
      DrawBackdropBelow(draw, *strips.backdrop, strips.origin, (rowLimit - viewRow) * kCellPixels);
    }
  }
  layer.SetColor(savedColour.r, savedColour.g, savedColour.b);
  return true;
}

}  // namespace vantor
