#include "app/overlays.h"

#include <algorithm>

#include "app/actor_picture.h"
#include "app/attribute_view.h"
#include "app/backdrop_view.h"
#include "app/cell_query.h"
#include "app/draw_pass.h"

namespace vantor {

namespace {

// The help panel: its text 8 pixels in from its border, the panel at least 2 pixels in from
// the window's edges, the effects of the table in a column 20 letters in.
constexpr int kHelpPadding = 8;
constexpr int kHelpMargin = 2;
constexpr size_t kHelpColumn = 20;
constexpr std::string_view kHelpTitle = "Keys and pointer";
constexpr std::string_view kHelpIndent = "  ";  // an effect below its action
constexpr std::string_view kHelpGap = "    ";   // between two columns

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
void PictureSpans(const TVirtualDraw& draw, TLevelScale scale, const TViewport& view,
                  const TVantorActorStruct& actor, const TPictureBox& box, TSpan& x, TSpan& y) {
  const double sx = scale.x;
  const double sy = scale.y;
  const double left =
      WindowPos((int64_t{actor.PosX} - view.ViewCol()) * kCellPixels, draw.VirtualScaleX()) +
      box.left * sx;
  const double top =
      WindowPos((int64_t{actor.PosY} - view.ViewRow()) * kCellPixels, draw.VirtualScaleY()) +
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
  const TViewport& view = scene.view;
  const TCellRange cells = view.VisibleCells(scene.level.MapWidth, scene.level.MapHeight);
  if (cells.Empty()) return;
  const int64_t col0 = cells.col0;
  const int64_t row0 = cells.row0;
  const int64_t col1 = cells.col1;
  const int64_t row1 = cells.row1;
  // Lines at every cell where a cell is 16 window pixels or more, else every 8 cells.
  const int step = draw.VirtualScaleX() * kCellPixels >= 16.0 ? 1 : 8;
  const auto xAt = [&](int64_t col) {
    return FirstPixel(WindowPos((col - view.ViewCol()) * kCellPixels, draw.VirtualScaleX()));
  };
  const auto yAt = [&](int64_t row) {
    return FirstPixel(WindowPos((row - view.ViewRow()) * kCellPixels, draw.VirtualScaleY()));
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

// A 1-pixel line just outside the map on every side, where it lies in the window, so that
// the end of the map shows where the clear colour beyond it looks like empty cells.
void DrawMapBorder(TVirtualDraw& draw, const TOverlayScene& scene) {
  TDrawLayer& layer = draw.Layer();
  const TViewport& view = scene.view;
  // Held to one pixel outside the window, so that the rectangles stay of window size.
  const auto clampX = [&](int x) { return std::clamp(x, -1, layer.Width()); };
  const auto clampY = [&](int y) { return std::clamp(y, -1, layer.Height()); };
  const int left = clampX(
      FirstPixel(WindowPos((0 - int64_t{view.ViewCol()}) * kCellPixels, draw.VirtualScaleX())) - 1);
  const int right = clampX(FirstPixel(WindowPos(
      (int64_t{scene.level.MapWidth} - view.ViewCol()) * kCellPixels, draw.VirtualScaleX())));
  const int top = clampY(
      FirstPixel(WindowPos((0 - int64_t{view.ViewRow()}) * kCellPixels, draw.VirtualScaleY())) - 1);
  const int bottom = clampY(FirstPixel(WindowPos(
      (int64_t{scene.level.MapHeight} - view.ViewRow()) * kCellPixels, draw.VirtualScaleY())));
  SetColour(layer, kMapBorderColour);
  Outline(layer, {left + 1, right}, {top + 1, bottom}, 1);
}

// The band's text begins 4 pixels in and may reach the window's right edge.
constexpr int kBandTextLeft = 4;

void DrawBand(TDrawLayer& layer, const std::vector<TBandField>& fields) {
  const int top = layer.Height() - kBandHeight;
  SetColour(layer, kBandColour);
  Rect(layer, 0, top, layer.Width(), kBandHeight);
  SetColour(layer, kBandText);
  const std::string text = FitBand(fields, layer.Width() - kBandTextLeft, layer.Font());
  layer.DrawText(text, kBandTextLeft, static_cast<float>(top + 1));
}

void DrawHelp(TDrawLayer& layer, int page) {
  const TFont& font = layer.Font();
  const std::vector<std::vector<std::string>> pages =
      HelpPages(layer.Width(), layer.Height(), font);
  // Every page has the panel of the largest, so that paging does not move its border.
  int textWidth = 0;
  size_t lineCount = 0;
  for (const std::vector<std::string>& lines : pages) {
    for (const std::string& line : lines) textWidth = std::max(textWidth, font.TextWidth(line));
    lineCount = std::max(lineCount, lines.size());
  }
  const std::vector<std::string>& lines =
      pages[static_cast<size_t>(std::clamp(page, 0, static_cast<int>(pages.size()) - 1))];
  const int lineHeight = font.Height();
  const int width = textWidth + 2 * kHelpPadding;
  const int height = static_cast<int>(lineCount) * lineHeight + 2 * kHelpPadding;
  const int left = (layer.Width() - width) / 2;
  const int top = (layer.Height() - height) / 2;
  SetColour(layer, kBandText);
  Outline(layer, {left + 1, left + width - 1}, {top + 1, top + height - 1}, 1);
  SetColour(layer, kBandColour);
  Rect(layer, left + 1, top + 1, width - 2, height - 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto x = static_cast<float>(left + kHelpPadding);
    const auto y = static_cast<float>(top + kHelpPadding + static_cast<int>(i) * lineHeight);
    std::string_view text = lines[i];
    // A legend line begins with its label in the colour of its mark.
    for (const TAttributeLegendLine& legend : AttributeLegend()) {
      std::string_view label = legend.line.action;
      if (!text.starts_with(label)) label.remove_prefix(label.find_first_not_of(' '));
      if (!text.starts_with(label) || (text.size() > label.size() && text[label.size()] != ' ')) {
        continue;
      }
      SetColour(layer, legend.colour);
      layer.DrawText(label, x, y);
      SetColour(layer, kBandText);
      layer.DrawText(text.substr(label.size()), x + static_cast<float>(font.TextWidth(label)), y);
      text = {};
      break;
    }
    SetColour(layer, kBandText);
    if (!text.empty()) layer.DrawText(text, x, y);
  }
}

}  // namespace

bool BandShown(const TOverlays& overlays) {
  return overlays.inspector || overlays.highlight.has_value();
}

std::string_view FolderEndText(TFolderEnd end) {
  switch (end) {
    case TFolderEnd::First:
      return "first level of the folder";
    case TFolderEnd::Last:
      return "last level of the folder";
    case TFolderEnd::None:
      break;
  }
  return "";
}

std::vector<TBandField> BandFields(const TOverlayScene& scene, const TOverlays& overlays) {
  // The ranks: what the user just did or asked for, then where the pointer is, then what the
  // cell holds, then the highlighted type's count, then what the window shows anyway.
  enum : int { kNotice, kCell, kWord, kTile, kAttributes, kActor, kCount, kBackdrop, kZoom, kMode };
  std::vector<TBandField> fields;
  if (!BandShown(overlays)) return fields;
  if (overlays.folderEnd != TFolderEnd::None) {
    fields.push_back({{std::string(FolderEndText(overlays.folderEnd)),
                       overlays.folderEnd == TFolderEnd::First ? "first level" : "last level"},
                      kNotice});
  }
  if (overlays.inspector) {
    if (overlays.pointerAway) {
      fields.push_back({{"pointer outside the window", "pointer outside"}, kCell});
    } else {
      fields.push_back(
          {{std::to_string(overlays.inspectCol) + "," + std::to_string(overlays.inspectRow)},
           kCell});
      const std::optional<TCellContents> cell = CellContents(
          scene.level, scene.graphics, scene.mode, overlays.inspectCol, overlays.inspectRow);
      if (!cell) {
        fields.push_back({{"outside the map", "outside"}, kWord});
      } else {
        fields.push_back({{CellWordText(cell->word)}, kWord});
        fields.push_back({{TileText(cell->tile)}, kTile});
        if (scene.views.attributes && cell->tile.kind != TCellKind::Empty) {
          fields.push_back({{"attr " + AttributeNames(scene.views.attributes->OfWord(cell->word))},
                            kAttributes});
        }
        std::string actor = "no actor";
        if (const std::optional<size_t> first = cell->First()) {
          actor = "actor " + std::to_string(scene.level.Actors[*first].ActorType);
          if (cell->ActorCount() > 1) actor += " +" + std::to_string(cell->ActorCount() - 1);
        }
        fields.push_back({{actor}, kActor});
      }
    }
    if (scene.views.backdrop && scene.views.backdrop->state != TBackdropState::Shown) {
      fields.push_back({{BackdropLine(*scene.views.backdrop), "no backdrop"}, kBackdrop});
    }
    fields.push_back({{"zoom " + std::string(scene.zoom)}, kZoom});
    fields.push_back({{"mode " + std::to_string(scene.mode)}, kMode});
  }
  if (overlays.highlight) {
    const std::string count = "type " + std::to_string(*overlays.highlight) + ": " +
                              std::to_string(CountType(scene.level, *overlays.highlight));
    fields.push_back({{count + " in this level", count}, kCount});
  }
  return fields;
}

std::string FitBand(const std::vector<TBandField>& fields, int width, const TFont& font) {
  // The form each field is shown in; forms.size() while it is left out.
  std::vector<size_t> form(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) form[i] = fields[i].forms.size();
  const auto text = [&] {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (form[i] == fields[i].forms.size()) continue;
      if (!line.empty()) line += "  ";
      line += fields[i].forms[form[i]];
    }
    return line;
  };
  // The most important first (the earlier among equals).
  std::vector<size_t> byRank(fields.size());
  for (size_t i = 0; i < byRank.size(); ++i) byRank[i] = i;
  std::stable_sort(byRank.begin(), byRank.end(),
                   [&](size_t a, size_t b) { return fields[a].rank < fields[b].rank; });
  // Each field in turn, the most important first, in its longest form that fits beside the
  // ones already placed; left out when none does.
  for (const size_t i : byRank) {
    const size_t count = fields[i].forms.size();
    for (form[i] = 0; form[i] < count; ++form[i]) {
      if (font.TextWidth(text()) <= width) break;
    }
  }
  return text();
}

std::string BandText(const TOverlayScene& scene, const TOverlays& overlays) {
  std::string text;
  for (const TBandField& field : BandFields(scene, overlays)) {
    if (!text.empty()) text += "  ";
    text += field.forms.front();
  }
  return text;
}

namespace {

// A row of the help table: the action, and its effect from the column on.
std::string HelpRow(const THelpLine& line) {
  std::string text(line.action);
  text.resize(std::max(text.size() + 2, kHelpColumn), ' ');
  return text + std::string(line.effect);
}

// `text` in lines of at most `width` pixels, broken between words; a word wider than a line
// alone is broken between its letters.
std::vector<std::string> WrapWords(std::string_view text, int width, const TFont& font) {
  std::vector<std::string> lines;
  std::string line;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(from, end - from));
    from = end + 1;
    if (word.empty()) continue;
    std::string joined = line;
    if (!joined.empty()) joined += ' ';
    joined += word;
    if (font.TextWidth(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (font.TextWidth(word) > width && word.size() > 1) {
      size_t take = word.size() - 1;
      while (take > 1 && font.TextWidth(word.substr(0, take)) > width) --take;
      lines.push_back(word.substr(0, take));
      word.erase(0, take);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int WidestLine(const std::vector<std::string>& lines, const TFont& font) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, font.TextWidth(line));
  return widest;
}

}  // namespace

std::vector<THelpLine> HelpPanelLines() {
  std::vector<THelpLine> lines;
  for (const TActionRow& row : ActionTable()) {
    if (row.help.label.empty()) continue;
    lines.push_back({row.help.label, row.help.effect});
    if (row.action == TAction::Attributes) {
      for (const TAttributeLegendLine& legend : AttributeLegend()) lines.push_back(legend.line);
    }
  }
  return lines;
}

std::vector<std::vector<std::string>> HelpPages(int width, int height, const TFont& font) {
  const int textWidth = width - 2 * (kHelpMargin + kHelpPadding);
  const int lineHeight = std::max(font.Height(), 1);
  const auto lineCount =
      static_cast<size_t>(std::max((height - 2 * (kHelpMargin + kHelpPadding)) / lineHeight, 0));
  const std::vector<THelpLine> help = HelpPanelLines();
  const auto fits = [&](const std::vector<std::string>& lines) {
    return WidestLine(lines, font) <= textWidth && lines.size() <= lineCount;
  };

  std::vector<std::string> rows;
  rows.reserve(help.size());
  for (const THelpLine& line : help) rows.push_back(HelpRow(line));
  std::vector<std::string> table{std::string(kHelpTitle), ""};
  table.insert(table.end(), rows.begin(), rows.end());
  if (fits(table)) return {table};

  // Two columns: the first half of the rows on the left, padded to its widest row.
  const size_t half = (rows.size() + 1) / 2;
  size_t leftLetters = 0;
  for (size_t i = 0; i < half; ++i) leftLetters = std::max(leftLetters, rows[i].size());
  std::vector<std::string> columns{std::string(kHelpTitle), ""};
  for (size_t i = 0; i < half; ++i) {
    std::string line = rows[i];
    if (half + i < rows.size()) {
      line.resize(leftLetters, ' ');
      line += std::string(kHelpGap) + rows[half + i];
    }
    columns.push_back(line);
  }
  if (fits(columns)) return {columns};

  // Blocks kept on one page where they can: the table's rows when they are narrow enough, else
  // each action with its effect wrapped below it.
  std::vector<std::vector<std::string>> blocks;
  if (WidestLine(rows, font) <= textWidth) {
    for (const std::string& row : rows) blocks.push_back({row});
  } else {
    const int indent = font.TextWidth(kHelpIndent);
    for (const THelpLine& line : help) {
      std::vector<std::string> block = WrapWords(line.action, textWidth, font);
      for (const std::string& effect : WrapWords(line.effect, textWidth - indent, font)) {
        block.push_back(std::string(kHelpIndent) + effect);
      }
      blocks.push_back(block);
    }
  }
  std::vector<std::string> all{std::string(kHelpTitle), ""};
  for (const std::vector<std::string>& block : blocks)
    all.insert(all.end(), block.begin(), block.end());
  if (all.size() <= lineCount) return {all};

  // Pages: the title, as many whole blocks as fit (a block taller than a page goes on over the
  // next), and the line that says what H does.
  const size_t perPage = std::max<size_t>(lineCount, 3) - 2;
  std::vector<std::vector<std::string>> bodies(1);
  for (const std::vector<std::string>& block : blocks) {
    if (!bodies.back().empty() && bodies.back().size() + block.size() > perPage)
      bodies.emplace_back();
    for (const std::string& line : block) {
      if (bodies.back().size() == perPage) bodies.emplace_back();
      bodies.back().push_back(line);
    }
  }
  std::vector<std::vector<std::string>> pages;
  for (size_t i = 0; i < bodies.size(); ++i) {
    std::vector<std::string> page{std::string(kHelpTitle)};
    page.insert(page.end(), bodies[i].begin(), bodies[i].end());
    const std::string of = std::to_string(i + 1) + "/" + std::to_string(bodies.size());
    page.push_back(i + 1 < bodies.size() ? "H: more (" + of + ")" : "H: close (" + of + ")");
    pages.push_back(page);
  }
  return pages;
}

void DrawOverlays(TVirtualDraw& draw, const TOverlayScene& scene, const TOverlays& overlays) {
  if (!overlays.grid && !overlays.highlight && !BandShown(overlays) && !overlays.help) return;
  TDrawLayer& layer = draw.Layer();
  const TLevelScale scale{layer.ScaleX(), layer.ScaleY()};
  const TColor colour = layer.Color();
  const TFont* font = &layer.Font();
  // Window pixels, the built-in font.
  layer.SetScale(1, 1);
  layer.SetFont(nullptr);
  if (overlays.grid) {
    DrawGrid(draw, scene);
    DrawMapBorder(draw, scene);
  }
  if (overlays.highlight) DrawHighlight(draw, scale, *font, scene, *overlays.highlight);
  if (BandShown(overlays)) DrawBand(layer, BandFields(scene, overlays));
  if (overlays.help) DrawHelp(layer, overlays.helpPage);
  layer.SetScale(static_cast<float>(scale.x), static_cast<float>(scale.y));
  layer.SetColor(colour.r, colour.g, colour.b);
  layer.SetFont(font);
}

void DrawViewerFrame(TVirtualDraw& draw, const TVantorMap& level, const TViewport& view,
                     const TLevelGraphics& graphics, uint8_t mode, const TOverlays& overlays,
                     TTileCache* tiles, const TSceneViews& views) {
  DrawLevelScene(draw, level, view, graphics, mode, tiles, views);
  const std::string zoom = ZoomText(view.Zoom());
  DrawOverlays(draw, {level, graphics, view, mode, zoom, views}, overlays);
  draw.Layer().Flip();
}

}  // namespace vantor
