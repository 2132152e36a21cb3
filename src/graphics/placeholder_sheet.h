// The actor placeholder sheet "objects.png": one 8 x 8 cell per actor type, drawn by the
// program itself, and the tiny 3 x 5 digits it is labelled with.
#pragma once

#include <cstdint>
#include <string>

#include "formats/level_map.h"
#include "formats/load_issue.h"
#include "platform/image.h"
#include "platform/pixmap.h"

namespace vantor {

inline constexpr int kPlaceholderColumns = 16;
// 19 rows: a cell for every actor type.
inline constexpr int kPlaceholderRows =
    (kActorTypes + kPlaceholderColumns - 1) / kPlaceholderColumns;

// Draws digit `digit` (0 to 9) 3 pixels wide and 5 high with its top-left at (x, y);
// pixels outside the pixmap are skipped.
void DrawTinyDigit(TPixmap& pixmap, int x, int y, int digit, uint32_t argb);

// Cell t (row by row, 16 across) is the placeholder of actor type t: bars at the top, bottom
// and left in a colour that follows the type, a background that follows its hundreds, and
// its last two digits.
TPixmapPtr BuildPlaceholderSheet();

// The largest placeholder sheet file read. The sheet the build writes is a few kilobytes; 304
// cells of 8 x 8 pixels take 156 KB even at 16 bits a channel without compression, so a
// modder's own sheet, of other proportions or with cells to spare, fits.
inline constexpr int64_t kPlaceholderSheetMaxBytes = int64_t{1} << 20;

// The 304 frames of 8 x 8 of the placeholder sheet at `path`; null when it is missing or no
// usable sheet. A file larger than kPlaceholderSheetMaxBytes is not read, which is its one
// issue (PlaceholderSheetTooLarge); a missing or unusable sheet gives none.
TLoaded<TImage> LoadPlaceholderSheet(const std::string& path);

}  // namespace vantor
