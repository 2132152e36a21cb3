/*
 * Loads tile maps and tilesets, written as XML or JSON, from streams, looks up tiles in the
 * result, and holds the helpers that budget memory, word problems and code layer cells. A map is
 * read whole, parsed by the reader its first character selects, then has the tilesets it names by
 * file opened and read into place. One allowance of file bytes and one memory budget run through
 * the whole load, and each file's size is added to the budget before that file is parsed. Loading
 * leaves tiles and tilesets sorted, which the lookups by halving depend on.
 */
#include "formats/tiled_map.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <new>
#include <numeric>

#include "formats/tiled_internal.h"
#include "platform/path.h"

namespace vantor {

// Searches in list order, so the first of several properties with one name wins. The pointer
// refers into `properties` and holds only as long as that list is unchanged; null means no such
// name.
const TTiledProperty* FindProperty(const TTiledProperties& properties, std::string_view name) {
  for (const TTiledProperty& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Halving works only on tiles in rising id order, which SortTiles sets up on loading; code that
// adds tiles later must keep that order. `lower_bound` stops at the first id not below the wanted
// one, so a gap in the ids has to be told from a hit by comparing.
const TTiledTile* FindTile(const TTiledTileset& tileset, int id) {
  const auto it = std::lower_bound(tileset.tiles.begin(), tileset.tiles.end(), id,
                                   [](const TTiledTile& t, int v) { return t.id < v; });
  return it != tileset.tiles.end() && it->id == id ? &*it : nullptr;
}

// With first ids 1 and 101, gid 105 falls to the second tileset as local id 4. `localId` is
// written only on success, so a caller must test the result before using it.
const TTiledTileset* TilesetOfGid(const TTiledMap& map, uint32_t gid, int& localId) {
  // The flag bits share the number with the id; left in, they would make it far larger and select
  // the wrong tileset. What remains as 0 is an empty cell.
  gid &= ~kTiledFlagBits;
  if (gid == 0) return nullptr;
  // The tileset with the greatest first id not above gid (the first of equal ones), found
  // by halving, as a map's cells each ask: the tilesets are in rising order.
  const auto firstAbove =
      std::upper_bound(map.tilesets.begin(), map.tilesets.end(), int64_t{gid},
                       [](int64_t v, const TTiledTileset& t) { return v < t.firstGid; });
  // The gid is below every tileset's first id, so there is no earlier element for `std::prev` to
  // step to.
  if (firstAbove == map.tilesets.begin()) return nullptr;
  const int firstGid = std::prev(firstAbove)->firstGid;
  if (firstGid <= 0) return nullptr;
  const TTiledTileset* found =
      &*std::lower_bound(map.tilesets.begin(), firstAbove, firstGid,
                         [](const TTiledTileset& t, int v) { return t.firstGid < v; });
  const int64_t local = int64_t{gid} - found->firstGid;
  // An image grid holds tileCount tiles; an image collection the ids it lists.
  const bool inside = found->columns > 0 || found->tiles.empty()
                          ? local < found->tileCount
                          : FindTile(*found, static_cast<int>(local)) != nullptr;
  if (!inside) return nullptr;
  localId = static_cast<int>(local);
  return found;
}

namespace {

// The rest of the stream as text. Refused before a byte is read when it is larger than any
// file this program reads, or than `bytesLeft` of what all the files of one map may take
// together; its size is taken from that.
bool ReadRest(TStream& stream, int64_t& bytesLeft, std::string& text, std::string& problem) {
  // A position past the end counts as nothing left, which keeps the resize below from getting a
  // negative size.
  const int64_t left = std::max<int64_t>(stream.Size() - stream.Pos(), 0);
  const std::string limit = "the " + std::to_string(kTiledMaxFileBytes >> 20) + " MiB";
  if (left > kTiledMaxFileBytes) {
    problem = "is larger than " + limit + " this program reads";
    return false;
  }
  if (left > bytesLeft) {
    problem =
        "makes the map and its tileset files larger than " + limit + " this program reads together";
    return false;
  }
  // The allowance is charged with the announced size before reading, so a stream that then
  // delivers less still uses up its full share.
  bytesLeft -= left;
  // Straight into the text: a stream's size is what it holds, so no count from the data
  // decides what is taken.
  text.resize(static_cast<size_t>(left));
  // A short read cuts the text to the bytes that came, and a negative result from the stream
  // leaves it empty.
  text.resize(static_cast<size_t>(std::clamp<int64_t>(stream.Read(text.data(), left), 0, left)));
  return true;
}

// The first character that is not white space (after a byte order mark), or 0: '<' for
// XML, '{' for JSON.
char FirstCharacter(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (char c : text) {
    if (!tiled::IsTextSpace(c)) return c;
  }
  return 0;
}

// Sorts the tileset's tiles by id; false with `problem` set when an id is listed twice.
bool SortTiles(TTiledTileset& t, std::string& problem) {
  std::stable_sort(t.tiles.begin(), t.tiles.end(),
                   [](const TTiledTile& x, const TTiledTile& y) { return x.id < y.id; });
  for (size_t i = 1; i < t.tiles.size(); ++i) {
    if (t.tiles[i].id == t.tiles[i - 1].id) {
      problem = tiled::TilesetLabel(t.name) + ": tile " + std::to_string(t.tiles[i].id) +
                " is listed twice";
      return false;
    }
  }
  return true;
}

// Shared by tilesets read on their own and those a map names, so both get the same choice of
// format and the same sorting. Null comes with the reason in `problem`.
std::unique_ptr<TTiledTileset> TilesetFromText(std::string& text, tiled::TReadBudget& budget,
                                               std::string& problem) {
  std::unique_ptr<TTiledTileset> tileset;
  const char first = FirstCharacter(text);
  if (first == '<') {
    tileset = tiled::ReadTsxTileset(text, budget, problem);
  } else if (first == '{') {
    tileset = tiled::ReadJsonTileset(text, budget, problem);
  } else {
    problem = "not a tileset: it is neither XML nor JSON";
  }
  // A repeated tile id discards the tileset even though its text parsed, since a lookup by id
  // could reach only one of the two.
  if (tileset && !SortTiles(*tileset, problem)) return nullptr;
  return tileset;
}

// False with `problem` set when two of the map's tilesets start at the same global id: the
// tiles of that id and on would belong to both.
bool CheckFirstGidsDiffer(const TTiledMap& map, std::string& problem) {
  // Sorts indices and not the tilesets, as the map is const here. First ids 1, 50, 1 give the
  // order 0, 2, 1, so tilesets 0 and 2 become neighbours and are reported, in the order the map
  // lists them.
  std::vector<size_t> order(map.tilesets.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&map](size_t x, size_t y) {
    return map.tilesets[x].firstGid < map.tilesets[y].firstGid;
  });
  for (size_t k = 1; k < order.size(); ++k) {
    const TTiledTileset& a = map.tilesets[order[k - 1]];
    const TTiledTileset& b = map.tilesets[order[k]];
    if (a.firstGid != b.firstGid) continue;
    auto name = [](const TTiledTileset& t) {
      // A tileset held in the map has no source and goes by its own name; one in a file is named
      // by that file, as its own name has not been read yet.
      return tiled::Quoted(t.source.empty() ? t.name : t.source);
    };
    problem = "tilesets " + name(a) + " and " + name(b) + " of the map both have first gid " +
              std::to_string(a.firstGid);
    return false;
  }
  return true;
}

// Reads the tilesets the map names by file in their place (keeping their firstGid and
// source), and puts the map's tilesets in rising order of first id.
bool ResolveTilesets(TTiledMap& map, const TTilesetOpener& open, int64_t& bytesLeft,
                     tiled::TReadBudget& budget, std::string& problem) {
  if (map.tilesets.size() > kTiledMaxTilesets) {
    problem = "the map names " + std::to_string(map.tilesets.size()) + " tilesets, more than the " +
              std::to_string(kTiledMaxTilesets) + " this program reads";
    return false;
  }
  // Done before any file is opened, so a map with clashing ids costs no further reading.
  if (!CheckFirstGidsDiffer(map, problem)) return false;
  for (TTiledTileset& tileset : map.tilesets) {
    if (tileset.source.empty()) {
      // A tileset held in the map was parsed along with it and needs only its tiles sorted.
      if (!SortTiles(tileset, problem)) return false;
      continue;
    }
    // The file's name is handed on as a C string, which would end at the NUL and name
    // another file.
    if (tileset.source.find('\0') != std::string::npos) {
      problem = tiled::TilesetLabel(tileset.source) + ": a file name cannot hold a NUL byte";
      return false;
    }
    // An empty opener counts as a file that cannot be opened, so a map whose tilesets are all
    // inside it can be read without one.
    const TStreamPtr stream = open ? open(tileset.source) : nullptr;
    if (!stream) {
      problem = tiled::TilesetLabel(tileset.source) + " cannot be opened";
      return false;
    }
    std::string why;
    std::unique_ptr<TTiledTileset> file;
    if (std::string text; ReadRest(*stream, bytesLeft, text, why)) {
      // The memory limit is raised by this file's size before its parsing starts to draw on the
      // budget.
      tiled::AddFile(budget, static_cast<int64_t>(text.size()));
      file = TilesetFromText(text, budget, why);
    }
    if (!file) {
      problem = tiled::TilesetLabel(tileset.source) + ": " + why;
      return false;
    }
    // The assignment below replaces the whole entry, so the two values that the map supplies must
    // be carried over first. The source is moved out only here because the messages above still
    // need it.
    file->firstGid = tileset.firstGid;
    file->source = std::move(tileset.source);
    tileset = std::move(*file);
  }
  // TilesetOfGid searches by halving and depends on this order; the map may list its tilesets in
  // any order.
  std::stable_sort(
      map.tilesets.begin(), map.tilesets.end(),
      [](const TTiledTileset& x, const TTiledTileset& y) { return x.firstGid < y.firstGid; });
  return true;
}

}  // namespace

// Returns a complete map or null, never a partly resolved one: a failure in any tileset drops the
// whole map. Running out of memory is caught here and reported like any other problem.
std::unique_ptr<TTiledMap> ReadTiledMap(TStream& stream, const TTilesetOpener& open,
                                        std::string& problem) {
  try {
    // Shared by the map and all its tileset files, so many files that are each small enough can
    // still be refused together.
    int64_t bytesLeft = kTiledMaxFileBytes;
    tiled::TReadBudget budget;
    std::unique_ptr<TTiledMap> map;
    {
      // The text lives only inside this block, so its memory is released before the tileset files
      // are read.
      std::string text;
      if (!ReadRest(stream, bytesLeft, text, problem)) return nullptr;
      tiled::AddFile(budget, static_cast<int64_t>(text.size()));
      const char first = FirstCharacter(text);
      if (first == '<') {
        map = tiled::ReadTmxMap(text, budget, problem);
      } else if (first == '{') {
        map = tiled::ReadJsonMap(text, budget, problem);
      } else {
        problem = "not a Tiled map: it is neither XML nor JSON";
      }
    }
    if (!map || !ResolveTilesets(*map, open, bytesLeft, budget, problem)) return nullptr;
    return map;
  } catch (const std::bad_alloc&) {
    problem = "too large to read";
  }
  return nullptr;
}

// Starts with an allowance and budget of its own, as no map is being read around it.
std::unique_ptr<TTiledTileset> ReadTiledTileset(TStream& stream, std::string& problem) {
  try {
    int64_t bytesLeft = kTiledMaxFileBytes;
    tiled::TReadBudget budget;
    std::string text;
    if (!ReadRest(stream, bytesLeft, text, problem)) return nullptr;
    tiled::AddFile(budget, static_cast<int64_t>(text.size()));
    return TilesetFromText(text, budget, problem);
  } catch (const std::bad_alloc&) {
    problem = "too large to read";
  }
  return nullptr;
}

namespace tiled {

// The limit is worked out anew from the total of all files so far, while `bytes` already taken
// stay charged. It follows the file size between a floor, so that small files have room to work,
// and a ceiling.
void AddFile(TReadBudget& budget, int64_t size) {
  budget.fileBytes += std::max<int64_t>(size, 0);
  budget.limit = std::clamp(budget.fileBytes * kTiledReadBytesPerFileByte, kTiledMinReadBytes,
                            kTiledMaxReadBytes);
}

// Gives the end of a sentence, with the subject put in front by TakeBytes. The wording depends on
// whether the ceiling, the floor or the file size set the limit.
std::string MemoryProblem(const TReadBudget& budget) {
  if (budget.limit >= kTiledMaxReadBytes) {
    return "would take more than the " + std::to_string(kTiledMaxReadBytes >> 20) +
           " MiB of memory this program reads a map in";
  }
  // Dividing the floor by the bytes allowed per file byte gives the file size at which the limit
  // starts to rise; the shift turns that into KiB.
  if (budget.limit <= kTiledMinReadBytes) {
    return "would take more than the " + std::to_string(kTiledMinReadBytes >> 20) +
           " MiB of memory this program gives a map of less than " +
           std::to_string((kTiledMinReadBytes / kTiledReadBytesPerFileByte) >> 10) + " KiB";
  }
  char mib[32];
  // One decimal is kept because this limit is seldom a whole number of MiB: 100000000 bytes are
  // shown as 95.4.
  std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(budget.limit) / (1 << 20));
  return std::string("would take more than ") + mib + " MiB of memory, " +
         std::to_string(kTiledReadBytesPerFileByte) + " times the size of the map's files";
}

// Compares with what is left, since adding `n` to `bytes` first could overflow. With a limit of
// 100 and 90 taken, 10 more are granted and 11 refused; a refusal charges nothing.
bool TakeBytes(TReadBudget& budget, int64_t n, const std::string& what, std::string& problem) {
  if (n <= budget.limit - budget.bytes) {
    budget.bytes += n;
    return true;
  }
  problem = what + " " + MemoryProblem(budget);
  return false;
}

// Capped at what has been taken, so giving back too much leaves 0 and not a negative count that
// would widen the limit.
void GiveBytes(TReadBudget& budget, int64_t n) {
  budget.bytes -= std::min(n, budget.bytes);
}

// The item is counted only after its bytes are granted, so a refusal leaves both counts as they
// were. An item of 48 bytes is charged as 96.
bool TakeItem(TReadBudget& budget, const std::string& what, std::string& problem, size_t bytes) {
  if (budget.items >= kTiledMaxItems) {
    problem = what + ": more than the " + std::to_string(kTiledMaxItems) +
              " layers, objects, tilesets, tiles and properties this program reads in a map";
    return false;
  }
  // Twice its size: the lists that hold items grow by doubling.
  if (!TakeBytes(budget, 2 * static_cast<int64_t>(bytes), what + ": the map", problem)) {
    return false;
  }
  ++budget.items;
  return true;
}

bool TakeLayerCells(const TTiledLayer& layer, TReadBudget& budget, std::string& problem) {
  // Multiplied in 64 bits: 65536 x 65536 would overflow an int. Two negative sides give a positive
  // product, which is why the signs are tested separately below.
  const int64_t cells = int64_t{layer.width} * layer.height;
  if (layer.width < 0 || layer.height < 0 || cells > kTiledMaxMapCells) {
    problem = LayerLabel(layer) + " is " + std::to_string(layer.width) + " x " +
              std::to_string(layer.height) + " cells, more than this program reads";
    return false;
  }
  if (budget.cells + cells > kTiledMaxLayerCells) {
    problem = LayerLabel(layer) + ": the tile layers hold more cells than this program reads";
    return false;
  }
  if (!TakeBytes(budget, cells * int64_t{sizeof(uint32_t)}, LayerLabel(layer) + ": its cells",
                 problem)) {
    return false;
  }
  // Counted last, once every limit has been passed. The layer's sides are now known not to be
  // negative, which the casts to size_t in the cell readers need.
  budget.cells += cells;
  return true;
}

bool CheckFinite(const TTiledMap& map, std::string& problem) {
  if (!map.infinite) return true;
  problem = "the map is infinite; only maps of a fixed size are read";
  return false;
}

// Ids start at 1 because 0 marks an empty cell. `index` counts from 0 and the message from 1.
bool CheckFirstGid(bool given, int firstGid, size_t index, std::string& problem) {
  if (given && firstGid >= 1) return true;
  problem = "tileset " + std::to_string(index + 1) + " of the map has no first gid or one below 1";
  return false;
}

// A group at depth kMaxGroupDepth is already refused, so the deepest one accepted is one less.
// This bounds how far nested groups can be followed.
bool CheckGroupDepth(const TTiledLayer& group, int depth, std::string& problem) {
  if (depth < kMaxGroupDepth) return true;
  problem = LayerLabel(group) + ": groups are nested too deep";
  return false;
}

const TLayerKindNames& NamesOf(TTiledLayerKind kind) {
  for (const TLayerKindNames& names : kLayerKinds) {
    if (names.kind == kind) return names;
  }
  // A kind not in the table gets the first entry, so that there is always something to refer to.
  return kLayerKinds[0];
}

// `format` is a pointer to member that selects which of an entry's names to compare, so one table
// serves several spellings. Null tells the caller that the name is unknown.
const TLayerKindNames* KindNamed(std::string_view name, std::string_view TLayerKindNames::*format) {
  for (const TLayerKindNames& names : kLayerKinds) {
    if (names.*format == name) return &names;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) {
  return "'" + EscapedName(text) + "'";
}

std::string QuotedNumber(std::string_view text) {
  constexpr size_t kShown = 20;
  if (text.size() <= kShown) return Quoted(text);
  // Cut before escaping, so the limit applies to the characters of the input; the escaped form may
  // come out longer.
  return "'" + EscapedName(text.substr(0, kShown)) + "...'";
}

std::string LayerLabel(const TTiledLayer& layer) {
  return "layer " + Quoted(layer.name);
}

std::string TilesetLabel(std::string_view name) {
  return "tileset " + Quoted(name);
}

// Column first, then row, both from 0: index 23 in a layer 10 wide is cell (3,2). A width below 1
// is taken as 1 to avoid dividing by zero.
std::string CellLabel(size_t index, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  return "cell (" + std::to_string(index % w) + "," + std::to_string(index / w) + ")";
}

// Prefers the id; without one it falls back on the place in the list, counted from 1, so index 0
// reads "at position 1".
std::string ItemLabel(const std::string& owner, std::string_view kind, size_t index,
                      std::optional<int> id) {
  if (id) return owner + ": " + std::string(kind) + " " + std::to_string(*id);
  return owner + ": the " + std::string(kind) + " at position " + std::to_string(index + 1);
}

std::string ChunksProblem(const TTiledLayer& layer) {
  return LayerLabel(layer) + ": its data is in chunks, as only infinite maps have";
}

std::string EncodingProblem(const TTiledLayer& layer, std::string_view encoding) {
  return LayerLabel(layer) + ": encoding " + Quoted(encoding) + " is not known";
}

// `kind` brings its own trailing space, as in "CSV ", so an empty one leaves no double space in
// the message.
std::string CellCountProblem(const TTiledLayer& layer, std::string_view kind, size_t cells) {
  return LayerLabel(layer) + ": its " + std::string(kind) + "data holds " + std::to_string(cells) +
         " cells, not " +
         std::to_string(static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height));
}

// The size must match exactly, and `gids` is not touched until it does. Bytes are joined lowest
// first whatever the machine's own order: 01 00 00 80 becomes 0x80000001, with the high bits kept
// in the cell.
bool GidsFromBytes(const std::vector<uint8_t>& bytes, TTiledLayer& layer, std::string& problem) {
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  if (bytes.size() != cells * 4) {
    problem = LayerLabel(layer) + ": its data holds " + std::to_string(bytes.size()) +
              " bytes, not 4 x " + std::to_string(cells) + " for its cells";
    return false;
  }
  layer.gids.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    const uint8_t* p = bytes.data() + 4 * i;
    layer.gids[i] =
        uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  return true;
}

// White space is allowed around ids and commas, and one comma may follow the last id: "1,2," fills
// two cells. An empty place between commas is refused, as are two ids with only space between
// them. On failure `gids` may hold the cells read so far.
bool GidsFromCsv(std::string_view text, TTiledLayer& layer, std::string& problem) {
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  layer.gids.clear();
  layer.gids.reserve(cells);
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && IsTextSpace(text[i])) ++i;
  };
  skipSpace();
  while (i < text.size()) {
    // Decimal digits, as std::from_chars reads them into a uint32_t: at least one, and a
    // value that fits.
    uint64_t value = 0;
    const size_t digits = i;
    // Characters below '0' wrap round to large values in the cast, so one comparison tests both
    // ends of the digit range.
    while (i < text.size() && static_cast<unsigned char>(text[i] - '0') < 10) {
      // Stops adding once the value is past 32 bits, so a long run of digits cannot overflow the
      // 64-bit total, yet the digits are still stepped over. 4294967296 ends one above the largest
      // id and is refused below.
      if (value <= 0xFFFFFFFFu) value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
    }
    if (i == digits || value > 0xFFFFFFFFu) {
      // Goes back to the start of the bad value to quote it, at most 12 characters and no further
      // than the next separator.
      i = digits;
      std::string_view what = text.substr(i, std::min<size_t>(12, text.size() - i));
      what = what.substr(0, what.find_first_of(", \n\r\t"));
      problem = LayerLabel(layer) + ": its CSV data has " + Quoted(what) +
                " where the tile id of " + CellLabel(layer.gids.size(), layer.width) + " belongs";
      return false;
    }
    // Tested before adding, so the list never outgrows the room reserved for it, however long the
    // text is.
    if (layer.gids.size() == cells) {
      problem =
          LayerLabel(layer) + ": its CSV data holds more than " + std::to_string(cells) + " cells";
      return false;
    }
    layer.gids.push_back(static_cast<uint32_t>(value));
    skipSpace();
    if (i < text.size() && text[i] == ',') {
      ++i;
      skipSpace();
    } else if (i < text.size()) {
      problem =
          LayerLabel(layer) + ": its CSV data has " +
          (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) > 0x7E
               ? std::string("an unexpected byte")
               : std::string{'\'', text[i], '\''}) +
          " after " + CellLabel(layer.gids.size() - 1, layer.width);
      return false;
    }
  }
  if (layer.gids.size() != cells) {
    problem = CellCountProblem(layer, "CSV ", layer.gids.size());
    return false;
  }
  return true;
}

// The compression name is checked before any decoding work is done. Both the plain and the
// compressed path end in GidsFromBytes, which makes the final check on length.
bool GidsFromBase64(std::string_view text, std::string_view compressionName, TTiledLayer& layer,
                    std::string& problem) {
  TTiledCompression compression = TTiledCompression::None;
  if (!CompressionFromName(compressionName, compression)) {
    problem = LayerLabel(layer) + ": compression " + Quoted(compressionName) + " is not known";
    return false;
  }
  std::vector<uint8_t> coded;
  if (!DecodeBase64(text, coded)) {
    problem = LayerLabel(layer) + ": its data is not base64";
    return false;
  }
  // Four bytes for each cell, so a 3 x 2 layer needs 24. The decompressor is told this number.
  const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height) * 4;
  if (compression == TTiledCompression::None) return GidsFromBytes(coded, layer, problem);
  std::vector<uint8_t> bytes;
  std::string why;
  if (!DecompressBytes(compression, coded, expected, bytes, why)) {
    problem =
        LayerLabel(layer) + ": its " + std::string(CompressionName(compression)) + " data " + why;
    return false;
  }
  return GidsFromBytes(bytes, layer, problem);
}

// Without a format or precision, `to_chars` gives the shortest text that reads back as the same
// double, with a point as decimal mark in any locale: 0.1 stays "0.1".
std::string FormatNumber(double value) {
  char text[64];
  const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, ptr) : std::string("0");
}

// Line breaks and tabs become character references because an XML parser turns raw ones in an
// attribute into spaces. The apostrophe is left alone, so the result suits attributes in double
// quotes only. Working by bytes leaves UTF-8 intact, as its multi-byte characters contain no ASCII
// bytes.
void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
}

// Ids 1 to 4 in a layer 2 wide come out in CSV as a line feed, "1,2,", a line feed, "3,4" and a
// line feed. When compression fails the result is false and `out` is left empty.
bool EncodeLayerData(const TTiledLayer& layer, TTiledDataFormat format, std::string& out) {
  out.clear();
  if (!format.base64) {
    // Tiled's own shape: one line per row, every id followed by a comma but the last.
    // Written into room for the longest ids (ten digits, a comma and a line feed each), then
    // cut to what was written.
    const size_t count = layer.gids.size();
    out.resize(count * 12 + 2);
    char* at = out.data();
    *at++ = '\n';
    const size_t width = static_cast<size_t>(std::max(layer.width, 1));
    size_t column = 0;
    for (size_t i = 0; i < count; ++i) {
      // Ten characters hold the largest 32-bit id, 4294967295, so the conversion cannot fail and
      // its error code needs no test.
      at = std::to_chars(at, at + 10, layer.gids[i]).ptr;
      if (i + 1 < count) *at++ = ',';
      // The second condition also ends a last row that is shorter than the width.
      if (++column == width || i + 1 == count) {
        *at++ = '\n';
        column = 0;
      }
    }
    out.resize(static_cast<size_t>(at - out.data()));
    return true;
  }
  // Lowest byte first, the order GidsFromBytes reads back, and the same on every machine.
  std::vector<uint8_t> bytes(layer.gids.size() * 4);
  for (size_t i = 0; i < layer.gids.size(); ++i) {
    const uint32_t g = layer.gids[i];
    bytes[4 * i] = static_cast<uint8_t>(g);
    bytes[4 * i + 1] = static_cast<uint8_t>(g >> 8);
    bytes[4 * i + 2] = static_cast<uint8_t>(g >> 16);
    bytes[4 * i + 3] = static_cast<uint8_t>(g >> 24);
  }
  std::vector<uint8_t> packed;
  if (!CompressBytes(format.compression, bytes, packed)) return false;
  out = EncodeBase64(packed);
  return true;
}

}  // namespace tiled

}  // namespace vantor
