#include "app/overlays.h"

#include <algorithm>

#include "app/actor_picture.h"
#include "app/cell_query.h"
#include "app/draw_pass.h"

namespace vantor {

namespace {

std::string TileText(const TCellImage& tile) {
  switch (tile.kind) {
    case TCellKind::Solid:
      return "solid " + std::to_string(tile.frame);
    case TCellKind::Masked:
      return "masked " + std::to_string(tile.frame);
    case TCellKind::Empty:
      break;
  }
  return "no tile";
}

// Pixel spans of the window, [first, last).
struct TSpan {
  int first = 0;
  int last = 0;
};

// The scale the level was drawn under.
struct TLevelScale {
  double x = 1;
  double y = 1;
};

// The window pixels an actor's picture covers (possibly none), as the layer draws it.
void PictureSpans(const TVirtualDraw& draw, TLevelScale scale, const TViewState& view,
                  const TVantorActorStruct& actor, const TPictureBox& box, TSpan& x, TSpan& y) {
  const double sx = scale.x;
  const double sy = scale.y;
  const double left =
      WindowPos((int64_t{actor.PosX} - view.ViewCol) * kCellPixels, draw.VirtualScaleX()) +
      box.left * sx;
  const double top =
      WindowPos((int64_t{actor.PosY} - view.ViewRow) * kCellPixels, draw.VirtualScaleY()) +
      box.top * sy;
  x = {FirstPixel(left), FirstPixel(left + box.width * sx)};
  y = {FirstPixel(top), FirstPixel(top + box.height * sy)};
}

void Rect(TDrawLayer& layer, int x, int y, int w, int h) {
  if (w > 0 && h > 0) {
    layer.DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                   static_cast<float>(h));
  }
}

// A rectangle's outline of 1 pixel around [x0, x1) x [y0, y1), `out` pixels out from it.
void Outline(TDrawLayer& layer, TSpan x, TSpan y, int out) {
  const int left = x.first - out;
  const int top = y.first - out;
  const int width = x.last - x.first + 2 * out;
  const int height = y.last - y.first + 2 * out;
  Rect(layer, left, top, width, 1);
  Rect(layer, left, top + height - 1, width, 1);
  Rect(layer, left, top + 1, 1, height - 2);
  Rect(layer, left + width - 1, top + 1, 1, height - 2);
}

void SetColour(TDrawLayer& layer, uint32_t rgb) {
  layer.SetColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                 static_cast<uint8_t>(rgb));
}

void DrawHighlight(TVirtualDraw& draw, TLevelScale scale, const TFont& levelFont,
                   const TOverlayScene& scene, uint16_t type) {
  TDrawLayer& layer = draw.Layer();
  struct TFramed {
    TSpan x, y;
  };
  std::vector<TFramed> framed;
  const int width = layer.Width();
  const int height = layer.Height();
  // Every actor of the type has the same picture.
  const TPictureBox box =
      PictureBox(ActorPicture(type, scene.graphics, scene.mode), type, levelFont);
  for (const TVantorActorStruct& actor : scene.level.Actors) {
    if (actor.ActorType != type) continue;
    TFramed f;
    PictureSpans(draw, scale, scene.view, actor, box, f.x, f.y);
    if (f.x.last + 2 < 0 || f.y.last + 2 < 0 || f.x.first - 2 >= width || f.y.first - 2 >= height) {
      continue;
    }
    framed.push_back(f);
  }
  // Every outer line first, so that where frames meet the inner white lines stay whole.
  SetColour(layer, kFrameOuter);
  for (const TFramed& f : framed) Outline(layer, f.x, f.y, 2);
  SetColour(layer, kFrameInner);
  for (const TFramed& f : framed) Outline(layer, f.x, f.y, 1);
}

void DrawGrid(TVirtualDraw& draw, const TOverlayScene& scene) {
  TDrawLayer& layer = draw.Layer();
  const TViewState& view = scene.view;
  const TVantorMap& level = scene.level;
  const int64_t col0 = std::max(view.ViewCol, 0);
  const int64_t row0 = std::max(view.ViewRow, 0);
  const int64_t col1 = std::min<int64_t>(int64_t{view.ViewCol} + view.ViewCols, level.MapWidth);
  const int64_t row1 = std::min<int64_t>(int64_t{view.ViewRow} + view.ViewRows, level.MapHeight);
  if (col0 >= col1 || row0 >= row1) return;
  // Lines at every cell where a cell is 16 window pixels or more, else every 8 cells.
  const int step = draw.VirtualScaleX() * kCellPixels >= 16.0 ? 1 : 8;
  const auto xAt = [&](int64_t col) {
    return FirstPixel(WindowPos((col - view.ViewCol) * kCellPixels, draw.VirtualScaleX()));
  };
  const auto yAt = [&](int64_t row) {
    return FirstPixel(WindowPos((row - view.ViewRow) * kCellPixels, draw.VirtualScaleY()));
  };
  const int left = xAt(col0);
  const int right = xAt(col1);
  const int top = yAt(row0);
  const int bottom = yAt(row1);
  SetColour(layer, kGridColour);
  for (int64_t col = (col0 + step - 1) / step * step; col < col1; col += step) {
    Rect(layer, xAt(col), top, 1, bottom - top);
  }
  for (int64_t row = (row0 + step - 1) / step * step; row < row1; row += step) {
    Rect(layer, left, yAt(row), right - left, 1);
  }
}

void DrawBand(TDrawLayer& layer, const std::string& text) {
  const int top = layer.Height() - kBandHeight;
  SetColour(layer, kBandColour);
  Rect(layer, 0, top, layer.Width(), kBandHeight);
  SetColour(layer, kBandText);
  layer.DrawText(text, 4, static_cast<float>(top + 1));
}

void DrawHelp(TDrawLayer& layer) {
  const TFont& font = layer.Font();
  std::vector<std::string> lines{"Keys and pointer", ""};
  for (const THelpLine& line : HelpLines()) {
    std::string text(line.action);
    text.resize(std::max<size_t>(text.size() + 2, 20), ' ');
    lines.push_back(text + std::string(line.effect));
  }
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, font.TextWidth(line));
  const int lineHeight = font.Height();
  const int width = textWidth + 16;
  const int height = static_cast<int>(lines.size()) * lineHeight + 16;
  const int left = (layer.Width() - width) / 2;
  const int top = (layer.Height() - height) / 2;
  SetColour(layer, kBandText);
  Outline(layer, {left + 1, left + width - 1}, {top + 1, top + height - 1}, 1);
  SetColour(layer, kBandColour);
  Rect(layer, left + 1, top + 1, width - 2, height - 2);
  SetColour(layer, kBandText);
  for (size_t i = 0; i < lines.size(); ++i) {
    layer.DrawText(lines[i], static_cast<float>(left + 8),
                   static_cast<float>(top + 8 + static_cast<int>(i) * lineHeight));
  }
}

}  // namespace

std::string BandText(const TOverlayScene& scene, const TOverlays& overlays) {
  std::string text;
  if (overlays.inspector) {
    text = std::to_string(overlays.inspectCol) + "," + std::to_string(overlays.inspectRow);
    const std::optional<TCellContents> cell = CellContents(
        scene.level, scene.graphics, scene.mode, overlays.inspectCol, overlays.inspectRow);
    if (!cell) {
      text += "  outside the map";
    } else {
      text += "  " + CellWordText(cell->word) + "  " + TileText(cell->tile);
      if (const std::optional<size_t> first = cell->First()) {
        text += "  actor " + std::to_string(scene.level.Actors[*first].ActorType);
        if (cell->ActorCount() > 1) text += " +" + std::to_string(cell->ActorCount() - 1);
      } else {
        text += "  no actor";
      }
    }
    text += "  zoom " + std::string(scene.zoom) + "  mode " + std::to_string(scene.mode);
  }
  if (overlays.highlight) {
    if (!text.empty()) text += "  ";
    text += "type " + std::to_string(*overlays.highlight) + ": " +
            std::to_string(CountType(scene.level, *overlays.highlight)) + " in this level";
  }
  return text;
}

const std::vector<THelpLine>& HelpLines() {
  static const std::vector<THelpLine> kLines{
      {"Arrow keys", "scroll"},
      {"Wheel", "scroll rows; Shift+wheel: columns"},
      {"Drag", "pan (left or middle button)"},
      {"Ctrl+wheel", "zoom about the pointer"},
      {"- +", "zoom out, in"},
      {"F5 F6 F7 F8", "zoom 1, 2, 3, 4"},
      {"F11", "full screen"},
      {"Tab", "actors: images, numbers, placeholders"},
      {"F1", "level report"},
      {"Click", "highlight the type of the actor on top"},
      {"I", "inspector line"},
      {"G", "grid"},
      {"H", "this help"},
      {"PageDown PageUp", "next, previous level of the folder"},
      {"Ctrl+O", "open a file"},
      {"Drop a file", "open it"},
      {"Escape", "quit"},
  };
  return kLines;
}

void DrawOverlays(TVirtualDraw& draw, const TOverlayScene& scene, const TOverlays& overlays) {
  const std::string band = BandText(scene, overlays);
  if (!overlays.grid && !overlays.highlight && band.empty() && !overlays.help) return;
  TDrawLayer& layer = draw.Layer();
  const TLevelScale scale{layer.ScaleX(), layer.ScaleY()};
  const TColor colour = layer.Color();
  const TFont* font = &layer.Font();
  // Window pixels, the built-in font.
  layer.SetScale(1, 1);
  layer.SetFont(nullptr);
  if (overlays.grid) DrawGrid(draw, scene);
  if (overlays.highlight) DrawHighlight(draw, scale, *font, scene, *overlays.highlight);
  if (!band.empty()) DrawBand(layer, band);
  if (overlays.help) DrawHelp(layer);
  layer.SetScale(static_cast<float>(scale.x), static_cast<float>(scale.y));
  layer.SetColor(colour.r, colour.g, colour.b);
  layer.SetFont(font);
}

void DrawViewerFrame(TVirtualDraw& draw, const TVantorMap& level, const TViewState& view,
                     const TLevelGraphics& graphics, uint8_t mode, const TOverlays& overlays,
                     TTileCache* tiles) {
  DrawLevelScene(draw, level, view, graphics, mode, tiles);
  const std::string zoom = ZoomText(view.Zoom);
  DrawOverlays(draw, {level, graphics, view, mode, zoom}, overlays);
  draw.Layer().Flip();
}

}  // namespace vantor
