#include "formats/level_tiled.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "formats/tiled_internal.h"
#include "platform/path.h"

namespace vantor {

namespace {

constexpr int kFirstSolidGid = 1;
constexpr int kFirstMaskedGid = kFirstSolidGid + kSolidTiles;
constexpr int kFirstPlaceholderGid = kFirstMaskedGid + kMaskedTiles;
constexpr int kFirstActorGid = kFirstPlaceholderGid + kActorTypes;

constexpr int kMaxActorSize = 0xFFFF;

enum class TKind { None, Solid, Masked, Placeholders, Actors };

TKind KindOf(const TTiledTileset& tileset) {
  const TTiledProperty* p = FindProperty(tileset.properties, kPropTileset);
  if (!p) return TKind::None;
  if (p->value == "solid") return TKind::Solid;
  if (p->value == "masked") return TKind::Masked;
  if (p->value == "placeholders") return TKind::Placeholders;
  if (p->value == "actors") return TKind::Actors;
  return TKind::None;
}

TTiledProperty IntProperty(std::string name, int64_t value) {
  return {std::move(name), "int", std::to_string(value)};
}
TTiledProperty StringProperty(std::string name, std::string value) {
  return {std::move(name), "string", std::move(value)};
}
TTiledProperty BoolProperty(std::string name, bool value) {
  return {std::move(name), "bool", value ? "true" : "false"};
}

// Text of the map in a message: quoted, every byte a terminal would act on escaped.
std::string Quoted(std::string_view text) {
  return "'" + EscapedName(text) + "'";
}
std::string LayerName(const TTiledLayer& layer) {
  return "layer " + Quoted(layer.name);
}
std::string MapProperty(std::string_view name) {
  return "map property " + Quoted(name);
}

// The bits of the header bytes that have a property of their own.
struct THeaderFlag {
  const char* name;
  uint8_t bit;
};
constexpr THeaderFlag kBackdropFlags[] = {
    {kPropRain, 0x20}, {kPropBackdropScrollX, 0x40}, {kPropBackdropScrollY, 0x80}};
constexpr uint8_t kBackdropNumberBits = 0x1F;
constexpr int kMusicShift = 3;
constexpr uint8_t kAnimationBits = 0x07;
constexpr std::string_view kEarlierSuffix = " (read-only)";

// The word a cell shows when drawn: what a tile of the layers can stand for. Words that show
// nothing give 0, masked words the first word of their tile, solid words themselves.
uint16_t ShownWord(uint16_t word) {
  const TCellImage cell = DecodeCell(word);
  switch (cell.kind) {
    case TCellKind::Solid:
      return word;
    case TCellKind::Masked:
      return MaskedCellWord(cell.frame);
    case TCellKind::Empty:
      break;
  }
  return 0;
}

// ---- reading properties ----------------------------------------------------------------

// An integer property in [low, high]; absent leaves `value`. False with `problem` set.
bool IntegerProperty(const TTiledProperties& properties, const char* name, int64_t low,
                     int64_t high, int64_t& value, std::string& problem) {
  const TTiledProperty* p = FindProperty(properties, name);
  if (!p) return true;
  int64_t v = 0;
  if (!tiled::ParseNumber(std::string_view(p->value), v) || v < low || v > high) {
    problem = MapProperty(name) + ": " + Quoted(p->value) + " is not a number from " +
              std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  value = v;
  return true;
}

bool MissingProperty(const TTiledProperties& properties, const char* name, std::string& problem) {
  if (FindProperty(properties, name)) return false;
  problem = MapProperty(name) + " is missing; the level's header takes its value from it";
  return true;
}

// An integer property that must be there.
bool RequiredInteger(const TTiledProperties& properties, const char* name, int64_t low,
                     int64_t high, int64_t& value, std::string& problem) {
  return !MissingProperty(properties, name, problem) &&
         IntegerProperty(properties, name, low, high, value, problem);
}

// A bool property that must be there: "true" or "false", as Tiled writes them.
bool RequiredBool(const TTiledProperties& properties, const char* name, bool& value,
                  std::string& problem) {
  if (MissingProperty(properties, name, problem)) return false;
  const TTiledProperty* p = FindProperty(properties, name);
  if (p->value != "true" && p->value != "false") {
    problem = MapProperty(name) + ": " + Quoted(p->value) + " is not true or false";
    return false;
  }
  value = p->value == "true";
  return true;
}

// The two header bytes from the map's properties, in either form (see HasEarlierHeader).
bool ReadHeader(const TTiledProperties& props, uint8_t& backdrop, uint8_t& music,
                std::string& problem) {
  int64_t b = 0, m = 0;
  if (HasEarlierHeader(props)) {
    if (!RequiredInteger(props, kPropBackdrop, 0, 255, b, problem) ||
        !RequiredInteger(props, kPropMusic, 0, 255, m, problem)) {
      return false;
    }
    backdrop = static_cast<uint8_t>(b);
    music = static_cast<uint8_t>(m);
    return true;
  }
  uint8_t flags = 0;
  if (MissingProperty(props, kPropBackdrop, problem)) return false;
  for (const THeaderFlag& flag : kBackdropFlags) {
    bool on = false;
    if (!RequiredBool(props, flag.name, on, problem)) return false;
    if (on) flags = static_cast<uint8_t>(flags | flag.bit);
  }
  const TTiledProperty* number = FindProperty(props, kPropBackdrop);
  if (tiled::ParseNumber(std::string_view(number->value), b) && b > kBackdropNumberBits &&
      b <= 255) {
    // A whole backdrop byte, as an earlier export wrote it, beside the flags' own properties.
    for (const THeaderFlag& flag : kBackdropFlags) {
      if ((b & flag.bit) == 0) continue;
      problem = MapProperty(kPropBackdrop) + ": " + std::to_string(b) + " sets bit " +
                std::to_string(std::countr_zero(flag.bit)) + " of the backdrop byte, which " +
                MapProperty(flag.name) + " sets too; " + kPropBackdrop +
                " is the backdrop's number, 0 to 31";
      return false;
    }
  }
  if (!IntegerProperty(props, kPropBackdrop, 0, kBackdropNumberBits, b, problem)) return false;
  backdrop = static_cast<uint8_t>(b | flags);
  int64_t animation = 0;
  if (!RequiredInteger(props, kPropMusic, 0, 0xFF >> kMusicShift, m, problem) ||
      !RequiredInteger(props, kPropAnimationType, 0, kAnimationBits, animation, problem)) {
    return false;
  }
  music = static_cast<uint8_t>(m << kMusicShift | animation);
  return true;
}

// Splits on runs of white space.
std::vector<std::string_view> SpaceSeparated(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && tiled::IsTextSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !tiled::IsTextSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool ParseWord(std::string_view text, uint16_t& word) {
  return tiled::ParseNumber(text, word);
}

// ---- actors -----------------------------------------------------------------------------

// The picture geometry of an actor tile: its size and the handle from its properties.
TActorGeometry TilePicture(const TTiledTileset& tileset, TKind kind, int localId) {
  TActorGeometry picture{kCellPixels, kCellPixels, 0, 0};
  if (kind != TKind::Actors) return picture;
  const TTiledTile* tile = FindTile(tileset, localId);
  if (!tile) return picture;
  picture.width = tile->imageWidth > 0 ? tile->imageWidth : tileset.tileWidth;
  picture.height = tile->imageHeight > 0 ? tile->imageHeight : tileset.tileHeight;
  int64_t v = 0;
  if (const TTiledProperty* p = FindProperty(tile->properties, kPropHandleX);
      p && tiled::ParseNumber(std::string_view(p->value), v) && v > -(1 << 20) && v < (1 << 20)) {
    picture.handleX = static_cast<int>(v);
  }
  if (const TTiledProperty* p = FindProperty(tile->properties, kPropHandleY);
      p && tiled::ParseNumber(std::string_view(p->value), v) && v > -(1 << 20) && v < (1 << 20)) {
    picture.handleY = static_cast<int>(v);
  }
  return picture;
}

// The actor type an actor tile stands for: its "actor" property, else none.
std::optional<int64_t> TileActorType(const TTiledTileset& tileset, TKind kind, int localId) {
  if (kind == TKind::Placeholders) return localId;
  if (kind != TKind::Actors) return std::nullopt;
  const TTiledTile* tile = FindTile(tileset, localId);
  if (!tile) return std::nullopt;
  int64_t v = 0;
  const TTiledProperty* p = FindProperty(tile->properties, kPropActor);
  if (p && tiled::ParseNumber(std::string_view(p->value), v)) return v;
  return std::nullopt;
}

// The nearest whole cell to a position in pixels, or nullopt outside what a level holds.
std::optional<uint16_t> NearestCell(double pixels) {
  if (!std::isfinite(pixels)) return std::nullopt;
  const double cell = std::floor(pixels / kCellPixels + 0.5);
  if (cell < 0 || cell > 65535) return std::nullopt;
  return static_cast<uint16_t>(cell);
}

std::string Position(double x, double y) {
  return "(" + tiled::FormatNumber(x) + ", " + tiled::FormatNumber(y) + ")";
}

// An object's name in messages: its id; without one (Tiled's ids start at 1), its position.
std::string ObjectName(const TTiledLayer& layer, size_t index) {
  const int id = layer.objects[index].id;
  return tiled::ItemLabel(LayerName(layer), "object", index,
                          id > 0 ? std::optional<int>(id) : std::nullopt);
}

bool ReadActor(const TTiledMap& map, const TTiledLayer& layer, size_t index,
               TVantorActorStruct& actor, std::string& problem) {
  const TTiledObject& o = layer.objects[index];
  const std::string what = ObjectName(layer, index);
  if (!o.templateFile.empty()) {
    problem = what + " takes its fields from the template " + Quoted(o.templateFile) +
              "; detach it first";
    return false;
  }
  if (!o.type.empty() && o.type != kActorObjectType) {
    problem = what + " is of type " + Quoted(o.type) + ", not " + kActorObjectType;
    return false;
  }
  if ((o.gid & kTiledFlagBits) != 0 || o.rotation != 0) {
    problem = what + " is flipped or rotated; a level has no flips";
    return false;
  }
  std::optional<int64_t> type;
  if (const TTiledProperty* p = FindProperty(o.properties, kPropActor)) {
    int64_t v = 0;
    if (!tiled::ParseNumber(std::string_view(p->value), v) || v < 0 || v > 65535) {
      problem = what + ": its actor type " + Quoted(p->value) + " is not a number from 0 to 65535";
      return false;
    }
    type = v;
  }
  double x = o.x + layer.offsetX;
  double y = o.y + layer.offsetY;
  if (o.gid != 0) {
    int localId = 0;
    const TTiledTileset* tileset = TilesetOfGid(map, o.gid, localId);
    if (!tileset) {
      problem = what + " shows tile " + std::to_string(o.gid) + ", which no tileset of the map has";
      return false;
    }
    const TKind kind = KindOf(*tileset);
    if (kind != TKind::Placeholders && kind != TKind::Actors) {
      problem = what + " shows tile " + std::to_string(localId) + " of tileset " +
                Quoted(tileset->name) + ", which is no actor picture this tool wrote";
      return false;
    }
    const std::optional<int64_t> shown = TileActorType(*tileset, kind, localId);
    if (type && shown && *type != *shown) {
      problem = what + " has the actor type " + std::to_string(*type) + " in its property " +
                kPropActor + " but shows the picture of type " + std::to_string(*shown);
      return false;
    }
    if (!type) type = shown;
    // A tile object stands on its bottom-left corner; the picture's handle marks the cell.
    // (In doubles: a map may give a tile any size.)
    const TActorGeometry picture = TilePicture(*tileset, kind, localId);
    x += picture.handleX;
    y += static_cast<double>(picture.handleY) - picture.height;
  }
  if (!type || *type < 0 || *type > 65535) {
    problem = what + " has no actor type: no '" + kPropActor + "' property and no actor picture";
    return false;
  }
  const std::optional<uint16_t> col = NearestCell(x);
  const std::optional<uint16_t> row = NearestCell(y);
  if (!col || !row) {
    problem = what + " marks the point " + Position(x, y) +
              " in pixels, outside the cells 0 to 65535 a level can hold";
    return false;
  }
  actor.ActorType = static_cast<uint16_t>(*type);
  actor.PosX = *col;
  actor.PosY = *row;
  return true;
}

// ---- layers -----------------------------------------------------------------------------

// True when the layer, or a layer inside it, holds a tile or an object.
bool HasContent(const TTiledLayer& layer) {
  if (std::any_of(layer.gids.begin(), layer.gids.end(), [](uint32_t g) { return g != 0; })) {
    return true;
  }
  if (!layer.objects.empty()) return true;
  return std::any_of(layer.layers.begin(), layer.layers.end(), HasContent);
}

// TilesetOfGid's answers for the tile ids below kCachedGids (every solid and masked tile of
// a map this tool wrote), each worked out once: a map's cells ask for the same few thousand
// ids over and over.
class TGidLookup {
 public:
  explicit TGidLookup(const TTiledMap& map) : map_(map) {}

  const TTiledTileset* Find(uint32_t gid, int& localId) {
    if (gid >= kCachedGids) return TilesetOfGid(map_, gid, localId);
    TEntry& entry = entries_[gid];
    if (!entry.known) {
      entry.tileset = TilesetOfGid(map_, gid, entry.localId);
      entry.known = true;
    }
    if (entry.tileset) localId = entry.localId;
    return entry.tileset;
  }

 private:
  static constexpr uint32_t kCachedGids = 4096;
  struct TEntry {
    const TTiledTileset* tileset = nullptr;
    int localId = 0;
    bool known = false;
  };
  const TTiledMap& map_;
  std::vector<TEntry> entries_ = std::vector<TEntry>(kCachedGids);
};

// The word of a cell of a tile layer, 0 for an empty one; `kinds` holds the kind of each of
// the map's tilesets. False with `problem` set.
bool CellWord(const TTiledMap& map, TGidLookup& lookup, const std::vector<TKind>& kinds,
              const TTiledLayer& layer, size_t index, uint16_t& word, std::string& problem) {
  const uint32_t gid = layer.gids[index];
  word = 0;
  if (gid == 0) return true;
  // Every cell of a map asks: its name is made only for a message.
  const auto what = [&] { return LayerName(layer) + ": " + tiled::CellLabel(index, map.width); };
  if ((gid & kTiledFlagBits) != 0) {
    problem = what() + " holds a flipped or rotated tile; a level has no flips";
    return false;
  }
  int localId = 0;
  const TTiledTileset* tileset = lookup.Find(gid, localId);
  if (!tileset) {
    problem = what() + " holds tile " + std::to_string(gid) + ", which no tileset of the map has";
    return false;
  }
  const TKind kind = kinds[static_cast<size_t>(tileset - map.tilesets.data())];
  if (kind == TKind::Solid && localId < kSolidTiles) {
    if (localId == 0) {
      problem = what() + " holds solid tile 0, which no cell word shows";
      return false;
    }
    word = SolidCellWord(localId);
    return true;
  }
  if (kind == TKind::Masked && localId < kMaskedTiles) {
    word = MaskedCellWord(localId);
    return true;
  }
  problem = what() + " holds tile " + std::to_string(localId) + " of tileset " +
            Quoted(tileset->name) + ", which is no solid or masked tile this tool wrote";
  return false;
}

}  // namespace

std::string ActorPictureFile(int type, const std::string& folder) {
  char name[32];
  std::snprintf(name, sizeof name, "/actor_%03d.png", type);
  return folder + name;
}

std::string ActorGeometryKey(const TTiledTileset& actors) {
  std::string fields;
  for (const TTiledTile& tile : actors.tiles) {
    const TActorGeometry p = TilePicture(actors, TKind::Actors, tile.id);
    const std::optional<int64_t> type = TileActorType(actors, TKind::Actors, tile.id);
    fields += std::to_string(tile.id) + ":" + (type ? std::to_string(*type) : "-") + ":" +
              std::to_string(p.width) + "x" + std::to_string(p.height) + "@" +
              std::to_string(p.handleX) + "," + std::to_string(p.handleY) + ";";
  }
  const auto crc =
      crc32(0L, reinterpret_cast<const Bytef*>(fields.data()), static_cast<uInt>(fields.size()));
  char key[16];
  std::snprintf(key, sizeof key, "%08lx", static_cast<unsigned long>(crc));
  return key;
}

TLevelTilesets BuildLevelTilesets(const TActorGeometries& pictures, const TTilesetStems& stems) {
  TLevelTilesets t;
  auto grid = [](TTiledTileset& s, const char* name, const std::string& stem, int count,
                 int columns) {
    s.name = name;
    s.source = stem + ".tsx";
    s.tileWidth = s.tileHeight = kCellPixels;
    s.tileCount = count;
    s.columns = columns;
    s.image = stem + ".png";
    s.imageWidth = columns * kCellPixels;
    s.imageHeight = (count + columns - 1) / columns * kCellPixels;
    s.properties = {StringProperty(kPropTileset, name)};
  };
  grid(t.solid, "solid", stems.solid, kSolidTiles, kSolidColumns);
  grid(t.masked, "masked", stems.masked, kMaskedTiles, kMaskedColumns);
  grid(t.placeholders, "placeholders", stems.placeholders, kActorTypes, kPlaceholderTileColumns);
  t.solid.firstGid = kFirstSolidGid;
  t.masked.firstGid = kFirstMaskedGid;
  t.placeholders.firstGid = kFirstPlaceholderGid;

  TTiledTileset& a = t.actors;
  a.name = "actors";
  a.source = stems.actors + ".tsx";
  a.firstGid = kFirstActorGid;
  a.columns = 0;
  a.properties = {StringProperty(kPropTileset, "actors")};
  for (int type = 0; type < kActorTypes; ++type) {
    const std::optional<TActorGeometry>& p = pictures[static_cast<size_t>(type)];
    if (!p) continue;
    TTiledTile tile;
    tile.id = type;
    tile.properties = {IntProperty(kPropActor, type), IntProperty(kPropHandleX, p->handleX),
                       IntProperty(kPropHandleY, p->handleY)};
    tile.image = ActorPictureFile(type, stems.actors);
    tile.imageWidth = p->width;
    tile.imageHeight = p->height;
    a.tileWidth = std::max(a.tileWidth, p->width);
    a.tileHeight = std::max(a.tileHeight, p->height);
    a.tiles.push_back(std::move(tile));
  }
  a.tileCount = static_cast<int>(a.tiles.size());
  return t;
}

namespace {

// ---- level to map, stage by stage -------------------------------------------------------

// Why the level cannot be a map: empty when it can.
std::string ExportSizeProblem(const TVantorMap& m) {
  const int64_t gridCells = int64_t{m.MapWidth} * m.MapHeight;
  const int64_t words = CellWordCount(m);
  if (m.MapWidth != 0 && gridCells <= kTiledMaxMapCells && words <= kTiledMaxMapCells) return {};
  return "the level is " + std::to_string(m.MapWidth) + " x " + std::to_string(m.MapHeight) +
         " cells with " + std::to_string(words) +
         " cell words, more than a Tiled map of this program holds";
}

// The map's grid and the header's properties, then what the file holds beyond the layers.
void ExportHeader(const TLevelFile& level, const TLevelTilesets& tilesets, TTiledMap& map) {
  const TVantorMap& m = level.map;
  map.width = m.MapWidth;
  map.height = m.MapHeight;
  map.tileWidth = map.tileHeight = kCellPixels;
  map.backgroundColor = "#800080";
  map.nextLayerId = 4;

  TTiledProperties& props = map.properties;
  props.push_back(IntProperty(kPropBackdrop, m.Backdrop & kBackdropNumberBits));
  for (const THeaderFlag& flag : kBackdropFlags) {
    props.push_back(BoolProperty(flag.name, (m.Backdrop & flag.bit) != 0));
  }
  props.push_back(IntProperty(kPropMusic, m.Music >> kMusicShift));
  props.push_back(IntProperty(kPropAnimationType, m.Music & kAnimationBits));
  if (!tilesets.actors.tiles.empty()) {
    props.push_back(StringProperty(kPropActorGeometry, ActorGeometryKey(tilesets.actors)));
  }
  const int64_t words = CellWordCount(m);
  if (words != kLevelCellWords) props.push_back(IntProperty(kPropCellWords, words));
  if (m.ActorSize != m.Actors.size() * kActorRecordWords) {
    props.push_back(IntProperty(kPropActorSize, m.ActorSize));
  }
  if (level.trailingByte) props.push_back(IntProperty(kPropTrailingByte, *level.trailingByte));
}

// The layers "solid" and "masked" with the tile each cell of the grid shows, and the map
// property ExtraCells for the cells whose word no tile shows exactly.
void ExportCellLayers(const TVantorMap& m, const TLevelTilesets& tilesets, TTiledMap& map) {
  const int width = m.MapWidth;
  const int64_t gridCells = int64_t{width} * m.MapHeight;
  TTiledLayer solid;
  solid.kind = TTiledLayerKind::Tiles;
  solid.id = 1;
  solid.name = kLayerSolid;
  solid.width = width;
  solid.height = m.MapHeight;
  solid.gids.assign(static_cast<size_t>(gridCells), 0);
  TTiledLayer masked = solid;
  masked.id = 2;
  masked.name = kLayerMasked;

  std::string extra;
  char entry[48];
  for (int64_t i = 0; i < gridCells; ++i) {
    const uint16_t w = m.TileMap[static_cast<size_t>(i)];
    const TCellImage cell = DecodeCell(w);
    if (cell.kind == TCellKind::Solid) {
      solid.gids[static_cast<size_t>(i)] =
          static_cast<uint32_t>(tilesets.solid.firstGid + cell.frame);
    } else if (cell.kind == TCellKind::Masked) {
      masked.gids[static_cast<size_t>(i)] =
          static_cast<uint32_t>(tilesets.masked.firstGid + cell.frame);
    }
    if (ShownWord(w) != w) {
      const int n = std::snprintf(entry, sizeof entry, "%s%lld,%lld=%u", extra.empty() ? "" : " ",
                                  static_cast<long long>(i % width),
                                  static_cast<long long>(i / width), unsigned{w});
      extra.append(entry, static_cast<size_t>(n));
    }
  }
  if (!extra.empty()) map.properties.push_back(StringProperty(kPropExtraCells, std::move(extra)));
  map.layers.push_back(std::move(solid));
  map.layers.push_back(std::move(masked));
}

// The map property TailCells for the cell words past the last full row.
void ExportTailCells(const TVantorMap& m, TTiledMap& map) {
  const int64_t gridCells = int64_t{m.MapWidth} * m.MapHeight;
  const int64_t words = CellWordCount(m);
  if (words <= gridCells) return;
  std::string tail;
  for (int64_t i = gridCells; i < words; ++i) {
    if (!tail.empty()) tail += ' ';
    tail += std::to_string(m.TileMap[static_cast<size_t>(i)]);
  }
  map.properties.push_back(StringProperty(kPropTailCells, std::move(tail)));
}

// The object layer "actors": one object per actor in file order, a tile object showing its
// picture where the viewer draws it, or a point on its cell for a type without a picture.
void ExportActorLayer(const TVantorMap& m, const TLevelTilesets& tilesets, TTiledMap& map) {
  TTiledLayer actors;
  actors.kind = TTiledLayerKind::Objects;
  actors.id = 3;
  actors.name = kLayerActors;
  actors.drawOrder = "index";
  int id = 1;
  for (const TVantorActorStruct& a : m.Actors) {
    TTiledObject o;
    o.id = id++;
    o.type = kActorObjectType;
    o.properties = {IntProperty(kPropActor, a.ActorType)};
    const double cellX = static_cast<double>(a.PosX) * kCellPixels;
    const double cellY = static_cast<double>(a.PosY) * kCellPixels;
    if (a.ActorType >= kActorTypes) {
      o.shape = TTiledShape::Point;
      o.x = cellX;
      o.y = cellY;
    } else {
      const TTiledTile* tile = FindTile(tilesets.actors, a.ActorType);
      const TTiledTileset& set = tile ? tilesets.actors : tilesets.placeholders;
      const TKind kind = tile ? TKind::Actors : TKind::Placeholders;
      const TActorGeometry picture = TilePicture(set, kind, a.ActorType);
      o.gid = static_cast<uint32_t>(set.firstGid + a.ActorType);
      o.width = picture.width;
      o.height = picture.height;
      o.x = cellX - picture.handleX;
      o.y = cellY - picture.handleY + picture.height;
    }
    actors.objects.push_back(std::move(o));
  }
  map.nextObjectId = id;
  map.layers.push_back(std::move(actors));
}

// The tilesets, the actors' only when some type has a picture.
void ExportTilesets(const TLevelTilesets& tilesets, TTiledMap& map) {
  map.tilesets = {tilesets.solid, tilesets.masked, tilesets.placeholders};
  if (!tilesets.actors.tiles.empty()) map.tilesets.push_back(tilesets.actors);
}

// ---- map to level, stage by stage -------------------------------------------------------

// A map on its way to a level. Each stage reads what the stages before it found and returns
// its problem, one line; empty when the map passes it.
class TLevelImport {
 public:
  explicit TLevelImport(const TTiledMap& map) : map_(map) {}

  // Runs the stages in order; false with `problem` set by the first that refuses the map.
  bool Run(TLevelFile& level, std::vector<std::string>& warnings, std::string& problem) {
    using TStage = std::string (TLevelImport::*)();
    for (const TStage stage :
         {&TLevelImport::CheckGrid, &TLevelImport::ReadSettings, &TLevelImport::CheckRows,
          &TLevelImport::FindLayers, &TLevelImport::CheckActorTileset, &TLevelImport::ReadCells,
          &TLevelImport::RestoreExtraCells, &TLevelImport::ReadTailCells,
          &TLevelImport::ReadActors}) {
      problem = (this->*stage)();
      if (!problem.empty()) return false;
    }
    level.map = std::move(level_);
    level.trailingByte.reset();
    if (trailing_ >= 0) level.trailingByte = static_cast<uint8_t>(trailing_);
    warnings.insert(warnings.end(), std::make_move_iterator(notes_.begin()),
                    std::make_move_iterator(notes_.end()));
    return true;
  }

 private:
  // Orthogonal, with cells of a level's size and a width a level can have.
  std::string CheckGrid() {
    if (map_.orientation != "orthogonal") {
      return "the map is " + EscapedName(map_.orientation) + "; a level is orthogonal";
    }
    if (map_.tileWidth != kCellPixels || map_.tileHeight != kCellPixels) {
      return "the map's tiles are " + std::to_string(map_.tileWidth) + " x " +
             std::to_string(map_.tileHeight) + " pixels; a level's are 8 x 8";
    }
    if (map_.width < 1 || map_.width > 0xFFFF || map_.height < 0) {
      return "the map is " + std::to_string(map_.width) +
             " cells wide; a level is 1 to 65535 cells wide";
    }
    return {};
  }

  // The header bytes and what the file holds beyond the layers, from the map's properties.
  std::string ReadSettings() {
    const TTiledProperties& props = map_.properties;
    std::string problem;
    if (!ReadHeader(props, level_.Backdrop, level_.Music, problem) ||
        !IntegerProperty(props, kPropCellWords, 0, kTiledMaxMapCells, words_, problem) ||
        !IntegerProperty(props, kPropActorSize, 0, kMaxActorSize, actorSize_, problem) ||
        !IntegerProperty(props, kPropTrailingByte, 0, 255, trailing_, problem)) {
      return problem;
    }
    return {};
  }

  // The map's height is the rows the loader gives a level of these cell words and width.
  std::string CheckRows() {
    width_ = map_.width;
    rows_ = LevelRows(words_, width_);
    if (map_.height != rows_) {
      return "the map is " + std::to_string(width_) + " x " + std::to_string(map_.height) +
             " cells; a level of " + std::to_string(words_) + " cell words that is " +
             std::to_string(width_) + " wide has " + std::to_string(rows_) + " rows";
    }
    gridCells_ = int64_t{width_} * rows_;
    return {};
  }

  // The layers solid, masked and actors, once each, the tile layers on the map's grid; no
  // other layer with content.
  std::string FindLayers() {
    for (const TTiledLayer& layer : map_.layers) {
      const TTiledLayer** slot = nullptr;
      if (layer.kind == TTiledLayerKind::Tiles && layer.name == kLayerSolid) slot = &solid_;
      if (layer.kind == TTiledLayerKind::Tiles && layer.name == kLayerMasked) slot = &masked_;
      if (layer.kind == TTiledLayerKind::Objects && layer.name == kLayerActors) slot = &actors_;
      if (!slot) {
        if (layer.kind != TTiledLayerKind::Image && HasContent(layer)) {
          return LayerName(layer) + " is not one of the layers a level has (" + kLayerSolid + ", " +
                 kLayerMasked + ", " + kLayerActors + ")";
        }
        continue;
      }
      if (*slot) return "the map has two layers named " + Quoted(layer.name);
      if (layer.kind == TTiledLayerKind::Tiles &&
          (layer.width != width_ || layer.height != map_.height ||
           static_cast<int64_t>(layer.gids.size()) != gridCells_)) {
        return LayerName(layer) + " is " + std::to_string(layer.width) + " x " +
               std::to_string(layer.height) + " cells, not the map's " + std::to_string(width_) +
               " x " + std::to_string(map_.height);
      }
      if (layer.kind == TTiledLayerKind::Tiles && (layer.offsetX != 0 || layer.offsetY != 0)) {
        return LayerName(layer) + " is offset by " + Position(layer.offsetX, layer.offsetY) +
               " pixels; a level's cells cannot be";
      }
      *slot = &layer;
    }
    // A layer deleted in the editor would take all its cells or actors with it.
    for (const auto& [layer, name, kind] :
         {std::tuple{solid_, kLayerSolid, "tile"}, std::tuple{masked_, kLayerMasked, "tile"},
          std::tuple{actors_, kLayerActors, "object"}}) {
      if (layer) continue;
      return std::string("the map has no ") + kind + " layer '" + name +
             "'; a level's map has the layers " + kLayerSolid + ", " + kLayerMasked + " and " +
             kLayerActors;
    }
    return {};
  }

  // Each tileset's kind; an actors tileset whose pictures would place the actors elsewhere
  // than the export did is refused.
  std::string CheckActorTileset() {
    kinds_.reserve(map_.tilesets.size());
    for (const TTiledTileset& tileset : map_.tilesets) kinds_.push_back(KindOf(tileset));
    const TTiledProperty* key = FindProperty(map_.properties, kPropActorGeometry);
    if (!key) return {};
    for (size_t t = 0; t < map_.tilesets.size(); ++t) {
      const TTiledTileset& tileset = map_.tilesets[t];
      if (kinds_[t] != TKind::Actors || ActorGeometryKey(tileset) == key->value) continue;
      return "tileset " + Quoted(tileset.name) +
             (tileset.source.empty() ? "" : " (" + EscapedName(tileset.source) + ")") +
             " is not the one the map was exported with: its pictures' sizes or handles "
             "differ, so the actors would move; export the level again";
    }
    return {};
  }

  // The word of every cell of the grid from the tile layers: a cell holds one tile at most,
  // and none past the level's cell words.
  std::string ReadCells() {
    level_.MapWidth = static_cast<uint16_t>(width_);
    level_.MapHeight = static_cast<uint16_t>(rows_);
    level_.TileMap.assign(static_cast<size_t>(words_ + kLoaderPadWords), 0);
    std::string problem;
    TGidLookup lookup(map_);
    for (int64_t i = 0; i < gridCells_; ++i) {
      uint16_t s = 0, k = 0;
      if (!CellWord(map_, lookup, kinds_, *solid_, static_cast<size_t>(i), s, problem) ||
          !CellWord(map_, lookup, kinds_, *masked_, static_cast<size_t>(i), k, problem)) {
        return problem;
      }
      if (s != 0 && k != 0) {
        return LayerName(*masked_) + ": " + tiled::CellLabel(static_cast<size_t>(i), width_) +
               " is painted in " + LayerName(*solid_) + " too; a cell holds one tile";
      }
      const uint16_t word = s != 0 ? s : k;
      if (word != 0 && i >= words_) {
        const TTiledLayer& layer = s != 0 ? *solid_ : *masked_;
        return LayerName(layer) + ": " + tiled::CellLabel(static_cast<size_t>(i), width_) +
               " lies past the " + std::to_string(words_) + " cell words of the level";
      }
      if (i < words_) level_.TileMap[static_cast<size_t>(i)] = word;
    }
    return {};
  }

  // Words no tile shows, where the layers still hold what the export put there: the masked
  // tile the word shows, or for a word that shows nothing, no tile in either layer. (A cell
  // holds a tile of one layer at most, so its word tells both.) A repainted cell keeps its
  // tile, with a warning.
  std::string RestoreExtraCells() {
    const TTiledProperty* p = FindProperty(map_.properties, kPropExtraCells);
    if (!p) return {};
    const std::vector<std::string_view> entries = SpaceSeparated(p->value);
    std::vector<std::pair<size_t, uint16_t>> extras;
    extras.reserve(entries.size());
    for (std::string_view entry : entries) {
      const size_t comma = entry.find(',');
      const size_t equals = entry.find('=');
      int64_t x = 0, y = 0;
      uint16_t word = 0;
      if (comma == std::string_view::npos || equals == std::string_view::npos || equals < comma ||
          !tiled::ParseNumber(entry.substr(0, comma), x) ||
          !tiled::ParseNumber(entry.substr(comma + 1, equals - comma - 1), y) ||
          !ParseWord(entry.substr(equals + 1), word)) {
        return MapProperty(kPropExtraCells) + ": " + Quoted(entry) + " is not x,y=word";
      }
      const std::string cell = "cell (" + std::to_string(x) + "," + std::to_string(y) + ")";
      if (x < 0 || x >= width_ || y < 0 || y >= rows_ || y * width_ + x >= words_) {
        return MapProperty(kPropExtraCells) + ": " + cell + " lies outside the level's cells";
      }
      if (!IsLoadableCellWord(word)) {
        return MapProperty(kPropExtraCells) + ": the word " + std::to_string(word) + " of " + cell +
               " is not a multiple of 8";
      }
      extras.emplace_back(static_cast<size_t>(y * width_ + x), word);
    }
    // Compared with the layers' words before any extra word is set, so that two entries for
    // one cell cannot stand on each other.
    std::vector<uint16_t> painted;
    painted.reserve(extras.size());
    for (const auto& [at, word] : extras) painted.push_back(level_.TileMap[at]);
    for (size_t j = 0; j < extras.size(); ++j) {
      const auto [at, word] = extras[j];
      if (painted[j] == ShownWord(word)) {
        level_.TileMap[at] = word;
        continue;
      }
      notes_.push_back(MapProperty(kPropExtraCells) + ": " + tiled::CellLabel(at, width_) +
                       " was repainted, so its word " + std::to_string(word) +
                       ", which no tile shows, is dropped");
    }
    return {};
  }

  // The cell words past the last full row, all of them, from the map property TailCells.
  std::string ReadTailCells() {
    const int64_t tailWords = std::max<int64_t>(words_ - gridCells_, 0);
    const TTiledProperty* tail = FindProperty(map_.properties, kPropTailCells);
    const std::vector<std::string_view> tailList =
        tail ? SpaceSeparated(tail->value) : std::vector<std::string_view>{};
    if (static_cast<int64_t>(tailList.size()) != tailWords) {
      return MapProperty(kPropTailCells) + " holds " + std::to_string(tailList.size()) +
             " words; the level has " + std::to_string(tailWords) + " past its last full row";
    }
    for (size_t j = 0; j < tailList.size(); ++j) {
      uint16_t word = 0;
      if (!ParseWord(tailList[j], word) || !IsLoadableCellWord(word)) {
        return MapProperty(kPropTailCells) + ": " + Quoted(tailList[j]) +
               " is not a cell word (a multiple of 8 up to 65528)";
      }
      level_.TileMap[static_cast<size_t>(gridCells_) + j] = word;
    }
    return {};
  }

  // One actor per object, as many as the header's actor list can count; an actor outside
  // the map stays there, with a warning.
  std::string ReadActors() {
    const int64_t leftOver = actorSize_ >= 0 ? actorSize_ % kActorRecordWords : 0;
    const int64_t most = (kMaxActorSize - leftOver) / kActorRecordWords;
    if (static_cast<int64_t>(actors_->objects.size()) > most) {
      return ObjectName(*actors_, static_cast<size_t>(most)) + " is actor " +
             std::to_string(most + 1) + "; a level lists at most " + std::to_string(most);
    }
    level_.Actors.reserve(actors_->objects.size());
    std::string problem;
    for (size_t i = 0; i < actors_->objects.size(); ++i) {
      TVantorActorStruct a;
      if (!ReadActor(map_, *actors_, i, a, problem)) return problem;
      // Levels hold such actors; the game never reaches them.
      if (a.PosX >= width_ || a.PosY >= rows_) {
        notes_.push_back(ObjectName(*actors_, i) + " stands on cell (" + std::to_string(a.PosX) +
                         "," + std::to_string(a.PosY) + "), outside the map's " +
                         std::to_string(width_) + " x " + std::to_string(rows_) +
                         " cells; the level keeps it there");
      }
      level_.Actors.push_back(a);
    }
    level_.ActorSize = static_cast<uint16_t>(level_.Actors.size() * kActorRecordWords + leftOver);
    return {};
  }

  const TTiledMap& map_;
  // Settings: the file's cell words, the header's actor list length and the trailing byte
  // (-1: none given).
  int64_t words_ = kLevelCellWords;
  int64_t actorSize_ = -1;
  int64_t trailing_ = -1;
  // The grid.
  int width_ = 0;
  int64_t rows_ = 0;
  int64_t gridCells_ = 0;
  const TTiledLayer* solid_ = nullptr;
  const TTiledLayer* masked_ = nullptr;
  const TTiledLayer* actors_ = nullptr;
  std::vector<TKind> kinds_;  // of each of the map's tilesets
  TVantorMap level_;
  // What the level holds otherwise than the map shows it; given to the caller's warnings
  // when the map is taken.
  std::vector<std::string> notes_;
};

}  // namespace

bool LevelToTiledMap(const TLevelFile& level, const TLevelTilesets& tilesets, TTiledMap& map,
                     std::string& problem) {
  problem = ExportSizeProblem(level.map);
  if (!problem.empty()) return false;
  map = TTiledMap{};
  ExportHeader(level, tilesets, map);
  ExportCellLayers(level.map, tilesets, map);
  ExportTailCells(level.map, map);
  ExportActorLayer(level.map, tilesets, map);
  ExportTilesets(tilesets, map);
  return true;
}

bool HasEarlierHeader(const TTiledProperties& properties) {
  for (const char* name :
       {kPropRain, kPropBackdropScrollX, kPropBackdropScrollY, kPropAnimationType}) {
    if (FindProperty(properties, name)) return false;
  }
  return std::any_of(properties.begin(), properties.end(),
                     [](const TTiledProperty& p) { return p.name.ends_with(kEarlierSuffix); });
}

bool TiledMapToLevel(const TTiledMap& map, TLevelFile& level, std::string& problem) {
  std::vector<std::string> warnings;
  return TiledMapToLevel(map, level, warnings, problem);
}

bool TiledMapToLevel(const TTiledMap& map, TLevelFile& level, std::vector<std::string>& warnings,
                     std::string& problem) {
  return TLevelImport(map).Run(level, warnings, problem);
}

}  // namespace vantor
