#include "app/whole_render.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "platform/draw_layer.h"
#include "platform/png.h"

namespace vantor {

namespace {

// Rows of cells drawn at a time, and the piece of the picture's data they become: a band of
// a 256-column map is 1 MiB of pixels. The bands, not the number of threads, decide the
// file's bytes, so every machine writes the same file.
constexpr int kBandRows = 16;
constexpr unsigned kMostThreads = 8;

// A canvas of one band and its drawing state; one for each thread.
class TBandPainter {
 public:
  TBandPainter(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode)
      : level_(level),
        graphics_(graphics),
        mode_(mode),
        width_(level.MapWidth * kCellPixels),
        height_(std::min(kBandRows * kCellPixels, level.MapHeight * kCellPixels)),
        canvas_(width_, height_),
        draw_(canvas_) {
    draw_.SetVirtualSize(width_, height_);
    draw_.SetClsColorPacked(kViewerClsColor);
  }

  // Draws the band from map row `first` on; gives the number of its pixel rows in the map.
  int Draw(int first) {
    TViewState view;
    view.ViewRow = first;
    view.ViewCols = level_.MapWidth;
    view.ViewRows = kBandRows;
    DrawLevelScene(draw_, level_, view, graphics_, mode_);
    return std::min(height_, (level_.MapHeight - first) * kCellPixels);
  }
  const TPixmap& Pixels() const { return canvas_.Pixels(); }

 private:
  const TVantorMap& level_;
  const TLevelGraphics& graphics_;
  uint8_t mode_;
  int width_;
  int height_;
  TSoftwareCanvas canvas_;
  TVirtualDraw draw_;
};

// One band: its pixels as indices into its own palette, then its piece of the file.
struct TBand {
  int first = 0;
  int rows = 0;
  std::vector<uint8_t> indices;
  TPngPalette palette;
  bool overflowed = false;
  TPngPiece piece;
  bool compressed = false;
};

// What one thread keeps between its bands: a painter, made when it is first asked for.
class TWorker {
 public:
  TWorker(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode)
      : level_(level), graphics_(graphics), mode_(mode) {}
  TBandPainter& Painter() {
    if (!painter_) painter_ = std::make_unique<TBandPainter>(level_, graphics_, mode_);
    return *painter_;
  }

 private:
  const TVantorMap& level_;
  const TLevelGraphics& graphics_;
  uint8_t mode_;
  std::unique_ptr<TBandPainter> painter_;
};

// Runs `work(band index, worker)` for every band on up to kMostThreads threads.
void ForEachBand(size_t bands, const TVantorMap& level, const TLevelGraphics& graphics,
                 uint8_t mode, const std::function<void(size_t, TWorker&)>& work) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    TWorker worker(level, graphics, mode);
    for (size_t i = next++; i < bands; i = next++) work(i, worker);
  };
  const unsigned threads = std::clamp<unsigned>(
      std::thread::hardware_concurrency(), 1,
      static_cast<unsigned>(std::min<size_t>(kMostThreads, std::max<size_t>(bands, 1))));
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
}

// The band's pixels as indices into its palette; false when it has more than 256 colours.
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

// The band's scanlines in the picture's palette (`remap` from its own), compressed.
bool CompressBand(TBand& band, const std::array<uint8_t, 256>& remap, int width, int depth,
                  bool last) {
  std::vector<uint8_t> scanlines;
  scanlines.reserve(static_cast<size_t>(band.rows) * (static_cast<size_t>(width) + 1));
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int y = 0; y < band.rows; ++y) {
    const uint8_t* in = band.indices.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = remap[in[x]];
    AppendPngScanline(row.data(), width, depth, scanlines);
  }
  return DeflatePngPiece(scanlines, last, band.piece);
}

// More than 256 colours: the rows as RGBA, drawn once more band by band.
bool SaveWholeLevelRgba(const TVantorMap& level, const TLevelGraphics& graphics, uint8_t mode,
                        const std::string& path) {
  const int width = level.MapWidth * kCellPixels;
  const auto writer = TPngRowWriter::Create(path, width, level.MapHeight * kCellPixels, nullptr,
                                            TPngOptions{.fast = true});
  if (!writer) return false;
  TBandPainter painter(level, graphics, mode);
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
                    const std::string& path) {
  const int width = level.MapWidth * kCellPixels;
  if (width <= 0 || level.MapHeight <= 0) return false;
  std::vector<TBand> bands;
  for (int first = 0; first < level.MapHeight; first += kBandRows) {
    bands.emplace_back();
    bands.back().first = first;
  }
  // Draw every band and index its pixels.
  ForEachBand(bands.size(), level, graphics, mode, [&bands](size_t b, TWorker& worker) {
    TBandPainter& painter = worker.Painter();
    bands[b].rows = painter.Draw(bands[b].first);
    bands[b].overflowed = !IndexBand(bands[b], painter.Pixels());
  });
  // One palette in the order the colours first appear, as one pass over the picture gives.
  TPngPalette palette;
  std::vector<std::array<uint8_t, 256>> remaps(bands.size());
  for (size_t b = 0; b < bands.size(); ++b) {
    if (bands[b].overflowed) return SaveWholeLevelRgba(level, graphics, mode, path);
    const std::vector<uint32_t>& own = bands[b].palette.Colours();
    for (size_t i = 0; i < own.size(); ++i) {
      const int index = palette.Insert(own[i]);
      if (index < 0) return SaveWholeLevelRgba(level, graphics, mode, path);
      remaps[b][i] = static_cast<uint8_t>(index);
    }
  }
  const int depth = PngIndexDepth(palette.Colours().size());
  ForEachBand(bands.size(), level, graphics, mode, [&](size_t b, TWorker&) {
    TBand& band = bands[b];
    band.compressed = CompressBand(band, remaps[b], width, depth, b + 1 == bands.size());
    std::vector<uint8_t>().swap(band.indices);
  });
  std::vector<TPngPiece> pieces;
  for (TBand& band : bands) {
    if (!band.compressed) return false;
    pieces.push_back(std::move(band.piece));
  }
  return SaveIndexedPng(path, width, level.MapHeight * kCellPixels, palette, pieces);
}

}  // namespace vantor
