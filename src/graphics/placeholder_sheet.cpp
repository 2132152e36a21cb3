/*
 * Draws a sheet with one labelled cell per actor type, and separately loads such a sheet from a
 * PNG as frames. Building runs from BuildPlaceholderSheet through DrawCell to DrawTinyDigit, all
 * writing into the same pixmap. Loading does not fall back on the built sheet: without a usable
 * file the value stays null.
 */
#include "graphics/placeholder_sheet.h"

#include <array>

#include "graphics/level_graphics.h"
#include "platform/png.h"

namespace vantor {

namespace {

// Rows of each digit, bit 2 the leftmost pixel.
constexpr std::array<std::array<uint8_t, 5>, 10> kTinyDigits = {{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
}};

// Background by the hundreds of the type: black, blue, green, red.
constexpr std::array<uint32_t, 4> kHundredsBackground = {0xFF000000, 0xFF0000AA, 0xFF00AA00,
                                                         0xFFAA0000};
// Frame colours: light blue, light green, light cyan, light red, light magenta, yellow.
constexpr std::array<uint32_t, 6> kFrameColours = {0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                                   0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55};
constexpr uint32_t kDigitColour = 0xFFFFFFFF;

void DrawCell(TPixmap& sheet, int type) {
  const int left = (type % kPlaceholderColumns) * kCellPixels;
  const int top = (type / kPlaceholderColumns) * kCellPixels;
  // Type 247 sits in column 7 of row 15, at (56, 120), with a green background (247 / 100 = 2), a
  // light green frame (247 % 6 = 1) and the digits 4 and 7.
  const uint32_t background = kHundredsBackground[static_cast<size_t>(type / 100 % 4)];
  const uint32_t frame = kFrameColours[static_cast<size_t>(type % 6)];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The right side has no bar because the last digit takes up columns 5 to 7.
      const bool edge = y == 0 || y == 7 || x == 0;
      sheet.WritePixel(left + x, top + y, edge ? frame : background);
    }
  }
  DrawTinyDigit(sheet, left + 1, top + 1, type / 10 % 10, kDigitColour);
  DrawTinyDigit(sheet, left + 5, top + 1, type % 10, kDigitColour);
}

}  // namespace

void DrawTinyDigit(TPixmap& pixmap, int x, int y, int digit, uint32_t argb) {
  if (digit < 0 || digit > 9) return;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Bit 2 is column 0, hence the reversed shift: row 1 of digit 1 is 6, binary 110, which sets
      // columns 0 and 1.
      if (!((kTinyDigits[static_cast<size_t>(digit)][static_cast<size_t>(row)] >> (2 - col)) & 1))
        continue;
      const int px = x + col, py = y + row;
      // Tested for each pixel, so a digit that crosses the border is cut there and not dropped
      // whole.
      if (px >= 0 && py >= 0 && px < pixmap.Width() && py < pixmap.Height()) {
        pixmap.WritePixel(px, py, argb);
      }
    }
  }
}

TPixmapPtr BuildPlaceholderSheet() {
  TPixmapPtr sheet =
      CreatePixmap(kPlaceholderColumns * kCellPixels, kPlaceholderRows * kCellPixels);
  for (int type = 0; type < kActorTypes; ++type) DrawCell(*sheet, type);
  return sheet;
}

TLoaded<TImage> LoadPlaceholderSheet(const std::string& path) {
  TLoaded<TImage> loaded;
  TPngProblem why = TPngProblem::Loaded;
  const TPixmapPtr sheet = LoadPng(path, kPlaceholderSheetMaxBytes, &why);
  // Only the size limit is reported; any other failure shows just as a null value.
  if (why == TPngProblem::TooLarge) {
    loaded.issues.push_back(
        {TLoadIssueKind::PlaceholderSheetTooLarge, path, 0, kPlaceholderSheetMaxBytes, 0});
  }
  if (sheet) loaded.value = LoadImageFrames(*sheet, kCellPixels, kCellPixels, 0, kActorTypes);
  return loaded;
}

}  // namespace vantor
