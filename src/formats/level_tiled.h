// A level as a Tiled map and back, losing nothing.
//
// The map is orthogonal with tiles of 8 x 8 pixels and MapWidth x MapHeight cells. Its tile
// layer "solid" shows the cell words 8 to 15992 (solid tile w / 8), its tile layer "masked"
// the words 16000 + 40 k (masked tile k). Its object layer "actors" holds one object per
// actor in file order: a tile object showing the actor's picture where the viewer draws it,
// or for types without a slot in the actor image table (304 and above) a point on the
// actor's cell; each with the int property "actor", the type. The two header bytes are
// editable map properties:
//   Backdrop        int 0 to 31, the backdrop's number (bits 0 to 4 of the backdrop byte)
//   Rain            bool, bit 5 of the backdrop byte
//   BackdropScrollX bool, bit 6 of the backdrop byte: the backdrop scrolls horizontally
//   BackdropScrollY bool, bit 7 of the backdrop byte: the backdrop scrolls vertically
//   Music           int 0 to 31, the music's number (bits 3 to 7 of the music byte)
//   AnimationType   int 0 to 7 (bits 0 to 2 of the music byte)
// A map of an earlier export has instead the whole bytes in the int properties Backdrop and
// Music, and string properties named "... (read-only)" that show the report's settings; it
// is told by those and still reads. What the layers cannot show travels in map properties:
//   CellWords    the number of cell words in the file, when it is not 32764
//   ExtraCells   "x,y=word ..." for the cells whose word no tile shows exactly (masked
//                words that are not 16000 + 40 k, words of 56000 and above); a word comes
//                back only where both layers still hold what the export put there
//   TailCells    "word word ..." for the cell words past the last full row
//   ActorSize    the header's actor list length, when it is not 3 x the actors
//   TrailingByte the file's last byte, when the cell data ends in half a word
//   ActorGeometry the key of the actor pictures' sizes and handles the objects were placed
//                with (ActorGeometryKey), when the map has an actors tileset
// The tilesets are recognised by their string property "vantor-tileset" ("solid",
// "masked", "placeholders", "actors"), not by their names or files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/level_map.h"
#include "formats/tiled_map.h"

namespace vantor {

// Map properties.
inline constexpr const char* kPropBackdrop = "Backdrop";
inline constexpr const char* kPropRain = "Rain";
inline constexpr const char* kPropBackdropScrollX = "BackdropScrollX";
inline constexpr const char* kPropBackdropScrollY = "BackdropScrollY";
inline constexpr const char* kPropMusic = "Music";
inline constexpr const char* kPropAnimationType = "AnimationType";
inline constexpr const char* kPropActorGeometry = "ActorGeometry";
inline constexpr const char* kPropCellWords = "CellWords";
inline constexpr const char* kPropExtraCells = "ExtraCells";
inline constexpr const char* kPropTailCells = "TailCells";
inline constexpr const char* kPropActorSize = "ActorSize";
inline constexpr const char* kPropTrailingByte = "TrailingByte";
// Object and actor-tile property: the actor type. Actor tiles also carry the handle.
inline constexpr const char* kPropActor = "actor";
inline constexpr const char* kPropHandleX = "handle_x";
inline constexpr const char* kPropHandleY = "handle_y";
inline constexpr const char* kPropTileset = "vantor-tileset";
inline constexpr const char* kActorObjectType = "actor";

// Layer names.
inline constexpr const char* kLayerSolid = "solid";
inline constexpr const char* kLayerMasked = "masked";
inline constexpr const char* kLayerActors = "actors";

// The geometry of an actor type's picture in the actor image table: size and handle in
// pixels, what places its tile object on the actor's cell.
struct TActorGeometry {
  int width = 0;
  int height = 0;
  int handleX = 0;
  int handleY = 0;
};
using TActorGeometries = std::array<std::optional<TActorGeometry>, kActorTypes>;

// The tilesets of an exported map. Each tileset's files are named by its stem: "solid" gives
// solid.tsx and solid.png, "actors" gives actors.tsx and the picture of actor tile t,
// ActorPictureFile(t, "actors").
struct TLevelTilesets {
  TTiledTileset solid;         // solid.tsx, solid.png: 40 x 50 tiles
  TTiledTileset masked;        // masked.tsx, masked.png: 40 x 25 tiles
  TTiledTileset placeholders;  // placeholders.tsx, placeholders.png: 16 x 19 tiles
  TTiledTileset actors;        // actors.tsx, an image collection: one tile per picture
};
inline constexpr int kSolidColumns = 40;
inline constexpr int kMaskedColumns = 40;
inline constexpr int kPlaceholderTileColumns = 16;
std::string ActorPictureFile(int type,
                             const std::string& folder = "actors");  // "actors/actor_NNN.png"

// The stems of the tilesets' file names.
struct TTilesetStems {
  std::string solid = "solid";
  std::string masked = "masked";
  std::string placeholders = "placeholders";
  std::string actors = "actors";
};

// The four tilesets for these pictures; the actors tileset has no tiles when no type has a
// picture. The tilesets' names are "solid", "masked", "placeholders" and "actors" whatever
// their stems.
TLevelTilesets BuildLevelTilesets(const TActorGeometries& pictures,
                                  const TTilesetStems& stems = {});

// Eight hexadecimal digits that change with what places an actor object on its cell: each
// tile's id, actor type, picture size and handle, as the import reads them from `actors`.
// Not the pictures' pixels, which a modder may edit.
std::string ActorGeometryKey(const TTiledTileset& actors);

// The map of a level (MapWidth x MapHeight cells at most kTiledMaxMapCells, and at most
// kTiledMaxMapCells cell words). False with `problem` set for a level too large.
bool LevelToTiledMap(const TLevelFile& level, const TLevelTilesets& tilesets, TTiledMap& map,
                     std::string& problem);

// The level a map describes. False with `problem` set, one line naming the layer and the
// cell or object, the map property or the tileset, that cannot be stored. `warnings` gets
// one line for each thing the level holds otherwise than the map shows it: an actor outside
// the map (kept there), an extra cell's word dropped because its cell was repainted.
bool TiledMapToLevel(const TTiledMap& map, TLevelFile& level, std::vector<std::string>& warnings,
                     std::string& problem);
// The same without the warnings.
bool TiledMapToLevel(const TTiledMap& map, TLevelFile& level, std::string& problem);

// True when the map's header is in the form of an earlier export: the whole bytes in Backdrop
// and Music and the report's settings in "... (read-only)" string properties.
bool HasEarlierHeader(const TTiledProperties& properties);

}  // namespace vantor
