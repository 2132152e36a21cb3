/*
 * Draws one fixed 16 x 16 design in two forms: a pixmap enlarged by a whole factor, and an SVG
 * text. Both read the design through ColourAt and take colours from the default palette, so a
 * palette set for decoding leaves the icon unchanged. Transparent pixels become zero in the pixmap
 * and are left out of the SVG.
 */
#include "graphics/app_icon.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "graphics/planar.h"

namespace vantor {

namespace {

// One character per pixel: a palette colour number in hexadecimal, "." for transparent.
constexpr std::array<std::string_view, kAppIconSize> kDesign = {
    "..000000000000..",  //
    ".09999999999990.",  //
    "099999999999E990",  //
    "09FF9999999EEE90",  //
    "0FFFF9999999E990",  //
    "0999999999999990",  //
    "0999999999999990",  //
    "0966669999EE9990",  //
    "0944449999CC9990",  //
    "0999999991111990",  //
    "09999999C1111C90",  //
    "0999999991111990",  //
    "0999999991991990",  //
    "0AAAAAAAAAAAAAA0",  //
    ".04C44C44C44C40.",  //
    "..000000000000..",  //
};

// The colour number of design pixel (x, y); -1 for transparent.
int ColourAt(int x, int y) {
  const char c = kDesign[static_cast<size_t>(y)][static_cast<size_t>(x)];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TPixmapPtr BuildAppIcon(int scale) {
  // The upper limit keeps the pixmap within 1024 x 1024 pixels.
  if (scale < 1 || scale > 64) return nullptr;
  auto icon = std::make_unique<TPixmap>(kAppIconSize * scale, kAppIconSize * scale);
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < icon->Height(); ++y) {
    for (int x = 0; x < icon->Width(); ++x) {
      // The division repeats each design pixel: at scale 3, output columns 45 to 47 all read
      // design column 15.
      const int colour = ColourAt(x / scale, y / scale);
      icon->WritePixel(x, y, colour < 0 ? 0 : palette[static_cast<size_t>(colour)]);
    }
  }
  return icon;
}

std::string AppIconSvg() {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">\n";
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < kAppIconSize; ++y) {
    // The body moves x to the end of each run. Row 0 has runs 0 to 2, 2 to 14 and 14 to 16, of
    // which only the middle one, 12 wide, gives a rectangle.
    for (int x = 0; x < kAppIconSize;) {
      const int colour = ColourAt(x, y);
      int end = x + 1;
      while (end < kAppIconSize && ColourAt(end, y) == colour) ++end;
      if (colour >= 0) {
        char rect[96];
        // The mask drops the alpha byte, since the fill is written as six digits.
        std::snprintf(rect, sizeof rect,
                      "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n", x,
                      y, end - x, palette[static_cast<size_t>(colour)] & 0xFFFFFFu);
        svg += rect;
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace vantor
