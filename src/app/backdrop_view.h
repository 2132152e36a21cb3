// The backdrop view (the key B): the level's backdrop repeated behind the map, as the game
// shows it. The backdrop number (bits 0 to 4 of the level's Backdrop byte) names the file
// through BackdropNames; bit 6 scrolls it across and bit 7 up and down, at half the map's
// speed: 4 pixels for each cell the view moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/virtual_draw.h"
#include "platform/image.h"

namespace vantor {

inline constexpr uint8_t kBackdropNumberBits = 0x1F;
inline constexpr uint8_t kBackdropScrollsAcross = 0x40;
inline constexpr uint8_t kBackdropScrollsDown = 0x80;
// Virtual pixels the backdrop moves for each cell the view moves, when it scrolls.
inline constexpr int kBackdropScrollPixels = 4;
// The game draws no solid tile 0 to 9 (the cell words below this); with the backdrop view on,
// the backdrop shows in their cells.
inline constexpr uint16_t kBackdropTileWords = 80;

// Whether the backdrop view shows the backdrop instead of the tile of `word`.
constexpr bool BackdropShowsThrough(uint16_t word) {
  return word != 0 && word < kBackdropTileWords;
}

enum class TBackdropState : uint8_t {
  Shown,     // the file was read
  NoEntry,   // the number has no name in BackdropNames
  NotFound,  // the file is missing from the game folder, or too short
};

// A level's backdrop as the view draws it.
struct TLevelBackdrop {
  std::string name;  // the file the header names; "" for a number without a name
  TBackdropState state = TBackdropState::NoEntry;
  TImagePtr picture;  // kBackdropWidth x kBackdropHeight, when Shown
  // The picture cut for the strips the view draws beside whole pictures: frame r of
  // `columns` is 8 pixels wide and the picture's height, from column 4 r on (wrapping round);
  // frame r of `rows` is the picture's width and 8 pixels high, from row 4 r on.
  TImagePtr columns;
  TImagePtr rows;
  // The picture as a view at zoom 1/k shows it, for k of 2, 4 and 8, one window pixel a
  // texel, so that those views draw it at scale 1 with few draws: window pixel (i, j) of
  // such a view with the origin at (k qx + px, k qy + py) shows picture pixel
  // ((k (i + qx) + k / 2 + px) mod 320, (k (j + qy) + k / 2 + py) mod 144), which is pixel
  // ((i + qx) mod 320, (j + qy) mod 144) of the shrunk picture of (k, px, py). Phases px and
  // py are multiples of 4 below k.
  struct TShrunk {
    int k = 0, px = 0, py = 0;
    TImagePtr image;  // kBackdropWidth x kBackdropHeight
  };
  std::vector<TShrunk> shrunk;
};

// The backdrop of a level with `backdropByte` in its header, from the game folder `folder`
// (a GraphicsFolder prefix).
TLevelBackdrop LoadLevelBackdrop(const std::string& folder, uint8_t backdropByte);
// Only its name and state, with none of the pictures made.
TLevelBackdrop FindLevelBackdrop(const std::string& folder, uint8_t backdropByte);

// The line that says which backdrop the header names and whether it is there:
// "backdrop NAME", "backdrop NAME not found", or "backdrop none" for a number without a name.
std::string BackdropLine(const TLevelBackdrop& backdrop);

// The backdrop pixel at the top-left corner of the view, before it wraps round:
// (4 ViewCol, 4 ViewRow), each 0 when its scroll bit is clear.
struct TBackdropOrigin {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const TBackdropOrigin&) const = default;
};
TBackdropOrigin BackdropOrigin(uint8_t backdropByte, int64_t viewCol, int64_t viewRow);

// Draws the backdrop over the whole layer in virtual pixels: virtual pixel (x, y) shows
// picture pixel ((x + origin.x) mod 320, (y + origin.y) mod 144). Nothing without a picture.
void DrawBackdrop(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin);
// The same right of virtual x `left` only, or below virtual y `top` only, for a strip less
// than a cell wide or high; `left` and `top` are multiples of 8.
void DrawBackdropRightOf(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin,
                         int64_t left);
void DrawBackdropBelow(TVirtualDraw& draw, const TLevelBackdrop& backdrop, TBackdropOrigin origin,
                       int64_t top);

}  // namespace vantor
