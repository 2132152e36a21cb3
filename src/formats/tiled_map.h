// A map of the Tiled map editor, as far as this program reads and writes one: orthogonal
// tile layers, object layers, tilesets (image grids and image collections, embedded or in
// their own files) and custom properties. Readers and writers for TMX/TSX (XML) and for
// Tiled's JSON are declared here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tiled_codecs.h"
#include "platform/stream.h"

namespace vantor {

// The flip and rotation bits of a global tile id; the rest is the id.
inline constexpr uint32_t kTiledFlipHorizontal = 0x80000000u;
inline constexpr uint32_t kTiledFlipVertical = 0x40000000u;
inline constexpr uint32_t kTiledFlipDiagonal = 0x20000000u;
inline constexpr uint32_t kTiledRotateHex120 = 0x10000000u;
inline constexpr uint32_t kTiledFlagBits = 0xF0000000u;

// At most this many cells in one map, and in all its tile layers together: a reader never
// holds more than 32 MiB of cells whatever a file declares.
inline constexpr int64_t kTiledMaxMapCells = int64_t{1} << 22;
inline constexpr int64_t kTiledMaxLayerCells = int64_t{1} << 23;
// Map and tileset files are read whole, up to this size each and all the files of one map
// together. A map names at most kTiledMaxTilesets tilesets, and holds at most kTiledMaxItems
// layers, objects, tilesets, tiles and properties together (a level's map has at most 21845
// objects).
inline constexpr int64_t kTiledMaxFileBytes = int64_t{64} << 20;
inline constexpr size_t kTiledMaxTilesets = 4096;
inline constexpr int64_t kTiledMaxItems = int64_t{1} << 18;
// What the XML and JSON libraries build of a text takes up to 16 times its size and more
// (64 bytes for the 4 of an empty element), and the map built from it more again. Reading
// a map holds at most kTiledReadBytesPerFileByte times the size of its files in document
// trees, items and cells, at least kTiledMinReadBytes and at most kTiledMaxReadBytes; the
// readers count it as the trees are built, and refuse a map beyond it before they take
// more. Elements and JSON values nest at most kTiledMaxNesting deep.
inline constexpr int64_t kTiledReadBytesPerFileByte = 16;
inline constexpr int64_t kTiledMinReadBytes = int64_t{4} << 20;
inline constexpr int64_t kTiledMaxReadBytes = int64_t{320} << 20;
inline constexpr int kTiledMaxNesting = 100;

struct TTiledProperty {
  std::string name;
  std::string type = "string";  // string, int, float, bool, color, file, object or class
  std::string value;            // as TMX writes it: "12", "true", "#ff800080", text
  bool operator==(const TTiledProperty&) const = default;
};
using TTiledProperties = std::vector<TTiledProperty>;

// The property of that name; null when there is none.
const TTiledProperty* FindProperty(const TTiledProperties& properties, std::string_view name);

// A tile of a tileset that carries something of its own: properties, a type, or (in an image
// collection) its picture.
struct TTiledTile {
  int id = 0;
  std::string type{};  // Tiled 1.8's "type", 1.9's "class"
  TTiledProperties properties{};
  std::string image{};  // image collections: the picture file, relative to the tileset
  int imageWidth = 0;
  int imageHeight = 0;
  bool operator==(const TTiledTile&) const = default;
};

struct TTiledTileset {
  int firstGid = 1;      // in a map: the global id of tile 0
  std::string source{};  // in a map: the tileset's file as the map names it; "" when embedded
  std::string name{};
  int tileWidth = 0;
  int tileHeight = 0;
  int tileCount = 0;
  int columns = 0;      // 0 for an image collection
  std::string image{};  // image grids: the picture file, relative to the tileset
  int imageWidth = 0;
  int imageHeight = 0;
  TTiledProperties properties{};
  std::vector<TTiledTile> tiles{};  // by rising id
  bool operator==(const TTiledTileset&) const = default;
};

// The tile of that id; null when the tileset lists none.
const TTiledTile* FindTile(const TTiledTileset& tileset, int id);

enum class TTiledShape : uint8_t { Rectangle, Point, Ellipse, Polygon, Polyline, Text };

struct TTiledObject {
  int id = 0;
  std::string name{};
  std::string type{};  // "type" (Tiled 1.8, 1.10) or "class" (Tiled 1.9)
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  uint32_t gid = 0;  // a tile object's global tile id with its flip bits; 0 for shapes
  TTiledShape shape = TTiledShape::Rectangle;
  bool visible = true;
  std::string templateFile{};  // an object that takes its fields from a template
  TTiledProperties properties{};
  bool operator==(const TTiledObject&) const = default;
};

enum class TTiledLayerKind : uint8_t { Tiles, Objects, Image, Group };

struct TTiledLayer {
  TTiledLayerKind kind = TTiledLayerKind::Tiles;
  int id = 0;
  std::string name{};
  bool visible = true;
  double offsetX = 0;
  double offsetY = 0;
  TTiledProperties properties{};
  // Tile layers: width x height global ids, row after row.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> gids{};
  // Object layers.
  std::string drawOrder{};  // "topdown" or "index"
  std::vector<TTiledObject> objects{};
  // Group layers.
  std::vector<TTiledLayer> layers{};
  bool operator==(const TTiledLayer&) const = default;
};

struct TTiledMap {
  std::string orientation = "orthogonal";
  std::string renderOrder = "right-down";
  int width = 0;
  int height = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  bool infinite = false;
  std::string backgroundColor{};  // "#rrggbb" or "#aarrggbb"; "" for none
  int nextLayerId = 1;
  int nextObjectId = 1;
  TTiledProperties properties{};
  std::vector<TTiledTileset> tilesets{};  // by rising first global id
  std::vector<TTiledLayer> layers{};      // bottom to top
  bool operator==(const TTiledMap&) const = default;
};

// The tileset a global id (without its flip bits) belongs to, and the tile's local id;
// null for 0 and for ids beyond every tileset. The map's tilesets must be in rising order of
// first id, as the readers leave them.
const TTiledTileset* TilesetOfGid(const TTiledMap& map, uint32_t gid, int& localId);

// ---- reading ------------------------------------------------------------------------

// Opens the tileset file a map names (its `source`, as written in the map); null when it
// cannot be opened.
using TTilesetOpener = std::function<TStreamPtr(const std::string& source)>;

// Reads a Tiled map from the stream's position to its end: TMX when the text starts with
// "<", Tiled's JSON when it starts with "{". Layer data may be CSV, XML tiles or base64,
// uncompressed or zlib, gzip or zstd compressed; external tilesets (TSX or JSON) are read
// through `open` and their fields filled in (their `source` stays as the map names it).
// Null with `problem` set (one line, without the file's name, every text from the files in it
// escaped as EscapedName escapes names) when the map cannot be read, is beyond the limits
// above, or is ambiguous: two tilesets from one first gid, an attribute or key given twice,
// bytes after a layer's compressed stream, a NUL in XML or in a tileset's file name.
std::unique_ptr<TTiledMap> ReadTiledMap(TStream& stream, const TTilesetOpener& open,
                                        std::string& problem);

// Reads a tileset file (TSX or JSON) from the stream's position to its end.
std::unique_ptr<TTiledTileset> ReadTiledTileset(TStream& stream, std::string& problem);

// ---- writing ------------------------------------------------------------------------

struct TTiledDataFormat {
  bool base64 = false;                                      // CSV when false
  TTiledCompression compression = TTiledCompression::None;  // base64 only
};

// A TMX document. Tilesets with a `source` are written as references, the others embedded.
std::string WriteTmx(const TTiledMap& map, TTiledDataFormat format = {});
// A TSX document of the tileset (its firstGid and source are not part of it).
std::string WriteTsx(const TTiledTileset& tileset);
// The tileset as Tiled's JSON tileset file.
std::string WriteTsj(const TTiledTileset& tileset);
// The map as Tiled's JSON; tilesets as in WriteTmx.
std::string WriteTiledJson(const TTiledMap& map, TTiledDataFormat format = {});

}  // namespace vantor
