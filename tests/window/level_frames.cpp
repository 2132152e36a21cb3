/*
 * Loads a level once, then draws views of it in memory and looks pictures up by a 64-bit digest.
 * Load is the way to get an object, and it returns one only with both level and graphics set, so
 * View and Frame dereference them unchecked. Each Frame call builds its own canvas and viewport.
 */
#include "level_frames.h"

#include "app/draw_pass.h"
#include "app/viewer.h"
#include "draw/virtual_draw.h"
#include "platform/draw_layer.h"
#include "platform/stream.h"

namespace vantor::wintest {

std::unique_ptr<TLevelFrames> TLevelFrames::Load(const std::string& levelPath,
                                                 const std::string& objectsPng) {
  TStreamPtr stream = OpenRead(levelPath);
  if (!stream) return nullptr;
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<TLevelFrames> frames(new TLevelFrames());
  frames->level_ = LoadMap(*stream).value;
  if (!frames->level_) return nullptr;
  frames->graphics_ = LoadLevelGraphics(GraphicsFolder(levelPath), objectsPng).value;
  if (!frames->graphics_) return nullptr;
  return frames;
}

TViewport TLevelFrames::View(int zoom, int col, int row) const {
  TSoftwareCanvas canvas(1, 1);
  TVirtualDraw draw(canvas);
  TViewport view(draw, kViewWidth, kViewHeight, TZoom{zoom, 1}, *level_);
  view.MoveTo(col, row);
  return view;
}

TPixmapPtr TLevelFrames::Frame(int zoom, int mode, int col, int row) const {
  TSoftwareCanvas canvas(kViewWidth, kViewHeight);
  TVirtualDraw draw(canvas);
  TViewport view(draw, kViewWidth, kViewHeight, TZoom{zoom, 1}, *level_);
  draw.SetClsColorPacked(kViewerClsColor);
  view.MoveTo(col, row);
  // The cast keeps the low eight bits: mode 256 would draw as mode 0.
  DrawLevel(draw, *level_, view, *graphics_, static_cast<uint8_t>(mode));
  return std::make_unique<TPixmap>(canvas.Pixels());
}

uint64_t PictureDigest(const TPixmap& picture) {
  // FNV-1a over the size and the pixels.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (int v : {picture.Width(), picture.Height()}) {
    // Low byte first whatever the host's byte order: 640 goes in as 0x80, 0x02, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(v >> shift));
  }
  const uint8_t* p = picture.Data();
  const size_t n = static_cast<size_t>(picture.Pitch()) * static_cast<size_t>(picture.Height());
  for (size_t i = 0; i < n; ++i) mix(p[i]);
  return h;
}

bool TPictureIndex::Add(const TPixmap& picture, int value) {
  // On a duplicate digest emplace leaves the first value in place.
  return values_.emplace(PictureDigest(picture), value).second;
}

std::optional<int> TPictureIndex::Find(const TPixmap& picture) const {
  const auto it = values_.find(PictureDigest(picture));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vantor::wintest
