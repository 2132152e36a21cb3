#include "platform/atlas_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace vantor {
namespace {

struct TRect {
  int x, y, w, h;
};

bool Overlap(const TRect& a, const TRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every cell with its border lies on its page's block and on no other cell.
TEST(AtlasLayout, CellsWithTheirBordersFitTheirPagesWithoutOverlapping) {
  struct TCase {
    int cellW, cellH, count, maxW, maxH;
    int pages;
  };
  const TCase cases[] = {
      {8, 8, 2000, 4096, 4096, 1},  // the solid tiles
      {8, 16, 256, 4096, 4096, 1},  // a font
      {8, 8, 2000, 100, 100, 20},   // 100 cells of 10 x 10 to a page
      {40, 30, 1, 42, 32, 1},       // a cell just fits
      {300, 10, 7, 1000, 1000, 1},  // wide cells: three to a row
      {8, 8, 5, 10, 10, 5},         // one cell a page
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellW << "x" << c.cellH << " x" << c.count << " on "
                                    << c.maxW << "x" << c.maxH);
    const TAtlasLayout layout = LayoutAtlas(c.cellW, c.cellH, c.count, c.maxW, c.maxH);
    ASSERT_EQ(layout.pageCount, c.pages);
    std::vector<std::vector<TRect>> placed(static_cast<size_t>(layout.pageCount));
    for (int i = 0; i < c.count; ++i) {
      const int page = layout.CellPage(i);
      ASSERT_GE(page, 0);
      ASSERT_LT(page, layout.pageCount);
      int x = 0, y = 0, w = 0, h = 0;
      layout.CellTexel(i, x, y);
      layout.PageSize(page, w, h);
      ASSERT_LE(w, c.maxW);
      ASSERT_LE(h, c.maxH);
      const TRect withBorder{x - 1, y - 1, c.cellW + 2, c.cellH + 2};
      ASSERT_GE(withBorder.x, 0);
      ASSERT_GE(withBorder.y, 0);
      ASSERT_LE(withBorder.x + withBorder.w, w) << "cell " << i;
      ASSERT_LE(withBorder.y + withBorder.h, h) << "cell " << i;
      for (const TRect& other : placed[static_cast<size_t>(page)]) {
        ASSERT_FALSE(Overlap(withBorder, other)) << "cell " << i;
      }
      placed[static_cast<size_t>(page)].push_back(withBorder);
    }
  }
}

TEST(AtlasLayout, NothingToLayOutOrACellTooLargeGivesNoPages) {
  EXPECT_EQ(LayoutAtlas(8, 8, 0, 4096, 4096).pageCount, 0);
  EXPECT_EQ(LayoutAtlas(0, 8, 4, 4096, 4096).pageCount, 0);
  EXPECT_EQ(LayoutAtlas(8, -1, 4, 4096, 4096).pageCount, 0);
  // The border needs two more texels than the cell.
  EXPECT_EQ(LayoutAtlas(41, 30, 1, 42, 32).pageCount, 0);
  EXPECT_EQ(LayoutAtlas(40, 31, 1, 42, 32).pageCount, 0);
}

// Cell i's texel (x, y) is opaque with red i, green x, blue y; the border repeats the edge
// texels and the space between cells stays transparent.
TEST(AtlasLayout, PageTexelsHoldEachCellAndABorderThatRepeatsItsEdges) {
  constexpr int kW = 3, kH = 2, kCount = 5;
  const TAtlasLayout layout = LayoutAtlas(kW, kH, kCount, 64, 64);
  ASSERT_EQ(layout.pageCount, 1);
  std::vector<uint8_t> texels;
  int w = 0, h = 0;
  const TCellWriter write = [](int index, uint8_t* dest, int pitch) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        uint8_t* d = dest + y * pitch + x * 4;
        d[0] = static_cast<uint8_t>(index);
        d[1] = static_cast<uint8_t>(x);
        d[2] = static_cast<uint8_t>(y);
        d[3] = 255;
      }
    }
  };
  const int pitch = FillAtlasPage(layout, 0, write, w, h, texels);
  ASSERT_EQ(pitch, w * 4);
  ASSERT_EQ(texels.size(), static_cast<size_t>(pitch) * h);
  auto at = [&](int x, int y) { return texels.data() + static_cast<size_t>(y) * pitch + x * 4; };
  std::set<std::pair<int, int>> covered;
  for (int i = 0; i < kCount; ++i) {
    int cx = 0, cy = 0;
    layout.CellTexel(i, cx, cy);
    for (int y = -1; y <= kH; ++y) {
      for (int x = -1; x <= kW; ++x) {
        const int sx = std::clamp(x, 0, kW - 1), sy = std::clamp(y, 0, kH - 1);
        const uint8_t* t = at(cx + x, cy + y);
        EXPECT_EQ(t[0], i);
        EXPECT_EQ(t[1], sx) << "cell " << i << " at " << x << "," << y;
        EXPECT_EQ(t[2], sy) << "cell " << i << " at " << x << "," << y;
        EXPECT_EQ(t[3], 255);
        covered.insert({cx + x, cy + y});
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (covered.count({x, y}) == 0) {
        EXPECT_EQ(at(x, y)[3], 0) << x << "," << y;
      }
    }
  }
}

TEST(AtlasLayout, TheLastPageHoldsOnlyTheRowsItNeeds) {
  // 10 x 10 texels a cell, 3 x 3 cells a page: 10 cells are 9 + 1.
  const TAtlasLayout layout = LayoutAtlas(8, 8, 10, 30, 30);
  ASSERT_EQ(layout.pageCount, 2);
  std::vector<uint8_t> texels;
  int w = 0, h = 0;
  FillAtlasPage(
      layout, 1, [](int, uint8_t*, int) {}, w, h, texels);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 10);
}

// Blocks go side by side until a shelf is full, then on a new shelf below the tallest; a
// block that does not fit is refused and none overlaps another.
TEST(ShelfPacker, PlacesBlocksInShelvesAndRefusesWhatDoesNotFit) {
  TShelfPacker packer(100, 50);
  struct TStep {
    int w, h;
    bool placed;
    int x, y;
  };
  const TStep steps[] = {
      {60, 20, true, 0, 0},  {40, 10, true, 60, 0},  // the first shelf, 20 high
      {30, 25, true, 0, 20},                         // a new shelf, 25 high
      {80, 5, true, 0, 45},                          // beside it 30 + 80 > 100: the last shelf
      {10, 1, true, 80, 45}, {30, 1, false, 0, 0},   // the page is full across and down
      {101, 1, false, 0, 0}, {10, 51, false, 0, 0},  // larger than the page
      {0, 5, false, 0, 0},
  };
  std::vector<TRect> placed;
  for (const TStep& s : steps) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    int x = -1, y = -1;
    ASSERT_EQ(packer.Place(s.w, s.h, x, y), s.placed);
    if (!s.placed) continue;
    EXPECT_EQ(x, s.x);
    EXPECT_EQ(y, s.y);
    const TRect r{x, y, s.w, s.h};
    for (const TRect& other : placed) EXPECT_FALSE(Overlap(r, other));
    placed.push_back(r);
  }
}

TEST(ShelfPacker, FillsAPageWithEqualBlocksExactly) {
  TShelfPacker packer(64, 64);
  int x = 0, y = 0;
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(packer.Place(16, 16, x, y)) << "block " << i;
    EXPECT_EQ(x % 16, 0);
    EXPECT_EQ(y % 16, 0);
    EXPECT_TRUE(seen.insert({x, y}).second);
  }
  EXPECT_FALSE(packer.Place(16, 16, x, y));
}

// A grown page keeps its blocks where they are and takes the next ones in the room it gained:
// first beside the shelf being filled, then below.
TEST(ShelfPacker, AGrownPageKeepsItsBlocksAndFillsTheNewRoom) {
  TShelfPacker packer(32, 32);
  int x = 0, y = 0;
  ASSERT_TRUE(packer.Place(20, 20, x, y));
  ASSERT_FALSE(packer.Place(20, 20, x, y));
  packer.Grow(64, 64);
  EXPECT_EQ(packer.Width(), 64);
  ASSERT_TRUE(packer.Place(20, 20, x, y));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(packer.Place(30, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 20);
  packer.Grow(16, 16);  // never smaller
  EXPECT_EQ(packer.Height(), 64);
}

// Blocks of many sizes on a skyline page that grows as the renderer grows its shared pages:
// none overlaps another or leaves the page, and each growth's room is used: a block too tall
// for what is left under the skyline goes into the strip gained across, at its top.
TEST(SkylinePacker, PlacesBlocksWithoutOverlapAndUsesTheRoomAPageGains) {
  TSkylinePacker packer(64, 64);
  std::vector<TRect> placed;
  const auto place = [&](int w, int h) {
    int x = -1, y = -1;
    if (!packer.Place(w, h, x, y)) return false;
    const TRect r{x, y, w, h};
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, packer.Width());
    EXPECT_LE(y + h, packer.Height());
    for (const TRect& other : placed) EXPECT_FALSE(Overlap(r, other)) << x << "," << y;
    placed.push_back(r);
    return true;
  };
  ASSERT_TRUE(place(40, 40));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(place(10 + i % 3 * 4, 6 + i % 2 * 5)) << i;
  // Too tall for what the skyline leaves: refused, and nothing changes.
  ASSERT_FALSE(place(30, 50));
  ASSERT_TRUE(place(8, 8));
  packer.Grow(128, 64);
  int x = -1, y = -1;
  ASSERT_TRUE(packer.Place(30, 50, x, y));
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 0);
  placed.push_back({x, y, 30, 50});
  packer.Grow(128, 128);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(place(12, 9)) << i;
  packer.Grow(16, 16);  // never smaller
  EXPECT_EQ(packer.Width(), 128);
  EXPECT_EQ(packer.Height(), 128);
}

TEST(SharedPageSize, GrowsOneSideAtATimeUntilEveryBlockFitsOnAFreshPage) {
  struct TCase {
    const char* what;
    std::vector<TBlockSize> blocks;
    int mostW, mostH;
    int w, h;
  };
  const auto many = [](int n, int w, int h) { return std::vector<TBlockSize>(n, {w, h}); };
  const TCase cases[] = {
      {"nothing", {}, 2048, 2048, 256, 256},
      // Pages as tall as their blocks reach, in whole steps of 64 rows.
      {"one small block", {{100, 50}}, 2048, 2048, 256, 64},
      {"a first block wider than the start", {{300, 40}}, 2048, 2048, 512, 64},
      {"a first block taller than the start", {{40, 300}}, 2048, 2048, 256, 320},
      {"16 fill the start", many(16, 60, 60), 2048, 2048, 256, 256},
      {"17 take a page grown across", many(17, 60, 60), 2048, 2048, 512, 192},
      {"33 take one grown down as well", many(33, 60, 60), 2048, 2048, 512, 320},
      {"more than the largest page holds", many(10, 200, 200), 256, 256, 256, 256},
      {"a block larger than the page is left out", {{3000, 10}, {10, 10}}, 2048, 2048, 256, 64},
      {"the largest page is smaller than the start", {{10, 10}}, 128, 64, 128, 64},
  };
  for (const TCase& c : cases) {
    int w = 0, h = 0;
    SharedPageSizeFor(c.blocks, 256, c.mostW, c.mostH, w, h);
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
  // The page that size gives takes the blocks in their order, as the renderer places them.
  const std::vector<TBlockSize> mixed = {{200, 30}, {90, 90},  {40, 120}, {150, 60},
                                         {90, 90},  {250, 20}, {64, 64},  {30, 200}};
  int w = 0, h = 0;
  SharedPageSizeFor(mixed, 256, 2048, 2048, w, h);
  TSkylinePacker page(w, h);
  for (const TBlockSize& b : mixed) {
    int x = 0, y = 0;
    EXPECT_TRUE(page.Place(b.w, b.h, x, y)) << b.w << " x " << b.h << " on " << w << " x " << h;
  }
  int grownW = 0, grownH = 0;
  GrownPageSize(256, 256, 2048, 2048, grownW, grownH);
  EXPECT_EQ(grownW, 512);
  EXPECT_EQ(grownH, 256);
  GrownPageSize(2048, 1024, 2048, 2048, grownW, grownH);
  EXPECT_EQ(grownW, 2048);
  EXPECT_EQ(grownH, 2048);
  GrownPageSize(2048, 2048, 2048, 2048, grownW, grownH);
  EXPECT_EQ(grownW, 2048);
  EXPECT_EQ(grownH, 2048);
}

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kPage = 16 * kMiB;

// After frame 10: which atlases go, by index.
TEST(AtlasRelease, LetsGoOfUnusedAtlasesBeyondTheSpareAndOfSparseOldPages) {
  struct TCase {
    const char* name;
    std::vector<TAtlasUse> atlases;
    int pages;
    std::vector<size_t> released;
  };
  const TCase cases[] = {
      {"everything drawn in the frame stays, however large",
       {{300 * kMiB, 10, -1}, {12 * kMiB, 10, 0}},
       1,
       {}},
      {"unused ones within the spare stay",
       {{4 * kMiB, 9, -1}, {4 * kMiB, 3, -1}, {kMiB, 10, -1}},
       0,
       {}},
      {"beyond the spare the least recently used go first",
       {{4 * kMiB, 5, -1}, {4 * kMiB, 9, -1}, {4 * kMiB, 7, -1}, {kMiB, 10, -1}},
       0,
       {0}},
      {"an unused atlas larger than the spare goes", {{9 * kMiB, 9, -1}, {kMiB, 8, -1}}, 0, {0, 1}},
      {"an old page filled to less than a quarter is emptied, drawn atlases too",
       {{kMiB, 10, 0}, {2 * kMiB, 10, 0}, {kMiB, 10, 1}},
       2,
       {0, 1}},
      {"the newest page stays however sparse, and an old page a quarter full",
       {{4 * kMiB, 10, 0}, {kMiB, 10, 1}},
       2,
       {}},
      {"what goes beyond the spare leaves its page sparse",
       {{10 * kMiB, 2, 0}, {kMiB, 10, 0}, {kMiB, 10, 1}},
       2,
       {0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AtlasesToRelease(c.atlases, 10, c.pages, kPage, kSpareAtlasBytes), c.released);
  }
}

// Pages of their own sizes are each measured against their own: a small page that its kept
// atlases fill stays, a large one they fill to less than a quarter is emptied.
TEST(AtlasRelease, PagesOfTheirOwnSizesAreMeasuredAgainstTheirOwn) {
  const std::vector<TAtlasUse> atlases = {{kMiB / 2, 10, 0}, {2 * kMiB, 10, 1}, {kMiB, 10, 2}};
  EXPECT_EQ(AtlasesToRelease(atlases, 10, {kMiB, kPage, kPage}, kSpareAtlasBytes),
            (std::vector<size_t>{1}));
  EXPECT_EQ(AtlasesToRelease(atlases, 10, 3, kPage, kSpareAtlasBytes), (std::vector<size_t>{0, 1}));
}

// The renderer's bookkeeping over a zoom flood: every frame draws the font and the tiles,
// made on the first frame, and a new picture of the level's cells (each zoom makes new tile
// blocks), and some of the actors, which scroll in and out of view. Atlases go on shared
// pages as the renderer places them; what AtlasesToRelease names goes, and so do pages left
// empty. The pages held stay few however long the flood goes on.
TEST(AtlasRelease, AZoomFloodHoldsAFewPagesAndTheSpare) {
  constexpr int kSide = 2048;
  struct TPage {
    TShelfPacker shelves{kSide, kSide};
  };
  struct TAtlas {
    TAtlasUse use;
    std::shared_ptr<TPage> page;
  };
  std::map<int, TAtlas> atlases;  // by image id
  std::vector<std::shared_ptr<TPage>> pages;
  const auto draw = [&](int id, int w, int h, uint64_t frame) {
    auto it = atlases.find(id);
    if (it == atlases.end()) {
      int x = 0, y = 0;
      if (pages.empty() || !pages.back()->shelves.Place(w, h, x, y)) {
        pages.push_back(std::make_shared<TPage>());
        ASSERT_TRUE(pages.back()->shelves.Place(w, h, x, y));
      }
      it = atlases.emplace(id, TAtlas{{int64_t{w} * h * 4, frame, 0}, pages.back()}).first;
    }
    it->second.use.lastUsedFrame = frame;
  };
  constexpr int kFont = 1, kTiles = 2, kFirstActor = 10, kActors = 40, kFirstBlocks = 1000;
  size_t mostPages = 0;
  for (uint64_t frame = 0; frame < 3000; ++frame) {
    draw(kFont, 1026, 90, frame);
    draw(kTiles, 400, 500, frame);
    // The blocks of 1/2, 1/4 and 1/8 in turn.
    const int side = 1024 >> (frame % 3);
    draw(kFirstBlocks + static_cast<int>(frame), side, side / 2, frame);
    for (int a = 0; a < 10; ++a)
      draw(kFirstActor + static_cast<int>((frame + a) % kActors), 34, 50, frame);
    if (HasFatalFailure()) return;

    std::vector<int> ids;
    std::vector<TAtlasUse> uses;
    for (auto& [id, atlas] : atlases) {
      const auto page = std::find(pages.begin(), pages.end(), atlas.page);
      atlas.use.page = static_cast<int>(page - pages.begin());
      ids.push_back(id);
      uses.push_back(atlas.use);
    }
    for (const size_t i : AtlasesToRelease(uses, frame, static_cast<int>(pages.size()),
                                           int64_t{kSide} * kSide * 4, kSpareAtlasBytes)) {
      atlases.erase(ids[i]);
    }
    std::erase_if(pages, [](const std::shared_ptr<TPage>& p) { return p.use_count() == 1; });
    mostPages = std::max(mostPages, pages.size());
    int64_t unused = 0;
    for (const auto& [id, atlas] : atlases) {
      if (atlas.use.lastUsedFrame < frame) unused += atlas.use.bytes;
    }
    ASSERT_LE(unused, kSpareAtlasBytes) << "frame " << frame;
  }
  EXPECT_LE(mostPages, 3u);
}

}  // namespace
}  // namespace vantor
