#include "app/whole_render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "app/draw_pass.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "platform/draw_layer.h"
#include "platform/indexed_canvas.h"
#include "platform/parallel.h"
#include "platform/png.h"

namespace vantor {

namespace {

// Rows of cells drawn at a time, and the piece of the picture's data they become: a band of
// a 256-column map is 1 MiB of pixels. The bands, not the threads, decide the file's bytes.
constexpr int kBandRows = 16;

// A canvas of one band, drawn as palette indices or, with more than 256 colours, as RGBA; and
// its drawing state. One for each thread.
template <typename Canvas>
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
  const Canvas& Target() const { return canvas_; }

 private:
  const TVantorMap& level_;
  const TLevelGraphics& graphics_;
  uint8_t mode_;
  TSceneViews views_;
  int width_;
  int height_;
  Canvas canvas_;
  TVirtualDraw draw_;
};

// One band: its pixels as indices into the palette of the canvas it was drawn on (the
// colours that palette held then), which of those its pixels use, then its piece of the file.
struct TBand {
  int rows = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> colours;
  std::array<bool, TPngPalette::kMaxColours> used{};
  bool indexed = false;  // false: more than 256 colours
  std::array<uint8_t, TPngPalette::kMaxColours> remap{};
  TPngPiece piece;
  bool compressed = false;
};

// Takes the band's pixels and colours from the canvas it was drawn on.
void TakeBand(TBand& band, const TIndexedCanvas& canvas) {
  band.indexed = !canvas.Overflowed();
  if (!band.indexed) return;
  const size_t count = static_cast<size_t>(canvas.Width()) * static_cast<size_t>(band.rows);
  band.indices.assign(canvas.Indices().begin(), canvas.Indices().begin() + count);
  band.colours = canvas.Palette().Colours();
  for (const uint8_t index : band.indices) band.used[index] = true;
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
  TBandPainter<TSoftwareCanvas> painter(level, graphics, mode, views);
  for (int first = 0; first < level.MapHeight; first += kBandRows) {
    const int rows = painter.Draw(first);
    for (int y = 0; y < rows; ++y) {
      if (!writer->WriteRow(painter.Target().Pixels().Row(y))) return false;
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

  // Draw every band straight into palette indices, a painter for each thread.
  std::vector<std::unique_ptr<TBandPainter<TIndexedCanvas>>> painters(threads);
  ForEachItem(bands.size(), threads, [&](unsigned thread, size_t b) {
    auto& painter = painters[thread];
    if (!painter)
      painter = std::make_unique<TBandPainter<TIndexedCanvas>>(level, graphics, mode, views);
    bands[b].rows = painter->Draw(static_cast<int>(b) * kBandRows);
    TakeBand(bands[b], painter->Target());
  });
  painters.clear();

  // One palette of the colours the picture uses, in the order of their words: the painters'
  // own palettes depend on which bands each thread drew, the file's does not.
  std::vector<uint32_t> used;
  for (const TBand& band : bands) {
    if (!band.indexed) return SaveWholeLevelRgba(level, graphics, mode, path, views);
    for (size_t i = 0; i < band.colours.size(); ++i) {
      if (band.used[i]) used.push_back(band.colours[i]);
    }
  }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  if (used.size() > TPngPalette::kMaxColours) {
    return SaveWholeLevelRgba(level, graphics, mode, path, views);
  }
  TPngPalette palette;
  for (const uint32_t colour : used) palette.Insert(colour);
  for (TBand& band : bands) {
    for (size_t i = 0; i < band.colours.size(); ++i) {
      if (band.used[i]) band.remap[i] = static_cast<uint8_t>(palette.IndexOf(band.colours[i]));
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
