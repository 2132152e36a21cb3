// Frames of a level drawn in the test process by the viewer's own draw pass on a software
// canvas, the same pass `vantor-tool render` runs. A screenshot taken while the view moves
// is told apart from many candidate views this way, without starting the tool for each.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/view.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/pixmap.h"

namespace vantor::wintest {

class TLevelFrames {
 public:
  // Reads the level and its graphics (objects.png from `objectsPng`); null when either fails.
  static std::unique_ptr<TLevelFrames> Load(const std::string& levelPath,
                                            const std::string& objectsPng);

  // The 640 x 480 view at that zoom with the origin (col, row) clamped as the viewer clamps it.
  TViewport View(int zoom, int col = 0, int row = 0) const;
  // The 640 x 480 frame at that zoom, display mode and (clamped) origin.
  TPixmapPtr Frame(int zoom, int mode, int col, int row) const;

 private:
  TLevelFrames() = default;
  std::unique_ptr<TVantorMap> level_;
  std::unique_ptr<TLevelGraphics> graphics_;
};

// A digest of a picture's size and pixels, for looking screenshots up among candidates.
uint64_t PictureDigest(const TPixmap& picture);

// Candidate pictures by digest, each standing for a number (a view column, a mode).
class TPictureIndex {
 public:
  // False when an equal picture is already there: the two could not be told apart.
  bool Add(const TPixmap& picture, int value);
  std::optional<int> Find(const TPixmap& picture) const;

 private:
  std::map<uint64_t, int> values_;
};

}  // namespace vantor::wintest
