// Pictures of a level's cells for views of many cells: blocks of cells drawn once, at the cell
// size of the zoom, into the frames of one image, so that a frame of the draw pass costs a few
// image draws instead of one per cell. The window shows the same pixels either way.
#pragma once

#include <cstdint>
#include <vector>

#include "app/backdrop_view.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/image.h"

namespace vantor {

// The backdrop view, which the draw pass has drawn behind the cells: the blocks then leave
// out the tiles it shows through, and the strip past the whole cells shows it.
struct TBackdropStrips {
  const TLevelBackdrop* backdrop = nullptr;
  TBackdropOrigin origin;
};

class TTileCache {
 public:
  // Views of at most this many cells are drawn cell by cell (the 80 x 60 of a 640 x 480
  // window at zoom 1, and every view of fewer).
  static constexpr int64_t kMinCells = 80 * 60;
  // Cells across and down a block, at most.
  static constexpr int kBlockCells = 64;

  // Draws the cells in view as the draw pass does cell by cell, from the blocks (made again
  // when the level's cells, its tile images, the cell size or the backdrop view changed),
  // then covers the strip right of and below the whole cells in view with the clear colour,
  // or the backdrop, which is what the draw pass leaves there. False, with nothing drawn,
  // when the view has kMinCells cells or fewer, or its scale is not one the blocks show
  // exactly: 1/2, 1/4 or 1/8 across and down, or a whole number across and down.
  bool DrawTiles(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                 const TLevelGraphics& graphics, const TBackdropStrips& strips = {});

  // The image of the blocks, for tests; null before the first use.
  const TImage* Blocks() const { return blocks_.get(); }

 private:
  struct TKey {
    uint64_t solidId = 0, solidVersion = 0, maskedId = 0, maskedVersion = 0;
    int cellPixels = 0;
    int width = 0, rows = 0;
    bool backdrop = false;  // the tiles the backdrop shows through are left out
    bool operator==(const TKey&) const = default;
  };
  void Build(const TVantorMap& level, const TLevelGraphics& graphics, int cellPixels, int rows,
             bool backdrop);

  TKey key_;
  // The cell words the blocks show: comparing them is exact, and a frame costs one memory
  // comparison of the level's cells instead of a pass over them.
  std::vector<uint16_t> cells_;
  TImagePtr blocks_;
  int blockCols_ = 0, blockRows_ = 0;  // cells of a block
  int blocksAcross_ = 0;
};

}  // namespace vantor
