// vantor-tool tmx export and import on the demo game and levels made here, checked by Tiled's
// own tools: the round trip through Tiled's reader and writer, and Tiled's picture of the
// export against the whole-map render.
#include "app/tmx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/report.h"
#include "app/tiled_run.h"
#include "app/tool_commands.h"
#include "formats/actor_info.h"
#include "formats/level_map.h"
#include "formats/level_tiled.h"
#include "formats/tiled_map.h"
#include "graphics/placeholder_sheet.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::FileBytes;
using fixtures::TTempFolder;
using fixtures::TTiledRunner;

// What one in-process command left behind: the status it returned and everything it printed to
// standard error. Tool() fills it, and the tests compare both parts.
struct TRun {
  int status;
  std::string err;
};

// A level of `width` with solid, masked and empty cells.
std::vector<uint16_t> MixedCells(int count) {
  // The contents are fixed by the index alone, so a failing level can be reproduced. The expected
  // bytes are never listed in a test; they are read back from the level file written from these
  // cells.
  std::vector<uint16_t> cells(static_cast<size_t>(count));
  for (size_t i = 0; i < cells.size(); ++i) {
    // The multiplication runs in size_t before the shift and scatters neighbouring indexes. With a
    // 64-bit size_t, i = 0 and 1 give k = 0 and 5184444, both empty; i = 2 gives k = 10368889,
    // masked word 16000 + 40 * 889 = 51560; i = 3 gives k = 15553334, solid word 8 * (1 + 1114) =
    // 8920.
    const size_t k = i * 2654435761u >> 9;
    // Solid words are multiples of 8 from 8 to 15992, and masked words are 16000 plus a multiple
    // of 40, at most 55960. The ranges do not meet and fit 16 bits. Words that lie between two
    // masked tiles never come from here; levels that need them set them by hand.
    cells[i] = k % 4 == 0   ? 0
               : k % 4 == 1 ? static_cast<uint16_t>(16000 + 40 * (k % 1000))
                            : static_cast<uint16_t>(8 * (1 + k % 1999));
  }
  return cells;
}

// One level of the suite. picturesMatch only decides whether the picture comparison uses the
// level; the round trip tests run on it either way.
struct TLevelCase {
  std::string name;    // file name in the game folder
  bool picturesMatch;  // all actors below type 304: Tiled's picture equals ours
};

// The demo game, objects.png beside "the program", and the levels below; made once.
class TmxTool : public ::testing::Test {
 protected:
  // GoogleTest calls this once for each suite, so the fixture derived from this class gets a
  // second, separate temp folder with the same files. Tests of one suite share the folder, which
  // is why each of them works in a subfolder of its own name.
  static void SetUpTestSuite() {
    temp_ = new TTempFolder;
    std::string error;
    ASSERT_TRUE(WriteDemoGame(Game(""), error)) << error;
    // Another game: the demo with its actor info rows in reverse order, so that most actor
    // types have pictures of other sizes and handles.
    for (TDemoFile& file : BuildDemoGame()) {
      // Only the actor info differs between the two games; the other files are written unchanged.
      // Exports of both can therefore share tile sheets but not actor tilesets, which the shared
      // folder test relies on.
      if (file.name == "ACTRINFO.MNI") {
        TMemoryStream stream(file.data);
        const std::unique_ptr<TImageInfo> info = LoadImageInfo(stream).value;
        ASSERT_TRUE(info);
        std::vector<std::vector<TVantorImageEntry>> rows = info->FImageEntries;
        std::reverse(rows.begin(), rows.end());
        file.data = WriteActorInfo(rows);
      }
      ASSERT_TRUE(WriteWholeFile(OtherGame(file.name), file.data));
    }
    TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet && SavePng(*sheet, temp_->File("objects.png")));

    // Width 100: 327 full rows and 64 words past them; a trailing odd byte.
    std::vector<uint16_t> cells = MixedCells(kLevelCellWords);
    // Index 32700 is 327 * 100, the first word past the full rows, and 32763 is the last of the
    // 32764 words. Neither has a cell in the map, and neither is a word MixedCells makes, so both
    // must be carried through the export in some other way.
    cells[32700] = 16008;
    cells[32763] = 65528;
    Bytes w100 = WriteLevel(0x25, 0x42, 100, {{31, 99, 326}, {99, 0, 326}, {0, 50, 10}}, cells);
    // Cells take two bytes each, so this byte belongs to no word. A round trip that copied whole
    // words only would lose it.
    w100.push_back(0xAB);
    ASSERT_TRUE(WriteWholeFile(Game("W100.MNI"), w100));

    // Width 128: words no tile shows, actors outside the map and of types without a slot.
    cells = MixedCells(kLevelCellWords);
    // The values sit at the edges of the masked range: 16008 and 16032 lie between 16000 and
    // 16040, 55992 is just below 16000 + 40 * 1000 = 56000, and 65528 is far above it. Index 128 *
    // 254 + 127 is the last cell of row 254.
    for (auto [at, word] : std::initializer_list<std::pair<size_t, uint16_t>>{
             {5, 16008}, {6, 55992}, {7, 56000}, {8, 65528}, {128 * 254 + 127, 16032}}) {
      cells[at] = word;
    }
    // Listed order matters: the second, fourth and sixth actors stand outside the 128 x 256 map,
    // and the warnings test expects exactly those object numbers. The fifth is in the bottom right
    // corner, cell index 255 * 128 + 127 = 32767, which is past the 32764 words the file stores.
    ASSERT_TRUE(WriteWholeFile(Game("X128.MNI"), WriteLevel(0xE5, 0x1B, 128,
                                                            {{1, 0, 0},
                                                             {99, 65535, 65535},
                                                             {304, 3, 4},
                                                             {65535, 200, 60000},
                                                             {303, 127, 255},
                                                             {50, 400, 2}},
                                                            cells)));

    // Every type with a slot or a placeholder, some partly outside the map.
    std::vector<TVantorActorStruct> every;
    // The types are laid out 32 to a row, two columns and twelve rows apart, which keeps them
    // inside the 64 columns. Type 33 stands on (2,12) and the last one, 303, on (30,108).
    for (uint16_t t = 0; t < 304; ++t) {
      every.push_back({t, static_cast<uint16_t>(t % 32 * 2), static_cast<uint16_t>(t / 32 * 12)});
    }
    // Column 63 is the last of the 64, so a picture wider than a cell reaches over the edge here.
    // The next actor stands on column 70, outside the map altogether.
    every.push_back({0, 63, 511});
    every.push_back({17, 70, 3});
    ASSERT_TRUE(WriteWholeFile(Game("EVERY.MNI"),
                               WriteLevel(0, 0, 64, every, MixedCells(kLevelCellWords))));

    // Two actor words left over, which the loader reads as the first cells.
    Bytes leftOver = WriteLevel(0, 0, 64, {{3, 1, 2}}, MixedCells(kLevelCellWords));
    // Byte 4 is the low byte of the count of actor words. One actor takes three words, so raising
    // the count to 5 leaves two words that make up no actor, and they are taken from the front of
    // the cells that follow.
    leftOver[4] = 5;
    ASSERT_TRUE(WriteWholeFile(Game("LEFT.MNI"), leftOver));
  }
  static void TearDownTestSuite() {
    delete temp_;
    // Cleared because the next suite built on this fixture runs SetUpTestSuite again and puts a
    // new folder here.
    temp_ = nullptr;
  }

  static std::string Game(const std::string& name) { return temp_->Path() + "/game/" + name; }
  static std::string OtherGame(const std::string& name) {
    return temp_->Folder("other") + "/" + name;
  }
  static std::string File(const std::string& name) { return temp_->File(name); }
  static std::string Folder(const std::string& name) { return temp_->Folder(name); }

  // A function-local static, so the list exists once and references to it stay valid. A level
  // added here takes part in the round trip tests at once, and must also be written by
  // SetUpTestSuite unless it belongs to the demo game.
  static const std::vector<TLevelCase>& Levels() {
    static const std::vector<TLevelCase> levels = {
        {"A1.MNI", false},  {"A2.MNI", true},    {"A3.MNI", false},  {"EVERY.MNI", true},
        {"W100.MNI", true}, {"X128.MNI", false}, {"LEFT.MNI", true},
    };
    return levels;
  }

  // Runs the command inside the test process; args[0] is the subcommand, such as "export".
  // GoogleTest allows one capture of standard error at a time, so a caller must not have one open.
  // The program folder is the temp folder, where objects.png was saved.
  static TRun Tool(std::vector<std::string> args) {
    ::testing::internal::CaptureStderr();
    TToolContext ctx;
    ctx.args = std::move(args);
    ctx.programFolder = temp_->Path();
    const int status = CmdTmx(ctx);
    return {status, ::testing::internal::GetCapturedStderr()};
  }

  // Exports every level into its own folder under `under`; the maps' paths by level.
  static std::map<std::string, std::string> ExportAll(const std::string& under) {
    std::map<std::string, std::string> maps;
    for (const TLevelCase& level : Levels()) {
      const std::string folder = Folder(under + "/" + level.name);
      const std::string map = folder + "/" + level.name + ".tmx";
      const TRun run = Tool({"export", Game(level.name), map});
      // EXPECT, since the ASSERT macros return without a value and cannot be used in a function
      // that returns one. The path is recorded even after a failed export, so a later maps.at()
      // finds its key and the test reports the real failure.
      EXPECT_EQ(run.status, 0) << level.name << ": " << run.err;
      maps[level.name] = map;
    }
    return maps;
  }

  // Runs Tiled's command lines (each args[0] "tiled" or "tmxrasterizer") at the same time,
  // their settings in the folder `home`, and waits for them all. False, with a failure for
  // each, when any could not start or did not exit with 0.
  static bool RunTiled(const std::string& home,
                       const std::vector<std::vector<std::string>>& commands) {
    TTiledRunner tiled(Folder(home));
    std::vector<TTiledRunner::TChild> children;
    children.reserve(commands.size());
    // Everything is started before anything is waited for, so the programs run side by side.
    // children[i] belongs to commands[i], which the loop below needs to name the command that
    // failed.
    for (const std::vector<std::string>& args : commands) children.push_back(tiled.Start(args));
    bool ok = true;
    // The loop goes on after a failure, so each started child is waited for and none is left
    // running in a folder that is about to be deleted.
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::string& program = commands[i][0];
      if (children[i].pid < 0) {
        ADD_FAILURE() << program << " is not installed (scripts/install-deps)";
        ok = false;
      } else if (TTiledRunner::Wait(children[i]) != 0) {
        // The error file is read after Wait has returned, when the child has finished writing to
        // it.
        ADD_FAILURE() << ::testing::PrintToString(commands[i]) << ": "
                      << TTiledRunner::Errors(children[i]);
        ok = false;
      }
    }
    return ok;
  }

  static TTempFolder* temp_;
};
TTempFolder* TmxTool::temp_ = nullptr;

TEST_F(TmxTool, ExportThenImportGivesBackEveryLevelByteForByte) {
  const auto maps = ExportAll("plain");
  for (const TLevelCase& level : Levels()) {
    SCOPED_TRACE(level.name);
    const std::string back = File("plain/" + level.name + "/BACK.MNI");
    const TRun run = Tool({"import", maps.at(level.name), back});
    ASSERT_EQ(run.status, 0) << run.err;
    // The comparison is with the level file itself, so header bits, leftover words and a trailing
    // odd byte count as much as the visible cells.
    EXPECT_EQ(FileBytes(back), FileBytes(Game(level.name)));
  }
  // The tilesets lie beside the map: a TSX and a PNG each, the actor pictures in a folder,
  // each named by its kind and eight hexadecimal digits.
  const std::set<std::string> names = fixtures::FolderNames(File("plain/A1.MNI"));
  // Receives the name of the folder with the actor pictures, found while the loop looks at the
  // "actors" kind.
  std::string actors;
  for (const char* kind : {"solid", "masked", "placeholders", "actors"}) {
    SCOPED_TRACE(kind);
    const std::regex stem(std::string(kind) + "-[0-9a-f]{8}");
    std::set<std::string> found;
    for (const std::string& name : names) {
      std::smatch match;
      // Splits at the first dot: "solid-0123abcd.png" gives the base "solid-0123abcd" and the
      // suffix ".png". A folder name has no dot, so the whole name is the base and the suffix is
      // empty. Names such as "A1.MNI.tmx" have the base "A1", which matches no stem.
      const std::string base = name.substr(0, name.find('.'));
      if (std::regex_match(base, match, stem)) found.insert(name.substr(base.size()));
    }
    const bool grid = std::string(kind) != "actors";
    // A set of exactly two suffixes. For the actors the empty suffix stands for the picture
    // folder, where the grid kinds have a PNG.
    EXPECT_EQ(found, (std::set<std::string>{".tsx", grid ? ".png" : ""}));
    for (const std::string& name : names) {
      if (!grid && name.find('.') == std::string::npos && name.starts_with(kind)) actors = name;
    }
  }
  // A lower bound rather than an exact count, so the check shows that there is a picture per actor
  // type in quantity without fixing the demo game's number.
  EXPECT_GT(fixtures::FolderNames(File("plain/A1.MNI/" + actors)).size(), 200u);
}

TEST_F(TmxTool, TiledsOwnResaveInTmxAndJsonComesBackByteForByte) {
  const auto maps = ExportAll("resaved");
  struct TResave {
    std::string level;
    std::string out;
  };
  std::vector<TResave> resaves;
  std::vector<std::vector<std::string>> commands;
  for (const TLevelCase& level : Levels()) {
    for (const char* format : {"tmx", "json"}) {
      const std::string& map = maps.at(level.name);
      // Written into the folder of the exported map, because the map names its tilesets by
      // relative paths and these have to be found from the new file as well.
      const std::string out = ExtractDir(map) + "/resaved." + format;
      resaves.push_back({level.name, out});
      commands.push_back({"tiled", "--export-map", format, map, out});
    }
  }
  ASSERT_TRUE(RunTiled("tiled-home", commands));
  for (const TResave& resave : resaves) {
    SCOPED_TRACE(resave.out);
    // The name ends in .MNI because import refuses to write a level to any other ending unless it
    // is given --force.
    const std::string back = resave.out + ".MNI";
    const TRun run = Tool({"import", resave.out, back});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileBytes(back), FileBytes(Game(resave.level)));
  }
}

// Tiled's picture, whose empty pixels are transparent, over the viewer's clear colour.
TPixmap OverClearColour(const TPixmap& picture) {
  TPixmap out(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t p = picture.ReadPixel(x, y);
      const uint32_t a = p >> 24;
      // Blends one channel over the background, rounding to the nearest value. With a = 0, back =
      // 128 gives (128 * 255 + 127) / 255 = 128, and with a = 255 the channel comes out unchanged,
      // so fully clear and fully opaque pixels are exact. Half covered, a = 128 with c = 255 over
      // 0 gives 128.
      auto mix = [a](uint32_t c, uint32_t back) {
        return static_cast<uint8_t>((c * a + back * (255 - a) + 127) / 255);
      };
      out.WritePixel(x, y,
                     Argb(255, mix(p >> 16 & 255, 128), mix(p >> 8 & 255, 0), mix(p & 255, 128)));
    }
  }
  return out;
}

TEST_F(TmxTool, TiledsPictureOfTheExportIsTheWholeMapRender) {
  const auto maps = ExportAll("pictures");
  std::vector<std::string> levels;
  std::vector<std::vector<std::string>> commands;
  for (const TLevelCase& level : Levels()) {
    // Left out before the rasterizer runs, so no picture is made for levels whose actors are known
    // to be drawn differently.
    if (!level.picturesMatch) continue;
    levels.push_back(level.name);
    // Smoothing is turned off because the comparison below is exact and an interpolated edge would
    // count as a difference.
    commands.push_back({"tmxrasterizer", "--no-smoothing", maps.at(level.name),
                        File("pictures/" + level.name + "/tiled.png")});
  }
  ASSERT_TRUE(RunTiled("raster-home", commands));
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    const std::string ours = File("pictures/" + level + "/ours.png");
    TToolContext ctx;
    // CmdRender takes the level as its first argument, with no subcommand, unlike CmdTmx. The
    // whole map is drawn, so the picture has the size of the one from the rasterizer.
    ctx.args = {Game(level), ours, "--whole", "--mode", "0"};
    ctx.programFolder = temp_->Path();
    ::testing::internal::CaptureStderr();
    const int status = CmdRender(ctx);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0);
    const TPixmapPtr theirs = LoadPng(File("pictures/" + level + "/tiled.png"));
    const TPixmapPtr mine = LoadPng(ours);
    ASSERT_TRUE(theirs && mine);
    ASSERT_EQ(theirs->Width(), mine->Width());
    ASSERT_EQ(theirs->Height(), mine->Height());
    // The alpha has to be resolved first: the render is painted on the clear colour, while the
    // rasterizer leaves the same places transparent.
    const TPixmap composed = OverClearColour(*theirs);
    int differing = 0;
    for (int y = 0; y < mine->Height(); ++y) {
      for (int x = 0; x < mine->Width(); ++x) {
        // The counter goes up on the right of &&, so only for a pixel that differs. The first five
        // are reported with their colours; later ones are just counted, which keeps a shifted
        // picture from printing a line for each pixel.
        if (composed.ReadPixel(x, y) != mine->ReadPixel(x, y) && ++differing <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): Tiled " << std::hex
                        << composed.ReadPixel(x, y) << ", ours " << mine->ReadPixel(x, y);
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// A map of `level` exported into a folder of its own, read back as a model to damage.
struct TExported {
  // The folder is an absolute starting point for the names below, which the map gives relative to
  // itself.
  std::string folder;
  TTiledMap map;

  // The file of the tileset of that name, as the map names it ("masked-0123abcd.tsx").
  std::string Tileset(const std::string& name) const {
    for (const TTiledTileset& t : map.tilesets) {
      if (t.name == name) return t.source;
    }
    // The empty string lets the calling test run on to its own checks; the failure recorded here
    // says which name was wrong.
    ADD_FAILURE() << "no tileset " << name;
    return {};
  }
  // A picture of that tileset, relative to the folder: the grid's, or actor tile `tile`'s.
  std::string Picture(const std::string& name, int tile = 0) const {
    for (const TTiledTileset& t : map.tilesets) {
      if (t.name != name) continue;
      // A grid tileset has one image for all its tiles, so `tile` plays no part there. The actors
      // tileset has no image of its own and is searched tile by tile.
      if (!t.image.empty()) return t.image;
      if (const TTiledTile* found = FindTile(t, tile)) return found->image;
    }
    ADD_FAILURE() << "no picture " << name << " " << tile;
    return {};
  }
};

// Deriving from TmxTool reuses its levels and helpers. GoogleTest treats this as another suite
// with its own temp folder, so files left by the TmxTool tests are not visible here and names such
// as "plain" are free again.
class TmxRefusals : public TmxTool {
 protected:
  static TExported Export(const std::string& level, const std::string& under) {
    TExported out;
    out.folder = Folder(under);
    const TRun run = Tool({"export", Game(level), out.folder + "/map.tmx"});
    EXPECT_EQ(run.status, 0) << run.err;
    TStreamPtr stream = OpenRead(out.folder + "/map.tmx");
    std::string problem;
    // ReadTiledMap asks the callback for each external tileset by the name in the map, and the
    // names are resolved against the export folder. When the map itself cannot be opened, the
    // result is null with an empty problem text.
    auto map =
        stream
            ? ReadTiledMap(
                  *stream,
                  [&out](const std::string& source) { return OpenRead(out.folder + "/" + source); },
                  problem)
            : nullptr;
    EXPECT_TRUE(map) << problem;
    if (map) out.map = std::move(*map);
    return out;
  }
};

std::string Text(const std::string& path) {
  const Bytes bytes = FileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

TEST_F(TmxRefusals, EachBadMapGivesOneLineAndExitOneAndWritesNothing) {
  const TExported good = Export("A2.MNI", "refusals");
  const std::string goodText = Text(good.folder + "/map.tmx");
  // Works on a copy of the good map, so each case carries exactly one kind of damage and the cases
  // do not influence each other.
  auto edited = [&good](const std::function<void(TTiledMap&)>& edit) {
    TTiledMap map = good.map;
    edit(map);
    return WriteTmx(map);
  };
  // Changes the file's text instead of the model, and only at the first match. It suits tileset
  // names, where the broken reference is all that should differ from a good map.
  auto replaced = [&goodText](const std::string& from, const std::string& to) {
    std::string text = goodText;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string actorFolder = ExtractDir(good.Picture("actors"));
  TTiledMap shortLayer = good.map;
  // Three cells fewer than 128 * 256 = 32768 leaves 32765. At four bytes a cell that is 131060
  // bytes instead of 131072, the two numbers the expected message quotes.
  shortLayer.layers[0].gids.resize(shortLayer.layers[0].gids.size() - 3);
  struct TCase {
    std::string name;
    std::string text;
    std::string problem;
  };
  const std::vector<TCase> cases = {
      {"flipped tile",
       edited([](TTiledMap& m) { m.layers[0].gids[130] = 9 | kTiledFlipHorizontal; }),
       "layer 'solid': cell (2,1) holds a flipped or rotated tile; a level has no flips"},
      {"flipped object",
       edited([](TTiledMap& m) { m.layers[2].objects[0].gid |= kTiledFlipVertical; }),
       "layer 'actors': object 1 is flipped or rotated; a level has no flips"},
      {"a tileset the tool did not write", edited([](TTiledMap& m) {
         TTiledTileset other;
         // Tile numbers in a layer are global: a cell holding 9000 minus firstGid 9000 means tile
         // 0 of this tileset, as the message says. The number has to lie beyond those of the
         // exported tilesets.
         other.firstGid = 9000;
         other.name = "grass";
         other.tileWidth = other.tileHeight = 8;
         other.tileCount = 1;
         other.columns = 1;
         other.image = "grass.png";
         other.imageWidth = other.imageHeight = 8;
         m.tilesets.push_back(other);
         m.layers[1].gids[5] = 9000;
       }),
       "layer 'masked': cell (5,0) holds tile 0 of tileset 'grass', which is no solid or masked "
       "tile this tool wrote"},
      {"both layers", edited([](TTiledMap& m) {
         // Index 128 * 4 + 7 is column 7 of row 4. Both layers get a tile there, although a level
         // has a single word for each cell.
         m.layers[0].gids[128 * 4 + 7] = 12;
         m.layers[1].gids[128 * 4 + 7] = 2012;
       }),
       "layer 'masked': cell (7,4) is painted in layer 'solid' too; a cell holds one tile"},
      {"a height the level cannot have", edited([](TTiledMap& m) {
         m.height = 200;
         // The two tile layers are cut to the new height too. Otherwise they would disagree with
         // the map, and the case might be refused for that instead of for the height.
         for (size_t i : {0u, 1u}) {
           m.layers[i].height = 200;
           m.layers[i].gids.resize(128 * 200);
         }
       }),
       "the map is 128 x 200 cells; a level of 32764 cell words that is 128 wide has 256 rows"},
      {"more actors than a level lists", edited([](TTiledMap& m) {
         std::vector<TTiledObject>& o = m.layers[2].objects;
         // An actor takes three words and their count is stored in 16 bits: 21845 * 3 = 65535 just
         // fits, and one actor more does not. Each copy gets its own id, which matches its place
         // in the list and appears in the message.
         while (o.size() < 21846) {
           o.push_back(o[0]);
           o.back().id = static_cast<int>(o.size());
         }
       }),
       "layer 'actors': object 21846 is actor 21846; a level lists at most 21845"},
      {"a truncated file", goodText.substr(0, goodText.size() / 3), "not a Tiled map: "},
      {"a base64 layer of the wrong length", WriteTmx(shortLayer, {true, TTiledCompression::Gzip}),
       "layer 'solid': its gzip data holds 131060 bytes, not 131072"},
      {"a missing tileset", replaced(good.Tileset("masked"), "gone.tsx"),
       "tileset 'gone.tsx' cannot be opened"},
      {"a tileset that is a pipe", replaced(good.Tileset("masked"), "pipe.tsx"),
       "tileset 'pipe.tsx' cannot be opened"},
      {"a tileset that is a folder", replaced(good.Tileset("masked"), actorFolder),
       "tileset '" + actorFolder + "' cannot be opened"},
      {"a deleted header property", edited([](TTiledMap& m) {
         std::erase_if(m.properties, [](const TTiledProperty& p) { return p.name == "Backdrop"; });
       }),
       "map property 'Backdrop' is missing; the level's header takes its value from it"},
      {"a deleted tile layer", edited([](TTiledMap& m) { m.layers.erase(m.layers.begin()); }),
       "the map has no tile layer 'solid'"},
      {"an actor whose type is not its picture's",
       edited([](TTiledMap& m) { m.layers[2].objects[3].properties[0].value = "36"; }),
       "layer 'actors': object 4 has the actor type 36 in its property actor but shows the "
       "picture of type "},
  };
  // Opening a pipe for reading normally blocks until someone writes to it. With no writer here, an
  // import that opened it without care would hang the test instead of failing.
  ASSERT_EQ(::mkfifo((good.folder + "/pipe.tsx").c_str(), 0600), 0);
  const std::string out = good.folder + "/OUT.MNI";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = good.folder + "/bad.tmx";
    ASSERT_TRUE(WriteText(in, c.text));
    const TRun run = Tool({"import", in, out});
    EXPECT_EQ(run.status, 1);
    const std::string prefix = "vantor-tool: " + in + ": ";
    // Compares just the beginning, because some expected texts are only the start of the line,
    // such as "not a Tiled map: ", which is followed by details. The newline count below makes
    // sure that nothing comes after that one line.
    EXPECT_EQ(run.err.substr(0, prefix.size() + c.problem.size()), prefix + c.problem) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(FileType(out), TFileType::None);
  }
  // A level already there stays as it was.
  ASSERT_TRUE(WriteWholeFile(out, Bytes{1, 2, 3}));
  // The existing level is tried with the first case, the flipped tile. The three bytes are no
  // valid level, so any attempt to write would show.
  ASSERT_TRUE(WriteText(good.folder + "/bad.tmx", cases[0].text));
  EXPECT_EQ(Tool({"import", good.folder + "/bad.tmx", out}).status, 1);
  EXPECT_EQ(FileBytes(out), (Bytes{1, 2, 3}));
  EXPECT_EQ(fixtures::FolderNames(good.folder).count(".OUT.MNI"), 0u);
}

TEST_F(TmxRefusals, TilesetFilesThatHoldTheSameBytesAreKept) {
  namespace fs = std::filesystem;
  const TExported exported = Export("A1.MNI", "kept");
  const std::string& folder = exported.folder;
  // A full day back, so that a rewrite changes the time visibly even on a file system with coarse
  // time stamps.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  const std::string maskedPng = exported.Picture("masked");
  const std::string maskedTsx = exported.Tileset("masked");
  // The masked TSX is not in the list: it is replaced by a pipe below and so has no old time to
  // keep.
  const std::vector<std::string> files = {
      exported.Tileset("solid"),        exported.Picture("solid"),  maskedPng,
      exported.Tileset("placeholders"), exported.Tileset("actors"), exported.Picture("actors", 0)};
  const std::string prefix = folder + "/";
  for (const std::string& f : files) fs::last_write_time(prefix + f, old);
  ASSERT_TRUE(WriteText(prefix + maskedPng, "not the picture"));
  // Set back again after the damage, so that a newer time can only come from the export.
  fs::last_write_time(prefix + maskedPng, old);
  // A pipe where a tileset goes is refused, not waited on, and nothing is written.
  ASSERT_TRUE(fs::remove(prefix + maskedTsx));
  ASSERT_EQ(::mkfifo((prefix + maskedTsx).c_str(), 0600), 0);
  const TRun refused = Tool({"export", Game("A3.MNI"), folder + "/other.tmx"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vantor-tool: " + prefix + maskedTsx +
                             ": is a named pipe, not a regular file, and is left as it is\n");
  // The damaged masked picture is in this list as well. It needs rewriting, yet it keeps its old
  // time, so the refusal came before the first write and not halfway through the files.
  for (const std::string& f : files) EXPECT_EQ(fs::last_write_time(prefix + f), old) << f;
  EXPECT_EQ(FileType(prefix + "other.tmx"), TFileType::None);
  EXPECT_TRUE(fs::is_fifo(prefix + maskedTsx));
  ASSERT_TRUE(fs::remove(prefix + maskedTsx));
  // Another level of the same game exported beside the first one.
  ASSERT_EQ(Tool({"export", Game("A3.MNI"), folder + "/other.tmx"}).status, 0);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const bool rewritten = f == maskedPng;
    // Demands both directions at once: the damaged picture must have a new time and the others
    // must still have the old one.
    EXPECT_EQ(fs::last_write_time(prefix + f) == old, !rewritten);
  }
  EXPECT_TRUE(LoadPng(prefix + maskedPng));
  EXPECT_EQ(FileType(prefix + maskedTsx), TFileType::File);
  // Both maps still import.
  EXPECT_EQ(Tool({"import", folder + "/map.tmx", folder + "/A1.MNI"}).status, 0);
  // The first map is imported with the masked TSX that the second export created, which shows that
  // exports of one game can use each other's tilesets.
  EXPECT_EQ(FileBytes(folder + "/A1.MNI"), FileBytes(Game("A1.MNI")));
}

// A map or a level that already holds what a command would write is left as it is, not even
// its time touched; one that differs is written, and a link is replaced by a file of its own.
TEST_F(TmxRefusals, AMapAndALevelThatHoldTheSameBytesAreKept) {
  namespace fs = std::filesystem;
  const TExported exported = Export("A1.MNI", "same-map");
  const std::string prefix = exported.folder + "/";
  const std::string map = prefix + "map.tmx";
  const std::string level = prefix + "OUT.MNI";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  ASSERT_EQ(Tool({"import", map, level}).status, 0);
  for (const std::string& f : {map, level}) fs::last_write_time(f, old);

  const std::string mapLink = prefix + "link.tmx";
  const std::string levelLink = prefix + "LINK.MNI";
  // The target of a relative link is resolved from the folder of the link, so the bare name is
  // enough.
  fs::create_symlink("map.tmx", mapLink);
  fs::create_symlink("OUT.MNI", levelLink);
  struct TCase {
    std::vector<std::string> args;
    std::string target;
  };
  // The first two targets are regular files with the right bytes and need no write. The last two
  // reach the same bytes through a link, and there the link itself has to be replaced while the
  // file it points to keeps its time.
  for (const TCase& c : std::vector<TCase>{{{"export", Game("A1.MNI"), map}, map},
                                           {{"import", map, level}, level},
                                           {{"export", Game("A1.MNI"), mapLink}, mapLink},
                                           {{"import", map, levelLink}, levelLink}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TRun run = Tool(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fs::last_write_time(map), old);
    EXPECT_EQ(fs::last_write_time(level), old);
    // symlink_status looks at the link and not at its target, so a link that was left in place
    // fails here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target)));
  }
  EXPECT_EQ(FileBytes(mapLink), FileBytes(map));
  EXPECT_EQ(FileBytes(levelLink), FileBytes(Game("A1.MNI")));

  // Another level over both: each is written again.
  ASSERT_EQ(Tool({"export", Game("A3.MNI"), map}).status, 0);
  EXPECT_NE(fs::last_write_time(map), old);
  // link.tmx still holds the first map. If it were still a link, it would show the new map and the
  // two would be equal.
  EXPECT_NE(FileBytes(map), FileBytes(mapLink));
  ASSERT_EQ(Tool({"import", map, level}).status, 0);
  EXPECT_NE(fs::last_write_time(level), old);
  EXPECT_EQ(FileBytes(level), FileBytes(Game("A3.MNI")));
}

// A tileset picture is compared with the file there by its pixels: one that shows them in
// another encoding is kept as it is; one that differs even under a mask is written again.
TEST_F(TmxRefusals, TilesetPicturesThatShowTheSamePixelsAreKept) {
  const TExported exported = Export("A1.MNI", "same-pixels");
  const std::string prefix = exported.folder + "/";
  const std::string solid = prefix + exported.Picture("solid");
  const std::string actor = prefix + exported.Picture("actors", 0);
  const std::string masked = prefix + exported.Picture("masked");
  const TPixmapPtr solidPixels = LoadPngSamples(solid);
  const TPixmapPtr actorPixels = LoadPngSamples(actor);
  const TPixmapPtr maskedPixels = LoadPngSamples(masked);
  ASSERT_TRUE(solidPixels && actorPixels && maskedPixels);
  // The solid sheet as RGBA at another level: other bytes, the same pixels.
  ASSERT_TRUE(SavePng(*solidPixels, solid, TPngOptions{.compressionLevel = 9}));
  // Remembered after the re-encoding: the export must leave exactly these bytes, not put back the
  // ones it wrote itself.
  const Bytes rgba = FileBytes(solid);
  // The actor picture with one pixel of another colour.
  TPixmap painted = *actorPixels;
  // Flips the lowest bit of red, green and blue and leaves alpha alone. A difference this small is
  // invisible to the eye but must still count.
  painted.WritePixel(0, 0, painted.ReadPixel(0, 0) ^ 0x00010101u);
  ASSERT_TRUE(SavePng(painted, actor));
  // The masked sheet with another colour under one transparent pixel.
  TPixmap hidden = *maskedPixels;
  int transparent = -1;
  // Walks the pixels row by row, x = i % width and y = i / width, and stops at the first one with
  // alpha 0.
  for (int i = 0; i < hidden.Width() * hidden.Height() && transparent < 0; ++i) {
    if (hidden.ReadPixel(i % hidden.Width(), i / hidden.Width()) >> 24 == 0) transparent = i;
  }
  ASSERT_GE(transparent, 0);
  const int tx = transparent % hidden.Width();
  const int ty = transparent / hidden.Width();
  // Alpha stays 0, so the picture looks the same when drawn; only the stored colour differs. This
  // is why the test reads the files with LoadPngSamples, whose result keeps such colours apart.
  hidden.WritePixel(tx, ty, hidden.ReadPixel(tx, ty) ^ 0x00808080u);
  ASSERT_TRUE(SavePng(hidden, masked, TPngOptions{.allowPalette = true}));

  // Exported under a new map name into the same folder, so the map is new while the tileset files
  // meet the altered ones already there.
  ASSERT_EQ(Tool({"export", Game("A1.MNI"), prefix + "again.tmx"}).status, 0);
  EXPECT_EQ(FileBytes(solid), rgba);
  EXPECT_TRUE(*LoadPngSamples(actor) == *actorPixels);
  EXPECT_TRUE(*LoadPngSamples(masked) == *maskedPixels);
}

// Every file under `folder` (relative names) with its bytes.
std::map<std::string, Bytes> FilesUnder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // fs::relative resolves symbolic links, so a link is entered under the name of its target
      // and adds no entry. If a command replaced a link with a file, its own name would turn up
      // and the two lists would differ. A hard link is an ordinary file and has its own entry.
      files[fs::relative(entry.path(), folder).string()] = FileBytes(entry.path().string());
    }
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A final newline does not add an empty line: "a\nb\n" gives {"a", "b"}, and an empty text gives
  // no lines. Text after the last newline is still returned, and empty lines in between are kept.
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST_F(TmxRefusals, ExportsOfTwoGamesIntoOneFolderKeepTheirOwnTilesets) {
  const std::string shared = Folder("shared");
  ASSERT_EQ(Tool({"export", Game("A2.MNI"), shared + "/A2.tmx"}).status, 0);
  const std::map<std::string, Bytes> first = FilesUnder(shared);
  ASSERT_EQ(Tool({"export", OtherGame("A1.MNI"), shared + "/B1.tmx"}).status, 0);
  const std::map<std::string, Bytes> both = FilesUnder(shared);
  // Nothing of the first export changed; the other game's actors have tilesets of their own,
  // and its tiles, which are the same, share the first game's.
  for (const auto& [name, bytes] : first) {
    // ASSERT stops the test when a file has disappeared, before at() would throw.
    ASSERT_TRUE(both.count(name)) << name;
    EXPECT_EQ(both.at(name), bytes) << name;
  }
  std::set<std::string> added;
  for (const auto& [name, bytes] : both) {
    // Reduces a path to its kind: "actors-0123abcd.tsx" and a picture inside the folder
    // "actors-0123abcd" both become "actors", while "B1.tmx" has neither separator and stays
    // whole. The set can then be compared without knowing the digits.
    if (!first.count(name)) added.insert(name.substr(0, name.find_first_of("-/")));
  }
  EXPECT_EQ(added, (std::set<std::string>{"B1.tmx", "actors"}));
  // Another level of the first game adds only its map.
  ASSERT_EQ(Tool({"export", Game("A3.MNI"), shared + "/A3.tmx"}).status, 0);
  // One file more and no new tileset, because the tilesets the first export of this game wrote are
  // found again under the same names.
  EXPECT_EQ(FilesUnder(shared).size(), both.size() + 1);

  // Imported only after the three exports are done, so a later export that spoiled an earlier
  // map's tilesets would be caught here.
  for (const auto& [map, level] :
       {std::pair{"A2", Game("A2.MNI")}, std::pair{"B1", OtherGame("A1.MNI")},
        std::pair{"A3", Game("A3.MNI")}}) {
    SCOPED_TRACE(map);
    const std::string out = shared + "/" + map + ".MNI";
    const TRun run = Tool({"import", shared + "/" + map + ".tmx", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileBytes(out), FileBytes(level));
  }
}

TEST_F(TmxRefusals, AnActorTilesetOfOtherGeometryIsRefusedButEditedPicturesAreNot) {
  const TExported ours = Export("A2.MNI", "geometry/ours");
  const TExported theirs = Export("A1.MNI", "geometry/theirs");
  // Export() takes its levels from the main game, so this one is built by hand. Its map member
  // stays empty, and only the folder is used.
  const TExported other = [] {
    TExported e;
    e.folder = Folder("geometry/other");
    EXPECT_EQ(Tool({"export", OtherGame("A1.MNI"), e.folder + "/map.tmx"}).status, 0);
    return e;
  }();
  const std::string map = ours.folder + "/map.tmx";
  const std::string out = ours.folder + "/OUT.MNI";
  const std::string actors = ours.folder + "/" + ours.Tileset("actors");
  const Bytes original = FileBytes(actors);
  // The other game's actors tileset where this map's was, as a copy by hand would leave it.
  const std::set<std::string> otherNames = fixtures::FolderNames(other.folder);
  // The map was not read back as a model, so the name of its actors tileset is found by listing
  // the folder.
  const auto otherTsx = std::find_if(otherNames.begin(), otherNames.end(), [](const auto& n) {
    return n.starts_with("actors-") && n.ends_with(".tsx");
  });
  ASSERT_NE(otherTsx, otherNames.end());
  // The contents change but the file name does not, so the map still opens the tileset and the
  // mismatch has to be found from what the tileset says about its pictures.
  ASSERT_TRUE(WriteWholeFile(actors, FileBytes(other.folder + "/" + *otherTsx)));
  TRun run = Tool({"import", map, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantor-tool: " + map + ": tileset 'actors' (" + ours.Tileset("actors") +
                         ") is not the one the map was exported with: its pictures' sizes or "
                         "handles differ, so the actors would move; export the level again\n");
  EXPECT_EQ(FileType(out), TFileType::None);

  // Pictures painted over in an image editor change nothing the import reads.
  ASSERT_TRUE(WriteWholeFile(actors, original));
  for (const std::string& picture :
       {ours.Picture("solid"), ours.Picture("masked"), ours.Picture("actors", 0)}) {
    const TPixmapPtr old = LoadPng(ours.folder + "/" + picture);
    ASSERT_TRUE(old) << picture;
    // The size is kept and only the colours change. Size and handle are what decides where an
    // actor stands, and those the import does compare.
    TPixmap painted(old->Width(), old->Height());
    FillPixmap(painted, Argb(255, 0, 255, 0));
    ASSERT_TRUE(SavePng(painted, ours.folder + "/" + picture));
  }
  run = Tool({"import", map, out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileBytes(out), FileBytes(Game("A2.MNI")));
  // A map of the same game keeps importing with this folder's tileset.
  EXPECT_EQ(ours.Tileset("actors"), theirs.Tileset("actors"));
}

TEST_F(TmxRefusals, NoCommandWritesOverWhatItReads) {
  namespace fs = std::filesystem;
  const TExported e = Export("A2.MNI", "inputs");
  const std::string map = e.folder + "/map.tmx";
  const std::string tileset = e.folder + "/" + e.Tileset("masked");
  const std::string level = e.folder + "/LEVEL.MNI";
  ASSERT_TRUE(WriteWholeFile(level, FileBytes(Game("A2.MNI"))));
  // The links are named .MNI so that the rule about level names lets them pass. What is left to
  // refuse them is the check that they are the same file as an input.
  const std::string mapLink = e.folder + "/LINK.MNI";
  const std::string mapHardLink = e.folder + "/HARD.MNI";
  const std::string tilesetLink = e.folder + "/TILESET.MNI";
  const std::string levelLink = e.folder + "/level-link.tmx";
  fs::create_symlink("map.tmx", mapLink);
  // A hard link has another path and nothing to follow, so comparing names or resolving links
  // would miss it; the files themselves have to be compared.
  fs::create_hard_link(map, mapHardLink);
  fs::create_symlink(e.Tileset("masked"), tilesetLink);
  fs::create_symlink("LEVEL.MNI", levelLink);
  const std::map<std::string, Bytes> before = FilesUnder(e.folder);

  const std::string overMap = "is the map being imported; the level must go to another file";
  const std::string overTileset =
      "is a tileset file the map uses; the level must go to another file";
  const std::string notLevel =
      "is not named like a level (.MNI); give --force to write the level there";
  const std::string overLevel = "is the level being exported; the map must go to another file";
  struct TCase {
    std::vector<std::string> args;
    std::string problem;  // about the last path
  };
  // --force lifts the rule about the name but not the protection of the inputs. For the map as its
  // own target, the message about the input is expected although the name is wrong too.
  const std::vector<TCase> cases = {
      {{"import", map, map}, overMap},
      {{"import", map, map, "--force"}, overMap},
      {{"import", map, mapLink}, overMap},
      {{"import", map, mapHardLink}, overMap},
      {{"import", map, tileset, "--force"}, overTileset},
      {{"import", map, tilesetLink}, overTileset},
      {{"import", map, e.folder + "/level.tmx"}, notLevel},
      {{"import", map, e.folder + "/LEVEL"}, notLevel},
      {{"export", level, level}, overLevel},
      {{"export", level, levelLink}, overLevel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1);
    // The output is the third argument in each of these cases, even where --force follows it.
    const std::string& out = c.args[2];
    EXPECT_EQ(run.err, "vantor-tool: " + out + ": " + c.problem + "\n");
    // The whole folder is compared, so a changed input and a stray new file are both noticed.
    EXPECT_EQ(FilesUnder(e.folder), before);
  }
  // Any case of .MNI, or any name with --force.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", map, e.folder + "/lower.mni"},
        std::vector<std::string>{"import", "--force", map, e.folder + "/level.dat"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const TRun run = Tool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileBytes(args.back()), FileBytes(Game("A2.MNI")));
  }
  // An option the subcommand does not take gives status 2, apart from the 1 for a refused file.
  // --force belongs to import, so export rejects it as well.
  EXPECT_EQ(Tool({"import", map, level, "--fast"}).status, 2);
  EXPECT_EQ(Tool({"export", level, e.folder + "/m.tmx", "--force"}).status, 2);
}

// X128's header: backdrop 5 with rain and both scroll bits, music 3 with animation type 3.
TEST_F(TmxRefusals, AMapOfAnEarlierExportImportsByteForByte) {
  const TExported e = Export("X128.MNI", "earlier");
  // The map as exports before the header's own properties wrote it: the whole bytes, and the
  // report's settings as read-only strings.
  TTiledMap earlier = e.map;
  // Takes out the properties the present export writes, leaving whatever else the map holds, such
  // as the words no tile shows.
  std::erase_if(earlier.properties, [](const TTiledProperty& p) {
    for (const char* name : {"Backdrop", "Rain", "BackdropScrollX", "BackdropScrollY", "Music",
                             "AnimationType", "ActorGeometry"}) {
      if (p.name == name) return true;
    }
    return false;
  });
  // 229 is 5 + 32 + 64 + 128, the backdrop number with three bits set above it, and 27 is 3 + 8 *
  // 3, the music number with the animation type above it. The strings below say the same in words,
  // and the import compares them with the two numbers.
  const TTiledProperties header = {
      {"Backdrop", "int", "229"},
      {"Music", "int", "27"},
      {"Backdrop file (read-only)", "string", BackdropName(5)},
      {"Rain (read-only)", "string", "yes"},
      {"X-scrolling BD (read-only)", "string", "yes"},
      {"Y-scrolling BD (read-only)", "string", "yes"},
      {"Music file (read-only)", "string", MusicName(3)},
      {"Animation type (read-only)", "string", "3"},
  };
  earlier.properties.insert(earlier.properties.begin(), header.begin(), header.end());
  const std::string map = e.folder + "/earlier.tmx";
  const std::string out = e.folder + "/OUT.MNI";
  ASSERT_TRUE(WriteText(map, WriteTmx(earlier)));
  TRun run = Tool({"import", map, out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileBytes(out), FileBytes(Game("X128.MNI")));

  // Its read-only properties edited: refused, not ignored.
  struct TCase {
    // Names the one property to change, its new value, and the value that 229 and 27 lead to,
    // which the message must quote beside it.
    std::string property;
    std::string value;
    std::string shown;
  };
  const std::vector<TCase> cases = {
      {"Rain (read-only)", "no", "yes"},
      {"Y-scrolling BD (read-only)", "\x1b[31mno", "yes"},
      {"Music file (read-only)", MusicName(4), MusicName(3)},
      {"Animation type (read-only)", "0", "3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.property);
    // Starts again from the unedited earlier map, so that a single property contradicts the header
    // in each case.
    TTiledMap edited = earlier;
    for (TTiledProperty& p : edited.properties) {
      if (p.name == c.property) p.value = c.value;
    }
    ASSERT_TRUE(WriteText(map, WriteTmx(edited)));
    // One byte stands in for an existing level, and it must still be there after the refusal.
    ASSERT_TRUE(WriteWholeFile(out, Bytes{1}));
    run = Tool({"import", map, out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantor-tool: " + map + ": map property '" + c.property + "' is '" +
                           EscapedName(c.value) + "', but Backdrop 229 and Music 27 say '" +
                           c.shown +
                           "'; a map of an earlier export takes its header from those two: "
                           "export the level again to edit the header\n");
    EXPECT_EQ(FileBytes(out), Bytes{1});
  }
}

TEST_F(TmxRefusals, WhatTheLevelHoldsOtherwiseIsWrittenWithAWarningLineEach) {
  const TExported e = Export("X128.MNI", "warnings");
  const std::string map = e.folder + "/map.tmx";
  const std::string out = e.folder + "/OUT.MNI";
  const std::string prefix = "vantor-tool: " + map + ": ";
  // The objects are numbered in the order of the level's actor list from SetUpTestSuite. The
  // warnings do not stop the import: the status is 0 and the actors keep their coordinates.
  const std::vector<std::string> outside = {
      prefix +
          "layer 'actors': object 2 stands on cell (65535,65535), outside the map's 128 x "
          "256 cells; the level keeps it there",
      prefix +
          "layer 'actors': object 4 stands on cell (200,60000), outside the map's 128 x 256 "
          "cells; the level keeps it there",
      prefix +
          "layer 'actors': object 6 stands on cell (400,2), outside the map's 128 x 256 "
          "cells; the level keeps it there",
  };
  TRun run = Tool({"import", map, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.err), outside);
  EXPECT_EQ(FileBytes(out), FileBytes(Game("X128.MNI")));

  // Cell (5,0) holds 16008, shown as masked tile 0: cleared in the map, it stays clear.
  TTiledMap cleared = e.map;
  // Layer 1 is the masked one, and index 5 is column 5 of row 0. The map still has its extra word
  // for this cell, and the empty cell has to win over it.
  cleared.layers[1].gids[5] = 0;
  ASSERT_TRUE(WriteText(map, WriteTmx(cleared)));
  run = Tool({"import", map, out});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> expected = {prefix +
                                       "map property 'ExtraCells': cell (5,0) was repainted, so "
                                       "its word 16008, which no tile shows, is dropped"};
  // The order is part of the check: the line about the cell comes first, then those about the
  // actors.
  expected.insert(expected.end(), outside.begin(), outside.end());
  EXPECT_EQ(Lines(run.err), expected);
  Bytes level = FileBytes(Game("X128.MNI"));
  // The header takes 6 bytes, the six actors 6 bytes each, and five cells of 2 bytes come before
  // this one: 6 + 36 + 10 = 52.
  const size_t cell5 = 6 + 6 * 6 + 2 * 5;
  // Checks the offset before the expected bytes are edited. The low byte comes first: 16008 is
  // 0x3E88, stored as 88 3E.
  ASSERT_EQ(level[cell5] | level[cell5 + 1] << 8, 16008);
  level[cell5] = level[cell5 + 1] = 0;
  EXPECT_EQ(FileBytes(out), level);
}

TEST_F(TmxRefusals, ExportNamesWhatItCannotUse) {
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  // A single word of 5 in an otherwise empty level is enough for the whole file to be turned down.
  cells[3] = 5;
  ASSERT_TRUE(WriteWholeFile(Game("BAD.MNI"), WriteLevel(0, 0, 64, {}, cells)));
  // 4 Mi cells, each a masked word no tile shows exactly: its extra cells alone take more
  // than a map may.
  ASSERT_TRUE(WriteWholeFile(
      Game("HUGE.MNI"),
      WriteLevel(0, 0, 2048, {}, std::vector<uint16_t>(size_t{1} << 22, uint16_t{16008}))));
  const std::string out = Folder("export-errors") + "/m.tmx";
  // A regular file where the next cases need a folder, so that "plain/m.tmx" has no folder to go
  // into. The TmxTool tests use a folder of this name, but in the temp folder of their own suite.
  ASSERT_TRUE(WriteWholeFile(File("plain"), Bytes{1}));
  struct TCase {
    std::vector<std::string> args;
    // 1 is for input or output that cannot be used, 2 for a wrong command line. For 2 the text is
    // left empty and not compared.
    int status;
    std::string line;  // what standard error ends with
  };
  const TCase cases[] = {
      {{"export", Game("NONE.MNI"), out}, 1, Game("NONE.MNI") + ": no such file"},
      {{"export", Game("BAD.MNI"), out}, 1, Game("BAD.MNI") + ": is not a usable level map"},
      {{"export", Game("A1.MNI"), File("plain/m.tmx")}, 1, File("plain") + ": is not a folder"},
      {{"export", Game("HUGE.MNI"), out},
       1,
       Game("HUGE.MNI") + ": its map would be larger than the 64 MiB a map is read back up to"},
      {{"export", Game("A1.MNI")}, 2, ""},
      {{"convert", Game("A1.MNI"), out}, 2, ""},
      {{"import", File("none.tmx"), File("NONE.MNI")}, 1, File("none.tmx") + ": no such file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 1) {
      // Takes the last message, so lines printed before it do not matter. If there is no message
      // at all, rfind finds nothing and substr throws, which fails the test.
      const std::string last = run.err.substr(run.err.rfind("vantor-tool: "));
      EXPECT_NE(last.find(c.line), std::string::npos) << run.err;
    }
  }
  // The cases share this output path, so one look at the end shows that none of the failed exports
  // left a map there.
  EXPECT_EQ(FileType(out), TFileType::None);
}

}  // namespace
}  // namespace vantor
