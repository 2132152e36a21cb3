#include "app/whole_render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "platform/draw_layer.h"
#include "platform/parallel.h"
#include "platform/png.h"

namespace vantor {

namespace {

// Rows of cells drawn at a time, and the piece of the picture's data they become: a band of
// a 256-column map is 1 MiB of pixels. The bands, not the threads, decide the file's bytes.
constexpr int kBandRows = 16;

// A canvas of one band and its drawing state; one for each thread.
class TBandPainter {
 public:
  TBandPainter(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
               const TSceneViews& views)
      : level_(level),
        graphics_(graphics),
        mode_(mode),
        views_(views),
        width_(level.MapWidth * kCellPixels),
        height_(std::min(kBandRows * kCellPixels, level.MapHeight * kCellPixels)),
        canvas_(width_, height_),
        draw_(canvas_) {
    draw_.SetClsColorPacked(kViewerClsColor);
  }

  // Draws the band from map row `first` on; gives the number of its pixel rows in the map.
  int Draw(int first) {
    const TViewport view = TViewport::Cells(draw_, 0, first, level_.MapWidth, kBandRows);
    TSceneViews views = views_;
    views.backdropOrigin = TBackdropOrigin{0, int64_t{first} * kCellPixels};
    DrawLevelScene(draw_, level_, view, graphics_, mode_, nullptr, views);
    return std::min(height_, (level_.MapHeight - first) * kCellPixels);
  }
  const TPixmap& Pixels() const { return canvas_.Pixels(); }

 private:
  const TVantorMap& level_;
  const TLevelGraphics& graphics_;
  uint8_t mode_;
  TSceneViews views_;
  int width_;
  int height_;
  TSoftwareCanvas canvas_;
  TVirtualDraw draw_;
};

// One band: its pixels as indices into its own palette, the indices of that palette in the
// picture's, then its piece of the file.
struct TBand {
  int rows = 0;
  std::vector<uint8_t> indices;
  TPngPalette palette;
  bool indexed = false;  // false: more than 256 colours
  std::array<uint8_t, TPngPalette::kMaxColours> remap{};
  TPngPiece piece;
  bool compressed = false;
};

// The band's pixels as indices into its own palette; false when it has more than 256 colours.
bool IndexBand(TBand& band, const TPixmap& pixels) {
  const size_t width = static_cast<size_t>(pixels.Width());
  band.indices.resize(width * static_cast<size_t>(band.rows));
  const uint8_t* p = pixels.Data();
  uint32_t last = 0;
  int lastIndex = -1;
  for (size_t i = 0; i < band.indices.size(); ++i, p += 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if (lastIndex < 0 || v != last) {
      lastIndex = band.palette.Insert(v);
      if (lastIndex < 0) return false;
      last = v;
    }
    band.indices[i] = static_cast<uint8_t>(lastIndex);
  }
  return true;
}

// The band's scanlines in the picture's palette, compressed; its indices are let go.
bool CompressBand(TBand& band, int width, int depth, bool last) {
  std::vector<uint8_t> scanlines;
  scanlines.reserve(static_cast<size_t>(band.rows) * (static_cast<size_t>(width) + 1));
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int y = 0; y < band.rows; ++y) {
    const uint8_t* in = band.indices.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = band.remap[in[x]];
    AppendPngScanline(row.data(), width, depth, scanlines);
  }
  std::vector<uint8_t>().swap(band.indices);
  return DeflatePngPiece(scanlines, last, band.piece);
}

// More than 256 colours: the rows as RGBA, drawn once more band by band.
bool SaveWholeLevelRgba(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
                        const std::string& path, const TSceneViews& views) {
  const int width = level.MapWidth * kCellPixels;
  const auto writer = TPngRowWriter::Create(path, width, level.MapHeight * kCellPixels, nullptr,
                                            TPngOptions{.fast = true});
  if (!writer) return false;
  TBandPainter painter(level, graphics, mode, views);
  for (int first = 0; first < level.MapHeight; first += kBandRows) {
    const int rows = painter.Draw(first);
    for (int y = 0; y < rows; ++y) {
      if (!writer->WriteRow(painter.Pixels().Row(y))) return false;
    }
  }
  return writer->Finish();
}

}  // namespace

bool SaveWholeLevel(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
                    const std::string& path, unsigned threads, const TSceneViews& views) {
  const int width = level.MapWidth * kCellPixels;
  if (width <= 0 || level.MapHeight <= 0) return false;
  std::vector<TBand> bands(static_cast<size_t>((level.MapHeight + kBandRows - 1) / kBandRows));
  if (threads == 0) threads = DefaultWorkThreads();
  threads = static_cast<unsigned>(std::min<size_t>(threads, bands.size()));

  // Draw every band and index its pixels, a painter for each thread.
  std::vector<std::unique_ptr<TBandPainter>> painters(threads);
  ForEachItem(bands.size(), threads, [&](unsigned thread, size_t b) {
    std::unique_ptr<TBandPainter>& painter = painters[thread];
    if (!painter) painter = std::make_unique<TBandPainter>(level, graphics, mode, views);
    bands[b].rows = painter->Draw(static_cast<int>(b) * kBandRows);
    bands[b].indexed = IndexBand(bands[b], painter->Pixels());
  });
  painters.clear();

  // One palette in the order the colours first appear, as one pass over the picture gives.
  TPngPalette palette;
  for (TBand& band : bands) {
    if (!band.indexed) return SaveWholeLevelRgba(level, graphics, mode, path, views);
    const std::vector<uint32_t>& own = band.palette.Colours();
    for (size_t i = 0; i < own.size(); ++i) {
      const int index = palette.Insert(own[i]);
      if (index < 0) return SaveWholeLevelRgba(level, graphics, mode, path, views);
      band.remap[i] = static_cast<uint8_t>(index);
    }
  }

  // Each band compressed as its piece of the one zlib stream.
  const int depth = PngIndexDepth(palette.Colours().size());
  ForEachItem(bands.size(), threads, [&](unsigned, size_t b) {
    bands[b].compressed = CompressBand(bands[b], width, depth, b + 1 == bands.size());
  });
  std::vector<TPngPiece> pieces;
  for (TBand& band : bands) {
    if (!band.compressed) return false;
    pieces.push_back(std::move(band.piece));
  }
  return SaveIndexedPng(path, width, level.MapHeight * kCellPixels, palette, pieces);
}

}  // namespace vantor
