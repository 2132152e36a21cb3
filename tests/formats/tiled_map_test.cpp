// Tiled maps: the layer-data codecs, and the TMX and JSON readers and writers, on maps built
// here and on the shapes Tiled 1.8 to 1.10 write.
#include "formats/tiled_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/tiled_codecs.h"
#include "platform/path.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- codecs ---------------------------------------------------------------------------

TEST(TiledCodecs, Base64RoundTripsAndRefusesWhatIsNotBase64) {
  // Lengths 0, 1, 2, 3 and 5 cover each remainder modulo three, so the encoder has to write no,
  // one and two padding characters. The values also reach the last two letters of the alphabet: FF
  // FE encodes as "//4=", and FB EF BE as "++++".
  for (const Bytes& bytes : {Bytes{}, Bytes{0}, Bytes{0xFF, 0xFE}, Bytes{1, 2, 3},
                             Bytes{0xFB, 0xEF, 0xBE, 0x00, 0x10}}) {
    Bytes back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(bytes), back));
    EXPECT_EQ(back, bytes);
  }
  // A round trip alone would pass with any alphabet the two functions share, so this pins the
  // standard one. The three bytes of "Man" give "TWFu", and the "y" left over gives two characters
  // and two padding signs.
  EXPECT_EQ(EncodeBase64(Bytes{'M', 'a', 'n', 'y'}), "TWFueQ==");
  Bytes out;
  // White space anywhere, padding optional, as layer data in XML has it.
  ASSERT_TRUE(DecodeBase64("\n   TWFu\neQ\n  ", out));
  EXPECT_EQ(out, (Bytes{'M', 'a', 'n', 'y'}));
  // In order: a character outside the alphabet, a lone character whose six bits cannot make a
  // byte, data after the padding, one padding sign too many, and a letter after the first padding
  // sign.
  for (const char* bad : {"TWF*", "T", "TQ==TQ==", "TQ===", "TWFueQ=x"}) {
    EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
  }
}

// The caller states how many bytes the layer needs, and DecompressBytes succeeds just when the
// stream holds exactly that many. Each compression is packed once, and the same packed bytes are
// then tried with wrong lengths, cut in half and altered.
TEST(TiledCodecs, DecompressionGivesExactlyTheExpectedLength) {
  Bytes plain(4096);
  // The values rise by 7 over every 13 bytes and wrap at 256, so neighbours often repeat but the
  // block is not constant, and a shifted or cut result would compare unequal.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 / 13);
  for (TTiledCompression c :
       {TTiledCompression::Zlib, TTiledCompression::Gzip, TTiledCompression::Zstd}) {
    SCOPED_TRACE(std::string(CompressionName(c)));
    Bytes packed, out;
    std::string problem;
    ASSERT_TRUE(CompressBytes(c, plain, packed));
    ASSERT_TRUE(DecompressBytes(c, packed, plain.size(), out, problem)) << problem;
    EXPECT_EQ(out, plain);
    // More data than the layer has cells: refused without holding it all.
    EXPECT_FALSE(DecompressBytes(c, packed, 100, out, problem));
    // The message gives the limit and not the real length, because decoding stops once the output
    // passes 100 bytes. With 5000 below, the stream ends by itself at 4096, so there both numbers
    // can be reported.
    EXPECT_EQ(problem, "holds more than 100 bytes");
    EXPECT_FALSE(DecompressBytes(c, packed, 5000, out, problem));
    EXPECT_EQ(problem, "holds 4096 bytes, not 5000");
    // Cut short, and damaged.
    const Bytes cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    EXPECT_FALSE(DecompressBytes(c, cut, plain.size(), out, problem));
    // "ends early" is ten characters long. Whatever follows it in the message is left open here,
    // so its wording may differ between the three libraries.
    EXPECT_EQ(problem.substr(0, 10), "ends early");
    Bytes damaged = packed;
    // XOR with a nonzero value changes each byte it touches, so the start of the stream, where all
    // three formats keep their identifying header, no longer matches. Just the refusal is checked,
    // not its message.
    for (size_t i = 0; i < 8 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
    EXPECT_FALSE(DecompressBytes(c, damaged, plain.size(), out, problem));
    // A failed call leaves no partial bytes behind, so a caller that overlooks the result still
    // finds an empty buffer.
    EXPECT_TRUE(out.empty());
  }
}

// The leading stream in each case is complete and has the right 64 bytes, so the refusal can come
// from nothing but what follows it.
TEST(TiledCodecs, BytesAfterTheStreamAreRefused) {
  const Bytes plain(64, 7);
  auto packed = [](TTiledCompression c, const Bytes& data) {
    Bytes out;
    EXPECT_TRUE(CompressBytes(c, data, out));
    return out;
  };
  // The first argument is taken by value, so the append works on a copy and the packed stream
  // passed in stays as it was.
  auto joined = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct TCase {
    const char* name;
    TTiledCompression compression;
    Bytes data;
    std::string problem;
  };
  // An empty zlib stream is 8 bytes: a 2-byte header, a 2-byte empty block and a 4-byte checksum,
  // hence the 8 in the second case. The gzip case with one stray byte pins the singular wording.
  // Zstd gives no count: the trailing bytes do not begin a frame, so they are reported as damage.
  const TCase cases[] = {
      {"zlib and junk", TTiledCompression::Zlib,
       joined(packed(TTiledCompression::Zlib, plain), {1, 2, 3}),
       "is followed by 3 bytes that are not part of it"},
      {"two zlib streams", TTiledCompression::Zlib,
       joined(packed(TTiledCompression::Zlib, plain), packed(TTiledCompression::Zlib, {})),
       "is followed by 8 bytes that are not part of it"},
      // An empty second member leaves the bytes as they are, and is refused all the same.
      {"a second gzip member", TTiledCompression::Gzip,
       joined(packed(TTiledCompression::Gzip, plain), packed(TTiledCompression::Gzip, {})),
       "holds a second gzip member after the layer's bytes"},
      {"gzip and junk", TTiledCompression::Gzip,
       joined(packed(TTiledCompression::Gzip, plain), {0}),
       "is followed by 1 byte that is not part of it"},
      {"zstd and junk", TTiledCompression::Zstd,
       joined(packed(TTiledCompression::Zstd, plain), {1, 2, 3, 4, 5, 6, 7, 8}),
       "is damaged compressed data"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    std::string problem;
    // The expected length is the true one, so neither "holds more than" nor "not 64" can be the
    // reason for refusal.
    EXPECT_FALSE(DecompressBytes(c.compression, c.data, plain.size(), out, problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_TRUE(out.empty());
  }
}

// ---- reading and writing --------------------------------------------------------------

// A map with everything the model holds: an image-grid tileset in its own file, an embedded
// image collection with tile properties, two tile layers with flipped ids, an object layer
// of tile, point and rectangle objects with properties of every kind.
TTiledMap SampleMap() {
  TTiledMap map;
  map.width = 5;
  map.height = 3;
  map.tileWidth = map.tileHeight = 8;
  map.backgroundColor = "#800080";
  // Both counters are one past the highest id in use: the layers and the objects below are each
  // numbered 1 to 3.
  map.nextLayerId = 4;
  map.nextObjectId = 4;
  // Values are kept as text beside the name of their type. "Text" holds quotes, angle brackets and
  // an ampersand, which the writers have to escape. The order matters as well: a later test edits
  // the value "0.5" in the written text and looks for it at index 2.
  map.properties = {{"Backdrop", "int", "229"},
                    {"Text", "string", "a \"quoted\" <b> & c"},
                    {"Ratio", "float", "0.5"},
                    {"On", "bool", "true"}};
  // The picture is 24 x 16 pixels with 8 x 8 tiles, so 3 columns by 2 rows give 6 tiles, which
  // take global ids 1 to 6. A source name makes the writers put a reference in the map, and the
  // contents then have to come through the tileset opener.
  const TTiledTileset grid{.firstGid = 1,
                           .source = "grid.tsx",
                           .name = "grid",
                           .tileWidth = 8,
                           .tileHeight = 8,
                           .tileCount = 6,
                           .columns = 3,
                           .image = "grid.png",
                           .imageWidth = 24,
                           .imageHeight = 16,
                           .properties = {{"kind", "string", "grid"}}};
  // With no source, this tileset is written inside the map. Its tile ids are sparse: 3 and 40
  // become global ids 7 + 3 = 10 and 7 + 40 = 47, while tileCount is the number of tiles, 2, and
  // not a range of ids. The tile size, 16 x 24, is the largest width and the largest height among
  // the two pictures.
  const TTiledTileset pictures{.firstGid = 7,
                               .name = "pictures",
                               .tileWidth = 16,
                               .tileHeight = 24,
                               .tileCount = 2,
                               .columns = 0,
                               .tiles = {{3, "", {{"actor", "int", "3"}}, "p/3.png", 16, 8},
                                         {40, "thing", {}, "p/40.png", 8, 24}}};
  // The order is relied on: tests take the grid as tilesets[0], and messages count the collection
  // as tileset 2.
  map.tilesets = {grid, pictures};

  // Cells run row by row, so index 10 is cell (0,2), the flipped one. The row that begins 0,1,2 is
  // what later tests search for in the written text to damage a cell of this layer, so changing
  // those ids breaks their replacements.
  const TTiledLayer a{.kind = TTiledLayerKind::Tiles,
                      .id = 1,
                      .name = "a",
                      .width = 5,
                      .height = 3,
                      .gids = {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1 | kTiledFlipHorizontal, 0, 0, 0, 6}};
  // The copy shares the size of the first layer but has its own id and name, is hidden, and is
  // empty except for index 7, cell (2,1). Its leading zeros keep "0,1,2" from matching here.
  TTiledLayer b = a;
  b.id = 2;
  b.name = "b";
  b.visible = false;
  b.gids.assign(15, 0);
  b.gids[7] = 5 | kTiledFlipDiagonal;
  // Positions need not lie on the map, which is 5 * 8 = 40 pixels wide: one object starts at -12
  // and another at 2400. The 8.5 needs a fractional coordinate to survive. Gid 7 + 40 shows tile
  // 40 of the collection, and the last object, with neither gid nor shape, is a plain rectangle.
  const TTiledLayer objects{
      .kind = TTiledLayerKind::Objects,
      .id = 3,
      .name = "objects",
      .drawOrder = "index",
      .objects = {{.id = 1,
                   .type = "actor",
                   .x = -12,
                   .y = 30,
                   .width = 8,
                   .height = 24,
                   .gid = 7 + 40,
                   .properties = {{"actor", "int", "40"}}},
                  {.id = 2,
                   .type = "actor",
                   .x = 2400,
                   .y = 8.5,
                   .shape = TTiledShape::Point,
                   .properties = {{"actor", "int", "65535"}}},
                  {.id = 3, .name = "note", .x = 1, .y = 2, .width = 3, .height = 4}}};
  map.layers = {a, b, objects};
  return map;
}

// Reads `text` with the tilesets of `files` (by source name).
std::unique_ptr<TTiledMap> Read(const std::string& text,
                                const std::map<std::string, std::string>& files,
                                std::string& problem) {
  TMemoryStream stream(Bytes(text.begin(), text.end()));
  // An unknown name gives a null stream, which the reader turns into its "cannot be opened"
  // message. Each call builds a new stream over its own copy of the text, so a file named twice
  // reads from the start both times. The lambda holds `files` by reference, which is enough
  // because it is used only during this call.
  const TTilesetOpener open = [&files](const std::string& source) -> TStreamPtr {
    const auto it = files.find(source);
    if (it == files.end()) return nullptr;
    return std::make_unique<TMemoryStream>(Bytes(it->second.begin(), it->second.end()));
  };
  return ReadTiledMap(stream, open, problem);
}

// The written text is read back and compared as a whole map, so a value lost by either the writer
// or the reader shows up. Both file forms run with the same five data encodings; a default format
// means CSV, and {true, None} means base64 without compression.
TEST(TiledMap, EveryFormatAndEncodingReadsBackTheSameMap) {
  const TTiledMap map = SampleMap();
  const std::map<std::string, std::string> files = {{"grid.tsx", WriteTsx(map.tilesets[0])}};
  struct TCase {
    const char* name = "";
    bool json = false;
    TTiledDataFormat format;
  };
  const TCase cases[] = {
      {"tmx csv", false, {}},
      {"tmx base64", false, {true, TTiledCompression::None}},
      {"tmx zlib", false, {true, TTiledCompression::Zlib}},
      {"tmx gzip", false, {true, TTiledCompression::Gzip}},
      {"tmx zstd", false, {true, TTiledCompression::Zstd}},
      {"json csv", true, {}},
      {"json base64", true, {true, TTiledCompression::None}},
      {"json zlib", true, {true, TTiledCompression::Zlib}},
      {"json gzip", true, {true, TTiledCompression::Gzip}},
      {"json zstd", true, {true, TTiledCompression::Zstd}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.json ? WriteTiledJson(map, c.format) : WriteTmx(map, c.format);
    std::string problem;
    const auto back = Read(text, files, problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, map);
  }
  // A tileset file in JSON is read as well as TSX, and an embedded one as well as a file.
  TTiledMap other = map;
  // The name has to change along with the contents, because the opener looks files up by it. The
  // map read back is expected to keep "grid.tsj" as its source, so it is compared with `other` and
  // not with the first map.
  other.tilesets[0].source = "grid.tsj";
  other.tilesets[1].source = "";
  std::string problem;
  const auto back = Read(WriteTmx(other), {{"grid.tsj", WriteTsj(map.tilesets[0])}}, problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(*back, other);
}

// Four texts describe the same small map and differ in the attribute or key that carries the
// object's type. The checks after the loop are shared, so either spelling must end up in the one
// `type` field.
TEST(TiledMap, ObjectTypeIsReadFromTypeOrClassAsEachTiledVersionWritesIt) {
  const std::string tileset =
      R"(<tileset name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2">)"
      R"(<image source="t.png" width="16" height="16"/></tileset>)";
  // Tiled 1.8 and 1.10 write "type", 1.9 "class"; the JSON forms likewise.
  const std::string tmx18 =
      R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="2" height="1" tilewidth="8" tileheight="8" infinite="0" nextlayerid="3" nextobjectid="2">
 <tileset firstgid="1" source="t.tsx"/>
 <layer id="1" name="l" width="2" height="1"><data encoding="csv">
1,4
</data></layer>
 <objectgroup id="2" name="o"><object id="1" type="actor" gid="2" x="0" y="8" width="8" height="8"/></objectgroup>
</map>)";
  std::string tmx19 = tmx18;
  // The 12 is the length of type="actor", quotes included. The object is the one element with that
  // text, so the first match is the right one.
  tmx19.replace(tmx19.find("type=\"actor\""), 12, "class=\"actor\"");
  // KEY stands where the name of the type key goes and occurs once, so the two replacements below
  // cannot hit the "type" keys of the map or its layers.
  const std::string json =
      R"({"type":"map","version":"1.10","tiledversion":"1.10.2","orientation":"orthogonal",
  "renderorder":"right-down","width":2,"height":1,"tilewidth":8,"tileheight":8,"infinite":false,
  "nextlayerid":3,"nextobjectid":2,"tilesets":[{"firstgid":1,"source":"t.tsx"}],
  "layers":[{"id":1,"name":"l","type":"tilelayer","width":2,"height":1,"data":[1,4],"x":0,"y":0,
  "opacity":1,"visible":true},{"id":2,"name":"o","type":"objectgroup","draworder":"topdown",
  "objects":[{"id":1,"KEY":"actor","gid":2,"x":0,"y":8,"width":8,"height":8,"rotation":0,
  "visible":true,"name":""}]}]})";
  std::string json110 = json;
  json110.replace(json110.find("KEY"), 3, "type");
  std::string json19 = json;
  json19.replace(json19.find("KEY"), 3, "class");
  for (const std::string& text : {tmx18, tmx19, json110, json19}) {
    std::string problem;
    const auto map = Read(text, {{"t.tsx", tileset}}, problem);
    ASSERT_TRUE(map) << problem;
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[0].gids, (std::vector<uint32_t>{1, 4}));
    ASSERT_EQ(map->layers[1].objects.size(), 1u);
    EXPECT_EQ(map->layers[1].objects[0].type, "actor");
    EXPECT_EQ(map->tilesets[0].tileCount, 4);
    int local = -1;
    // The tileset starts at 1 and has 4 tiles, so gid 4 is its last tile, local id 4 - 1 = 3, and
    // gid 5 belongs to no tileset.
    EXPECT_EQ(TilesetOfGid(*map, 4, local), &map->tilesets[0]);
    EXPECT_EQ(local, 3);
    EXPECT_EQ(TilesetOfGid(*map, 5, local), nullptr);
  }
}

TEST(TiledMap, EveryGlobalIdFindsItsTilesetAndLocalId) {
  TTiledMap map = SampleMap();  // grid 1..6, the collection from 7 with tiles 3 and 40
  // These two overlap on purpose: the first covers 100 and 101, the second would cover 100 to 108.
  // Lookup settles on the first of them before it looks at the tile count, so 102 finds nothing
  // although it lies in the second one's range.
  map.tilesets.push_back({.firstGid = 100, .name = "later", .tileCount = 2, .columns = 1});
  map.tilesets.push_back({.firstGid = 100, .name = "same first id", .tileCount = 9, .columns = 1});
  struct TCase {
    uint32_t gid;
    const char* tileset;  // nullptr: none
    int local;
  };
  // Flip bits are removed before the lookup, so 6 with a flip is still local id 5 of the grid. In
  // the collection a gid must name a listed tile: 7 would be tile 0 and 48 tile 41, neither of
  // which exists, while 47 is tile 40.
  const TCase cases[] = {
      {0, nullptr, 0},     {1, "grid", 0},           {6 | kTiledFlipVertical, "grid", 5},
      {7, nullptr, 0},  // the collection has no tile 0
      {10, "pictures", 3}, {47, "pictures", 40},     {48, nullptr, 0},
      {101, "later", 1},  // the first of the tilesets that start at the same id
      {102, nullptr, 0},   {0x0FFFFFFF, nullptr, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.gid);
    int local = -1;
    const TTiledTileset* found = TilesetOfGid(map, c.gid, local);
    EXPECT_EQ(found ? found->name : "none", c.tileset ? c.tileset : "none");
    // The local id is compared just where a tileset is expected; what the function leaves in it
    // otherwise is not part of this test.
    if (c.tileset) {
      EXPECT_EQ(local, c.local);
    }
  }
}

// Most texts here come from the writers and are then altered in one place, so the message can be
// tied to that change. Reading must fail, and the message must name the layer, tileset, object or
// cell concerned on a single line.
TEST(TiledMap, BadMapsAreRefusedWithOneLine) {
  const TTiledMap map = SampleMap();
  const std::map<std::string, std::string> files = {{"grid.tsx", WriteTsx(map.tilesets[0])}};
  const std::string good = WriteTmx(map, {true, TTiledCompression::Zlib});
  // If the searched text is absent the check fails, so a change in how the writers lay out their
  // output shows up here and does not quietly leave a case testing an undamaged map.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  TTiledMap shortLayer = map;
  // The layer still says 5 x 3, but has 14 ids: 14 * 4 = 56 bytes where 15 * 4 = 60 are needed.
  // The CSV and JSON cases count the same shortfall in cells.
  shortLayer.layers[0].gids.pop_back();
  TTiledMap bigLayer = map;
  // 25 million cells are declared while the data still has 15 ids. The expected message is about
  // the size, so that check has to come before the cells are counted.
  bigLayer.layers[0].width = 5000;
  bigLayer.layers[0].height = 5000;
  struct TCase {
    std::string name;
    std::string text;
    std::string problem;  // the start of it
  };
  // Positions of objects, tiles, tilesets and layers count from 1, cells from (0,0). A <tile/>
  // without a gid is an empty cell, so the case with tile elements first fails at its third, cell
  // (2,0). Over-long ids are quoted by their first 12 characters. A replacement changes the first
  // match: in TMX the first width of 5 is the map's, in JSON it is layer 'a''s, as the two
  // messages show.
  const std::vector<TCase> cases = {
      {"empty", "", "not a Tiled map: it is neither XML nor JSON"},
      {"truncated tmx", good.substr(0, good.size() / 2), "not a Tiled map: "},
      {"truncated json", WriteTiledJson(map).substr(0, 300), "not a Tiled map: "},
      {"no map element", "<tileset/>", "not a Tiled map: no <map> element"},
      {"base64 of the wrong length", WriteTmx(shortLayer, {true, TTiledCompression::None}),
       "layer 'a': its data holds 56 bytes, not 4 x 15 for its cells"},
      {"zlib of the wrong length", WriteTmx(shortLayer, {true, TTiledCompression::Zlib}),
       "layer 'a': its zlib data holds 56 bytes, not 60"},
      {"csv of the wrong length", WriteTmx(shortLayer), "layer 'a': its CSV data holds 14 cells"},
      {"json of the wrong length", WriteTiledJson(shortLayer),
       "layer 'a': its data holds 14 cells, not 15"},
      {"csv with a word", replaced(WriteTmx(map), "0,1,2", "0,x,2"),
       "layer 'a': its CSV data has 'x' where the tile id of cell (1,0) belongs"},
      {"csv with a stray character", replaced(WriteTmx(map), "0,1,2", "0,1;2"),
       "layer 'a': its CSV data has ';' after cell (1,0)"},
      // The largest id is 4294967295; a sign is no part of an id.
      {"csv id past 32 bits", replaced(WriteTmx(map), "0,1,2", "0,4294967296,2"),
       "layer 'a': its CSV data has '4294967296' where the tile id of cell (1,0) belongs"},
      {"csv id of many digits",
       replaced(WriteTmx(map), "0,1,2", "0,00000000000000000000099999999999,2"),
       "layer 'a': its CSV data has '000000000000' where the tile id of cell (1,0) belongs"},
      {"csv id with a sign", replaced(WriteTmx(map), "0,1,2", "0,+1,2"),
       "layer 'a': its CSV data has '+1' where the tile id of cell (1,0) belongs"},
      {"a tile element without a tile id",
       replaced(WriteTmx(map), "<data encoding=\"csv\">\n0,1,2,3,4,\n5,6,",
                "<data><tile/><tile gid=\"1\"/><tile gid=\"two\"/>"),
       "layer 'a': cell (2,0): gid 'two' is not a tile id"},
      {"json cell not a tile id",
       replaced(WriteTiledJson(map), "\"data\": [\n    0,\n    1,", "\"data\": [\n    0,\n    -1,"),
       "layer 'a': cell (1,0) is not a tile id"},
      {"an object without an id",
       replaced(WriteTmx(map), "<object id=\"3\" name=\"note\" x=\"1\"",
                "<object name=\"note\" x=\"one\""),
       "layer 'objects': the object at position 3: x 'one' is not a number"},
      {"json object without an id",
       R"({"type":"map","layers":[{"type":"objectgroup","name":"o","objects":[{"id":1},{"x":"one"}]}]})",
       "layer 'o': the object at position 2: x is not a number"},
      {"a tile listed twice", replaced(WriteTmx(map), "<tile id=\"40\"", "<tile id=\"3\""),
       "tileset 'pictures': tile 3 is listed twice"},
      {"a tile without an id", replaced(WriteTmx(map), "<tile id=\"40\"", "<tile"),
       "tileset 'pictures': the tile at position 2 has no id or a negative one"},
      {"a tile picture of no number",
       replaced(WriteTmx(map), "width=\"8\" height=\"24\" source",
                "width=\"8\" height=\"tall\" source"),
       "tileset 'pictures': tile 40: height 'tall' is not a number"},
      {"a json tile with a negative id", replaced(WriteTiledJson(map), "\"id\": 40", "\"id\": -40"),
       "tileset 'pictures': the tile at position 2 has no id or a negative one"},
      {"a tileset without a first id", replaced(good, "firstgid=\"7\"", "first=\"7\""),
       "tileset 2 of the map has no first gid or one below 1"},
      {"unknown compression", replaced(good, "compression=\"zlib\"", "compression=\"lzma\""),
       "layer 'a': compression 'lzma' is not known"},
      {"missing tileset", replaced(good, "grid.tsx", "nowhere.tsx"),
       "tileset 'nowhere.tsx' cannot be opened"},
      {"infinite", replaced(good, "infinite=\"0\"", "infinite=\"1\""), "the map is infinite"},
      {"width not a number", replaced(good, "width=\"5\"", "width=\"five\""),
       "the map: width 'five' is not a number"},
      {"too many cells", WriteTmx(bigLayer), "layer 'a' is 5000 x 5000 cells, more than"},
      {"json not an object", "{\"type\":\"map\",\"layers\":[3]}",
       "the map: layer 1 is not a JSON object"},
      {"json group layers not a list",
       "{\"type\":\"map\",\"layers\":[{\"type\":\"group\",\"name\":\"g\",\"layers\":3}]}",
       "layer 'g': layers is not a list"},
      {"json wrong kinds", replaced(WriteTiledJson(map), "\"width\": 5", "\"width\": \"5\""),
       "layer 'a': width is not a whole number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(Read(c.text, files, problem));
    // The expected text is compared as a prefix, so cases may leave out endings such as a parser's
    // own details or a limit.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

// A stream that claims to hold `size` bytes and reads as `text`, then ends.
class TClaimingStream final : public TStream {
 public:
  // The claimed size and the text are independent, which lets a test present a file of many MiB
  // without allocating it.
  TClaimingStream(std::string text, int64_t size) : text_(std::move(text)), size_(size) {}
  bool Eof() override { return pos_ == text_.size(); }
  int64_t Pos() override { return 0; }
  int64_t Size() override { return size_; }
  int64_t Seek(int64_t) override { return 0; }
  int Flush() override { return 0; }
  int Close() override { return 0; }
  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    // The count is cut to what is left, so a read at the end copies nothing and returns 0, the
    // usual sign of the end of a stream.
    const size_t n = std::min(static_cast<size_t>(count), text_.size() - pos_);
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  // Counts calls, including those at the end, so that zero proves the stream was judged by its
  // size alone.
  int reads = 0;

 private:
  std::string text_;
  int64_t size_;
  size_t pos_ = 0;
};

TEST(TiledMap, FilesLargerThanAnyMapAreNotRead) {
  // One byte past the limit is the smallest size that must be refused. The empty opener is fine
  // here because reading stops before a tileset could be wanted.
  TClaimingStream huge("", kTiledMaxFileBytes + 1);
  std::string problem;
  EXPECT_FALSE(ReadTiledMap(huge, {}, problem));
  EXPECT_EQ(problem, "is larger than the 64 MiB this program reads");
  EXPECT_EQ(huge.reads, 0);
  const std::string map = WriteTmx(SampleMap());
  TMemoryStream stream(Bytes(map.begin(), map.end()));
  // The same limit holds for a tileset file reached through the opener, and the message then
  // begins with the name of that tileset.
  EXPECT_FALSE(ReadTiledMap(
      stream,
      [](const std::string&) -> TStreamPtr {
        return std::make_unique<TClaimingStream>("", kTiledMaxFileBytes + 1);
      },
      problem));
  EXPECT_EQ(problem, "tileset 'grid.tsx': is larger than the 64 MiB this program reads");
}

TEST(TiledMap, AMapAndItsTilesetFilesAreReadUpTo64MiBTogether) {
  // One tileset file named three times, 25 MiB each time: the third one is not read.
  TTiledMap map = SampleMap();
  // Dropping the embedded collection leaves the grid alone, and the loop adds two references to
  // the same file. The first ids 1, 100 and 200 are distinct, since a repeated one would be
  // refused for that reason instead.
  map.tilesets.pop_back();
  for (int firstGid : {100, 200}) {
    map.tilesets.push_back(map.tilesets[0]);
    map.tilesets.back().firstGid = firstGid;
  }
  const std::string tileset = WriteTsx(map.tilesets[0]);
  int opened = 0;
  const TTilesetOpener open = [&](const std::string&) -> TStreamPtr {
    ++opened;
    // The total is counted from the size each stream claims. The map's text plus 25 + 25 MiB stays
    // below 64, and the third file would bring it to more than 75. The text behind the claim is a
    // real tileset, so the first two parse.
    return std::make_unique<TClaimingStream>(tileset, int64_t{25} << 20);
  };
  const std::string text = WriteTmx(map);
  TMemoryStream stream(Bytes(text.begin(), text.end()));
  std::string problem;
  EXPECT_FALSE(ReadTiledMap(stream, open, problem));
  EXPECT_EQ(problem,
            "tileset 'grid.tsx': makes the map and its tileset files larger than the 64 MiB this "
            "program reads together");
  // The third file is opened too, since its size can be asked only of an open stream, but it is
  // refused before its text is parsed. The count also shows that a file named again is opened
  // again and not remembered.
  EXPECT_EQ(opened, 3);
  // Two of them fit.
  map.tilesets.pop_back();
  const std::string two = WriteTmx(map);
  TMemoryStream twoStream(Bytes(two.begin(), two.end()));
  EXPECT_TRUE(ReadTiledMap(twoStream, open, problem)) << problem;

  // And a map names at most 4096 tilesets, embedded or not.
  map.tilesets.resize(1);
  // Without a source the tileset is embedded, so no file sizes add up and the limit on the number
  // is the one that is met. The loop adds 4096 to the one kept, 4097 in all.
  map.tilesets[0].source.clear();
  for (int i = 1; i <= 4096; ++i) {
    map.tilesets.push_back(map.tilesets[0]);
    // First ids 10, 20, 30 and so on stay clear of the kept tileset's 1 to 6 and of each other, so
    // the map is not refused for two tilesets with the same first gid.
    map.tilesets.back().firstGid = 10 * i;
  }
  const std::string many = WriteTiledJson(map);
  TMemoryStream manyStream(Bytes(many.begin(), many.end()));
  EXPECT_FALSE(ReadTiledMap(manyStream, open, problem));
  EXPECT_EQ(problem, "the map names 4097 tilesets, more than the 4096 this program reads");
}

TEST(TiledMap, AMapHoldsAtMost262144LayersObjectsTilesetsTilesAndPropertiesTogether) {
  // Items cost the readers far more memory than their text (`{}` is an object), so that
  // many bare ones are refused for their memory first; these have room for it.
  const std::string room(32, ' ');
  // The comma goes between items and not after the last, as a JSON list requires. In the XML case
  // the commas are just text between the elements.
  auto repeated = [](const std::string& item, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + item;
    return text;
  };
  struct TCase {
    const char* name;
    std::string text;
    std::string problem;
  };
  const std::string prefix =
      "{\"type\":\"map\",\"layers\":[{\"type\":\"objectgroup\",\"name\":\"o\",";
  const std::string tooMany =
      ": more than the 262144 layers, objects, tilesets, tiles and properties this program reads "
      "in a map";
  // The limit is on the sum. The JSON map has one layer, so its 262144th object is item 262145 and
  // is the one refused. The TMX map has no layer, so it takes 262145 properties to pass the limit.
  const TCase cases[] = {
      {"json objects", prefix + "\"objects\":[" + repeated("{}" + room, 262144) + "]}]}",
       "layer 'o': the object at position 262144" + tooMany},
      {"tmx properties",
       "<map><properties>" + repeated("<property/>" + room, 262145) + "</properties></map>",
       "the map" + tooMany},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(Bytes(c.text.begin(), c.text.end()));
    std::string problem;
    EXPECT_FALSE(ReadTiledMap(stream, {}, problem));
    EXPECT_EQ(problem, c.problem);
  }
  // One fewer is read.
  const std::string fewer = prefix + "\"objects\":[" + repeated("{}" + room, 262143) + "]}]}";
  TMemoryStream stream(Bytes(fewer.begin(), fewer.end()));
  std::string problem;
  const auto map = ReadTiledMap(stream, {}, problem);
  ASSERT_TRUE(map) << problem;
  EXPECT_EQ(map->layers.at(0).objects.size(), 262143u);
}

// ---- input that is hostile, ambiguous, or carries control bytes ---------------------

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Just the first match is changed. When there is none, the check fails and the text comes back
  // unaltered.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Nothing is put between the copies, so callers that need a comma include it in the item.
// Reserving first avoids repeated growth for texts of several MiB.
std::string Repeated(const std::string& item, size_t count) {
  std::string text;
  text.reserve(item.size() * count);
  for (size_t i = 0; i < count; ++i) text += item;
  return text;
}

// A TMX map of one tile layer of width x height cells whose <data> element has these
// attributes and this text.
std::string TmxLayer(int width, int height, const std::string& dataAttributes,
                     const std::string& data) {
  // The map and its layer are given the same size, so the two cannot disagree and become a second
  // reason for refusal.
  const std::string size =
      "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  // `dataAttributes` is pasted directly after "<data", so it has to be empty or begin with a
  // space.
  return "<map " + size + " tilewidth=\"8\" tileheight=\"8\"><layer id=\"1\" name=\"a\" " + size +
         "><data" + dataAttributes + ">" + data + "</data></layer></map>";
}

// Base64 of `plain` compressed, with `after` appended to the compressed bytes.
std::string PackedData(TTiledCompression c, const Bytes& plain, const Bytes& after) {
  Bytes packed;
  EXPECT_TRUE(CompressBytes(c, plain, packed));
  // The extra bytes are added before encoding, so the Base64 text stays valid and the decompressor
  // is the one to meet them.
  packed.insert(packed.end(), after.begin(), after.end());
  return EncodeBase64(packed);
}

TEST(TiledMap, TextFromTheFileIsEscapedInMessages) {
  const TTiledMap map = SampleMap();
  const std::map<std::string, std::string> files = {{"grid.tsx", WriteTsx(map.tilesets[0])}};
  const std::string tmx = WriteTmx(map);
  const std::string json = WriteTiledJson(map);
  struct TCase {
    std::string name;
    std::string text;
    std::string problem;
  };
  // A name is seen only when a message quotes it, so several cases hide control bytes in a name
  // and add a second error to provoke the message. A backslash is escaped as well, as \x5C, so
  // that text which merely looks like an escape can be told from a real one. U+009B arrives as the
  // UTF-8 bytes C2 9B and each is escaped. Numbers are quoted up to 20 characters, then "...".
  const std::vector<TCase> cases = {
      {"raw escape in a layer name",
       Replaced(Replaced(tmx, "name=\"a\"", "name=\"\x1B[2Ja\\\""), "0,1,2", "0,x,2"),
       "layer '\\x1B[2Ja\\x5C': its CSV data"},
      {"escape reference in a tileset name",
       Replaced(Replaced(tmx, "name=\"pictures\"", "name=\"p&#27;]0;x&#7;\""), "<tile id=\"40\"",
                "<tile id=\"3\""),
       "tileset 'p\\x1B]0;x\\x07': tile 3 is listed twice"},
      {"a NUL in a JSON layer name",
       Replaced(Replaced(json, "\"name\": \"a\"", "\"name\": \"a\\u0000\\u001b[31m\""),
                "\"type\": \"tilelayer\"", "\"type\": \"tile\\u0000layer\""),
       std::string("layer 'a\\x00\\x1B[31m': type 'tile\\x00layer' is not a layer type")},
      {"a JSON map type", Replaced(json, "\"type\": \"map\"", "\"type\": \"\\u009b6n\""),
       "not a Tiled map: its type is '\\xC2\\x9B6n'"},
      {"an attribute that is no number", Replaced(tmx, "width=\"5\"", "width=\"5\x1B[8m\""),
       "the map: width '5\\x1B[8m' is not a number"},
      {"a number of more than 20 digits",
       Replaced(tmx, "width=\"5\"", "width=\"123456789012345678901234567890\""),
       "the map: width '12345678901234567890...' is not a number"},
      {"an encoding", Replaced(tmx, "encoding=\"csv\"", "encoding=\"\x1B\""),
       "layer 'a': encoding '\\x1B' is not known"},
      {"csv data", Replaced(tmx, "0,1,2", "0,\x1B[1m,2"),
       "layer 'a': its CSV data has '\\x1B[1m' where the tile id of cell (1,0) belongs"},
      {"a tileset file", Replaced(tmx, "source=\"grid.tsx\"", "source=\"\x1B]2;t\x07.tsx\""),
       "tileset '\\x1B]2;t\\x07.tsx' cannot be opened"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(Read(c.text, files, problem));
    // On failure the message itself is escaped before printing, so control bytes that slipped
    // through do not reach the terminal.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << EscapedName(problem);
    for (const char byte : problem) {
      // Printable ASCII is 0x20 to 0x7E. Bytes from 0x80 up fail whichever way char is signed: as
      // negative values they are below 0x20, as positive ones not below 0x7F.
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << EscapedName(problem);
    }
  }
}

TEST(TiledMap, AmbiguousMapsAreRefused) {
  const TTiledMap map = SampleMap();
  const std::map<std::string, std::string> files = {{"grid.tsx", WriteTsx(map.tilesets[0])},
                                                    {"grid.tsx\x00.png", "<tileset/>"}};
  const std::string tmx = WriteTmx(map);
  const std::string json = WriteTiledJson(map);
  // 60 zero bytes are exactly what 15 empty cells need, so in the first two cases the layer would
  // be accepted without the bytes appended to it.
  const Bytes cells(4 * 15, 0);
  struct TCase {
    std::string name;
    std::string text;
    std::string problem;
  };
  // These texts could be understood in two ways by different readers, so they are refused and no
  // choice is made. In messages a tileset goes by its source if it has one, else by its name,
  // hence 'grid.tsx' and 'pictures'. The last case passes the length 15 because a string built
  // from a plain literal would stop at the NUL.
  const std::vector<TCase> cases = {
      {"bytes after a zlib stream",
       TmxLayer(5, 3, " encoding=\"base64\" compression=\"zlib\"",
                PackedData(TTiledCompression::Zlib, cells, {0, 0})),
       "layer 'a': its zlib data is followed by 2 bytes that are not part of it"},
      {"a second gzip member",
       TmxLayer(5, 3, " encoding=\"base64\" compression=\"gzip\"",
                PackedData(TTiledCompression::Gzip, cells,
                           [] {
                             Bytes member;
                             CompressBytes(TTiledCompression::Gzip, Bytes{}, member);
                             return member;
                           }())),
       "layer 'a': its gzip data holds a second gzip member after the layer's bytes"},
      {"an attribute given twice", Replaced(tmx, "name=\"b\"", "name=\"b\" name=\"c\""),
       "not a Tiled map: <layer> at byte "},
      {"a JSON key given twice", Replaced(json, "\"height\": 3,", "\"height\": 3, \"height\": 4,"),
       "not a Tiled map: an object gives the key 'height' twice"},
      {"two tilesets from one gid", Replaced(tmx, "firstgid=\"7\"", "firstgid=\"1\""),
       "tilesets 'grid.tsx' and 'pictures' of the map both have first gid 1"},
      {"two JSON tilesets from one gid", Replaced(json, "\"firstgid\": 7", "\"firstgid\": 1"),
       "tilesets 'grid.tsx' and 'pictures' of the map both have first gid 1"},
      {"a NUL in a JSON tileset file name",
       Replaced(json, "\"grid.tsx\"", "\"grid.tsx\\u0000.png\""),
       "tileset 'grid.tsx\\x00.png': a file name cannot hold a NUL byte"},
      {"a reference to NUL in XML", Replaced(tmx, "\"grid.tsx\"", "\"grid.tsx&#x00;.png\""),
       "not a Tiled map: a reference to the NUL character at byte "},
      {"a NUL byte in XML", Replaced(tmx, "\"grid.tsx\"", std::string("\"grid.tsx\0.png\"", 15)),
       "not a Tiled map: a NUL byte at byte "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(Read(c.text, files, problem));
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << EscapedName(problem);
  }
  // The attribute is named with where its element starts.
  std::string problem;
  const std::string twice = Replaced(tmx, "name=\"b\"", "name=\"b\" name=\"c\"");
  EXPECT_FALSE(Read(twice, files, problem));
  // The position is the byte offset of the element, counted from 0, and is found in the same
  // altered text that was read. It points at the start of <layer>, not at the second attribute.
  EXPECT_EQ(problem, "not a Tiled map: <layer> at byte " +
                         std::to_string(twice.find("<layer id=\"2\"")) +
                         " gives attribute 'name' twice");
  // Text and values that hold "&#0" and the like without being a reference to NUL are read.
  const std::string fine =
      Replaced(tmx, "value=\"0.5\"", "value=\"&amp;#0; &#48;&#x10; &#100;&#0\"");
  const auto read = Read(fine, files, problem);
  ASSERT_TRUE(read) << problem;
  // Index 2 is "Ratio". References are decoded once: &amp;#0; becomes the text &#0; and is not
  // decoded again, &#48; is '0', &#x10; is the byte 10 and &#100; is 'd'. The final &#0 has no
  // semicolon, so it is kept as written.
  EXPECT_EQ(read->properties.at(2).value, "&#0; 0\x10 d&#0");
}

TEST(TiledMap, HostileShapesAreRefusedBeforeTheyTakeTheirMemory) {
  const std::string jsonMap = "{\"type\":\"map\",\"layers\":[";
  const std::string tooDeep = "values nest more than 100 deep, deeper than this program reads";
  struct TCase {
    std::string name;
    std::string text;
    std::string problem;  // its start
    std::string limit;    // its end
  };
  // Depth counts the outer levels: object, list and object make 3, and 98 lists bring it to 101.
  // For memory, 2^18 objects at 3 bytes are 0.75 MiB of text, and 16 times that is the 12.0 MiB
  // quoted. The XML has 2^18 elements and as many texts, plus two nodes around them. The layer has
  // 2048 * 2048 cells of 4 bytes, 16 MiB against the 4 MiB a small file is given.
  const std::vector<TCase> cases = {
      {"unclosed JSON lists", jsonMap + Repeated("[", 1 << 20), "its " + tooDeep, ""},
      {"JSON nested 101 deep",
       "{\"properties\":[{\"value\":" + Repeated("[", 98) + Repeated("]", 98) + "}]}",
       "its " + tooDeep, ""},
      {"XML nested 101 deep", "<map>" + Repeated("<group>", 100) + "</map>",
       "its elements nest more than 100 deep, deeper than this program reads", ""},
      // 3 bytes a JSON object, 5 bytes an element and a text: tens of bytes each in memory.
      {"empty JSON objects",
       jsonMap + "{\"type\":\"objectgroup\",\"objects\":[" + Repeated("{},", 1 << 18) + "{}]}]}",
       "its JSON values would take more than 12.0 MiB of memory",
       "16 times the size of the map's files"},
      {"XML elements and text", "<map>" + Repeated("<a/>x", 1 << 18) + "</map>",
       "its 524290 XML nodes and 0 attributes would take more than ",
       "16 times the size of the map's files"},
      {"a compressed layer of many cells",
       TmxLayer(2048, 2048, " encoding=\"base64\" compression=\"zlib\"",
                PackedData(TTiledCompression::Zlib, Bytes(4 << 20), {})),
       "layer 'a': its cells would take more than the 4 MiB of memory",
       "this program gives a map of less than 256 KiB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(Bytes(c.text.begin(), c.text.end()));
    std::string problem;
    EXPECT_FALSE(ReadTiledMap(stream, {}, problem));
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
    // An empty `limit` matches any ending, so the cases on nesting check just the start of the
    // message.
    EXPECT_TRUE(problem.ends_with(c.limit)) << problem;
  }
  // 100 deep is read.
  const std::string deepest =
      "{\"properties\":[{\"value\":" + Repeated("[", 97) + Repeated("]", 97) + "}]}";
  TMemoryStream stream(Bytes(deepest.begin(), deepest.end()));
  std::string problem;
  EXPECT_TRUE(ReadTiledMap(stream, {}, problem)) << problem;
}

TEST(TiledMap, LargeMapsInTheDensestShapesOfRealOnesAreRead) {
  // A million cells as a JSON list with nothing between its ids, and as Tiled's oldest XML
  // with an element a cell: 2 and 7 bytes a cell of text.
  const int side = 1024;
  const std::string size = "\"width\":1024,\"height\":1024";
  std::string csv = Repeated("1,", side * side);
  // The final comma becomes the bracket that closes the data list, which is why the text appended
  // after `csv` starts with a brace.
  csv.back() = ']';
  const std::string json = "{\"type\":\"map\"," + size +
                           ",\"layers\":[{\"type\":\"tilelayer\",\"name\":\"a\"," + size +
                           ",\"data\":[" + csv + "}]}";
  // The empty attribute string leaves <data> without an encoding, so its child elements are read
  // as cells, and a <tile/> without a gid counts as id 0.
  const std::string tmx = TmxLayer(side, side, "", Repeated("<tile/>", side * side));
  const struct {
    // A reference avoids copying texts of 2 and 7 MiB; both strings outlive the array.
    const std::string& text;
    uint32_t gid;
  } cases[] = {{json, 1}, {tmx, 0}};
  for (const auto& c : cases) {
    TMemoryStream stream(Bytes(c.text.begin(), c.text.end()));
    std::string problem;
    const auto map = ReadTiledMap(stream, {}, problem);
    ASSERT_TRUE(map) << problem;
    ASSERT_EQ(map->layers.size(), 1u);
    // The whole list is compared, so both the count of 1048576 cells and each id must be right: 1
    // from the JSON list, 0 from the bare elements.
    EXPECT_EQ(map->layers[0].gids, std::vector<uint32_t>(side * side, c.gid));
  }
}

}  // namespace
}  // namespace vantor
