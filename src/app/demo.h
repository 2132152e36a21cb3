// The demo game: a complete game folder drawn by the project's own planar encoder (tiles,
// masked tiles, font, actor and player graphics with their info files, the tile attributes,
// three levels with their backdrops, and an archive holding the levels), written by
// `vantor-tool make-demo DIR`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct TDemoFile {
  std::string name;
  std::vector<uint8_t> data;
};

// Actor info rows 0 to 272: actor types 31 to 303.
inline constexpr int kDemoActorRows = 273;
// Frames in row 0 of the player info; frame 27 is the player.
inline constexpr int kDemoPlayerFrames = 36;

// The character each of the 100 font glyphs shows. Codes 1 to 6 are the arrows up, down,
// left and right, a heart and a key; code 127 a full block. The small letters are drawn with
// the capitals' shapes.
std::string_view DemoFontLayout();

// Every file of the demo folder, in the order they are written.
std::vector<TDemoFile> BuildDemoGame();

// Writes the demo folder (created with its parents when missing); false with `error` naming
// the file that could not be written and why ("<path>: <what is wrong>").
bool WriteDemoGame(const std::string& folder, std::string& error);

}  // namespace vantor
