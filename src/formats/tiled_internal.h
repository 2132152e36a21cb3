// What the TMX and JSON readers and writers of Tiled maps share. Not part of the formats
// library's interface.
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/tiled_map.h"

namespace vantor::tiled {

// ---- the format readers ---------------------------------------------------------------
// Each reads the whole text of one file and nothing else: a map's tilesets that live in
// files come back with only their firstGid and source, which ReadTiledMap then reads (and
// sorts every tileset's tiles, and the tilesets). Null with `problem` set. The XML readers
// parse the text in place: it is changed.
struct TReadBudget;
std::unique_ptr<TTiledMap> ReadTmxMap(std::string& text, TReadBudget& budget, std::string& problem);
std::unique_ptr<TTiledTileset> ReadTsxTileset(std::string& text, TReadBudget& budget,
                                              std::string& problem);
std::unique_ptr<TTiledMap> ReadJsonMap(std::string_view text, TReadBudget& budget,
                                       std::string& problem);
std::unique_ptr<TTiledTileset> ReadJsonTileset(std::string_view text, TReadBudget& budget,
                                               std::string& problem);

// ---- what both readers check ----------------------------------------------------------

// What reading one map, with its tileset files, has taken: the cells of its tile layers
// (at most kTiledMaxLayerCells), its items, the layers, objects, tilesets, tiles and
// properties (at most kTiledMaxItems), and the memory that the document trees of its files
// and the map built from them hold, against the limit its files' size gives (AddFile).
struct TReadBudget {
  int64_t cells = 0;
  int64_t items = 0;
  int64_t bytes = 0;
  int64_t limit = kTiledMinReadBytes;
  int64_t fileBytes = 0;
};

// Counts a file of `size` bytes read for the map: the limit becomes
// kTiledReadBytesPerFileByte times the size of all its files so far, within
// [kTiledMinReadBytes, kTiledMaxReadBytes].
void AddFile(TReadBudget& budget, int64_t size);
// Takes `n` bytes of memory; false, with `problem` set to `what` and the limit ("layer 'a':
// its cells would take more than ..."), when that passes the limit.
bool TakeBytes(TReadBudget& budget, int64_t n, const std::string& what, std::string& problem);
// Gives back memory taken for a document tree that is gone.
void GiveBytes(TReadBudget& budget, int64_t n);
// "would take more than the 320 MiB of memory this program reads a map in", or the limit
// that applies to the files of this size.
std::string MemoryProblem(const TReadBudget& budget);

// Checks a tile layer's size against the map limit and the budget, and reserves its cells.
// False with `problem` set.
bool TakeLayerCells(const TTiledLayer& layer, TReadBudget& budget, std::string& problem);
// Takes one item, of `what` (a label as below), that the map holds in `bytes` of memory;
// false with `problem` set when the map has as many items as it may, or no memory left.
bool TakeItem(TReadBudget& budget, const std::string& what, std::string& problem, size_t bytes);

// False with `problem` set for an infinite map, which this program does not read.
bool CheckFinite(const TTiledMap& map, std::string& problem);
// False with `problem` set when a map's tileset entry (its `index`-th, from 0) has no first
// global id or one below 1.
bool CheckFirstGid(bool given, int firstGid, size_t index, std::string& problem);
// False with `problem` set for a group nested deeper than the readers follow.
bool CheckGroupDepth(const TTiledLayer& group, int depth, std::string& problem);

// Turns decoded layer bytes (4 little-endian bytes a cell) into the layer's gids, or CSV text
// into them. False with `problem` set ("its base64 data holds ...").
bool GidsFromBytes(const std::vector<uint8_t>& bytes, TTiledLayer& layer, std::string& problem);
bool GidsFromCsv(std::string_view text, TTiledLayer& layer, std::string& problem);
// Base64 text, decompressed as the compression of that name ("" for none) says, into the
// layer's gids.
bool GidsFromBase64(std::string_view text, std::string_view compressionName, TTiledLayer& layer,
                    std::string& problem);
// The problems of layer data that both formats name alike.
std::string ChunksProblem(const TTiledLayer& layer);
std::string EncodingProblem(const TTiledLayer& layer, std::string_view encoding);
// "layer 'a': its data holds 14 cells, not 15" (`kind` "CSV " for CSV data).
std::string CellCountProblem(const TTiledLayer& layer, std::string_view kind, size_t cells);

// Each kind of layer with its TMX element and its JSON "type".
struct TLayerKindNames {
  TTiledLayerKind kind;
  std::string_view tmx;
  std::string_view json;
};
inline constexpr TLayerKindNames kLayerKinds[] = {
    {TTiledLayerKind::Tiles, "layer", "tilelayer"},
    {TTiledLayerKind::Objects, "objectgroup", "objectgroup"},
    {TTiledLayerKind::Image, "imagelayer", "imagelayer"},
    {TTiledLayerKind::Group, "group", "group"},
};
// The names of a kind.
const TLayerKindNames& NamesOf(TTiledLayerKind kind);
// The kind a name of a format (TLayerKindNames::tmx or ::json) stands for; null for none.
const TLayerKindNames* KindNamed(std::string_view name, std::string_view TLayerKindNames::*format);

// Names as messages show them, fit to print (every text from a file goes through Quoted):
// layer 'name'; tileset 'name'; cell (x,y) of a layer's cells, counted row after row; an
// object of a layer or a tile of a tileset (`kind` "object" or "tile") of its `owner` by its
// id, "layer 'a': object 5", or without one to name it by, by its position from 1, "layer
// 'a': the object at position 3".
std::string LayerLabel(const TTiledLayer& layer);
std::string TilesetLabel(std::string_view name);
std::string CellLabel(size_t index, int width);
std::string ItemLabel(const std::string& owner, std::string_view kind, size_t index,
                      std::optional<int> id);
// Text from a file between single quotes, its control bytes, bytes above 127 and
// backslashes escaped as EscapedName escapes them: 'a\x1B[2J'.
std::string Quoted(std::string_view text);
// Text from a file that should have been a number, as Quoted, with only its first 20
// characters and "..." when it is longer.
std::string QuotedNumber(std::string_view text);

// The white space of XML, CSV and JSON text: space, tab, line feed, carriage return.
inline bool IsTextSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Strict number parsing: the whole text must be the number.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  if constexpr (std::is_floating_point_v<T>) {
    if (*first == '+') ++first;
  }
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last;
}

// The shortest text that reads back as `value` ("4" for 4.0).
std::string FormatNumber(double value);

// Escapes text for an XML attribute value.
void AppendXmlEscaped(std::string& out, std::string_view text);

// Nesting of group layers the readers follow (a group takes two levels of JSON, and
// kTiledMaxNesting leaves room for the objects and properties in the deepest one).
inline constexpr int kMaxGroupDepth = 32;
static_assert(2 * kMaxGroupDepth + 16 <= kTiledMaxNesting);

// The tile-layer data as the writers put it: CSV rows, or base64 of the (compressed) bytes.
// False when compression fails.
bool EncodeLayerData(const TTiledLayer& layer, TTiledDataFormat format, std::string& out);

}  // namespace vantor::tiled
