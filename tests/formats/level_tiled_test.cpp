// A level as a Tiled map and back: the round trip of every kind of level, what edits in the
// map do to the level, and the maps a level cannot hold.
#include "formats/level_tiled.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "formats/level_map.h"
#include "formats/tiled_map.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Pictures of a few actor types, with handles on every side of the picture.
TActorGeometries SomePictures() {
  // Each entry is width, height, handle x, handle y in pixels. Types with no entry, such as 7, are
  // the ones the tests expect to see drawn with a placeholder.
  TActorGeometries pictures;
  pictures[0] = TActorGeometry{16, 32, 0, 24};
  pictures[1] = TActorGeometry{40, 8, 16, 0};
  pictures[31] = TActorGeometry{8, 8, 0, 0};
  // The handle's x of -4 lies left of the picture, so the picture starts 4 pixels to the right of
  // its cell. This covers the sign of the offset in both directions of the conversion.
  pictures[99] = TActorGeometry{24, 16, -4, 20};
  pictures[303] = TActorGeometry{8, 48, 3, 47};
  return pictures;
}

// What Build turns into a level. The defaults give a level 64 cells wide with every file word
// present and 0, no actors, and nothing after the cells, so a test sets just what it is about.
struct TFixture {
  const char* name = "";
  uint16_t width = 64;
  // Counts the cell words of the file alone; Build adds four more behind them.
  int words = kLevelCellWords;
  std::vector<TVantorActorStruct> actors = {};
  std::function<void(std::vector<uint16_t>&)> cells = {};  // fills the file's cell words
  // Raises the actor size beyond three words per actor. Only the count is set; Build stores no
  // values for these words.
  int leftOverActorWords = 0;
  // nullopt means that no byte follows, while 0x00 is a byte that is there and must come back, as
  // in the short level.
  std::optional<uint8_t> trailing = std::nullopt;
};

// Solid, masked and empty cells in a pattern that differs from cell to cell.
void Mixed(std::vector<uint16_t>& cells) {
  // Runs before Build appends its four words, so the pattern covers the file's words alone and
  // those four stay 0.
  for (size_t i = 0; i < cells.size(); ++i) {
    // The product is taken before the shift. Cell 0 gives k = 0 and stays empty; cell 1 gives k =
    // 20737779, whose remainder by 5 is 4, so it becomes solid word 8 * 154 = 1232.
    const size_t k = i * 2654435761u >> 7;
    // Each masked tile has five words, 40 apart from tile to tile, and this picks the first: 16000
    // for tile 0 up to 55960 for tile 999. Solid words run from 8 to 15992, tiles 1 to 1999. The
    // layers can express all of these, so no word of this pattern needs to be kept as an extra
    // cell.
    cells[i] = k % 5 == 0   ? 0
               : k % 5 == 1 ? static_cast<uint16_t>(16000 + 40 * (k % 1000))
                            : static_cast<uint16_t>(8 * (1 + k % 1999));
  }
}

// Builds the level in the form the loader gives it, so that it can be compared with what LoadMap
// makes of the written bytes. The backdrop and music bytes are the same for every fixture, and the
// header tests count on their values.
TLevelFile Build(const TFixture& f) {
  TLevelFile level;
  TVantorMap& m = level.map;
  m.Backdrop = 0xE5;
  m.Music = 0x1B;
  m.MapWidth = f.width;
  m.Actors = f.actors;
  // The size is in words, three for each actor: five actors and 2 left-over words would give 17.
  m.ActorSize = static_cast<uint16_t>(f.actors.size() * 3 + f.leftOverActorWords);
  m.TileMap.assign(static_cast<size_t>(f.words), 0);
  if (f.cells) f.cells(m.TileMap);
  // The map holds four zero words more than the file. With all 32764 file words that makes 32768,
  // exactly 512 rows of 64, so the cells (60,511) to (63,511) have a place in the map but no word
  // in the file.
  m.TileMap.resize(m.TileMap.size() + 4, 0);
  // The division drops an incomplete row: 32768 / 100 gives 327 rows and leaves 68 words over, and
  // a level without cell words gets height 0.
  m.MapHeight = static_cast<uint16_t>((f.words + 4) / f.width);
  level.trailingByte = f.trailing;
  return level;
}

std::vector<TFixture> Fixtures() {
  std::vector<TVantorActorStruct> everyType;
  // The types 0 to 303 are those that have a slot in the tilesets; 304 and above become points.
  for (uint16_t t = 0; t < 304; ++t) {
    // Columns stay within 1 to 60 and rows within 0 to 75, so all of these actors stand inside the
    // 64 x 512 map.
    everyType.push_back({t, static_cast<uint16_t>(t % 60 + 1), static_cast<uint16_t>(t / 4)});
  }
  // Between them the levels vary the width, the number of cell words, the actor list and what
  // follows the data. An empty cell function leaves every word 0.
  return {
      {"width 64, every actor type", 64, kLevelCellWords, everyType, Mixed},
      {"width 128, words no tile shows, actors far out",
       128,
       kLevelCellWords,
       {{0, 0, 0}, {99, 65535, 65535}, {304, 3, 4}, {65535, 200, 60000}, {1, 127, 255}},
       [](std::vector<uint16_t>& c) {
         // The pattern comes first, since it writes every cell and would overwrite the special
         // words set below.
         Mixed(c);
         // The layers can only say "masked tile 0", which stands for 16000; the difference to
         // 16008 has to travel beside them.
         c[5] = 16008;  // masked tile 0, not its first word
         c[6] = 55992;  // masked tile 999's last word
         c[7] = 56000;  // the first word that shows nothing
         // The largest multiple of 8 that fits in 16 bits.
         c[8] = 65528;
         // Index 32740 lies in row 255, the last of 256 rows, and still before word 32764, where
         // the file's words end.
         c[128 * 255 + 100] = 16032;  // in the last full row
       }},
      {"width 256", 256, kLevelCellWords, {{5, 10, 20}, {31, 255, 127}}, Mixed},
      {"width 100, an incomplete last row and a trailing byte",
       100,
       kLevelCellWords,
       {{31, 99, 326}, {99, 0, 327}},
       [](std::vector<uint16_t>& c) {
         Mixed(c);
         // Rows 0 to 326 end at index 32699, so this is the first word of the incomplete row.
         c[32700] = 16008;  // past the last full row: no tile shows it, no extra needed
         // The last word the file holds; a tail cut short by even one word would lose it.
         c[32763] = 65528;
       },
       0,
       0xAB},
      {"left-over actor words", 64, kLevelCellWords, {{3, 1, 2}}, Mixed, 2},
      {"a short level", 64, 1000, {}, Mixed, 1, 0x00},
      {"no actors, no cells", 64, 0, {}, nullptr},
  };
}

// The map of a level, written and read back as TMX or JSON through its tileset files.
std::unique_ptr<TTiledMap> ThroughFiles(const TTiledMap& map, const TLevelTilesets& tilesets,
                                        bool json, TTiledDataFormat format, std::string& problem) {
  // Keyed by the source each tileset carries, which is the name the reader asks for when it meets
  // the tileset in the map.
  std::map<std::string, std::string> files;
  for (const TTiledTileset* t :
       {&tilesets.solid, &tilesets.masked, &tilesets.placeholders, &tilesets.actors}) {
    files[t->source] = WriteTsx(*t);
  }
  // Either form refers to its tilesets by source, so the same set of files serves both.
  const std::string text = json ? WriteTiledJson(map, format) : WriteTmx(map, format);
  TMemoryStream stream(Bytes(text.begin(), text.end()));
  return ReadTiledMap(
      stream,
      [&files](const std::string& source) -> TStreamPtr {
        const auto it = files.find(source);
        // A null stream tells the reader that the tileset is not to be had. A map that asks for a
        // name other than the four sources fails this way instead of being read with an empty
        // tileset.
        if (it == files.end()) return nullptr;
        return std::make_unique<TMemoryStream>(Bytes(it->second.begin(), it->second.end()));
      },
      problem);
}

// First checks that writing and loading agree on the fixture, then sends the one exported map
// through four forms, TMX and JSON with two data formats each. Comparing bytes and not members
// covers the left-over actor words and the trailing byte as well.
TEST(LevelTiled, EveryLevelComesBackByteForByte) {
  const TLevelTilesets tilesets = BuildLevelTilesets(SomePictures());
  for (const TFixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const TLevelFile level = Build(f);
    const Bytes bytes = WriteLevelFile(level);
    // The fixture is what the loader makes of its bytes.
    TMemoryStream stream(bytes);
    const auto loaded = LoadMap(stream).value;
    ASSERT_TRUE(loaded);
    // TileMap includes the four added zero words, so this also holds the loader to adding them.
    EXPECT_EQ(loaded->TileMap, level.map.TileMap);
    EXPECT_EQ(loaded->Actors, level.map.Actors);
    EXPECT_EQ(loaded->MapHeight, level.map.MapHeight);

    TTiledMap map;
    std::string problem;
    ASSERT_TRUE(LevelToTiledMap(level, tilesets, map, problem)) << problem;
    for (bool json : {false, true}) {
      for (TTiledDataFormat format :
           {TTiledDataFormat{}, TTiledDataFormat{true, TTiledCompression::Zstd}}) {
        const auto read = ThroughFiles(map, tilesets, json, format, problem);
        ASSERT_TRUE(read) << problem;
        // Made anew for each form, so a value left from the form before cannot hide one that this
        // import failed to set.
        TLevelFile back;
        ASSERT_TRUE(TiledMapToLevel(*read, back, problem)) << problem;
        EXPECT_EQ(WriteLevelFile(back), bytes);
      }
    }
  }
}

TEST(LevelTiled, ActorsStandWhereTheViewerDrawsThem) {
  const TLevelTilesets tilesets = BuildLevelTilesets(SomePictures());
  TFixture f;
  // One actor for each way of drawing: a picture with its handle low down, a picture with its
  // handle to the right, a type with a slot but no picture, and a type with no slot.
  f.actors = {{0, 10, 20}, {1, 0, 0}, {7, 3, 4}, {400, 5, 6}};
  TTiledMap map;
  std::string problem;
  ASSERT_TRUE(LevelToTiledMap(Build(f), tilesets, map, problem));
  // The layers stand in the order solid, masked, actors; the edits in the tests below rely on
  // these indexes.
  const std::vector<TTiledObject>& o = map.layers[2].objects;
  ASSERT_EQ(o.size(), 4u);
  // Type 0's picture (16 x 32, handle 0,24) from its tile: bottom-left at (80, 160 - 24 + 32).
  EXPECT_EQ(o[0].gid, static_cast<uint32_t>(tilesets.actors.firstGid + 0));
  EXPECT_EQ(o[0].x, 80);
  EXPECT_EQ(o[0].y, 168);
  EXPECT_EQ(o[0].width, 16);
  EXPECT_EQ(o[0].height, 32);
  // Type 1's picture is 40 x 8 with its handle at (16, 0). On cell (0,0) it starts at 0 - 16 and
  // its bottom lies at 0 - 0 + 8, so a negative position is a proper result.
  EXPECT_EQ(o[1].x, -16);
  EXPECT_EQ(o[1].y, 8);
  // Type 7 has no picture: its placeholder cell covers the actor's cell.
  EXPECT_EQ(o[2].gid, static_cast<uint32_t>(tilesets.placeholders.firstGid + 7));
  EXPECT_EQ(o[2].x, 24);
  // The cell's top is at 4 * 8 = 32 and the object is placed by its bottom edge, hence 8 more.
  EXPECT_EQ(o[2].y, 40);
  // Type 400 has no slot: a point on its cell.
  EXPECT_EQ(o[3].shape, TTiledShape::Point);
  EXPECT_EQ(o[3].gid, 0u);
  EXPECT_EQ(o[3].x, 40);
  // A point has no picture height to add: 6 * 8 = 48 is the top of the cell.
  EXPECT_EQ(o[3].y, 48);
  // The property holds the type number even where the picture already tells it, because a point
  // has nothing else to carry it.
  for (const TTiledObject& object : o) {
    EXPECT_EQ(object.type, "actor");
    ASSERT_EQ(object.properties.size(), 1u);
    EXPECT_EQ(object.properties[0].name, "actor");
  }
}

// The level after `edit` changed the map of the fixture.
TLevelFile Edited(const TFixture& f, const std::function<void(TTiledMap&)>& edit) {
  const TLevelTilesets tilesets = BuildLevelTilesets(SomePictures());
  TTiledMap map;
  std::string problem;
  EXPECT_TRUE(LevelToTiledMap(Build(f), tilesets, map, problem));
  edit(map);
  TLevelFile back;
  EXPECT_TRUE(TiledMapToLevel(map, back, problem)) << problem;
  return back;
}

TEST(LevelTiled, EditsInTheMapChangeTheLevel) {
  TFixture f;
  f.actors = {{0, 10, 20}, {7, 3, 4}, {400, 5, 6}};
  // Two words of masked tiles and two that show nothing, one of each for the cells painted below.
  f.cells = [](std::vector<uint16_t>& c) {
    c[0] = 16008;  // masked tile 0, not its first word
    c[1] = 56000;  // shows nothing
    c[2] = 16016;
    c[3] = 56008;
  };
  // Untouched, the words no tile shows come back.
  TLevelFile same = Edited(f, [](TTiledMap&) {});
  EXPECT_EQ((std::vector<uint16_t>(same.map.TileMap.begin(), same.map.TileMap.begin() + 4)),
            (std::vector<uint16_t>{16008, 56000, 16016, 56008}));

  // Cells painted over lose their words: another masked tile, a solid tile, nothing, and a
  // masked tile where nothing was shown.
  TLevelFile painted = Edited(f, [](TTiledMap& map) {
    // Tilesets stand in the order solid, masked, placeholders, actors, and an id is the first id
    // of the set plus the tile's number. The value 0 means an empty cell.
    const uint32_t masked = static_cast<uint32_t>(map.tilesets[1].firstGid);
    map.layers[1].gids[0] = masked + 1;
    // Solid ids start at 1, so 5 is solid tile 4, whose word is 8 * 4 = 32.
    map.layers[0].gids[1] = 5;
    map.layers[1].gids[2] = 0;
    // Masked tile 999 becomes its first word, 16000 + 40 * 999 = 55960.
    map.layers[1].gids[3] = masked + 999;
  });
  EXPECT_EQ((std::vector<uint16_t>(painted.map.TileMap.begin(), painted.map.TileMap.begin() + 4)),
            (std::vector<uint16_t>{16040, 32, 0, 55960}));

  // Objects moved by a few pixels move their actors to the nearest cell; a new object with
  // only its tile takes the tile's type; the point keeps its type property.
  TLevelFile moved = Edited(f, [](TTiledMap& map) {
    std::vector<TTiledObject>& o = map.layers[2].objects;
    // From x 80 to 93, and 93 / 8 = 11.625 rounds to column 12. The handle is taken off before the
    // rounding.
    o[0].x += 13;  // 1.625 cells: 2 to the right
    o[0].y -= 3;   // 0.375 cells: stays
    // From x 24 to 20, exactly 2.5 cells, which becomes column 3 again.
    o[1].x -= 4;   // half a cell: rounds up, stays
    // The bottom edge moves from 40 to 60; less the placeholder's 8 pixels that is 52, or 6.5
    // cells, which becomes row 7.
    o[1].y += 20;  // 2.5 cells: 3 down
    // 1000 / 8 = 125 is beyond the map's 64 columns, and the import still succeeds.
    o[2].x = 1000;
    TTiledObject added;
    added.id = 9;
    added.gid = static_cast<uint32_t>(map.tilesets[3].firstGid + 99);
    added.x = 800 + 4;         // type 99's handle is (-4, 20): its cell is at x 800
    added.y = 1600 - 20 + 16;  // and y 1600
    o.push_back(added);
  });
  EXPECT_EQ(moved.map.Actors, (std::vector<TVantorActorStruct>{
                                  {0, 12, 20}, {7, 3, 7}, {400, 125, 6}, {99, 100, 200}}));
  // The size is counted anew from the objects: four actors of three words.
  EXPECT_EQ(moved.map.ActorSize, 12);
}

// Changes the first property of that name and keeps its declared type; a name the map does not
// have is appended as a string.
void SetProperty(TTiledProperties& properties, const std::string& name, const std::string& value) {
  for (TTiledProperty& p : properties) {
    if (p.name == name) {
      p.value = value;
      return;
    }
  }
  properties.push_back({name, "string", value});
}

// Removes every property of that name, and does nothing where there is none.
void EraseProperty(TTiledProperties& properties, const std::string& name) {
  std::erase_if(properties, [&name](const TTiledProperty& p) { return p.name == name; });
}

TEST(LevelTiled, TheHeaderSettingsAreEditableProperties) {
  // The fixture's header: backdrop 5 with rain and both scroll bits (0xE5), music 3 with
  // animation type 3 (0x1B).
  struct TCase {
    const char* name;
    // Only the properties listed are changed; the rest keep what the export wrote, so each case
    // shows which bits a property owns and that the others stay.
    std::vector<std::pair<std::string, std::string>> set;
    uint8_t backdrop;
    uint8_t music;
  };
  // The low five bits of the backdrop byte are its number and bit 5 is rain: number 31 turns 0xE5
  // into 0xE0 + 0x1F = 0xFF, and no rain takes off 0x20. The music number lies in the upper five
  // bits of its byte and the animation type in the lower three: music 31 gives 31 * 8 + 3 = 0xFB.
  const std::vector<TCase> cases = {
      {"untouched", {}, 0xE5, 0x1B},
      {"another backdrop", {{"Backdrop", "31"}}, 0xFF, 0x1B},
      {"no rain", {{"Rain", "false"}}, 0xC5, 0x1B},
      {"no horizontal scrolling (bit 6)", {{"BackdropScrollX", "false"}}, 0xA5, 0x1B},
      {"no vertical scrolling (bit 7)", {{"BackdropScrollY", "false"}}, 0x65, 0x1B},
      {"every flag off",
       {{"Rain", "false"},
        {"BackdropScrollX", "false"},
        {"BackdropScrollY", "false"},
        {"Backdrop", "0"}},
       0x00,
       0x1B},
      {"another music", {{"Music", "31"}}, 0xE5, 0xFB},
      {"another animation", {{"AnimationType", "0"}}, 0xE5, 0x18},
      {"both music fields", {{"Music", "0"}, {"AnimationType", "7"}}, 0xE5, 0x07},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TLevelFile level = Edited(TFixture{}, [&c](TTiledMap& map) {
      for (const auto& [name, value] : c.set) SetProperty(map.properties, name, value);
    });
    EXPECT_EQ(level.map.Backdrop, c.backdrop);
    EXPECT_EQ(level.map.Music, c.music);
  }
}

// The header as an earlier export wrote it: the whole bytes, and the report's settings as
// read-only strings (checked against the bytes by the tool, not here).
TEST(LevelTiled, AMapOfAnEarlierExportKeepsItsWholeHeaderBytes) {
  // With the separate settings gone and a read-only one present, Backdrop and Music are read as
  // whole bytes: 229 is 0xE5 and 27 is 0x1B. Read as plain numbers from 0 to 31, 229 would be
  // refused.
  const TLevelFile level = Edited(TFixture{}, [](TTiledMap& map) {
    for (const char* name : {"Rain", "BackdropScrollX", "BackdropScrollY", "AnimationType"}) {
      EraseProperty(map.properties, name);
    }
    SetProperty(map.properties, "Backdrop", "229");
    SetProperty(map.properties, "Music", "27");
    SetProperty(map.properties, "Rain (read-only)", "yes");
  });
  EXPECT_EQ(level.map.Backdrop, 0xE5);
  EXPECT_EQ(level.map.Music, 0x1B);
  EXPECT_TRUE(HasEarlierHeader({{"Music", "int", "27"}, {"Rain (read-only)", "string", "no"}}));
  // A Rain property of today's form decides against the earlier header, even with a read-only one
  // beside it.
  EXPECT_FALSE(HasEarlierHeader({{"Rain", "bool", "true"}, {"Rain (read-only)", "string", "no"}}));
}

// The warnings of importing the fixture's map after `edit`.
std::vector<std::string> Warnings(const TFixture& f, const std::function<void(TTiledMap&)>& edit,
                                  TLevelFile& back) {
  const TLevelTilesets tilesets = BuildLevelTilesets(SomePictures());
  TTiledMap map;
  std::string problem;
  EXPECT_TRUE(LevelToTiledMap(Build(f), tilesets, map, problem));
  edit(map);
  std::vector<std::string> warnings;
  EXPECT_TRUE(TiledMapToLevel(map, back, warnings, problem)) << problem;
  return warnings;
}

TEST(LevelTiled, ExtraWordsComeBackOnlyWhereTheLayersAreAsExported) {
  TFixture f;
  f.cells = [](std::vector<uint16_t>& c) {
    c[0] = 16008;  // shows masked tile 0
    c[1] = 56000;  // shows nothing
  };
  struct TCase {
    const char* name;
    std::function<void(TTiledMap&)> edit;
    std::vector<uint16_t> words;  // cells 0 and 1 after the import
    std::vector<std::string> warnings;
  };
  // Gives the complete warning, since the tests compare it word for word. The row is fixed at 0
  // because both extra cells lie in the first row.
  auto dropped = [](int x, int word) {
    return "map property 'ExtraCells': cell (" + std::to_string(x) +
           ",0) was repainted, so its "
           "word " +
           std::to_string(word) + ", which no tile shows, is dropped";
  };
  // Each edit touches one of the two cells, so the other one must keep its word without a warning.
  // Solid id 3 is tile 2 and becomes 16; masked id 2001 is tile 0 and becomes 16000, not the word
  // the cell had before.
  const std::vector<TCase> cases = {
      {"untouched", [](TTiledMap&) {}, {16008, 56000}, {}},
      {"masked tile cleared",
       [](TTiledMap& m) { m.layers[1].gids[0] = 0; },
       {0, 56000},
       {dropped(0, 16008)}},
      {"masked tile repainted",
       [](TTiledMap& m) { m.layers[1].gids[0] += 1; },
       {16040, 56000},
       {dropped(0, 16008)}},
      {"masked tile replaced by a solid one",
       [](TTiledMap& m) {
         // The masked tile has to go first in effect: a cell painted in both layers is refused and
         // not merely warned about.
         m.layers[1].gids[0] = 0;
         m.layers[0].gids[0] = 3;
       },
       {16, 56000},
       {dropped(0, 16008)}},
      {"the empty cell painted solid",
       [](TTiledMap& m) { m.layers[0].gids[1] = 3; },
       {16008, 16},
       {dropped(1, 56000)}},
      {"the empty cell painted masked",
       [](TTiledMap& m) { m.layers[1].gids[1] = 2001; },
       {16008, 16000},
       {dropped(1, 56000)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLevelFile back;
    // This call also fills `back`, so it must come before the check of the words.
    EXPECT_EQ(Warnings(f, c.edit, back), c.warnings);
    EXPECT_EQ((std::vector<uint16_t>(back.map.TileMap.begin(), back.map.TileMap.begin() + 2)),
              c.words);
  }
}

TEST(LevelTiled, ActorsOutsideTheMapAreKeptWithAWarningEach) {
  TFixture f;  // 64 x 512 cells
  // Columns 0 to 63 and rows 0 to 511 are inside. The actors on (64,3) and (5,512) are just past
  // one edge each, and the last, on (63,511), is in the far corner and must give no warning.
  f.actors = {{0, 10, 20}, {7, 64, 3}, {400, 5, 512}, {99, 65535, 65535}, {1, 63, 511}};
  TLevelFile back;
  const std::vector<std::string> warnings = Warnings(
      f, [](TTiledMap&) {}, back);
  // A warning does not change the actor: even 65535 comes back neither clamped nor dropped.
  EXPECT_EQ(back.map.Actors, f.actors);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "layer 'actors': object 2 stands on cell (64,3), outside the map's 64 x "
                          "512 cells; the level keeps it there",
                          "layer 'actors': object 3 stands on cell (5,512), outside the map's 64 x "
                          "512 cells; the level keeps it there",
                          "layer 'actors': object 4 stands on cell (65535,65535), outside the "
                          "map's 64 x 512 cells; the level keeps it there",
                      }));
}

TEST(LevelTiled, ARefusedMapLeavesTheLevelAndTheWarningsAsTheyWere) {
  // Warnings arise before the refusal: a repainted extra cell and an actor outside the map.
  TFixture f;
  f.cells = [](std::vector<uint16_t>& c) { c[0] = 16008; };
  f.actors = {{7, 64, 3}, {5, 1, 1}};
  TTiledMap map;
  std::string problem;
  ASSERT_TRUE(LevelToTiledMap(Build(f), BuildLevelTilesets(SomePictures()), map, problem));
  // Repaints the cell that held 16008, which on its own would only give a warning.
  map.layers[1].gids[0] = 0;
  // The second object's type is no number, and this is what makes the import fail.
  map.layers[2].objects[1].properties = {{kPropActor, "int", "x"}};

  // A level unlike the one in the map in width, actors and cells, so that any part written before
  // the refusal would show.
  TFixture other;
  other.width = 128;
  other.actors = {{1, 2, 3}};
  const TLevelFile before = Build(other);
  TLevelFile level = before;
  // An entry from before the call tells "left alone" apart from "cleared" as well as from "added
  // to".
  std::vector<std::string> warnings = {"an earlier warning"};
  EXPECT_FALSE(TiledMapToLevel(map, level, warnings, problem));
  EXPECT_EQ(problem,
            "layer 'actors': object 2: its actor type 'x' is not a number from 0 to 65535");
  EXPECT_EQ(warnings, std::vector<std::string>{"an earlier warning"});
  // Compares header, actors and cells at once through their bytes.
  EXPECT_EQ(WriteLevelFile(level), WriteLevelFile(before));
}

TEST(LevelTiled, OnlyWhatPlacesActorsChangesTheActorGeometryKey) {
  const TLevelTilesets plain = BuildLevelTilesets(SomePictures());
  const std::string key = ActorGeometryKey(plain.actors);
  EXPECT_EQ(key.size(), 8u);
  // Other file names and another tile size of the set (each tile has its own) keep it.
  TTilesetStems stems;
  stems.actors = "actors-0123abcd";
  // The stem changes the image paths, as the check of the first tile's image below confirms, so
  // the key is compared on a set that really differs.
  TTiledTileset renamed = BuildLevelTilesets(SomePictures(), stems).actors;
  renamed.tileWidth = 99;
  EXPECT_EQ(ActorGeometryKey(renamed), key);
  EXPECT_EQ(renamed.tiles[0].image, "actors-0123abcd/actor_000.png");
  // A picture's size, its handle, or the type a tile stands for change it.
  for (const auto& change : std::vector<std::function<void(TTiledTile&)>>{
           [](TTiledTile& t) { t.imageWidth += 1; },
           [](TTiledTile& t) { t.imageHeight -= 1; },
           [](TTiledTile& t) { t.properties[1].value = "1"; },
           [](TTiledTile& t) { t.properties[2].value = "-3"; },
           [](TTiledTile& t) { t.properties[0].value = "2"; },
       }) {
    // Starts from the unchanged set each time, so that every difference in the key comes from a
    // single change.
    TTiledTileset changed = plain.actors;
    change(changed.tiles[1]);
    EXPECT_NE(ActorGeometryKey(changed), key);
  }
}

TEST(LevelTiled, MapsALevelCannotHoldAreRefusedNamingTheLayerAndCellOrObject) {
  TFixture f;
  // The objects are numbered from 1 in the messages: object 1 shows a picture, object 2 a
  // placeholder, object 3 is a point.
  f.actors = {{0, 10, 20}, {7, 3, 4}, {400, 5, 6}};
  f.cells = Mixed;
  // Sets the value of a property, or adds it as a string where the map has none of that name.
  auto prop = [](TTiledMap& map, const std::string& name, const std::string& value) {
    for (TTiledProperty& p : map.properties) {
      if (p.name == name) {
        p.value = value;
        return;
      }
    }
    map.properties.push_back({name, "string", value});
  };
  struct TCase {
    const char* name;
    std::function<void(TTiledMap&)> edit;
    // The start of the expected message; the rest may go on, for example with advice.
    std::string problem;
  };
  // Each edit breaks one rule of a map that otherwise imports. Tile layers are indexed by y * 64 +
  // x, so index 65 is cell (1,1) and 130 is (2,2). Among the backdrop cases, 37 = 32 + 5 collides
  // with the flag of bit 5, and 197 = 128 + 64 + 5 leaves bit 5 clear, so bit 6 is the first one
  // reported.
  std::vector<TCase> cases = {
      {"flipped tile", [](TTiledMap& m) { m.layers[0].gids[65] = 5 | kTiledFlipHorizontal; },
       "layer 'solid': cell (1,1) holds a flipped or rotated tile; a level has no flips"},
      {"rotated tile", [](TTiledMap& m) { m.layers[1].gids[130] = 2005 | kTiledFlipDiagonal; },
       "layer 'masked': cell (2,2) holds a flipped or rotated tile"},
      {"flipped object", [](TTiledMap& m) { m.layers[2].objects[1].gid |= kTiledFlipVertical; },
       "layer 'actors': object 2 is flipped or rotated"},
      {"rotated object", [](TTiledMap& m) { m.layers[2].objects[0].rotation = 90; },
       "layer 'actors': object 1 is flipped or rotated"},
      {"foreign tileset",
       [](TTiledMap& m) {
         TTiledTileset grass;
         // Past the ids the other cases use, so that 5002 can only be tile 2 of this set.
         grass.firstGid = 5000;
         grass.name = "grass";
         grass.tileCount = 4;
         grass.columns = 2;
         m.tilesets.push_back(grass);
         m.layers[0].gids[3] = 5002;
       },
       "layer 'solid': cell (3,0) holds tile 2 of tileset 'grass', which is no solid or masked "
       "tile this tool wrote"},
      {"an actor picture in a tile layer", [](TTiledMap& m) { m.layers[1].gids[4] = 3001; },
       "layer 'masked': cell (4,0) holds tile 0 of tileset 'placeholders'"},
      {"a tile no tileset has", [](TTiledMap& m) { m.layers[0].gids[6] = 9999; },
       "layer 'solid': cell (6,0) holds tile 9999, which no tileset of the map has"},
      {"solid tile 0", [](TTiledMap& m) { m.layers[0].gids[7] = 1; },
       "layer 'solid': cell (7,0) holds solid tile 0, which no cell word shows"},
      {"both layers",
       [](TTiledMap& m) {
         // Row 3, column 9: solid tile 1 and masked tile 0 on one cell, while a cell has a single
         // word.
         m.layers[0].gids[64 * 3 + 9] = 2;
         m.layers[1].gids[64 * 3 + 9] = 2001;
       },
       "layer 'masked': cell (9,3) is painted in layer 'solid' too"},
      {"a cell past the level's words", [](TTiledMap& m) { m.layers[0].gids.back() = 2; },
       "layer 'solid': cell (63,511) lies past the 32764 cell words of the level"},
      {"the wrong height",
       [](TTiledMap& m) {
         // Both tile layers shrink with the map to 64 * 100 = 6400 cells, so the map agrees with
         // itself and only the level's row count is wrong.
         m.height = 100;
         for (int i : {0, 1}) {
           m.layers[static_cast<size_t>(i)].height = 100;
           m.layers[static_cast<size_t>(i)].gids.resize(6400);
         }
       },
       "the map is 64 x 100 cells; a level of 32764 cell words that is 64 wide has 512 rows"},
      {"too wide", [](TTiledMap& m) { m.width = 70000; },
       "the map is 70000 cells wide; a level is 1 to 65535 cells wide"},
      {"tiles of 16 pixels", [](TTiledMap& m) { m.tileWidth = 16; },
       "the map's tiles are 16 x 8 pixels; a level's are 8 x 8"},
      {"too many actors",
       [](TTiledMap& m) {
         std::vector<TTiledObject>& o = m.layers[2].objects;
         // The size field has 16 bits and each actor takes three words: 21845 * 3 = 65535 just
         // fits, and one actor more does not.
         while (o.size() < 21846) {
           o.push_back(o[0]);
           // Copies would otherwise share object 1's id, and the message names the object by its
           // id.
           o.back().id = static_cast<int>(o.size());
         }
       },
       "layer 'actors': object 21846 is actor 21846; a level lists at most 21845"},
      {"no actor type", [](TTiledMap& m) { m.layers[2].objects[2].properties.clear(); },
       "layer 'actors': object 3 has no actor type"},
      {"an object without an id",
       [](TTiledMap& m) {
         // Without an id the message falls back to the place in the layer, counted from 1. The
         // wrong type is what causes the refusal.
         m.layers[2].objects[1].id = 0;
         m.layers[2].objects[1].type = "door";
       },
       "layer 'actors': the object at position 2 is of type 'door', not actor"},
      {"an actor type too large",
       [](TTiledMap& m) { m.layers[2].objects[0].properties[0].value = "65536"; },
       "layer 'actors': object 1: its actor type '65536' is not a number from 0 to 65535"},
      {"outside every cell", [](TTiledMap& m) { m.layers[2].objects[2].x = -8; },
       "layer 'actors': object 3 marks the point (-8, 48) in pixels, outside the cells"},
      {"an actor picture of a height no level has",
       [](TTiledMap& m) {
         // With the key still there, the changed tileset would be refused before any position is
         // worked out.
         EraseProperty(m.properties, "ActorGeometry");  // as a map of an earlier export
         // With an image height of 0 the set's tile height counts. Object 1 has its bottom at 168
         // and its handle at 24, so its point is 168 + 2147483648 + 24 = 2147483840, which is more
         // than an int holds.
         m.tilesets[3].tileHeight = std::numeric_limits<int>::min();
         m.tilesets[3].tiles[0].imageHeight = 0;
       },
       "layer 'actors': object 1 marks the point (80, 2147483840) in pixels, outside the cells"},
      {"another kind of object", [](TTiledMap& m) { m.layers[2].objects[1].type = "door"; },
       "layer 'actors': object 2 is of type 'door', not actor"},
      {"a solid tile as an object", [](TTiledMap& m) { m.layers[2].objects[1].gid = 7; },
       "layer 'actors': object 2 shows tile 6 of tileset 'solid', which is no actor picture"},
      {"another layer with tiles",
       [](TTiledMap& m) {
         TTiledLayer extra = m.layers[0];
         extra.name = "decor";
         m.layers.push_back(extra);
       },
       "layer 'decor' is not one of the layers a level has (solid, masked, actors)"},
      {"two solid layers", [](TTiledMap& m) { m.layers.push_back(m.layers[0]); },
       "the map has two layers named 'solid'"},
      {"a bad backdrop", [&prop](TTiledMap& m) { prop(m, "Backdrop", "256"); },
       "map property 'Backdrop': '256' is not a number from 0 to 31"},
      {"a backdrop byte beside the flags", [&prop](TTiledMap& m) { prop(m, "Backdrop", "37"); },
       "map property 'Backdrop': 37 sets bit 5 of the backdrop byte, which map property 'Rain' "
       "sets too; Backdrop is the backdrop's number, 0 to 31"},
      {"a whole backdrop byte beside the flags",
       [&prop](TTiledMap& m) { prop(m, "Backdrop", "197"); },
       "map property 'Backdrop': 197 sets bit 6 of the backdrop byte, which map property "
       "'BackdropScrollX' sets too"},
      {"a flag that is no bool", [&prop](TTiledMap& m) { prop(m, "BackdropScrollY", "yes"); },
       "map property 'BackdropScrollY': 'yes' is not true or false"},
      {"a music number too large", [&prop](TTiledMap& m) { prop(m, "Music", "32"); },
       "map property 'Music': '32' is not a number from 0 to 31"},
      {"an animation type too large", [&prop](TTiledMap& m) { prop(m, "AnimationType", "8"); },
       "map property 'AnimationType': '8' is not a number from 0 to 7"},
      {"an earlier export's music byte out of range",
       [&prop](TTiledMap& m) {
         // Taking these away and adding a read-only setting makes Music a whole byte, so the limit
         // in the message is 255 and not 31.
         for (const char* name : {"Rain", "BackdropScrollX", "BackdropScrollY", "AnimationType"}) {
           EraseProperty(m.properties, name);
         }
         prop(m, "Music (read-only)", "x");
         prop(m, "Music", "256");
       },
       "map property 'Music': '256' is not a number from 0 to 255"},
      {"a deleted layer", [](TTiledMap& m) { m.layers.erase(m.layers.begin() + 1); },
       "the map has no tile layer 'masked'; a level's map has the layers solid, masked and "
       "actors"},
      {"an object layer in the tile layer's place",
       [](TTiledMap& m) {
         // The name alone is not enough; a layer called solid must also be a tile layer.
         m.layers[0] = TTiledLayer{};
         m.layers[0].kind = TTiledLayerKind::Objects;
         m.layers[0].name = "solid";
       },
       "the map has no tile layer 'solid'"},
      {"a deleted actor layer", [](TTiledMap& m) { m.layers.pop_back(); },
       "the map has no object layer 'actors'"},
      {"an actor type that is not its picture's",
       [](TTiledMap& m) { m.layers[2].objects[0].properties[0].value = "36"; },
       "layer 'actors': object 1 has the actor type 36 in its property actor but shows the "
       "picture of type 0"},
      {"an actor type that is not its placeholder's",
       [](TTiledMap& m) { m.layers[2].objects[1].properties[0].value = "8"; },
       "layer 'actors': object 2 has the actor type 8 in its property actor but shows the "
       "picture of type 7"},
      {"an actor picture with another handle",
       [](TTiledMap& m) { m.tilesets[3].tiles[0].properties[1].value = "5"; },
       "tileset 'actors' (actors.tsx) is not the one the map was exported with: its pictures' "
       "sizes or handles differ"},
      {"an actor picture of another size",
       [](TTiledMap& m) {
         m.tilesets[3].tiles[2].imageWidth = 16;
         // Without a source the message leaves out the file name in brackets.
         m.tilesets[3].source.clear();
       },
       "tileset 'actors' is not the one the map was exported with"},
      {"control bytes in a layer's name",
       [](TTiledMap& m) {
         TTiledLayer extra = m.layers[0];
         // The escape byte and the backslash both come out as \x and two upper-case digits, so a
         // name cannot pass for an escape the message made itself.
         extra.name = "de\x1b[2Jcor\\";
         m.layers.push_back(extra);
       },
       "layer 'de\\x1B[2Jcor\\x5C' is not one of the layers a level has"},
      {"control bytes in an object's type",
       [](TTiledMap& m) {
         // The literal is in two pieces because the b and e of "bell" are hex digits and would be
         // read as part of the escape.
         m.layers[2].objects[1].type =
             "\x07"
             "bell";
       },
       "layer 'actors': object 2 is of type '\\x07bell', not actor"},
      {"control bytes in a property's value", [&prop](TTiledMap& m) { prop(m, "Backdrop", "\r1"); },
       "map property 'Backdrop': '\\x0D1' is not a number from 0 to 31"},
      {"control bytes in a tileset's name",
       [](TTiledMap& m) {
         // Without its properties and with another name, the set no longer counts as the solid
         // one.
         m.tilesets[0].properties.clear();
         m.tilesets[0].name = "so\nlid";
         m.layers[1].gids[0] = 0;
         // The pattern leaves cell (0,0) empty, so it needs a tile for the message to name this
         // cell; id 2 is tile 1.
         m.layers[0].gids[0] = 2;
       },
       "layer 'solid': cell (0,0) holds tile 1 of tileset 'so\\x0Alid', which is no solid or "
       "masked tile this tool wrote"},
      {"a bad extra cell", [&prop](TTiledMap& m) { prop(m, "ExtraCells", "1,2"); },
       "map property 'ExtraCells': '1,2' is not x,y=word"},
      {"an extra word not a multiple of 8",
       [&prop](TTiledMap& m) { prop(m, "ExtraCells", "1,2=56001"); },
       "map property 'ExtraCells': the word 56001 of cell (1,2) is not a multiple of 8"},
      {"tail cells that do not fit", [&prop](TTiledMap& m) { prop(m, "TailCells", "8 16"); },
       "map property 'TailCells' holds 2 words; the level has 0 past its last full row"},
  };
  // A deleted header property would leave its bits 0.
  for (const char* name :
       {"Backdrop", "Rain", "BackdropScrollX", "BackdropScrollY", "Music", "AnimationType"}) {
    // The edit keeps its own copy of the pointer, since it runs after this loop has ended.
    cases.push_back({name, [name](TTiledMap& m) { EraseProperty(m.properties, name); },
                     std::string("map property '") + name +
                         "' is missing; the level's header takes its value from it"});
  }
  const TLevelTilesets tilesets = BuildLevelTilesets(SomePictures());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Exported anew for each case, so one edit never meets the leavings of another.
    TTiledMap map;
    std::string problem;
    ASSERT_TRUE(LevelToTiledMap(Build(f), tilesets, map, problem));
    c.edit(map);
    TLevelFile level;
    EXPECT_FALSE(TiledMapToLevel(map, level, problem));
    // Only the start is compared. A message shorter than the expected text fails too, and the full
    // message is printed then.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
  }
}

}  // namespace
}  // namespace vantor
