// What the viewer draws over the level on request: the inspector line, the highlight frames
// of one actor type, grid lines and the help panel. They are drawn in window pixels after the
// level draw pass and before the frame is presented; with none of them on, nothing is drawn
// and the frame is the level's alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"

namespace vantor {

class TTileCache;

struct TOverlays {
  bool inspector = false;  // the inspector line, for the cell below
  int32_t inspectCol = 0;
  int32_t inspectRow = 0;
  std::optional<uint16_t> highlight;  // every actor of this type framed
  bool grid = false;
  bool help = false;
  bool operator==(const TOverlays&) const = default;
};

// The frame the overlays are drawn on.
struct TOverlayScene {
  const TVantorMap& level;
  const TLevelGraphics& graphics;
  const TViewState& view;
  uint8_t mode;
  std::string_view zoom;  // the zoom as the inspector line names it: "1", "3", "1/8"
};

// Colours, 0xRRGGBB.
inline constexpr uint32_t kBandColour = 0x101010;  // the inspector band and the help panel
inline constexpr uint32_t kBandText = 0xFFFFFF;    // their text and the panel's border
inline constexpr uint32_t kFrameInner = 0xFFFFFF;  // highlight frame, next to the picture
inline constexpr uint32_t kFrameOuter = 0x000000;  // highlight frame, around the inner one
inline constexpr uint32_t kGridColour = 0x808080;
// The inspector band's height in window pixels: one line of the 16-pixel font and a pixel
// above and below.
inline constexpr int kBandHeight = 18;

// The text of the band along the bottom: the inspector's description of the cell (cell, word,
// tile, the first actor on it with "+N" for the others, zoom, display mode) when the inspector
// is on, then "type T: N in this level" when a type is highlighted; "" when neither is on.
std::string BandText(const TOverlayScene& scene, const TOverlays& overlays);

// One line of the help panel: a key or pointer action and what it does.
struct THelpLine {
  std::string_view action;
  std::string_view effect;
};
// Every key and pointer action of the viewer, in the panel's order.
const std::vector<THelpLine>& HelpLines();

// Draws the overlays that are on, in this order: grid, highlight frames, band, help panel.
// The layer's scale, colour and font are as before afterwards.
void DrawOverlays(TVirtualDraw& draw, const TOverlayScene& scene, const TOverlays& overlays);

// The frame the viewer shows, and `vantor-tool render` draws: the level's draw pass (from the
// blocks of `tiles` when given), then the overlays that are on, then the frame is presented.
void DrawViewerFrame(TVirtualDraw& draw, const TVantorMap& level, const TViewState& view,
                     const TLevelGraphics& graphics, uint8_t mode, const TOverlays& overlays,
                     TTileCache* tiles = nullptr);

}  // namespace vantor
