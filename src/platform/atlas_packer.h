// The layout of texture atlases, apart from any graphics library: equal cells of an image on
// one or more pages with a one-texel border around each cell, the texels of a page, shelf
// packing of blocks onto a large shared page, and which atlases a renderer lets go of.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantor {

// Writes cell `index` as RGBA into `dest` (cellW x cellH texels, `pitch` bytes a row).
using TCellWriter = std::function<void(int index, uint8_t* dest, int pitch)>;

// Equal cells of cellW x cellH texels in rows of `columns`, `cellsPerPage` to a page. Each
// cell takes (cellW + 2) x (cellH + 2) texels: its border repeats its edge texels, so that
// sampling never reaches a neighbouring cell.
struct TAtlasLayout {
  int cellW = 0, cellH = 0, count = 0;
  int columns = 0, cellsPerPage = 0, pageCount = 0;

  int PitchW() const { return cellW + 2; }
  int PitchH() const { return cellH + 2; }
  // The page of cell `index` and its top-left texel (inside the border) on that page's block.
  int CellPage(int index) const { return index / cellsPerPage; }
  void CellTexel(int index, int& x, int& y) const {
    const int slot = index % cellsPerPage;
    x = (slot % columns) * PitchW() + 1;
    y = (slot / columns) * PitchH() + 1;
  }
  // The size of page `page`'s block: whole rows of cells, the last page as many as it holds.
  void PageSize(int page, int& w, int& h) const;
};

// Roughly square pages of at most maxW x maxH texels; pageCount 0 when a cell with its border
// does not fit on such a page or there is nothing to lay out.
TAtlasLayout LayoutAtlas(int cellW, int cellH, int count, int maxW, int maxH);

// The RGBA texels of page `page`, cells and borders (everything else transparent black), into
// `texels`; sets the block's size and returns its pitch in bytes.
int FillAtlasPage(const TAtlasLayout& layout, int page, const TCellWriter& write, int& w, int& h,
                  std::vector<uint8_t>& texels);

// Blocks placed left to right in shelves, a new shelf below the tallest block of the last one
// when a block does not fit beside it.
class TShelfPacker {
 public:
  TShelfPacker(int width, int height) : width_(width), height_(height) {}

  // Reserves a bw x bh block; false when the page has no room left for it.
  bool Place(int bw, int bh, int& x, int& y);

  // Makes the page larger (never smaller); the blocks placed stay where they are.
  void Grow(int width, int height) {
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;  // the shelf being filled
};

// Blocks placed bottom-left on a skyline: each where its top comes out lowest (then leftmost),
// resting on the blocks below it. A page that grows across gains a strip of its full height
// at the right, which the next blocks fill from the top; one that grows down gains room
// under the whole skyline.
class TSkylinePacker {
 public:
  TSkylinePacker(int width, int height) : width_(width), height_(height) {
    skyline_.push_back({0, 0, width});
  }

  // Reserves a bw x bh block; false, with nothing changed, when the page has no room for it.
  bool Place(int bw, int bh, int& x, int& y);
  // Makes the page larger (never smaller); the blocks placed stay where they are.
  void Grow(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct TSegment {
    int x, y, width;  // [x, x + width) is covered up to y
  };
  int width_, height_;
  std::vector<TSegment> skyline_;  // left to right, covering [0, width_)
};

// The size of a shared page grown once from w x h: one side doubled, the shorter (across when
// they are equal), up to mostW x mostH; w x h itself when neither side can grow.
void GrownPageSize(int w, int h, int mostW, int mostH, int& grownW, int& grownH);

// The size of a page of at most mostW x mostH that starts at `first` x `first` (or as much more
// as the first block needs), grows by GrownPageSize, and takes `blocks` (width, height) in
// their order on a skyline from empty: the first size in that sequence on which they all fit,
// or the largest; then no taller than the blocks reach, rounded up to kSharedPageRows, when
// they fit on that too. Blocks larger than the page are left out of the count.
struct TBlockSize {
  int w = 0, h = 0;
};
inline constexpr int kSharedPageRows = 64;
void SharedPageSizeFor(const std::vector<TBlockSize>& blocks, int first, int mostW, int mostH,
                       int& w, int& h);

// What a renderer knows of one of its atlases when a frame has been shown.
struct TAtlasUse {
  int64_t bytes = 0;           // its texels (on textures of its own, or its block of a page)
  uint64_t lastUsedFrame = 0;  // the last frame drawn from it
  int page = -1;               // its shared page, 0 the oldest; -1 for textures of its own
};

// The texels an atlas no frame draws from may hold, at most, before the least recently used
// ones are let go: enough to keep a few images that scroll in and out of view.
inline constexpr int64_t kSpareAtlasBytes = int64_t{8} * 1024 * 1024;

// The indices into `atlases` of those to let go of once frame `shown` is on the screen:
// the ones frame `shown` did not draw from, least recently used first, until the rest of
// them take at most `spareBytes`; and every atlas on a shared page other than the newest
// (the last of `pageCount`) that the kept ones fill to less than a quarter, so that such a
// page is freed and its atlases, made again when next drawn, go on the newest one. What
// is kept is then what the frame needs and `spareBytes`, on at most 1 + 4 x their bytes /
// `pageBytes` pages.
std::vector<size_t> AtlasesToRelease(const std::vector<TAtlasUse>& atlases, uint64_t shown,
                                     int pageCount, int64_t pageBytes, int64_t spareBytes);
// The same with pages of their own sizes: pageBytes[p] for page p, the last the newest.
std::vector<size_t> AtlasesToRelease(const std::vector<TAtlasUse>& atlases, uint64_t shown,
                                     const std::vector<int64_t>& pageBytes, int64_t spareBytes);

}  // namespace vantor
