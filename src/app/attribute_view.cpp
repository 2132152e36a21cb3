/*
 * Reads a game folder's tile attributes, puts them into words and marks them over the visible
 * cells of a level. LoadGameAttributes yields either the attributes or the text of a problem, and
 * DrawAttributeMarks needs the former. It works out the window position of each cell edge once,
 * then walks the cells once for the edge lines and once more for each square's colour. The layer's
 * scale and colour are shared state, changed while drawing and put back at the end.
 */
#include "app/attribute_view.h"

#include <algorithm>
#include <array>

#include "app/draw_pass.h"
#include "app/load_issues.h"
#include "formats/game_folder.h"

namespace vantor {

namespace {

constexpr std::array<const char*, 8> kBitNames = {
    "floor", "ceiling", "wall-left", "wall-right", "slippery", "front", "slope", "cling",
};

void SetColour(TDrawLayer& layer, uint32_t rgb) {
  layer.SetColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                 static_cast<uint8_t>(rgb));
}

// Neighbouring edges can fall on the same window pixel when the view is far zoomed out; such a
// cell has no width or height and is passed over here.
void Rect(TDrawLayer& layer, int x, int y, int w, int h) {
  if (w > 0 && h > 0) {
    layer.DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                   static_cast<float>(h));
  }
}

// The window pixels [first, last) of each cell along an axis, from `first` up to `last`.
std::vector<int> CellEdges(int64_t first, int64_t last, int64_t origin, double scale) {
  // Holds one entry more than there are cells: cells 3 to 5 (last = 6) give four edges. A cell's
  // size is the difference of two neighbouring entries, so adjacent cells share an edge and leave
  // no gap or overlap at uneven scales.
  std::vector<int> edges;
  edges.reserve(static_cast<size_t>(std::max<int64_t>(last - first + 1, 0)));
  for (int64_t c = first; c <= last; ++c) {
    edges.push_back(FirstPixel(WindowPos((c - origin) * kCellPixels, scale)));
  }
  return edges;
}

}  // namespace

std::string AttributeNames(uint8_t bits) {
  std::string names;
  for (size_t bit = 0; bit < kBitNames.size(); ++bit) {
    // Bit n goes with entry n of kBitNames, so 0x05 gives "floor wall-left".
    if ((bits >> bit & 1) == 0) continue;
    if (!names.empty()) names += ' ';
    names += kBitNames[bit];
  }
  return names.empty() ? "none" : names;
}

TGameAttributes LoadGameAttributes(const std::string& folder) {
  TGameAttributes loaded;
  const std::string name = kTileAttributesFile;
  const TStreamPtr stream = OpenGameFile(folder + name);
  if (!stream) {
    loaded.problem = "no such file in the game folder";
    return loaded;
  }
  TLoaded<TTileAttributes> read = ReadTileAttributes(*stream, folder + name);
  if (!read.value) {
    // Only the first issue is put into words, as the problem has to fit one phrase after the
    // file's name.
    loaded.problem = read.issues.empty() ? "cannot be read" : IssueWords(read.issues.front());
    return loaded;
  }
  loaded.attributes = std::move(read.value);
  return loaded;
}

void DrawAttributeMarks(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                        const TTileAttributes& attributes) {
  const int32_t width = level.MapWidth;
  if (width == 0) return;
  const TCellRange cells = view.VisibleCells(width, DrawnRows(level));
  if (cells.Empty()) return;
  TDrawLayer& layer = draw.Layer();
  const float savedX = layer.ScaleX(), savedY = layer.ScaleY();
  const TColor savedColour = layer.Color();
  // The edges below are already in window pixels; leaving the layer's scale in place would apply
  // it a second time.
  layer.SetScale(1.0f, 1.0f);
  const std::vector<int> xs =
      CellEdges(cells.col0, cells.col1, view.ViewCol(), draw.VirtualScaleX());
  const std::vector<int> ys =
      CellEdges(cells.row0, cells.row1, view.ViewRow(), draw.VirtualScaleY());

  // Each cell that holds a tile, with its byte and its window pixels.
  const auto each = [&](auto&& mark) {
    for (int64_t row = cells.row0; row < cells.row1; ++row) {
      const uint16_t* words = level.TileMap.data() + row * width;
      const auto r = static_cast<size_t>(row - cells.row0);
      for (int64_t col = cells.col0; col < cells.col1; ++col) {
        const uint16_t word = words[col];
        if (DecodeCell(word).kind == TCellKind::Empty) continue;
        const uint8_t bits = attributes.OfWord(word);
        if (bits == 0) continue;
        const auto c = static_cast<size_t>(col - cells.col0);
        // The entries at c + 1 and r + 1 exist even for the last cell, because CellEdges adds the
        // closing edge.
        mark(bits, xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]);
      }
    }
  };
  SetColour(layer, kAttrEdgeColour);
  each([&](uint8_t bits, int x, int y, int w, int h) {
    if (bits & kAttrFloor) Rect(layer, x, y, w, 1);
    if (bits & kAttrCeiling) Rect(layer, x, y + h - 1, w, 1);
    // Something moving left enters a tile across its right edge, hence the wall against it is
    // drawn there.
    if (bits & kAttrWallLeft) Rect(layer, x + w - 1, y, 1, h);
    if (bits & kAttrWallRight) Rect(layer, x, y, 1, h);
  });
  struct TSquare {
    uint8_t bit;
    uint32_t colour;
    bool right, bottom;
  };
  constexpr TSquare kSquares[] = {
      {kAttrSlippery, kAttrSlipperyColour, false, false},
      {kAttrFront, kAttrFrontColour, true, false},
      {kAttrSlope, kAttrSlopeColour, false, true},
      {kAttrCling, kAttrClingColour, true, true},
  };
  // The order matters in cells under 4 pixels, where each square fills the whole cell: the last
  // set bit wins, so a tile both slippery and cling shows the cling colour.
  for (const TSquare& square : kSquares) {
    SetColour(layer, square.colour);
    each([&](uint8_t bits, int x, int y, int w, int h) {
      if ((bits & square.bit) == 0) return;
      if (w < 4 || h < 4) {
        Rect(layer, x, y, w, h);
        return;
      }
      // A quarter of the cell, 1 pixel in from its corner, clear of the edge lines.
      const int side = std::min(w, h) / 4;
      // In a 16 x 16 cell the side is 4: a left square covers pixels 1 to 4 and a right one 11 to
      // 14, which leaves 0 and 15 to the edge lines. At 4 pixels the side is still 1.
      Rect(layer, square.right ? x + w - 1 - side : x + 1, square.bottom ? y + h - 1 - side : y + 1,
           side, side);
    });
  }
  layer.SetColor(savedColour.r, savedColour.g, savedColour.b);
  layer.SetScale(savedX, savedY);
}

const std::vector<TAttributeLegendLine>& AttributeLegend() {
  static const std::vector<TAttributeLegendLine> kLegend = {
      {{"  red edge line", "blocks movement into the tile across it"}, kAttrEdgeColour},
      {{"  cyan square", "top left: slippery"}, kAttrSlipperyColour},
      {{"  green square", "top right: in front of actors"}, kAttrFrontColour},
      {{"  orange square", "bottom left: sloped"}, kAttrSlopeColour},
      {{"  pink square", "bottom right: can be clung to"}, kAttrClingColour},
  };
  return kLegend;
}

}  // namespace vantor
