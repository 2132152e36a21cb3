/*
 * Checks the arithmetic of a viewport that shows part of a tile map in a window, with its origin,
 * visible size and scroll limits counted in whole cells. Window size, zoom and map go into
 * TViewport, which derives the visible cells and the largest origin and sets the scale on the
 * TVirtualDraw over a canvas. The tests then move the origin by scrolling, held keys, zooming
 * about a pixel, resizing or dragging, and compare it with worked values. ScrollBy and SetZoom
 * leave an out-of-range origin as it is, while Clamp, Resize, ZoomAbout and a drag bring it back
 * into range.
 */
#include "app/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/actions.h"
#include "app/draw_pass.h"
#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/draw_layer.h"
#include "platform/image.h"
#include "platform/input.h"
#include "screen_fixture.h"
#include "support/scripted_input.h"

namespace vantor {
namespace {

using fixtures::MapOfSize;
using fixtures::TScreen;

// One loop pass of the arrow keys: the pass's key events taken in, then the held arrows.
bool ScrollPass(TViewport& view, TKeyInput& keys, TEventSource& keyboard) {
  // The queue is emptied before ScrollHeld runs, so an arrow pressed in this pass already scrolls
  // in this pass.
  TEvent e;
  while (keyboard.PollEvent(e)) keys.Take(e);
  return ScrollHeld(view, keys);
}

TEST(ViewTest, SetZoomSetsVirtualSizeVisibleCellsAndMaximaButNotTheOrigin) {
  struct TCase {
    uint8_t zoom;
    double scaleX, scaleY;
    int cols, rows;
  };
  // The virtual size is the window divided by the zoom, rounded down, and the scale is then taken
  // from that rounded size. At zoom 3, 640 / 3 gives 213, so the horizontal scale is 640 / 213,
  // slightly over 3, and 213 / 8 leaves 26 whole columns.
  const TCase cases[] = {
      {1, 1.0, 1.0, 80, 60},
      {2, 2.0, 2.0, 40, 30},
      {3, 640.0 / 213, 3.0, 26, 20},  // 213 x 160 virtual pixels
      {4, 4.0, 4.0, 20, 15},
  };
  // 64 columns are fewer than the 80 visible at zoom 1, so that case also covers a map narrower
  // but taller than the view.
  const TVantorMap big = MapOfSize(64, 512);
  const TVantorMap small = MapOfSize(10, 7);
  for (const TCase& c : cases) {
    // The braces turn the uint8_t into an int; streamed as it is, it would print as a character.
    SCOPED_TRACE(int{c.zoom});
    TSoftwareCanvas canvas(kViewWidth, kViewHeight);
    TVirtualDraw draw(canvas);
    TViewport view(draw, kViewWidth, kViewHeight, TZoom{}, big);
    // Puts the origin outside the map on purpose: column 300 of 64 and row -5 must both survive
    // SetZoom, which shows that it does not clamp.
    view.ScrollBy(300, -5);
    view.SetZoom(draw, TZoom{c.zoom, 1});
    EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), c.scaleX);
    EXPECT_DOUBLE_EQ(draw.VirtualScaleY(), c.scaleY);
    EXPECT_DOUBLE_EQ(view.ScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(canvas.ScaleX(), static_cast<float>(c.scaleX));
    EXPECT_EQ(view.ViewCols(), c.cols);
    EXPECT_EQ(view.ViewRows(), c.rows);
    // At zoom 1 this is 64 - 80, held at 0; at zoom 2 it is 64 - 40 = 24.
    EXPECT_EQ(view.MaxViewCol(), std::max(64 - c.cols, 0));
    EXPECT_EQ(view.MaxViewRow(), 512 - c.rows);
    EXPECT_EQ(view.ViewCol(), 300);
    EXPECT_EQ(view.ViewRow(), -5);
    // A map smaller than the view cannot scroll.
    view.Show(draw, small);
    EXPECT_EQ(view.MaxViewCol(), 0);
    EXPECT_EQ(view.MaxViewRow(), 0);
  }
}

TEST(ViewTest, ClampPullsTheOriginIntoRange) {
  struct TCase {
    int col, row, maxCol, maxRow, wantCol, wantRow;
  };
  const TCase cases[] = {
      {-2, -1, 5, 5, 0, 0},
      {7, 9, 5, 8, 5, 8},
      {3, 4, 5, 8, 3, 4},
      {2, 2, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    // A window of 10 x 10 cells onto a map with room for the maxima.
    TSoftwareCanvas canvas(80, 80);
    TVirtualDraw draw(canvas);
    // 80 pixels hold 10 cells of 8, so a map 10 cells larger than the wanted maximum gives exactly
    // that maximum: 15 x 18 cells for 5 and 8.
    const TVantorMap map =
        MapOfSize(static_cast<uint16_t>(c.maxCol + 10), static_cast<uint16_t>(c.maxRow + 10));
    TViewport view(draw, 80, 80, TZoom{}, map);
    // A new viewport starts at 0, 0, so scrolling by the case's values sets the origin to them,
    // still unclamped.
    view.ScrollBy(c.col, c.row);
    view.Clamp();
    EXPECT_EQ(view.ViewCol(), c.wantCol);
    EXPECT_EQ(view.ViewRow(), c.wantRow);
  }
}

TEST(ViewTest, EachArrowStepsTwoCellsWithItsOwnRepetition) {
  // Pass 0: Right and Down; passes 1-4: Right only; pass 5: Left and Right together.
  std::vector<TPassInput> passes(6);
  passes[0].down = {kKeyRight, kKeyDown};
  for (int i = 1; i <= 4; ++i) passes[static_cast<size_t>(i)].down = {kKeyRight};
  passes[5].down = {kKeyLeft, kKeyRight};
  TScriptedKeyboard keyboard(passes);
  TKeyInput keys;
  TViewport view;
  struct TAfter {
    bool acted;
    int col, row;
  };
  // A held key acts on its first pass, rests for three and then acts on every pass, counted per
  // key. In pass 5 Left is new and steps -2 while Right is repeating and steps +2, so the pass
  // reports an action although the column stays at 4.
  const TAfter after[] = {{true, 2, 2},  {false, 2, 2}, {false, 2, 2},
                          {false, 2, 2}, {true, 4, 2},  {true, 4, 2}};
  for (const TAfter& a : after) {
    SCOPED_TRACE(keyboard.Pass());
    EXPECT_EQ(ScrollPass(view, keys, keyboard), a.acted);
    EXPECT_EQ(view.ViewCol(), a.col);
    EXPECT_EQ(view.ViewRow(), a.row);
    keyboard.CloseRequested();  // ends the pass
  }
}

// ---- window size and zoom steps --------------------------------------------------------

TEST(ZoomSteps, StepTextParseAndCellSize) {
  struct TCase {
    const char* text;
    int cell;  // window pixels per cell
  };
  const TCase cases[] = {{"1/8", 1}, {"1/4", 2}, {"1/2", 4}, {"1", 8},
                         {"2", 16},  {"3", 24},  {"4", 32}};
  // The same index picks the case and the zoom step, so the table must keep the order and length
  // of kZoomSteps.
  for (int i = 0; i < kZoomStepCount; ++i) {
    const TZoom z = kZoomSteps[i];
    EXPECT_EQ(ZoomText(z), cases[i].text);
    EXPECT_EQ(ParseZoom(cases[i].text), z);
    // A cell is 8 virtual pixels, so it covers 8 times the zoom in the window: 1 pixel at 1/8, 24
    // at 3.
    EXPECT_EQ(CellWindowPixels(z), cases[i].cell);
    EXPECT_EQ(ZoomStep(z), i);
  }
  // Only the exact step texts parse: "2/1" is refused although its value is that of "2", and so is
  // a leading space or a missing divisor.
  for (const char* bad : {"0", "5", "1/3", "1/16", "2/1", "", " 1", "1/"}) {
    EXPECT_FALSE(ParseZoom(bad)) << bad;
  }
  // One step in or out, held at both ends.
  EXPECT_EQ(ZoomStepBy(TZoom{1, 1}, -1), (TZoom{1, 2}));
  // The parentheses around the expected value keep the comma inside its braces from splitting the
  // macro's arguments.
  EXPECT_EQ(ZoomStepBy(TZoom{1, 2}, 1), (TZoom{1, 1}));
  EXPECT_EQ(ZoomStepBy(TZoom{4, 1}, 1), (TZoom{4, 1}));
  EXPECT_EQ(ZoomStepBy(TZoom{1, 8}, -1), (TZoom{1, 8}));
}

// The arithmetic with the window's size W x H in place of 640 x 480.
TEST(ViewTest, SetZoomUsesTheWindowSize) {
  struct TCase {
    int w = 0, h = 0;
    TZoom zoom;
    double scaleX = 0, scaleY = 0;
    int cols = 0, rows = 0;
  };
  // With odd sizes the two scales can differ: 801 / 3 is exactly 267, but 601 / 3 rounds down to
  // 200, so the vertical scale is 601 / 200. Their 267 x 200 virtual pixels hold 33 x 25 whole
  // cells.
  const TCase cases[] = {
      {640, 480, {1, 8}, 0.125, 0.125, 640, 480},  // 5120 x 3840 virtual pixels
      {640, 480, {1, 2}, 0.5, 0.5, 160, 120},
      {1920, 1080, {1, 8}, 0.125, 0.125, 1920, 1080},
      {1920, 1080, {1, 1}, 1.0, 1.0, 240, 135},
      {1920, 1080, {3, 1}, 3.0, 3.0, 80, 45},  // 640 x 360
      {801, 601, {3, 1}, 801.0 / 267, 601.0 / 200, 33, 25},
      {801, 601, {1, 4}, 0.25, 0.25, 400, 300},  // floor(801 / 2) x floor(601 / 2)
      {160, 120, {4, 1}, 4.0, 4.0, 5, 3},        // 40 x 30; 120 / 32 = 3.75
  };
  const TVantorMap level = MapOfSize(512, 64);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " zoom " << ZoomText(c.zoom));
    const TScreen s(level, c.zoom, 0, 0, c.w, c.h);
    EXPECT_EQ(s.view.Zoom(), c.zoom);
    EXPECT_DOUBLE_EQ(s.draw.VirtualScaleX(), c.scaleX);
    EXPECT_DOUBLE_EQ(s.draw.VirtualScaleY(), c.scaleY);
    EXPECT_EQ(s.view.ViewCols(), c.cols);
    EXPECT_EQ(s.view.ViewRows(), c.rows);
    // At 1/8 a 640-pixel window shows 640 columns, more than the map's 512, and the maximum is
    // held at 0.
    EXPECT_EQ(s.view.MaxViewCol(), std::max(512 - c.cols, 0));
    EXPECT_EQ(s.view.MaxViewRow(), std::max(64 - c.rows, 0));
  }
}

TEST(ViewTest, AResizeKeepsTheOriginAndClampsIt) {
  const TVantorMap level = MapOfSize(200, 100);
  TScreen s(level, TZoom{2, 1}, 150, 60);  // the largest origin at 40 x 30 cells is 160, 70
  TSoftwareCanvas& canvas = s.canvas;
  TVirtualDraw& draw = s.draw;
  TViewport& view = s.view;
  canvas.Resize(1280, 800);  // 80 x 50 cells: the largest is 120, 50
  // The viewport learns the new size only from these arguments, so they must match the canvas's.
  // The origin 150, 60 exceeds the new limits and is pulled to 120, 50.
  view.Resize(draw, 1280, 800);
  EXPECT_EQ(view.ViewCols(), 80);
  EXPECT_EQ(view.ViewRows(), 50);
  EXPECT_EQ(view.ViewCol(), 120);
  EXPECT_EQ(view.ViewRow(), 50);
  EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), 2.0);
  canvas.Resize(320, 240);
  view.Resize(draw, 320, 240);
  // The clamped origin replaces the old one: growing the room again does not bring back column
  // 150.
  EXPECT_EQ(view.ViewCol(), 120);  // kept: smaller windows allow more
  EXPECT_EQ(view.ViewRow(), 50);
  EXPECT_EQ(view.MaxViewCol(), 180);
}

// Zooming about a window pixel keeps the cell under it, then clamps.
TEST(ViewTest, ZoomAboutAnAnchorKeepsTheCellUnderIt) {
  struct TCase {
    const char* what = "";
    TZoom from, to;
    int col = 0, row = 0;  // origin before
    int ax = 0, ay = 0;
    int wantCol = 0, wantRow = 0;
  };
  // The new origin is the old one plus the anchor's cell offset at the old zoom, minus its offset
  // at the new zoom, with both offsets rounded down. For the bottom-right pixel from 1 to 3, the
  // column is 100 + 639 / 8 - 639 / 24 = 100 + 79 - 26 = 153. From 1 to 1/8, 10 + 40 - 320 is
  // negative and clamps to 0.
  const TCase cases[] = {
      // 640 x 480 on a 512 x 256 map.
      {"centre, 1 to 2", {1, 1}, {2, 1}, 100, 100, 320, 240, 120, 115},
      {"centre, 2 to 1", {2, 1}, {1, 1}, 120, 115, 320, 240, 100, 100},
      {"top-left corner", {1, 1}, {4, 1}, 100, 100, 0, 0, 100, 100},
      {"bottom-right pixel, 1 to 3", {1, 1}, {3, 1}, 100, 100, 639, 479, 153, 140},
      {"zoom 3's 24-pixel cells to 1", {3, 1}, {1, 1}, 153, 140, 639, 479, 100, 100},
      {"1 to 1/8 clamps at 0", {1, 1}, {1, 8}, 10, 10, 320, 240, 0, 0},
      {"1/8 to 1 about a pixel", {1, 8}, {1, 1}, 0, 0, 300, 200, 263, 175},
      {"out near the far end: the row clamps", {1, 1}, {1, 2}, 400, 200, 600, 400, 325, 136},
      {"1/2 to 1/4 at the centre", {1, 2}, {1, 4}, 100, 50, 320, 240, 20, 0},
  };
  const TVantorMap level = MapOfSize(512, 256);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScreen s(level, c.from, c.col, c.row);
    TVirtualDraw& draw = s.draw;
    TViewport& view = s.view;
    view.ZoomAbout(draw, c.to, c.ax, c.ay);
    EXPECT_EQ(view.Zoom(), c.to);
    EXPECT_EQ(view.ViewCol(), c.wantCol);
    EXPECT_EQ(view.ViewRow(), c.wantRow);
    // SetZoom on a copy recomputes the derived values and leaves the origin alone, so equality
    // means that ZoomAbout left no value of the old zoom behind.
    EXPECT_EQ(view, [&] {
      TViewport again = view;
      again.SetZoom(draw, c.to);
      return again;
    }()) << "the maxima are those of the new zoom";
  }
}

TEST(ViewTest, CellAtPixelIsTheCellWhoseTileCoversIt) {
  // Solid tile f in a colour of its own; cell (c, r) shows tile 1 + c (across) or 1 + r (down).
  TLevelGraphics g;
  TPixmap strip(8, 8 * 2000);
  for (int f = 0; f < 2000; ++f) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The frame number is split over two colour channels, low byte in red and high byte in
        // green, because the tiles used go up to 300, beyond one byte.
        strip.WritePixel(x, 8 * f + y,
                         Argb(255, static_cast<uint8_t>(f), static_cast<uint8_t>(f >> 8), 7));
      }
    }
  }
  g.solidTiles = LoadImageFrames(strip, 8, 8, 0, 2000);
  // Reads the tile number back from a drawn pixel and takes off the 1 added in the map. Tile 300
  // has red 44 and green 1, so 44 + 256 - 1 gives cell 299.
  const auto tileAt = [](const TScreen& s, int x, int y) {
    const uint32_t p = s.At(x, y);
    return static_cast<int>(((p >> 16) & 255) | (((p >> 8) & 255) << 8)) - 1;
  };
  // A tile number can carry only one coordinate, so columns and rows are checked with separate
  // maps.
  for (const bool across : {true, false}) {
    TVantorMap map;
    map.MapWidth = 300;
    map.MapHeight = 200;
    for (int r = 0; r < 200; ++r) {
      for (int c = 0; c < 300; ++c)
        map.TileMap.push_back(static_cast<uint16_t>(8 * (1 + (across ? c : r))));
    }
    // Adds four zero words after the 300 x 200 cells; the map's width and height do not count
    // them.
    map.TileMap.resize(map.TileMap.size() + 4);
    for (int zoom = 1; zoom <= 4; ++zoom) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << (across ? " across" : " down"));
      TScreen s(map, zoom, 7, 5);
      DrawLevelScene(s.draw, map, s.view, g, kModeNumbers);
      // The window pixel where the whole cells end. At zoom 3 the 26 columns reach 624 of 640
      // pixels, and the loop must stop before the strip beyond them.
      const int last =
          across ? s.view.ViewCols() * kCellPixels * zoom : s.view.ViewRows() * 8 * zoom;
      for (int p = 0; p < std::min(last - 1, across ? kViewWidth : kViewHeight); ++p) {
        const TCellPos cell = across ? s.view.CellAt(p, 3) : s.view.CellAt(3, p);
        const int drawn = across ? tileAt(s, p, 3) : tileAt(s, 3, p);
        // ASSERT stops the test at the first wrong pixel instead of reporting hundreds that follow
        // from the same error.
        ASSERT_EQ(across ? cell.col : cell.row, drawn) << p;
      }
    }
  }
  // Past the tiles and left of the window the cells go on.
  const TVantorMap map = MapOfSize(100, 80, 8);
  TScreen s(map, 3, 7, 5);
  EXPECT_EQ(s.view.CellAt(639, 0).col, 7 + 26);
  // Left of and above the window the division rounds down, not toward zero, which would give the
  // origin cell 7, 5 itself.
  EXPECT_EQ(s.view.CellAt(-1, -1), (TCellPos{6, 4}));
  EXPECT_EQ(s.view.CellAt(-24, 0).col, 6);
  // A cell is 640 / 213 * 8, about 24.04, pixels wide here, so -24 still lies in the first cell to
  // the left and -25 in the second.
  EXPECT_EQ(s.view.CellAt(-25, 0).col, 5);
}

TEST(ViewTest, ArrowStepsAndWheelNotchesAreTwoKCellsAtZoomOneOverK) {
  const TVantorMap level = MapOfSize(4000, 100);
  TSoftwareCanvas canvas(640, 480);
  TVirtualDraw draw(canvas);
  TViewport view;
  for (const TZoom z : kZoomSteps) {
    // From zoom 1 down to 1/8 the step stays 16 window pixels: 2 cells of 8 pixels at 1, or 16
    // cells of 1 pixel at 1/8.
    view = TViewport(draw, kViewWidth, kViewHeight, z, level);
    EXPECT_EQ(view.ScrollStep(), 2 * z.parts) << ZoomText(z);
  }
  // Held Right at zoom 1/4 on a wide map: 8 columns a step.
  view = TViewport(draw, kViewWidth, kViewHeight, TZoom{1, 4}, level);
  TScriptedKeyboard keyboard({TPassInput({kKeyRight})});
  TKeyInput keys;
  EXPECT_TRUE(ScrollPass(view, keys, keyboard));
  EXPECT_EQ(view.ViewCol(), 8);
}

// Dragging: the origin follows the pointer by whole cells from where the button went down.
TEST(ViewTest, DraggingPansByWholeCellsAndAPressThatMovesNoCellIsAClick) {
  const TVantorMap level = MapOfSize(512, 256);
  struct TCase {
    const char* what;
    TZoom zoom;
    int col, row;                            // origin when the button goes down at (300, 200)
    std::vector<std::pair<int, int>> moves;  // pointer positions, the last one the release
    int wantCol, wantRow;
    bool click;
  };
  // Distances count from where the button went down, not from the previous move, so fractions of a
  // cell are not lost: 300 - 276 = 24 pixels is 3 cells, whereas separate moves of 10 and 14 would
  // give only 2. Seven pixels either way truncate to 0 cells and count as a click. Once a cell has
  // been crossed, returning to the start is no longer one.
  const TCase cases[] = {
      {"left and up by 3 and 2 cells", {1, 1}, 50, 50, {{290, 195}, {276, 184}}, 53, 52, false},
      {"truncated toward zero", {1, 1}, 50, 50, {{307, 193}}, 50, 50, true},
      {"a drag back past its start", {1, 1}, 50, 50, {{340, 240}, {260, 160}}, 55, 55, false},
      {"back to the start is no click", {1, 1}, 50, 50, {{316, 200}, {300, 200}}, 50, 50, false},
      {"zoom 3: 24-pixel cells", {3, 1}, 50, 50, {{347, 152}}, 49, 52, false},
      {"zoom 1/2: 4-pixel cells", {1, 2}, 50, 50, {{290, 199}}, 52, 50, false},
      {"clamped at 0", {1, 1}, 2, 2, {{400, 300}}, 0, 0, false},
      {"clamped at the far end", {1, 1}, 430, 190, {{100, 100}}, 432, 196, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScreen s(level, c.zoom, c.col, c.row);
    TViewport& view = s.view;
    TDrag drag;
    drag.Begin(view, kButtonLeft, 300, 200);
    EXPECT_TRUE(drag.Active());
    // All positions but the last are moves; writing i + 1 avoids subtracting from an unsigned
    // size.
    for (size_t i = 0; i + 1 < c.moves.size(); ++i)
      drag.MoveTo(view, c.moves[i].first, c.moves[i].second);
    // End applies the release position itself, so a case with a single position still pans, and it
    // returns whether the press was a click.
    EXPECT_EQ(drag.End(view, c.moves.back().first, c.moves.back().second), c.click);
    EXPECT_FALSE(drag.Active());
    EXPECT_EQ(view.ViewCol(), c.wantCol);
    EXPECT_EQ(view.ViewRow(), c.wantRow);
  }
}

}  // namespace
}  // namespace vantor
