#include "app/cell_query.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/draw_pass.h"
#include "graphics/level_graphics.h"
#include "platform/image.h"

namespace vantor {
namespace {

constexpr uint32_t kOpaque = Argb(255, 200, 100, 50);

// An image of w x h with handle (hx, hy) whose pixel (x, y) has alpha alpha(x, y).
template <typename Alpha>
TImagePtr Picture(int w, int h, int hx, int hy, Alpha alpha) {
  TPixmap pixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      pixmap.WritePixel(x, y, (kOpaque & 0xFFFFFF) | (static_cast<uint32_t>(alpha(x, y)) << 24));
    }
  }
  TImagePtr image = ImageFromPixmap(pixmap);
  image->SetHandle(hx, hy);
  return image;
}

std::unique_ptr<TLevelGraphics> Graphics() {
  auto g = std::make_unique<TLevelGraphics>();
  TPixmap sheet(8, 8 * kActorTypes);
  for (int y = 0; y < sheet.Height(); ++y) {
    for (int x = 0; x < 8; ++x) sheet.WritePixel(x, y, kOpaque);
  }
  g->placeholders = LoadImageFrames(sheet, 8, 8, 0, kActorTypes);
  // 16 x 8 standing on its cell from 4 pixels left of it; texel column 1 transparent.
  g->actorImages[7] = Picture(16, 8, 4, 8, [](int x, int) { return x == 1 ? 0 : 255; });
  // 24 x 8 from the cell on; its middle 8 columns transparent.
  g->actorImages[9] = Picture(24, 8, 0, 0, [](int x, int) { return x >= 8 && x < 16 ? 0 : 255; });
  // 9 x 9: only its last pixel drawn, which lies in the next cell across and down.
  g->actorImages[10] = Picture(9, 9, 0, 0, [](int x, int y) { return x == 8 && y == 8 ? 255 : 0; });
  // 8 x 16: alpha 127 in the top cell, 128 in the bottom one.
  g->actorImages[11] = Picture(8, 16, 0, 0, [](int, int y) { return y < 8 ? 127 : 128; });
  // 32 x 8 reaching 24 pixels left of its cell.
  g->actorImages[12] = Picture(32, 8, 24, 0, [](int, int) { return 255; });
  return g;
}

// 32 x 16 cells; cell (x, y) holds 8 * (x + 32 y).
TVantorMap Level() {
  TVantorMap map;
  map.MapWidth = 32;
  map.MapHeight = 16;
  for (int i = 0; i < 32 * 16; ++i) map.TileMap.push_back(static_cast<uint16_t>(8 * i));
  map.TileMap.resize(map.TileMap.size() + 4);
  map.Actors = {
      {7, 5, 5},     // 0: drawn over (4..6, 4), not on its own cell
      {9, 10, 3},    // 1: on (10, 3) and (12, 3); (11, 3) is transparent
      {10, 2, 2},    // 2: one pixel, in (3, 3)
      {11, 20, 10},  // 3: alpha 127 on (20, 10), 128 on (20, 11)
      {305, 0, 0},   // 4: no slot; a number, counted only where placed
      {12, 33, 0},   // 5: placed outside the map, drawn over (30, 0) and (31, 0)
      {3, 6, 4},     // 6: a placeholder cell
      {7, 6, 5},     // 7: drawn over (5..7, 4), after 0 and 6
      {3, 31, 15},   // 8: the last cell
      {7, 0, 1},     // 9: reaches left of the map; drawn over (0, 0)
  };
  return map;
}

TEST(CellQueryTest, PlacedAndOverListsFollowTheDrawnPictures) {
  const TVantorMap level = Level();
  const auto graphics = Graphics();
  auto noSheet = Graphics();
  noSheet->placeholders.reset();
  struct TCase {
    uint8_t mode;
    bool sheet;
    int col, row;
    std::vector<size_t> placed, over;
  };
  const TCase cases[] = {
      {kModeSprites, true, 5, 5, {0}, {}},
      {kModeSprites, true, 4, 4, {}, {0}},
      {kModeSprites, true, 5, 4, {}, {0, 7}},
      {kModeSprites, true, 6, 4, {6}, {0, 7}},
      {kModeSprites, true, 7, 4, {}, {7}},
      {kModeSprites, true, 8, 4, {}, {}},
      {kModeSprites, true, 10, 3, {1}, {}},
      {kModeSprites, true, 11, 3, {}, {}},
      {kModeSprites, true, 12, 3, {}, {1}},
      {kModeSprites, true, 2, 2, {2}, {}},
      {kModeSprites, true, 3, 3, {}, {2}},
      {kModeSprites, true, 3, 2, {}, {}},
      {kModeSprites, true, 2, 3, {}, {}},
      {kModeSprites, true, 20, 11, {}, {3}},
      {kModeSprites, true, 0, 0, {4}, {9}},
      {kModeSprites, true, 1, 0, {}, {9}},
      {kModeSprites, true, 2, 0, {}, {}},
      {kModeSprites, true, 29, 0, {}, {}},
      {kModeSprites, true, 30, 0, {}, {5}},
      {kModeSprites, true, 31, 0, {}, {5}},
      {kModeSprites, true, 31, 15, {8}, {}},
      // Numbers and placeholder cells lie only where they are placed.
      {kModeNumbers, true, 4, 4, {}, {}},
      {kModeNumbers, true, 6, 4, {6}, {}},
      {kModePlaceholders, true, 5, 4, {}, {}},
      {kModePlaceholders, true, 12, 3, {}, {}},
      {kModePlaceholders, true, 10, 3, {1}, {}},
      {kModeSprites, false, 4, 4, {}, {}},
      {kModeSprites, false, 30, 0, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int{c.mode} << " sheet " << c.sheet << " cell "
                                      << c.col << "," << c.row);
    const auto cell = CellContents(level, c.sheet ? *graphics : *noSheet, c.mode, c.col, c.row);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->word, 8 * (c.col + 32 * c.row));
    EXPECT_EQ(cell->placed, c.placed);
    EXPECT_EQ(cell->over, c.over);
  }
}

TEST(CellQueryTest, FirstIsPlacedBeforeOverAndTopIsLastInFileOrder) {
  const TVantorMap level = Level();
  const auto graphics = Graphics();
  const auto crowded = CellContents(level, *graphics, kModeSprites, 6, 4);
  ASSERT_TRUE(crowded.has_value());
  EXPECT_EQ(crowded->First(), 6u);
  EXPECT_EQ(crowded->Top(), 7u);
  const auto overOnly = CellContents(level, *graphics, kModeSprites, 5, 4);
  EXPECT_EQ(overOnly->First(), 0u);
  EXPECT_EQ(overOnly->Top(), 7u);
  const auto placedUnderOver = CellContents(level, *graphics, kModeSprites, 0, 0);
  EXPECT_EQ(placedUnderOver->First(), 4u);
  EXPECT_EQ(placedUnderOver->Top(), 9u);
  const auto empty = CellContents(level, *graphics, kModeSprites, 8, 4);
  EXPECT_FALSE(empty->First().has_value());
  EXPECT_FALSE(empty->Top().has_value());
}

TEST(CellQueryTest, CellsOutsideTheMapOrItsWholeRowsHaveNoContents) {
  TVantorMap level = Level();
  // Five cells of an incomplete row after the 16 whole ones.
  level.TileMap.resize(32 * 16 + 5 + 4);
  const auto graphics = Graphics();
  struct TCase {
    int64_t col, row;
    bool inside;
  };
  for (const TCase& c : {TCase{0, 0, true}, TCase{31, 15, true}, TCase{32, 0, false},
                         TCase{0, 16, false}, TCase{-1, 0, false}, TCase{0, -1, false},
                         TCase{2, 16, false}, TCase{int64_t{1} << 40, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
    EXPECT_EQ(CellInMap(level, c.col, c.row), c.inside);
  }
  EXPECT_FALSE(CellContents(level, *graphics, kModeSprites, 32, 0).has_value());
  // A map whose TileMap is shorter than its rows claim (not one the loader makes) is not read
  // past its end.
  level.TileMap.resize(40);
  EXPECT_FALSE(CellContents(level, *graphics, kModeSprites, 10, 1).has_value());
}

TEST(CellQueryTest, CensusCountsEachTypeAscendingWithItsFirstPlacement) {
  const TVantorMap level = Level();
  const std::vector<TTypeCount> census = Census(level);
  struct TRow {
    uint16_t type;
    size_t count;
    uint16_t x, y;
  };
  const TRow expected[] = {{3, 2, 6, 4},    {7, 3, 5, 5},   {9, 1, 10, 3}, {10, 1, 2, 2},
                           {11, 1, 20, 10}, {12, 1, 33, 0}, {305, 1, 0, 0}};
  ASSERT_EQ(census.size(), std::size(expected));
  for (size_t i = 0; i < census.size(); ++i) {
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(census[i].type, expected[i].type);
    EXPECT_EQ(census[i].count, expected[i].count);
    EXPECT_EQ(census[i].first.PosX, expected[i].x);
    EXPECT_EQ(census[i].first.PosY, expected[i].y);
  }
  EXPECT_EQ(CountType(level, 7), 3u);
  EXPECT_EQ(CountType(level, 8), 0u);
  EXPECT_TRUE(Census(TVantorMap{}).empty());
}

}  // namespace
}  // namespace vantor
