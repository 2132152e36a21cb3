#include "platform/atlas_packer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantor {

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
  if (cellW <= 0 || cellH <= 0 || count <= 0 || cellW + 2 > maxW || cellH + 2 > maxH) {
    return layout;
  }
  const int pitchW = layout.PitchW();
  const int pitchH = layout.PitchH();
  // Roughly square pages.
  const auto square = static_cast<int>(
      std::ceil(std::sqrt(static_cast<double>(count) * pitchH / static_cast<double>(pitchW))));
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
  texels.assign(static_cast<size_t>(pitch) * h, 0);
  for (int c = 0; c < cells; ++c) {
    const int cx = (c % layout.columns) * pitchW;
    const int cy = (c / layout.columns) * pitchH;
    uint8_t* origin = texels.data() + static_cast<size_t>(cy) * pitch + cx * 4;
    write(first + c, origin + pitch + 4, pitch);
    // The border repeats the edge texels: left and right columns, then top and bottom rows.
    for (int y = 1; y <= layout.cellH; ++y) {
      uint8_t* row = origin + static_cast<size_t>(y) * pitch;
      std::memcpy(row, row + 4, 4);
      std::memcpy(row + (layout.cellW + 1) * 4, row + layout.cellW * 4, 4);
    }
    std::memcpy(origin, origin + pitch, static_cast<size_t>(pitchW) * 4);
    std::memcpy(origin + static_cast<size_t>(layout.cellH + 1) * pitch,
                origin + static_cast<size_t>(layout.cellH) * pitch,
                static_cast<size_t>(pitchW) * 4);
  }
  return pitch;
}

bool TShelfPacker::Place(int bw, int bh, int& x, int& y) {
  if (bw <= 0 || bh <= 0 || bw > width_ || bh > height_) return false;
  if (shelfX_ + bw > width_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + bh > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += bw;
  shelfH_ = std::max(shelfH_, bh);
  return true;
}

}  // namespace vantor
