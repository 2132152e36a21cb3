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

#include "app/actions.h"
#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/font.h"

namespace vantor {

class TTileCache;

// Which end of its folder the level shown is at, after PageDown or PageUp found no level
// further on.
enum class TFolderEnd : uint8_t { None, First, Last };

struct TOverlays {
  bool inspector = false;  // the inspector line, for the cell below
  int32_t inspectCol = 0;
  int32_t inspectRow = 0;
  bool pointerAway = false;           // the pointer is outside the window: no cell is inspected
  std::optional<uint16_t> highlight;  // every actor of this type framed
  bool grid = false;                  // grid lines and the map's border
  bool help = false;
  int helpPage = 0;  // the page of the help panel, from 0, when it has more than one
  TFolderEnd folderEnd = TFolderEnd::None;  // said in the band while the band is on
  bool operator==(const TOverlays&) const = default;
};

// The frame the overlays are drawn on.
struct TOverlayScene {
  const TVantorMap& level;
  const TLevelGraphics& graphics;
  const TViewport& view;
  uint8_t mode;
  std::string_view zoom;   // the zoom as the inspector line names it: "1", "3", "1/8"
  TSceneViews views = {};  // the backdrop and attribute views that are on
};

// Colours, 0xRRGGBB.
inline constexpr uint32_t kBandColour = 0x101010;  // the inspector band and the help panel
inline constexpr uint32_t kBandText = 0xFFFFFF;    // their text and the panel's border
inline constexpr uint32_t kFrameInner = 0xFFFFFF;  // highlight frame, next to the picture
inline constexpr uint32_t kFrameOuter = 0x000000;  // highlight frame, around the inner one
inline constexpr uint32_t kGridColour = 0x808080;
inline constexpr uint32_t kMapBorderColour = 0xFFFF55;  // the line around the map, with the grid
// The inspector band's height in window pixels: one line of the 16-pixel font and a pixel
// above and below.
inline constexpr int kBandHeight = 18;

// Whether the band along the bottom is drawn: with the inspector or a highlighted type.
bool BandShown(const TOverlays& overlays);

// "first level of the folder", "last level of the folder"; "" for none.
std::string_view FolderEndText(TFolderEnd end);

// One field of the band: its texts, the longest first (a later one says less in fewer
// letters), and its rank: when the band is too narrow, fields of higher rank give way first.
struct TBandField {
  std::vector<std::string> forms;
  int rank = 0;
  bool operator==(const TBandField&) const = default;
};

// The fields of the band, in the order they are shown: the end-of-folder notice; the
// inspector's description of the cell (cell, word, tile, with the attribute view its
// attributes, the first actor on it with "+N" for the others, or that the pointer is outside
// the window; with the backdrop view and no backdrop shown, why; zoom, display mode) when the
// inspector is on; then "type T: N in this level" when a type is highlighted. None when the
// band is off.
std::vector<TBandField> BandFields(const TOverlayScene& scene, const TOverlays& overlays);

// The fields that fit in `width` pixels of `font`, each whole, joined by two spaces in their
// order: each field in turn, the more important (lower rank) first, in its longest form that
// fits beside those already placed, and left out when none does; "" when none fits.
std::string FitBand(const std::vector<TBandField>& fields, int width, const TFont& font);

// The band's whole text: every field in its longest form.
std::string BandText(const TOverlayScene& scene, const TOverlays& overlays);

// The lines of the help panel's table: HelpLines, with the attribute view's legend after the
// key A.
std::vector<THelpLine> HelpPanelLines();

// The pages of the help panel in a window of width x height pixels, each its lines of text in
// `font`, laid out so that the panel lies inside the window: the table of HelpPanelLines under
// its title when it fits; else the table in two columns side by side; else pages of the table, or
// of each action with its effect on the lines below, wrapped between words, each page ending
// with a line that says what H does next (the next page, or closing the panel).
std::vector<std::vector<std::string>> HelpPages(int width, int height, const TFont& font);

// Draws the overlays that are on, in this order: grid, highlight frames, band, help panel.
// The layer's scale, colour and font are as before afterwards.
void DrawOverlays(TVirtualDraw& draw, const TOverlayScene& scene, const TOverlays& overlays);

// The frame the viewer shows, and `vantor-tool render` draws: the level's draw pass (from the
// blocks of `tiles` when given) with the views that are on, then the overlays that are on,
// then the frame is presented.
void DrawViewerFrame(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                     const TLevelGraphics& graphics, uint8_t mode, const TOverlays& overlays,
                     TTileCache* tiles = nullptr, const TSceneViews& views = {});

}  // namespace vantor
