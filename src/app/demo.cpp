#include "app/demo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "formats/tile_attributes.h"
#include "graphics/backdrop.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// ---- drawing helpers -------------------------------------------------------------------

constexpr uint32_t kClear = 0x00000000;

uint32_t Ega(int n) {
  return DefaultPalette()[static_cast<size_t>(n & 15)];
}

uint32_t Mix(uint32_t a, uint32_t b = 0x9E3779B9u) {
  uint32_t h = a * 0x85EBCA6Bu ^ b;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

void Put(TPixmap& p, int x, int y, uint32_t argb) {
  if (x >= 0 && y >= 0 && x < p.Width() && y < p.Height()) p.WritePixel(x, y, argb);
}

void FillRect(TPixmap& p, int x, int y, int w, int h, uint32_t argb) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) Put(p, i, j, argb);
  }
}

// A 1-pixel outline of the rectangle.
void FrameRect(TPixmap& p, int x, int y, int w, int h, uint32_t argb) {
  FillRect(p, x, y, w, 1, argb);
  FillRect(p, x, y + h - 1, w, 1, argb);
  FillRect(p, x, y, 1, h, argb);
  FillRect(p, x + w - 1, y, 1, h, argb);
}

// Decimal digits in the 3 x 5 placeholder font, 4 pixels apart.
void DrawNumber(TPixmap& p, int x, int y, int value, uint32_t argb) {
  const std::string text = std::to_string(value);
  for (size_t i = 0; i < text.size(); ++i) {
    DrawTinyDigit(p, x + static_cast<int>(i) * 4, y, text[i] - '0', argb);
  }
}

int NumberWidth(int value) {
  return static_cast<int>(std::to_string(value).size()) * 4 - 1;
}

// ---- solid tiles -----------------------------------------------------------------------

constexpr int kFontGlyphs = 100;
// Solid tiles 1978 to 1982 show actor type 1, a moving platform.
constexpr int kPlatformFirstTile = 1978;

void DrawSolidTile(TPixmap& strip, int k) {
  const int top = k * kCellPixels;
  const int a = 1 + (k / 10) % 15;
  const int b = (a + 8) % 16 == 0 ? 7 : (a + 8) % 16;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int c = a;
      switch (k % 10) {
        case 0:  // bricks
          c = (y % 4 == 3 || x == (y < 4 ? 3 : 7)) ? 8 : a;
          break;
        case 1:  // checks
          c = ((x / 2 + y / 2) % 2) ? a : b;
          break;
        case 2:  // stripes
          c = (y % 2) ? a : b;
          break;
        case 3:  // diagonals
          c = ((x + y) % 4 < 2) ? a : b;
          break;
        case 4:  // raised block
          c = (x == 0 || y == 0) ? 15 : (x == 7 || y == 7) ? 8 : a;
          break;
        case 5:  // rivets
          c = (x % 4 == 1 && y % 4 == 1) ? 15 : a;
          break;
        case 6:  // three bands
          c = y < 3 ? b : y < 6 ? a : 8;
          break;
        case 7:  // cross
          c = (x == 3 || x == 4 || y == 3 || y == 4) ? b : a;
          break;
        case 8:  // rough stone
          c = std::array<int, 4>{a, b, 8, a}[Mix(static_cast<uint32_t>(k * 64 + y * 8 + x)) % 4];
          break;
        default:  // plain with a grid line
          c = (x == 7 || y == 7) ? 0 : a;
          break;
      }
      strip.WritePixel(x, top + y, Ega(c));
    }
  }
}

// The moving platform: a yellow rail over a brown deck, grey posts at the ends and a white
// arrow in the middle cell.
void DrawPlatform(TPixmap& strip) {
  TPixmap picture(40, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 40; ++x) {
      int c = 6;
      if (y == 0) c = 14;
      if (y == 7) c = 8;
      if (y > 0 && y < 7 && x % 5 == 4) c = 0;
      if (x < 2 || x >= 38) c = 7;
      picture.WritePixel(x, y, Ega(c));
    }
  }
  const int arrow[5] = {0x10, 0x18, 0xFC, 0x18, 0x10};  // a right arrow, rows 1 to 5
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 8; ++col) {
      if ((arrow[row] >> (7 - col)) & 1) picture.WritePixel(16 + col, 1 + row, Ega(15));
    }
  }
  for (int cell = 0; cell < 5; ++cell) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        strip.WritePixel(x, (kPlatformFirstTile + cell) * 8 + y,
                         picture.ReadPixel(cell * 8 + x, y));
      }
    }
  }
}

std::vector<uint8_t> BuildTiles() {
  TPixmap strip(kCellPixels, kSolidTiles * kCellPixels);
  for (int k = 0; k < kSolidTiles; ++k) DrawSolidTile(strip, k);
  DrawPlatform(strip);
  return EncodePlanar(strip, 0);
}

// ---- masked tiles ----------------------------------------------------------------------

void DrawMaskedTile(TPixmap& strip, int k) {
  const int top = k * kCellPixels;
  const int a = 1 + (k / 8) % 15;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const double dx = x - 3.5, dy = y - 3.5;
      int c = -1;  // transparent
      switch (k % 8) {
        case 0:  // ball
          if (dx * dx + dy * dy <= 12.5) c = (dx * dx + dy * dy > 7.5) ? 0 : a;
          if (x == 2 && y == 2) c = 15;
          break;
        case 1:  // gem
          if (std::abs(dx) + std::abs(dy) <= 4.0) c = (dx < 0 && dy < 0) ? 15 : a;
          break;
        case 2: {  // grass
          const int height = 2 + static_cast<int>(Mix(static_cast<uint32_t>(k * 8 + x)) % 5);
          if (x % 2 == 0 && y >= 8 - height) c = (y == 8 - height) ? 10 : 2;
          if (y == 7) c = 2;
          break;
        }
        case 3:  // ladder
          if (x == 1 || x == 6) c = 6;
          if (x > 1 && x < 6 && y % 3 == 1) c = 14;
          break;
        case 4:  // window
          if (x == 0 || y == 0 || x == 7 || y == 7 || x == 3 || y == 3) c = a;
          break;
        case 5:  // spike
          if (std::abs(dx) * 2 <= y - 0.5) c = (dx < 0) ? 15 : a;
          break;
        case 6:  // ledge with drips
          if (y < 3) c = (y == 0) ? 15 : a;
          if (y >= 3 && Mix(static_cast<uint32_t>(k * 8 + x)) % 3 == 0 &&
              y < 3 + static_cast<int>(Mix(static_cast<uint32_t>(k + x)) % 4))
            c = a;
          break;
        default:  // mesh
          if ((x + y) % 2 == 0) c = a;
          break;
      }
      strip.WritePixel(x, top + y, c < 0 ? kClear : Ega(c));
    }
  }
}

std::vector<uint8_t> BuildMaskedTiles() {
  TPixmap strip(kCellPixels, kMaskedTiles * kCellPixels);
  for (int k = 0; k < kMaskedTiles; ++k) DrawMaskedTile(strip, k);
  return EncodePlanar(strip, kPlanarMask | kPlanarMaskInverted);
}

// ---- tile attributes -------------------------------------------------------------------

// Each tile is met as its picture suggests: bricks, raised blocks and rivets are solid on
// every side (rivets can be clung to), stripes are floors to stand on, checks are slippery
// floors, diagonals slopes; ladders can be clung to; grass, balls and gems are drawn in front
// of actors; ledges are floors and spikes block from above.
std::vector<uint8_t> BuildTileAttributes() {
  constexpr uint8_t kSolid = kAttrFloor | kAttrCeiling | kAttrWallLeft | kAttrWallRight;
  TTileAttributes attributes;
  for (int k = 0; k < kSolidTiles; ++k) {
    static constexpr std::array<uint8_t, 10> kByPattern = {
        kSolid,                          // bricks
        kAttrFloor | kAttrSlippery,      // checks
        kAttrFloor,                      // stripes
        kAttrFloor | kAttrSlope,         // diagonals
        kSolid,                          // raised block
        kSolid | kAttrCling,             // rivets
        kAttrFloor | kAttrCeiling,       // three bands
        0,                               // cross: scenery
        kSolid | kAttrSlippery,          // rough stone
        kAttrWallLeft | kAttrWallRight,  // plain with a grid line
    };
    attributes.Solid(k) = kByPattern[static_cast<size_t>(k % 10)];
  }
  for (int k = 0; k < kMaskedTiles; ++k) {
    static constexpr std::array<uint8_t, 8> kByShape = {
        kAttrFront,                  // ball
        kAttrFront,                  // gem
        kAttrFront,                  // grass
        kAttrCling,                  // ladder
        kSolid,                      // window
        kAttrFloor | kAttrCeiling,   // spike
        kAttrFloor,                  // ledge with drips
        kAttrCling | kAttrSlippery,  // mesh
    };
    attributes.Masked(k) = kByShape[static_cast<size_t>(k % 8)];
  }
  return WriteTileAttributes(attributes);
}

// ---- backdrops -------------------------------------------------------------------------

// The backdrops the demo levels name, each seamless when repeated: a night sky with stars
// and a moon, a wall of green pipes, and bands of rock.
std::vector<uint8_t> BuildBackdrop(int kind) {
  TPixmap p(kBackdropWidth, kBackdropHeight);
  for (int y = 0; y < kBackdropHeight; ++y) {
    for (int x = 0; x < kBackdropWidth; ++x) {
      const uint32_t h = Mix(static_cast<uint32_t>(y * kBackdropWidth + x), 0x5EEDu + kind);
      int c = 0;
      switch (kind) {
        case 0: {  // night sky
          c = y < 48 ? 0 : 1;
          if (h % 97 == 0) c = h % 3 == 0 ? 15 : 7;
          const int dx = x - 240, dy = y - 40;
          if (dx * dx + dy * dy <= 196) c = (dx + 4) * (dx + 4) + dy * dy <= 144 ? 14 : 15;
          break;
        }
        case 1: {  // pipes
          const int across = x % 40;
          c = 8;
          if (across >= 8 && across < 20)
            c = across == 8 || across == 19 ? 2 : across < 11 ? 10 : 2;
          if ((y + x / 40 * 24) % 72 < 6 && across >= 6 && across < 22) c = 7;
          if (y % 24 == 23) c = c == 8 ? 0 : c;
          break;
        }
        default: {  // rock bands
          const int wave = static_cast<int>(Mix(static_cast<uint32_t>(x / 16), 77u) % 5);
          const int band = ((y + wave) / 12) % 4;
          c = std::array<int, 4>{6, 4, 8, 6}[static_cast<size_t>(band)];
          if (h % 53 == 0) c = 0;
          break;
        }
      }
      p.WritePixel(x, y, Ega(c));
    }
  }
  return WriteBackdrop(p);
}

// ---- font ------------------------------------------------------------------------------

// 100 glyphs: symbols, digits from 27, arrows, heart and key from 37, capitals from 43,
// small letters from 69, then braces, bar, back quote and a block.
constexpr std::string_view kFontLayout =
    " !?*+#-.:/=<>()%',"
    "\"$&@[]^_;"
    "0123456789"
    "\x01\x02\x03\x04\x05\x06"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "{}|`\x7f";
static_assert(kFontLayout.size() == kFontGlyphs);

// 5 x 7 shapes, row by row, '#' set.
const std::map<char, std::string_view>& GlyphShapes() {
  static const std::map<char, std::string_view> shapes = {
      {'A', ".###.#...##...#######...##...##...#"},
      {'B', "####.#...##...#####.#...##...#####."},
      {'C', ".###.#...##....#....#....#...#.###."},
      {'D', "####.#...##...##...##...##...#####."},
      {'E', "######....#....####.#....#....#####"},
      {'F', "######....#....####.#....#....#...."},
      {'G', ".###.#...##....#.####...##...#.####"},
      {'H', "#...##...##...#######...##...##...#"},
      {'I', ".###...#....#....#....#....#...###."},
      {'J', "..###...#....#....#....#.#..#..##.."},
      {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},
      {'L', "#....#....#....#....#....#....#####"},
      {'M', "#...###.###.#.##.#.##...##...##...#"},
      {'N', "#...##...###..##.#.##..###...##...#"},
      {'O', ".###.#...##...##...##...##...#.###."},
      {'P', "####.#...##...#####.#....#....#...."},
      {'Q', ".###.#...##...##...##.#.##..#..##.#"},
      {'R', "####.#...##...#####.#.#..#..#.#...#"},
      {'S', ".#####....#.....###.....#....#####."},
      {'T', "#####..#....#....#....#....#....#.."},
      {'U', "#...##...##...##...##...##...#.###."},
      {'V', "#...##...##...##...##...#.#.#...#.."},
      {'W', "#...##...##...##.#.##.#.##.#.#.#.#."},
      {'X', "#...##...#.#.#...#...#.#.#...##...#"},
      {'Y', "#...##...#.#.#...#....#....#....#.."},
      {'Z', "#####....#...#...#...#...#....#####"},
      {'0', ".###.#...##..###.#.###..##...#.###."},
      {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#...#...#...#...#####"},
      {'3', "#####...#...#.....#.....##...#.###."},
      {'4', "...#...##..#.#.#..#.#####...#....#."},
      {'5', "######....####.....#....##...#.###."},
      {'6', "..##..#...#....####.#...##...#.###."},
      {'7', "#####....#...#...#...#....#....#..."},
      {'8', ".###.#...##...#.###.#...##...#.###."},
      {'9', ".###.#...##...#.####....#...#..##.."},
      {' ', "..................................."},
      {'!', "..#....#....#....#....#.........#.."},
      {'?', ".###.#...#....#...#...#.........#.."},
      {'*', ".......#..#.#.#.###.#.#.#..#......."},
      {'+', ".......#....#..#####..#....#......."},
      {'#', ".#.#..#.#.#####.#.#.#####.#.#..#.#."},
      {'-', "...............#####..............."},
      {'.', ".........................##...##..."},
      {':', "......##...##.......##...##........"},
      {'/', ".........#...#...#...#...#........."},
      {'=', "..........#####.....#####.........."},
      {'<', "...#...#...#...#.....#.....#.....#."},
      {'>', ".#.....#.....#.....#...#...#...#..."},
      {'(', "...#...#...#....#....#.....#.....#."},
      {')', ".#.....#.....#....#....#...#...#..."},
      {'%', "##...##..#...#...#...#...#..##...##"},
      {'\'', "..#....#...#......................."},
      {',', "....................##....#...#...."},
      {'"', ".#.#..#.#..#.#....................."},
      {'$', "..#...#####.#...###...#.#####...#.."},
      {'&', ".##..#..#.#.#...#...#.#.##..#..##.#"},
      {'@', ".###.#...##.####.#.##.####....#####"},
      {'[', ".###..#....#....#....#....#....###."},
      {']', ".###....#....#....#....#....#..###."},
      {'^', "..#...#.#.#...#...................."},
      {'_', "..............................#####"},
      {';', "......##...##.......##....#...#...."},
      {'\x01', "..#...###.#.#.#..#....#....#....#.."},
      {'\x02', "..#....#....#....#..#.#.#.###...#.."},
      {'\x03', ".......#...#...#####.#.....#......."},
      {'\x04', ".......#.....#.#####...#...#......."},
      {'\x05', "......#.#.##########.###...#......."},
      {'\x06', ".##..#..#..##....#....##...#....##."},
      {'{', "...##..#....#...#.....#....#.....##"},
      {'}', "##.....#....#.....#...#....#..##..."},
      {'|', "..#....#....#....#....#....#....#.."},
      {'`', ".#.....#.....#....................."},
      {'\x7f', "###################################"},
  };
  return shapes;
}

std::string_view GlyphShape(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const auto& shapes = GlyphShapes();
  const auto it = shapes.find(c);
  return it == shapes.end() ? shapes.at('\x7f') : it->second;
}

std::vector<uint8_t> BuildFont() {
  TPixmap strip(8, kFontGlyphs * 8);  // transparent everywhere to begin with
  for (int g = 0; g < kFontGlyphs; ++g) {
    const std::string_view shape = GlyphShape(kFontLayout[static_cast<size_t>(g)]);
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (shape[static_cast<size_t>(row) * 5 + static_cast<size_t>(col)] == '#') {
          strip.WritePixel(1 + col, g * 8 + row, Ega(15));
        }
      }
    }
  }
  return EncodePlanar(strip, kPlanarMask);
}

// ---- actor frames ----------------------------------------------------------------------

struct TFrameSize {
  int width;   // cells
  int height;  // cells
};

// Rows drawn on base B (16 x 16) or base A (24 x 16) by the centred composites: their frames
// are smaller than the base so the base shows around them.
const std::set<int> kOnBaseB = {32, 34, 36, 38, 82, 135, 137, 138, 147, 168, 170, 226, 229, 232};
const std::set<int> kOnBaseA = {28, 57, 140, 153, 154, 155, 174, 176, 194, 196, 198, 200, 220};

// How many frames row `row` has, and the size of each.
std::vector<TFrameSize> ActorRowLayout(int row) {
  switch (row) {
    case 0:
      return {{2, 2}, {2, 2}};  // base B: a box with room for an item
    case 29:                    // base A: a bubble
    case 79:                    // the glyph block's plate
      return {{3, 2}};
    case 125:
      return {{2, 1}, {2, 1}};  // glyph panel, top and bottom half
    case 192:
      return {{5, 2}, {3, 1}};  // column top and segment
    default:
      break;
  }
  int count = 1 + row % 3;
  if (row == 43 || row == 237) count = 7;
  if (row == 45) count = 5;
  if (row == 97 || row == 98) count = 6;
  if (row == 75) count = 3;
  if (kOnBaseB.count(row)) return std::vector<TFrameSize>(static_cast<size_t>(count), {1, 1});
  if (kOnBaseA.count(row)) return std::vector<TFrameSize>(static_cast<size_t>(count), {2, 1});
  TFrameSize size{1 + row % 4, 1 + (row / 4) % 4};
  if (row % 17 == 5) size = {6, 3};
  if (row % 23 == 11) size = {2, 6};
  std::vector<TFrameSize> frames;
  for (int f = 0; f < count; ++f) {
    // Every third row grows by a cell per frame, so one row holds frames of several sizes.
    if (row % 3 == 2) {
      frames.push_back({size.width + f % 2, size.height + f / 2});
    } else {
      frames.push_back(size);
    }
  }
  return frames;
}

// A creature: an outlined body in the row's colour, eyes that move with the frame, and the
// actor type written on it when there is room (or the frame number as dots).
void DrawCreature(TPixmap& p, int row, int frame) {
  const int w = p.Width(), h = p.Height();
  const int colour = 1 + row % 15;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
      if (corner) continue;
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      p.WritePixel(x, y, Ega(edge ? 0 : colour));
    }
  }
  const int ink = colour == 15 || colour == 14 || colour == 11 ? 0 : 15;
  if (w >= 8 && h >= 8) {
    const int look = frame % 2;
    for (const int ex : {w / 2 - 3, w / 2 + 1}) {
      FillRect(p, ex, 2, 2, 2, Ega(15));
      Put(p, ex + look, 3, Ega(0));
    }
  }
  const int type = row + 31;
  if (w >= NumberWidth(type) + 2 && h >= 16) {
    DrawNumber(p, (w - NumberWidth(type)) / 2, h - 7, type, Ega(ink));
  } else if (h >= 8) {
    for (int i = 0; i <= frame && 1 + i * 2 < w - 1; ++i) Put(p, 1 + i * 2, h - 2, Ega(ink));
  }
}

void DrawActorFrame(TPixmap& p, int row, int frame) {
  const int w = p.Width(), h = p.Height();
  switch (row) {
    case 0:  // a grey box, open in the middle
      FillRect(p, 0, 0, w, h, Ega(7));
      FrameRect(p, 0, 0, w, h, Ega(8));
      FillRect(p, 4, 4, w - 8, h - 8, kClear);
      if (frame == 1) FrameRect(p, 3, 3, w - 6, h - 6, Ega(15));
      return;
    case 29:  // a light blue bubble with a clear centre
      FillRect(p, 1, 0, w - 2, h, Ega(9));
      FillRect(p, 0, 1, w, h - 2, Ega(9));
      FillRect(p, 4, 4, w - 8, h - 8, kClear);
      Put(p, 2, 2, Ega(15));
      return;
    case 79:  // a riveted plate
      FillRect(p, 0, 0, w, h, Ega(8));
      FrameRect(p, 0, 0, w, h, Ega(0));
      for (const int x : {2, w - 3}) {
        for (const int y : {2, h - 3}) Put(p, x, y, Ega(15));
      }
      return;
    case 125:  // panel halves: frame 0 the top, frame 1 the bottom
      FillRect(p, 0, 0, w, h, Ega(7));
      FillRect(p, 0, 0, 1, h, Ega(15));
      FillRect(p, w - 1, 0, 1, h, Ega(8));
      if (frame == 0) FillRect(p, 0, 0, w, 1, Ega(15));
      if (frame == 1) FillRect(p, 0, h - 1, w, 1, Ega(8));
      return;
    case 192:
      if (frame == 0) {  // column top: a capital
        FillRect(p, 0, 0, w, 4, Ega(15));
        FillRect(p, 4, 4, w - 8, 4, Ega(7));
        FillRect(p, 16, 8, 24, h - 8, Ega(7));
        FrameRect(p, 0, 0, w, 4, Ega(8));
      } else {  // segment: a fluted shaft
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) p.WritePixel(x, y, Ega(x % 4 == 0 ? 8 : 7));
        }
      }
      return;
    default:
      DrawCreature(p, row, frame);
      return;
  }
}

struct TFrameFile {
  std::vector<uint8_t> data;
  std::vector<std::vector<TVantorImageEntry>> rows;
};

// Appends one frame (its cells in row-major order, 40 bytes each) and gives back its entry.
TVantorImageEntry AppendFrame(TFrameFile& file, const TPixmap& picture) {
  const int w = picture.Width() / 8, h = picture.Height() / 8;
  TVantorImageEntry entry;
  entry.FWidth = static_cast<uint16_t>(w);
  entry.FHeight = static_cast<uint16_t>(h);
  entry.FOffset = FrameOffset(static_cast<int64_t>(file.data.size()));
  TPixmap cell(8, 8);
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
          cell.WritePixel(x, y, picture.ReadPixel(cx * 8 + x, cy * 8 + y));
      }
      const std::vector<uint8_t> bytes = EncodePlanar(cell, kPlanarMask | kPlanarMaskInverted);
      file.data.insert(file.data.end(), bytes.begin(), bytes.end());
    }
  }
  return entry;
}

TFrameFile BuildActors() {
  TFrameFile file;
  for (int row = 0; row < kDemoActorRows; ++row) {
    std::vector<TVantorImageEntry> entries;
    const std::vector<TFrameSize> layout = ActorRowLayout(row);
    for (size_t f = 0; f < layout.size(); ++f) {
      TPixmap picture(layout[f].width * 8, layout[f].height * 8);
      DrawActorFrame(picture, row, static_cast<int>(f));
      entries.push_back(AppendFrame(file, picture));
    }
    file.rows.push_back(std::move(entries));
  }
  return file;
}

// ---- player ----------------------------------------------------------------------------

// The hero, 16 x 32: blue helmet, skin face, green suit, grey legs. Frames 0 to 17 face
// left, 18 to 35 right; the legs stride with the frame, every ninth frame stands still.
void DrawPlayer(TPixmap& p, int frame) {
  const bool right = frame >= kDemoPlayerFrames / 2;
  const int step = frame % 9;
  FillRect(p, 4, 2, 8, 4, Ega(1));                // helmet
  FillRect(p, 4, 6, 8, 6, Ega(14));               // face
  Put(p, right ? 9 : 6, 8, Ega(0));               // eye
  FillRect(p, 3, 12, 10, 10, Ega(2));             // suit
  FillRect(p, 3, 16, 10, 1, Ega(10));             // belt
  FillRect(p, right ? 12 : 0, 14, 4, 2, Ega(8));  // blaster
  const int stride = step == 0 ? 0 : (step % 4) - 1;
  FillRect(p, 4 - stride, 22, 3, 8, Ega(8));  // legs
  FillRect(p, 9 + stride, 22, 3, 8, Ega(8));
  FillRect(p, 3 - stride, 30, 4, 2, Ega(0));  // boots
  FillRect(p, 9 + stride, 30, 4, 2, Ega(0));
}

TFrameFile BuildPlayers() {
  TFrameFile file;
  std::vector<TVantorImageEntry> hero;
  for (int f = 0; f < kDemoPlayerFrames; ++f) {
    TPixmap picture(16, 32);
    DrawPlayer(picture, f);
    hero.push_back(AppendFrame(file, picture));
  }
  file.rows.push_back(std::move(hero));
  std::vector<TVantorImageEntry> shots;
  for (int f = 0; f < 4; ++f) {
    TPixmap picture(16, 8);
    FillRect(picture, 0, 3, 16, 2, Ega(12));
    FillRect(picture, 4 * f, 2, 4, 4, Ega(14));
    shots.push_back(AppendFrame(file, picture));
  }
  file.rows.push_back(std::move(shots));
  return file;
}

// ---- levels ----------------------------------------------------------------------------

struct TLevelPlan {
  std::string name;
  uint8_t backdrop;
  uint8_t music;
  uint16_t width;
  bool gallery;  // the top rows show every solid and masked tile
  uint32_t seed;
};

std::vector<uint8_t> BuildLevel(const TLevelPlan& plan) {
  const int width = plan.width;
  const int height = LevelRows(kLevelCellWords, width);
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  auto set = [&](int x, int y, uint16_t word) {
    const int64_t i = int64_t{x} + int64_t{y} * width;
    if (x >= 0 && x < width && y >= 0 && i < kLevelCellWords) cells[static_cast<size_t>(i)] = word;
  };

  int worldTop = 1;
  if (plan.gallery) {
    // Solid tiles 1 to 1999, then masked tiles 0 to 999, row after row inside the walls.
    const int across = width - 2;
    int i = 0;
    for (int frame = 1; frame < kSolidTiles; ++frame, ++i) {
      set(1 + i % across, 1 + i / across, SolidCellWord(frame));
    }
    i = (i / across + 1) * across;  // one empty row between the two
    for (int frame = 0; frame < kMaskedTiles; ++frame, ++i) {
      set(1 + i % across, 1 + i / across, MaskedCellWord(frame));
    }
    worldTop = 1 + i / across + 2;
  }

  // Walls, a ceiling and the ground in bricks; platforms with grass every eight rows; some
  // rows of stone blocks in the background; ladders between platforms.
  for (int y = 0; y < height; ++y) {
    set(0, y, SolidCellWord(10));
    set(width - 1, y, SolidCellWord(10));
  }
  for (int x = 0; x < width; ++x) {
    set(x, 0, SolidCellWord(20));
    for (int y = height - 3; y < height; ++y) set(x, y, SolidCellWord(y == height - 3 ? 34 : 18));
  }
  for (int y = worldTop + 6; y < height - 4; y += 8) {
    const uint32_t h = Mix(static_cast<uint32_t>(y), plan.seed);
    const int segments = 2 + static_cast<int>(h % 3) + width / 64;
    for (int s = 0; s < segments; ++s) {
      const uint32_t r = Mix(h + static_cast<uint32_t>(s) * 977u, plan.seed);
      const int length = 5 + static_cast<int>(r % 14);
      const int start = 1 + static_cast<int>((r >> 8) % static_cast<uint32_t>(width - length - 1));
      const int tile = 100 + static_cast<int>((r >> 16) % 1800);
      for (int x = start; x < start + length; ++x) {
        set(x, y, SolidCellWord(tile));
        if ((x + y) % 3 != 0)
          set(x, y - 1, MaskedCellWord(2 + 8 * static_cast<int>((r >> 4) % 100)));
      }
      if (r % 2 == 0) {
        for (int ly = y + 1; ly < y + 8 && ly < height - 3; ++ly) set(start, ly, MaskedCellWord(3));
      }
    }
    if (h % 4 == 1) {
      const int tile = 8 + 10 * static_cast<int>((h >> 8) % 190);
      for (int x = 1; x < width - 1; ++x) set(x, y + 3, SolidCellWord(tile));
    }
  }
  // A few floating gems and balls.
  for (int n = 0; n < width / 2; ++n) {
    const uint32_t r = Mix(static_cast<uint32_t>(n) + 4242u, plan.seed);
    const int x = 1 + static_cast<int>(r % static_cast<uint32_t>(width - 2));
    const int y =
        worldTop + static_cast<int>((r >> 10) % static_cast<uint32_t>(height - worldTop - 4));
    const int index = static_cast<int>(x + y * width);
    if (index < kLevelCellWords && cells[static_cast<size_t>(index)] == 0) {
      set(x, y,
          MaskedCellWord(static_cast<int>((r >> 20) % 2) + 8 * static_cast<int>((r >> 4) % 100)));
    }
  }

  // Actors: the player first, then either every type from 1 to 303 in order (with the gallery)
  // or a random mix, and a few types beyond the table's end.
  std::vector<TVantorActorStruct> actors;
  auto add = [&](int type, int x, int y) {
    TVantorActorStruct a;
    a.ActorType = static_cast<uint16_t>(type);
    a.PosX = static_cast<uint16_t>(std::clamp(x, 1, width - 2));
    a.PosY = static_cast<uint16_t>(std::clamp(y, 1, height - 4));
    actors.push_back(a);
  };
  add(0, 3, height - 4);
  if (plan.gallery) {
    const int across = std::max(1, (width - 4) / 6);
    for (int type = 1; type < kActorTypes; ++type) {
      const int i = type - 1;
      add(type, 3 + (i % across) * 6, worldTop + 5 + (i / across) * 8);
    }
  } else {
    for (int n = 0; n < 250; ++n) {
      const uint32_t r = Mix(static_cast<uint32_t>(n) * 31u + 7u, plan.seed);
      const int type = n < 6 ? n : static_cast<int>(r % kActorTypes);
      const int x = 1 + static_cast<int>((r >> 9) % static_cast<uint32_t>(width - 2));
      const int y = worldTop + 5 +
                    8 * static_cast<int>((r >> 18) % static_cast<uint32_t>(
                                                         std::max(1, (height - worldTop - 8) / 8)));
      add(type, x, y);
    }
    for (const int type : {300, 301, 302, 303}) add(type, 4 + (type - 300) * 5, height - 4);
  }
  if (plan.seed % 2 == 1) {
    add(kActorTypes, width - 6, height - 4);
    add(999, width - 10, height - 4);
  }
  return WriteLevel(plan.backdrop, plan.music, plan.width, actors, cells);
}

}  // namespace

std::string_view DemoFontLayout() {
  return kFontLayout;
}

std::vector<TDemoFile> BuildDemoGame() {
  std::vector<TDemoFile> files;
  files.push_back({"TILES.MNI", BuildTiles()});
  files.push_back({"MASKTILE.MNI", BuildMaskedTiles()});
  files.push_back({"FONTS.MNI", BuildFont()});
  TFrameFile actors = BuildActors();
  files.push_back({"ACTORS.MNI", std::move(actors.data)});
  files.push_back({"ACTRINFO.MNI", WriteActorInfo(actors.rows)});
  TFrameFile players = BuildPlayers();
  files.push_back({"PLAYERS.MNI", std::move(players.data)});
  files.push_back({"PLYRINFO.MNI", WriteActorInfo(players.rows)});
  files.push_back({"TILEATTR.MNI", BuildTileAttributes()});
  // The backdrops of the three levels: numbers 0, 1 and 3.
  files.push_back({"BDBLANK.MNI", BuildBackdrop(0)});
  files.push_back({"BDPIPE.MNI", BuildBackdrop(1)});
  files.push_back({"BDROCKTK.MNI", BuildBackdrop(2)});

  const std::array<TLevelPlan, 3> plans = {{
      {"A1.MNI", 0x00, 0x01, 64, true, 1},
      {"A2.MNI", 0x61, 0x42, 128, false, 2},
      {"A3.MNI", 0x83, 0x07, 256, false, 3},
  }};
  std::vector<TArchiveFile> packed;
  for (const TLevelPlan& plan : plans) {
    files.push_back({plan.name, BuildLevel(plan)});
    packed.push_back({plan.name, files.back().data});
  }
  files.push_back({"DEMO.VOL", WriteArchive(packed, static_cast<int>(packed.size()))});
  return files;
}

bool WriteDemoGame(const std::string& folder, std::string& error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  for (const TDemoFile& file : BuildDemoGame()) {
    const std::string path = folder + "/" + file.name;
    if (!ReplaceFile(path, file.data)) {
      error = path + ": " + FileWriteProblem(path);
      return false;
    }
  }
  return true;
}

}  // namespace vantor
