/*
 * Arranges pictures on texture pages and decides which atlases to give up. Equal cells go through
 * LayoutAtlas, whose grid FillAtlasPage then uses to write one page of texels at a time. Blocks of
 * mixed sizes go through a packer instead, either by shelves or by a skyline, and
 * SharedPageSizeFor tries a skyline on ever larger pages to choose a size. AtlasesToRelease works
 * on usage figures alone and returns indices, leaving the release itself to its caller.
 */
#include "platform/atlas_packer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantor {

// The last page may have fewer rows but keeps the full width: with 10 cells, 8 per page and 4
// columns, page 1 holds 2 cells and is one row high. The layout must have columns above zero.
void TAtlasLayout::PageSize(int page, int& w, int& h) const {
  const int first = page * cellsPerPage;
  const int cells = std::clamp(count - first, 0, cellsPerPage);
  const int rows = (cells + columns - 1) / columns;
  w = columns * PitchW();
  h = rows * PitchH();
}

TAtlasLayout LayoutAtlas(int cellW, int cellH, int count, int maxW, int maxH) {
  TAtlasLayout layout;
  layout.cellW = cellW;
  layout.cellH = cellH;
  layout.count = count;
  // Such input returns a layout with just the cell size and count filled in, before any division
  // by a pitch.
  if (cellW <= 0 || cellH <= 0 || count <= 0 || cellW + 2 > maxW || cellH + 2 > maxH) {
    return layout;
  }
  const int pitchW = layout.PitchW();
  const int pitchH = layout.PitchH();
  // Roughly square pages.
  const auto square = static_cast<int>(
      std::ceil(std::sqrt(static_cast<double>(count) * pitchH / static_cast<double>(pitchW))));
  // A square page needs columns * pitchW = rows * pitchH, hence the root of count * pitchH /
  // pitchW. For 10 cells of pitch 10 x 10 that is 3.2, rounded up to 4 columns; a maxH of 20 then
  // allows 2 rows, so 8 cells per page and 2 pages.
  layout.columns = std::clamp(square, 1, std::min(count, maxW / pitchW));
  const int rowsPerPage = maxH / pitchH;
  layout.cellsPerPage = layout.columns * rowsPerPage;
  layout.pageCount = (count + layout.cellsPerPage - 1) / layout.cellsPerPage;
  return layout;
}

int FillAtlasPage(const TAtlasLayout& layout, int page, const TCellWriter& write, int& w, int& h,
                  std::vector<uint8_t>& texels) {
  const int pitchW = layout.PitchW();
  const int pitchH = layout.PitchH();
  const int first = page * layout.cellsPerPage;
  const int cells = std::clamp(layout.count - first, 0, layout.cellsPerPage);
  layout.PageSize(page, w, h);
  const int pitch = w * 4;
  // Clearing first leaves unused places in the last row transparent.
  texels.assign(static_cast<size_t>(pitch) * h, 0);
  for (int c = 0; c < cells; ++c) {
    const int cx = (c % layout.columns) * pitchW;
    const int cy = (c / layout.columns) * pitchH;
    uint8_t* origin = texels.data() + static_cast<size_t>(cy) * pitch + cx * 4;
    // The writer starts one row down and one texel in, inside the border, and must step by the
    // page's pitch in bytes.
    write(first + c, origin + pitch + 4, pitch);
    // The border repeats the edge texels: left and right columns, then top and bottom rows.
    for (int y = 1; y <= layout.cellH; ++y) {
      uint8_t* row = origin + static_cast<size_t>(y) * pitch;
      std::memcpy(row, row + 4, 4);
      std::memcpy(row + (layout.cellW + 1) * 4, row + layout.cellW * 4, 4);
    }
    // The rows are copied at full pitch after the side columns are filled, which gives the corners
    // their texels too.
    std::memcpy(origin, origin + pitch, static_cast<size_t>(pitchW) * 4);
    std::memcpy(origin + static_cast<size_t>(layout.cellH + 1) * pitch,
                origin + static_cast<size_t>(layout.cellH) * pitch,
                static_cast<size_t>(pitchW) * 4);
  }
  return pitch;
}

bool TShelfPacker::Place(int bw, int bh, int& x, int& y) {
  if (bw <= 0 || bh <= 0 || bw > width_ || bh > height_) return false;
  // A block that fits nowhere changes nothing: once the page has grown, the shelf being
  // filled takes it beside what it holds.
  int shelfX = shelfX_, shelfY = shelfY_, shelfH = shelfH_;
  // On a page 100 wide, a block of width 30 at shelfX 80 opens a new shelf below. The room left on
  // the old one is not used again.
  if (shelfX + bw > width_) {
    shelfY += shelfH;
    shelfX = 0;
    shelfH = 0;
  }
  if (shelfY + bh > height_) return false;
  x = shelfX;
  y = shelfY;
  shelfX_ = shelfX + bw;
  shelfY_ = shelfY;
  // Nothing lies below the open shelf yet, so a taller block can still deepen it.
  shelfH_ = std::max(shelfH, bh);
  return true;
}

// The skyline is a run of segments from left to right, without gaps, each holding the lowest free
// y over its width. On an empty page 100 wide, a 30 x 20 block leaves {0, 20, 30} and {30, 0, 70};
// a 40 x 10 block then goes to x = 30, y = 0.
bool TSkylinePacker::Place(int bw, int bh, int& x, int& y) {
  if (bw <= 0 || bh <= 0 || bw > width_ || bh > height_) return false;
  // The lowest top over every segment the block could start at.
  size_t best = skyline_.size();
  int bestTop = 0, bestY = 0;
  for (size_t i = 0; i < skyline_.size(); ++i) {
    const int left = skyline_[i].x;
    // Segments are ordered by x, so every later start would overrun the page as well.
    if (left + bw > width_) break;
    int base = 0;
    for (size_t j = i; j < skyline_.size() && skyline_[j].x < left + bw; ++j) {
      base = std::max(base, skyline_[j].y);
    }
    if (base + bh > height_) continue;
    // The strict comparison keeps the leftmost of equally good places.
    if (best == skyline_.size() || base + bh < bestTop) {
      best = i;
      bestTop = base + bh;
      bestY = base;
    }
  }
  if (best == skyline_.size()) return false;
  x = skyline_[best].x;
  y = bestY;
  // The block's top replaces the skyline under it; a segment it half covers keeps its rest.
  std::vector<TSegment> next(skyline_.begin(), skyline_.begin() + static_cast<long>(best));
  next.push_back({x, bestTop, bw});
  for (size_t j = best; j < skyline_.size(); ++j) {
    const TSegment& s = skyline_[j];
    const int end = s.x + s.width;
    // Segments wholly under the block vanish, and any free space between them and its top is lost.
    if (end <= x + bw) continue;
    const int from = std::max(s.x, x + bw);
    next.push_back({from, s.y, end - from});
  }
  // Neighbours of one height are one segment.
  skyline_.clear();
  for (const TSegment& s : next) {
    if (!skyline_.empty() && skyline_.back().y == s.y) {
      skyline_.back().width += s.width;
    } else {
      skyline_.push_back(s);
    }
  }
  return true;
}

// Placed blocks keep their positions and a smaller size is ignored. Added height needs no segment,
// while added width is free from y = 0.
void TSkylinePacker::Grow(int width, int height) {
  if (width > width_) {
    if (skyline_.back().y == 0) {
      skyline_.back().width += width - width_;
    } else {
      skyline_.push_back({width_, 0, width - width_});
    }
    width_ = width;
  }
  height_ = std::max(height_, height);
}

// Doubles one side at a time, the shorter first. With limits of 1024 x 512, 256 x 256 grows to 512
// x 256, 512 x 512, then 1024 x 512; after that the size comes back unchanged, which callers can
// take as the end.
void GrownPageSize(int w, int h, int mostW, int mostH, int& grownW, int& grownH) {
  const bool across = (w <= h && w < mostW) || h >= mostH;
  grownW = across ? std::min(mostW, 2 * w) : w;
  grownH = across ? h : std::min(mostH, 2 * h);
}

void SharedPageSizeFor(const std::vector<TBlockSize>& blocks, int first, int mostW, int mostH,
                       int& w, int& h) {
  w = std::min(first, mostW);
  h = std::min(first, mostH);
  std::vector<TBlockSize> fitting;
  for (const TBlockSize& b : blocks) {
    if (b.w > 0 && b.h > 0 && b.w <= mostW && b.h <= mostH) fitting.push_back(b);
  }
  // Blocks that could not fit even the largest page are ignored, so they do not force growth.
  if (fitting.empty()) return;
  while (w < fitting.front().w) w = std::min(mostW, 2 * w);
  while (h < fitting.front().h) h = std::min(mostH, 2 * h);
  // Whether all the blocks fit on a w x h page, and how far down they reach.
  int top = 0;
  const auto fits = [&](int pw, int ph) {
    TSkylinePacker page(pw, ph);
    top = 0;
    for (const TBlockSize& b : fitting) {
      int x = 0, y = 0;
      if (!page.Place(b.w, b.h, x, y)) return false;
      top = std::max(top, y + b.h);
    }
    return true;
  };
  for (;;) {
    const bool all = fits(w, h);
    int grownW = 0, grownH = 0;
    GrownPageSize(w, h, mostW, mostH, grownW, grownH);
    // At the largest size the loop ends even if some blocks found no place.
    if (!all && (grownW != w || grownH != h)) {
      w = grownW;
      h = grownH;
      continue;
    }
    // The rows below the lowest block's bottom are left off, when the blocks still fit.
    const int trimmed =
        std::min(h, (top + kSharedPageRows - 1) / kSharedPageRows * kSharedPageRows);
    if (all && trimmed < h && fits(w, trimmed)) h = trimmed;
    return;
  }
}

std::vector<size_t> AtlasesToRelease(const std::vector<TAtlasUse>& atlases, uint64_t shown,
                                     int pageCount, int64_t pageBytes, int64_t spareBytes) {
  return AtlasesToRelease(
      atlases, shown, std::vector<int64_t>(static_cast<size_t>(std::max(pageCount, 0)), pageBytes),
      spareBytes);
}

std::vector<size_t> AtlasesToRelease(const std::vector<TAtlasUse>& atlases, uint64_t shown,
                                     const std::vector<int64_t>& pageBytes, int64_t spareBytes) {
  const auto pageCount = static_cast<int>(pageBytes.size());
  std::vector<bool> release(atlases.size(), false);
  // The unused ones, most recently used first; ties by index, so the choice is the same on
  // every run.
  std::vector<size_t> unused;
  for (size_t i = 0; i < atlases.size(); ++i) {
    if (atlases[i].lastUsedFrame < shown) unused.push_back(i);
  }
  std::stable_sort(unused.begin(), unused.end(), [&](size_t a, size_t b) {
    return atlases[a].lastUsedFrame > atlases[b].lastUsedFrame;
  });
  int64_t spare = 0;
  for (const size_t i : unused) {
    // Released atlases still count towards the sum, so everything older goes too: with 100 spare
    // bytes and sizes 60, 50 and 10, the last two are released.
    spare += atlases[i].bytes;
    if (spare > spareBytes) release[i] = true;
  }
  // What stays on each shared page.
  std::vector<int64_t> kept(static_cast<size_t>(std::max(pageCount, 0)), 0);
  for (size_t i = 0; i < atlases.size(); ++i) {
    const int page = atlases[i].page;
    if (!release[i] && page >= 0 && page < pageCount)
      kept[static_cast<size_t>(page)] += atlases[i].bytes;
  }
  for (size_t i = 0; i < atlases.size(); ++i) {
    const int page = atlases[i].page;
    // A page less than a quarter full is emptied, even of atlases in use, but the last page is
    // exempt. Of 4096 bytes, 1000 kept is too little and 1024 is enough.
    if (page >= 0 && page < pageCount - 1 &&
        kept[static_cast<size_t>(page)] * 4 < pageBytes[static_cast<size_t>(page)]) {
      release[i] = true;
    }
  }
  std::vector<size_t> out;
  for (size_t i = 0; i < atlases.size(); ++i) {
    if (release[i]) out.push_back(i);
  }
  return out;
}

}  // namespace vantor
