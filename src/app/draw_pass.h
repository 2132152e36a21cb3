// The level draw pass: clear, the cells in view, every actor in the display mode, present.
// The viewer runs it on its window; `vantor-tool render` runs it on a software canvas.
#pragma once

#include <cstdint>
#include <optional>

#include "app/backdrop_view.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "formats/tile_attributes.h"
#include "graphics/level_graphics.h"

namespace vantor {

class TTileCache;

// The viewer's clear colour, (128, 0, 128).
inline constexpr uint32_t kViewerClsColor = 0x800080;

// Display modes of the actors; Tab cycles through them.
inline constexpr uint8_t kModeSprites = 0;       // the actor's image, else its placeholder
inline constexpr uint8_t kModeNumbers = 1;       // the type number
inline constexpr uint8_t kModePlaceholders = 2;  // the placeholder cell
inline constexpr uint8_t kDisplayModeCount = 3;

// The views the user may add to the level's frame; with neither, the frame is the level's.
struct TSceneViews {
  // The backdrop view: the backdrop behind the map, and no solid tile of the words below
  // kBackdropTileWords. A backdrop that is not there leaves the clear colour there.
  const TLevelBackdrop* backdrop = nullptr;
  // Where the backdrop lies; by default BackdropOrigin of the level's header and the view.
  std::optional<TBackdropOrigin> backdropOrigin;
  // The attribute view: marks over the cells with a tile, after the actors.
  const TTileAttributes* attributes = nullptr;
};

// The rows of the map that the draw pass draws: MapHeight, or fewer when TileMap holds fewer
// whole rows (a loaded map always has MapHeight of them).
int64_t DrawnRows(const TVantorMap& level);

// The level part of a frame, not yet presented: clears to the layer's clear colour, draws the
// cells from the view origin up to the smaller of the view's and the map's extent (rows top
// to bottom, each left to right), then every actor in array order at (PosX - ViewCol) * 8,
// (PosY - ViewRow) * 8 virtual pixels, each by its ActorPicture. A cell whose tile image is
// missing is not drawn.
// With `tiles`, views of many cells take their cells from its blocks (the same pixels).
// With the backdrop view, the backdrop is drawn over the cleared frame first; with the
// attribute view, its marks come last.
void DrawLevelScene(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                    const TLevelGraphics& graphics, uint8_t mode, TTileCache* tiles = nullptr,
                    const TSceneViews& views = {});
// One whole frame: the level part, then presents it.
void DrawLevel(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
               const TLevelGraphics& graphics, uint8_t mode, TTileCache* tiles = nullptr,
               const TSceneViews& views = {});

}  // namespace vantor
