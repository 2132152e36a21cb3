/*
 * Loads a level's backdrop, prepares cuts of it and repeats them across the layer.
 * ReadLevelBackdrop settles name and state from the backdrop byte; FindLevelBackdrop stops there,
 * while LoadLevelBackdrop goes on to build the full image, the narrow slices and the shrunk
 * versions. BackdropOrigin turns the view's cell position into an offset into the picture, which
 * the three drawing functions wrap to the picture's size. Each of them draws nothing when the
 * image it needs was not built.
 */
#include "app/backdrop_view.h"

#include <utility>
#include <vector>

#include "app/report.h"
#include "formats/game_folder.h"
#include "graphics/backdrop.h"

namespace vantor {

namespace {

// Slices of the picture `count` of them, each w x h from (4 k dx, 4 k dy) on, wrapping round.
TImagePtr Slices(const TPixmap& picture, int count, int w, int h, int dx, int dy) {
  // dx and dy choose the axis: 1 moves the start along it with each frame, 0 keeps it at the
  // picture's edge. Frames 8 pixels across that start 4 apart overlap by half, and the remainder
  // lets the last one run on into the picture's beginning.
  std::vector<TPixmapPtr> frames;
  frames.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    TPixmapPtr frame = CreatePixmap(w, h);
    for (int y = 0; y < h; ++y) {
      const int sy = (y + kBackdropScrollPixels * k * dy) % picture.Height();
      for (int x = 0; x < w; ++x) {
        const int sx = (x + kBackdropScrollPixels * k * dx) % picture.Width();
        frame->WritePixel(x, y, picture.ReadPixel(sx, sy));
      }
    }
    frames.push_back(std::move(frame));
  }
  return std::make_unique<TImage>(std::move(frames));
}

// The picture as views at zoom 1/k show it with the phases (px, py) (TLevelBackdrop::shrunk).
TImagePtr Shrunk(const TPixmap& picture, int k, int px, int py) {
  // Each pixel samples the middle of a block of k: for k = 8 and px = 4, x = 1 reads column 8 + 4
  // + 4 = 16. The result keeps the full picture size rather than 1/k of it, because k times the
  // width is a whole number of repetitions; it can therefore be tiled at the same width and height
  // as the original.
  TPixmapPtr frame = CreatePixmap(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    const int sy = (k * y + k / 2 + py) % picture.Height();
    for (int x = 0; x < picture.Width(); ++x) {
      frame->WritePixel(x, y, picture.ReadPixel((k * x + k / 2 + px) % picture.Width(), sy));
    }
  }
  std::vector<TPixmapPtr> frames;
  frames.push_back(std::move(frame));
  return std::make_unique<TImage>(std::move(frames));
}

// k when `scale` is exactly 1/k for k of 2, 4 or 8; 0 otherwise.
int ShrinkOf(double scale) {
  for (const int k : {2, 4, 8}) {
    // The exact comparison is sound because 1/2, 1/4 and 1/8 have exact binary values.
    if (scale == 1.0 / k) return k;
  }
  return 0;
}

int64_t Wrap(int64_t v, int64_t m) {
  // The remainder of a negative number is negative or zero in C++; this brings it into 0 to m - 1,
  // so Wrap(-3, 8) is 5. m must be positive.
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

// The virtual positions from `first` on, `step` apart, whose pictures reach into the layer
// along an axis of `pixels` window pixels at `scale` window pixels a virtual pixel.
template <class F>
void Along(int64_t first, int64_t step, int pixels, double scale, F&& each) {
  // Both step and scale must be positive, or the loop would not end. Callers start at minus a
  // wrapped offset, at or just before 0, so the first picture covers the layer's near edge.
  for (int64_t v = first; static_cast<double>(v) * scale < pixels; v += step) each(v);
}

}  // namespace

namespace {

// The backdrop's name and state, and its picture when it is there.
TLevelBackdrop ReadLevelBackdrop(const std::string& folder, uint8_t backdropByte,
                                 TPixmapPtr& picture) {
  TLevelBackdrop backdrop;
  const size_t number = backdropByte & kBackdropNumberBits;
  // A number past the table returns the record as it was made, with no name set.
  if (number >= BackdropNames.size()) return backdrop;
  backdrop.name = BackdropNames[number];
  // Set before the file is opened, so a missing file and one that cannot be decoded both end in
  // this state.
  backdrop.state = TBackdropState::NotFound;
  const TStreamPtr stream = OpenGameFile(folder + backdrop.name);
  if (!stream) return backdrop;
  TLoaded<TPixmap> read = ReadBackdrop(*stream, folder + backdrop.name);
  if (!read.value) return backdrop;
  picture = std::move(read.value);
  backdrop.state = TBackdropState::Shown;
  return backdrop;
}

}  // namespace

TLevelBackdrop FindLevelBackdrop(const std::string& folder, uint8_t backdropByte) {
  TPixmapPtr picture;
  // The file is decoded here too and the picture then dropped, so the state Shown means that it
  // could be read.
  return ReadLevelBackdrop(folder, backdropByte, picture);
}

TLevelBackdrop LoadLevelBackdrop(const std::string& folder, uint8_t backdropByte) {
  TPixmapPtr read;
  TLevelBackdrop backdrop = ReadLevelBackdrop(folder, backdropByte, read);
  if (!read) return backdrop;
  const TPixmap& picture = *read;
  backdrop.picture = ImageFromPixmap(picture);
  backdrop.columns =
      Slices(picture, kBackdropWidth / kBackdropScrollPixels, 8, kBackdropHeight, 1, 0);
  backdrop.rows = Slices(picture, kBackdropHeight / kBackdropScrollPixels, kBackdropWidth, 8, 0, 1);
  for (const int k : {2, 4, 8}) {
    // BackdropOrigin gives multiples of the scroll step, so only those phases are built. With a
    // step of 4 that is one image each for k = 2 and k = 4, and four for k = 8.
    for (int py = 0; py < k; py += kBackdropScrollPixels) {
      for (int px = 0; px < k; px += kBackdropScrollPixels) {
        backdrop.shrunk.push_back({k, px, py, Shrunk(picture, k, px, py)});
      }
    }
  }
  return backdrop;
}

std::string BackdropLine(const TLevelBackdrop& backdrop) {
  switch (backdrop.state) {
    case TBackdropState::Shown:
      return "backdrop " + backdrop.name;
    case TBackdropState::NotFound:
      return "backdrop " + backdrop.name + " not found";
    case TBackdropState::NoEntry:
      break;
  }
  return "backdrop none";
}

TBackdropOrigin BackdropOrigin(uint8_t backdropByte, int64_t viewCol, int64_t viewRow) {
  TBackdropOrigin origin;
  // An axis without its bit keeps offset 0, and the backdrop stands still along it. With the bit,
  // column 10 gives 40 pixels where the level itself has moved 80, so the backdrop scrolls at half
  // speed.
  if (backdropByte & kBackdropScrollsAcross) origin.x = kBackdropScrollPixels * viewCol;
  if (backdropByte & kBackdropScrollsDown) origin.y = kBackdropScrollPixels * viewRow;
  return origin;
}

void DrawBackdrop(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin) {
  if (!backdrop.picture) return;
  TDrawLayer& layer = draw.Layer();
  // Views at zoom 1/k draw the shrunk picture at scale 1: the same pixels, a few whole-pixel
  // draws instead of thousands of shrinking ones.
  const int k = ShrinkOf(draw.VirtualScaleX());
  if (k != 0 && ShrinkOf(draw.VirtualScaleY()) == k) {
    const int64_t px = Wrap(origin.x, k), py = Wrap(origin.y, k);
    // If no stored phase matches, the loop ends without drawing and the general path below does
    // the work.
    for (const TLevelBackdrop::TShrunk& shrunk : backdrop.shrunk) {
      if (shrunk.k != k || shrunk.px != px || shrunk.py != py) continue;
      // Splits the origin into whole window pixels and the phase already sampled into the image:
      // origin 44 at k = 8 is phase 4 and 5 pixels. Taking off the phase first makes the division
      // exact, for negative origins too.
      const int64_t qx = (origin.x - px) / k, qy = (origin.y - py) / k;
      const float savedX = layer.ScaleX(), savedY = layer.ScaleY();
      layer.SetScale(1.0f, 1.0f);
      for (int64_t y = -Wrap(qy, kBackdropHeight); y < layer.Height(); y += kBackdropHeight) {
        for (int64_t x = -Wrap(qx, kBackdropWidth); x < layer.Width(); x += kBackdropWidth) {
          layer.DrawImage(*shrunk.image, static_cast<float>(x), static_cast<float>(y), 0);
        }
      }
      // Put back before returning, since the layer's scale outlives this call.
      layer.SetScale(savedX, savedY);
      return;
    }
  }
  Along(-Wrap(origin.y, kBackdropHeight), kBackdropHeight, layer.Height(), draw.VirtualScaleY(),
        [&](int64_t y) {
          Along(-Wrap(origin.x, kBackdropWidth), kBackdropWidth, layer.Width(),
                draw.VirtualScaleX(), [&](int64_t x) {
                  draw.VDrawImage(*backdrop.picture, static_cast<float>(x), static_cast<float>(y),
                                  0);
                });
        });
}

void DrawBackdropRightOf(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin,
                         int64_t left) {
  if (!backdrop.columns) return;
  // Picks the slice that continues the picture at this position: left 16 with origin 4 is picture
  // column 20, frame 5. The division rounds down, so the match is exact only when the sum is a
  // multiple of the scroll step.
  const auto frame =
      static_cast<int>(Wrap(left + origin.x, kBackdropWidth) / kBackdropScrollPixels);
  Along(-Wrap(origin.y, kBackdropHeight), kBackdropHeight, draw.Layer().Height(),
        draw.VirtualScaleY(), [&](int64_t y) {
          draw.VDrawImage(*backdrop.columns, static_cast<float>(left), static_cast<float>(y),
                          frame);
        });
}

void DrawBackdropBelow(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin,
                       int64_t top) {
  if (!backdrop.rows) return;
  // The same choice down the picture; the strip is then repeated across the layer, not down it.
  const auto frame =
      static_cast<int>(Wrap(top + origin.y, kBackdropHeight) / kBackdropScrollPixels);
  Along(-Wrap(origin.x, kBackdropWidth), kBackdropWidth, draw.Layer().Width(), draw.VirtualScaleX(),
        [&](int64_t x) {
          draw.VDrawImage(*backdrop.rows, static_cast<float>(x), static_cast<float>(top), frame);
        });
}

}  // namespace vantor
