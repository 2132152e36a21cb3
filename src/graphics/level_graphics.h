// The images a level is drawn with, loaded once from the level's folder.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>

#include "formats/level_map.h"
#include "formats/load_issue.h"
#include "graphics/composite.h"
#include "platform/image.h"

namespace vantor {

// One image per actor type (frame 0 is drawn, with its handle on the actor's cell), or null.
using TActorImageTable = std::array<TImagePtr, kActorTypes>;
// A set of actor types: those whose images a drawing needs.
using TActorTypes = std::bitset<kActorTypes>;
// The types of the actors placed in `level`.
TActorTypes ActorTypesOf(const TVantorMap& level);

struct TLevelGraphics {
  TImagePtr solidTiles;    // 2000 frames of 8 x 8, or null
  TImagePtr maskedTiles;   // 1000 frames of 8 x 8, or null
  TImagePtr placeholders;  // 304 frames of 8 x 8 from objects.png, or null
  TImagePtr font;          // 100 frames of 8 x 8, or null
  TActorImageTable actorImages;
  std::unique_ptr<TComposer> composer;  // keeps the cached composite bases
};

// Loads TILES.MNI, MASKTILE.MNI, the placeholder sheet at `objectsPng`, FONTS.MNI and the
// actor image table from `folder` (a prefix: file names are appended to it as they are; the
// issues name the files so), each part on a thread of its own. Null when a tile file gives no
// picture, whose issue (TileSheetUnreadable) is then the only one, TILES.MNI's before
// MASKTILE.MNI's. A
// placeholder sheet larger than any can be is not read, with its issue; the level is drawn
// without it. The actor table's issues follow. With `wanted`, only the actor images of those
// types are built (see FillActorImageTable): for a drawing of one level, which shows no other.
TLoaded<TLevelGraphics> LoadLevelGraphics(const std::string& folder, const std::string& objectsPng,
                                          const TActorTypes* wanted = nullptr);

}  // namespace vantor
