// The attribute view (the key A): what TILEATTR.MNI says of the tile in each cell, marked
// over the level after the actors: a 1-pixel line on each edge the tile blocks movement
// across (a floor on the top edge, a ceiling on the bottom edge, a wall against movement left
// on the right edge, against movement right on the left edge), and a square of its own colour
// in a corner for each of slippery, front, slope and cling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "formats/tile_attributes.h"

namespace vantor {

inline constexpr const char* kTileAttributesFile = "TILEATTR.MNI";

// The marks' colours, 0xRRGGBB: none of them is one of the tiles' 16.
inline constexpr uint32_t kAttrEdgeColour = 0xFF3030;      // blocked edges
inline constexpr uint32_t kAttrSlipperyColour = 0x30E0FF;  // top-left square
inline constexpr uint32_t kAttrFrontColour = 0x30FF30;     // top-right square
inline constexpr uint32_t kAttrSlopeColour = 0xFF9A00;     // bottom-left square
inline constexpr uint32_t kAttrClingColour = 0xFF30FF;     // bottom-right square

// The set bits by name in bit order, separated by spaces: floor, ceiling, wall-left,
// wall-right, slippery, front, slope, cling; "none" when no bit is set.
std::string AttributeNames(uint8_t bits);

// The game folder's tile attributes, or what is wrong with the file ("no such file in the
// game folder"); the viewer's box says it after the file's name.
struct TGameAttributes {
  std::unique_ptr<TTileAttributes> attributes;
  std::string problem;
  std::string BoxText() const { return std::string(kTileAttributesFile) + ": " + problem; }
};
// Reads TILEATTR.MNI of the game folder `folder` (a GraphicsFolder prefix).
TGameAttributes LoadGameAttributes(const std::string& folder);

// Draws the marks over every whole cell in view that holds a tile, in window pixels: the
// edges of every cell first, then the squares. The layer's scale and colour are as before
// afterwards. Below a cell of 4 window pixels a square covers the whole cell.
void DrawAttributeMarks(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                        const TTileAttributes& attributes);

// The help panel's lines about the marks: what each colour and place means. The panel draws
// each label in its mark's colour.
struct TAttributeLegendLine {
  THelpLine line;
  uint32_t colour = 0;
};
const std::vector<TAttributeLegendLine>& AttributeLegend();

}  // namespace vantor
