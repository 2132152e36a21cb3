/*
 * Decides what stands for an actor and measures that choice. ActorPicture makes the decision;
 * PictureBox and PictureOnCell take its result, so extent and cell test agree with what it chose.
 * A Number picture has a null image, so both check the kind before they touch the image.
 */
#include "app/actor_picture.h"

#include <algorithm>
#include <charconv>

#include "app/draw_pass.h"
#include "app/view.h"

namespace vantor {

TActorPicture ActorPicture(uint16_t type, const TLevelGraphics& graphics, uint8_t mode) {
  const TImage* sheet = graphics.placeholders.get();
  // The bound on the type also guards the index into actorImages below.
  if (mode == kModeNumbers || sheet == nullptr || type >= kActorTypes) return {};
  if (mode == kModeSprites) {
    // An empty slot is no dead end: the type falls through to its cell of the placeholder sheet.
    if (const TImage* own = graphics.actorImages[type].get()) {
      return {TPictureKind::OwnImage, own, 0};
    }
  }
  if (type < sheet->FrameCount()) return {TPictureKind::Placeholder, sheet, type};
  return {};
}

std::string_view TypeDigits(uint16_t type, char (&buffer)[8]) {
  // A 16-bit number has at most five digits, so the conversion always fits. No terminator is
  // written, and the view returned points into the caller's buffer.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, type);
  return {buffer, static_cast<size_t>(written.ptr - buffer)};
}

TPictureBox PictureBox(const TActorPicture& picture, uint16_t type, const TFont& font) {
  if (picture.kind == TPictureKind::Number) {
    char digits[8];
    const std::string_view text = TypeDigits(type, digits);
    return {0, 0, font.TextWidth(text), font.TextHeight(text)};
  }
  const TImage& image = *picture.image;
  return {-image.HandleX(), -image.HandleY(), image.Width(), image.Height()};
}

bool PictureOnCell(const TActorPicture& picture, const TVantorActorStruct& actor, int32_t col,
                   int32_t row) {
  if (picture.kind != TPictureKind::OwnImage) return actor.PosX == col && actor.PosY == row;
  // Map pixels at zoom 1, in 64 bits: a handle may lie anywhere.
  const TImage& image = *picture.image;
  // With PosX 10 and a handle of 4, left is 76; an image 16 wide then reaches cells 9 to 11.
  const int64_t left = int64_t{actor.PosX} * kCellPixels - image.HandleX();
  const int64_t top = int64_t{actor.PosY} * kCellPixels - image.HandleY();
  const int64_t cellLeft = int64_t{col} * kCellPixels;
  const int64_t cellTop = int64_t{row} * kCellPixels;
  const int64_t x0 = std::max(left, cellLeft);
  const int64_t x1 = std::min(left + image.Width(), cellLeft + kCellPixels);
  const int64_t y0 = std::max(top, cellTop);
  const int64_t y1 = std::min(top + image.Height(), cellTop + kCellPixels);
  const TPixmap& pixels = image.Frame(picture.frame);
  // Without an overlap x1 or y1 does not exceed its start, so no pixel is read.
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      const uint32_t argb = pixels.ReadPixel(static_cast<int>(x - left), static_cast<int>(y - top));
      if ((argb >> 24) >= 128) return true;
    }
  }
  return false;
}

}  // namespace vantor
