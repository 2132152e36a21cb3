#include "app/view.h"

#include <gtest/gtest.h>

#include "draw/virtual_draw.h"
#include "formats/level_map.h"
#include "platform/draw_layer.h"
#include "platform/input.h"
#include "platform/key_repeat.h"

namespace vantor {
namespace {

TVantorMap MapOfSize(uint16_t width, uint16_t height) {
  TVantorMap map;
  map.MapWidth = width;
  map.MapHeight = height;
  return map;
}

TEST(ViewTest, SetZoomSetsVirtualSizeVisibleCellsAndMaximaButNotTheOrigin) {
  struct TCase {
    uint8_t zoom;
    double scaleX, scaleY;
    int cols, rows;
  };
  const TCase cases[] = {
      {1, 1.0, 1.0, 80, 60},
      {2, 2.0, 2.0, 40, 30},
      {3, 640.0 / 213, 3.0, 26, 20},  // 213 x 160 virtual pixels
      {4, 4.0, 4.0, 20, 15},
  };
  const TVantorMap big = MapOfSize(64, 512);
  const TVantorMap small = MapOfSize(10, 7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(int{c.zoom});
    TSoftwareCanvas canvas(kViewWidth, kViewHeight);
    TVirtualDraw draw(canvas);
    TViewState view;
    view.ViewCol = 300;
    view.ViewRow = -5;
    SetZoom(draw, view, c.zoom, big);
    EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), c.scaleX);
    EXPECT_DOUBLE_EQ(draw.VirtualScaleY(), c.scaleY);
    EXPECT_FLOAT_EQ(canvas.ScaleX(), static_cast<float>(c.scaleX));
    EXPECT_EQ(view.ViewCols, c.cols);
    EXPECT_EQ(view.ViewRows, c.rows);
    EXPECT_EQ(view.MaxViewCol, std::max(64 - c.cols, 0));
    EXPECT_EQ(view.MaxViewRow, 512 - c.rows);
    EXPECT_EQ(view.ViewCol, 300);
    EXPECT_EQ(view.ViewRow, -5);
    // A map smaller than the view cannot scroll.
    SetZoom(draw, view, c.zoom, small);
    EXPECT_EQ(view.MaxViewCol, 0);
    EXPECT_EQ(view.MaxViewRow, 0);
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
    TViewState view;
    view.ViewCol = c.col;
    view.ViewRow = c.row;
    view.MaxViewCol = c.maxCol;
    view.MaxViewRow = c.maxRow;
    ClampView(view);
    EXPECT_EQ(view.ViewCol, c.wantCol);
    EXPECT_EQ(view.ViewRow, c.wantRow);
  }
}

TEST(ViewTest, EachArrowStepsTwoCellsWithItsOwnRepetition) {
  // Pass 0: Right and Down; passes 1-4: Right only; pass 5: Left and Right together.
  std::vector<TPassInput> passes(6);
  passes[0].down = {kKeyRight, kKeyDown};
  for (int i = 1; i <= 4; ++i) passes[static_cast<size_t>(i)].down = {kKeyRight};
  passes[5].down = {kKeyLeft, kKeyRight};
  TScriptedKeyboard keyboard(passes);
  TKeyRepeat repeat;
  TViewState view;
  struct TAfter {
    bool acted;
    int col, row;
  };
  const TAfter after[] = {{true, 2, 2},  {false, 2, 2}, {false, 2, 2},
                          {false, 2, 2}, {true, 4, 2},  {true, 4, 2}};
  for (const TAfter& a : after) {
    SCOPED_TRACE(keyboard.Pass());
    EXPECT_EQ(ScrollView(view, repeat, keyboard), a.acted);
    EXPECT_EQ(view.ViewCol, a.col);
    EXPECT_EQ(view.ViewRow, a.row);
    keyboard.CloseRequested();  // ends the pass
  }
}

}  // namespace
}  // namespace vantor
