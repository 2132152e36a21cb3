/*
 * Builds the generated demo game and checks it end to end through the code that reads it: levels,
 * backdrops, tile attributes, archive, actor and player frames, and the assembled level graphics.
 * The tests of the fixture share one folder, written once before the first of them runs, and read
 * its game files by name. What those tests produce goes beside the game folder, not into it, so
 * their order does not matter. The remaining tests run the decode and make commands in temporary
 * folders of their own, and compare exit status and written files with what the library functions
 * return directly.
 */
#include "app/demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/attribute_view.h"
#include "app/backdrop_view.h"
#include "app/level_folder.h"
#include "app/tool_commands.h"
#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "graphics/app_icon.h"
#include "graphics/level_graphics.h"
#include "graphics/placeholder_sheet.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::FileBytes;
using fixtures::TTempFolder;

// Sets nothing but the arguments and leaves the rest of the context at its defaults. The list
// starts with the first path, without a command name, as the commands called here expect.
TToolContext Context(std::vector<std::string> args) {
  TToolContext ctx;
  ctx.args = std::move(args);
  return ctx;
}

// One demo folder for the whole suite: building it is the expensive part.
class DemoGameTest : public ::testing::Test {
 protected:
  // The folder object must exist before the game is written, because File and the tests build
  // their paths from it. The game goes into a subfolder so that tests can put their output next to
  // it.
  static void SetUpTestSuite() {
    folder_ = new TTempFolder;
    std::string error;
    ASSERT_TRUE(WriteDemoGame(folder_->Path() + "/game", error)) << error;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // With an empty name this gives the game folder itself, ending in a slash, which is how the
  // tests pass the folder as a whole.
  static std::string File(const std::string& name) { return folder_->Path() + "/game/" + name; }

  // Shared by all tests of the suite, so a test that changed or added something under game/ would
  // change what the others see.
  static TTempFolder* folder_;
};
TTempFolder* DemoGameTest::folder_ = nullptr;

// A copy of the game with lower-case names, as copied from the game's own disks onto a file
// system that minds case: the viewer's frame, the whole map and the actor table are the same.
TEST_F(DemoGameTest, ALowerCaseCopyRendersTheSame) {
  const std::string lower = folder_->Folder("lower");
  for (const auto& entry : std::filesystem::directory_iterator(folder_->Path() + "/game")) {
    std::string name = entry.path().filename().string();
    // The cast to unsigned char comes first because tolower is undefined for a negative char other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    std::filesystem::copy_file(entry.path(), std::filesystem::path(lower) / name);
  }
  // Shows that the copy is in place under its new name before any rendering is compared, so a
  // later difference comes from how files are looked up and not from their contents.
  ASSERT_EQ(FileBytes(lower + "/a1.mni"), FileBytes(File("A1.MNI")));
  const std::string out = folder_->Path() + "/out";
  // An empty option list renders with the defaults. Each round overwrites the same two output
  // files.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--mode", "2"}, {"--whole"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> original = {File("A1.MNI"), out + "_original.png"};
    std::vector<std::string> copy = {lower + "/a1.mni", out + "_lower.png"};
    // Options go after the two paths, the same for both calls, so the calls differ in nothing but
    // the folder read and the file written.
    original.insert(original.end(), options.begin(), options.end());
    copy.insert(copy.end(), options.begin(), options.end());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(CmdRender(Context(original)), 0);
    ASSERT_EQ(CmdRender(Context(copy)), 0);
    // A companion file not found under its lower-case name might only cause a message while the
    // command still returns 0, so silence is required as well.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    auto a = LoadPng(out + "_original.png");
    auto b = LoadPng(out + "_lower.png");
    ASSERT_TRUE(a && b);
    // Compares the decoded pixels, not the bytes of the PNG files.
    EXPECT_TRUE(*a == *b);
  }
  // The original folder is passed with a trailing slash and the copy without one, so both
  // spellings have to work.
  ASSERT_EQ(CmdActors(Context({File(""), out + "_actors_original"})), 0);
  ASSERT_EQ(CmdActors(Context({lower, out + "_actors_lower"})), 0);
  EXPECT_EQ(FileBytes(out + "_actors_lower/manifest.tsv"),
            FileBytes(out + "_actors_original/manifest.tsv"));
  // Without this, two empty manifests would count as equal above.
  EXPECT_FALSE(FileBytes(out + "_actors_lower/manifest.tsv").empty());
}

TEST_F(DemoGameTest, LevelsAreWellFormedAndVaried) {
  struct Case {
    std::string name;
    uint16_t width;
  };
  for (const Case& c : {Case{"A1.MNI", 64}, Case{"A2.MNI", 128}, Case{"A3.MNI", 256}}) {
    TLoaded<TVantorMap> loaded = LoadMap(File(c.name));
    const auto& map = loaded.value;
    ASSERT_TRUE(map) << c.name;
    EXPECT_TRUE(loaded.issues.empty()) << c.name;
    EXPECT_EQ(map->MapWidth, c.width);
    // The width fixes the height, as each map has 32768 words: 64 wide gives 512 rows, 128 gives
    // 256 and 256 gives 128.
    EXPECT_EQ(map->MapHeight, 32768 / c.width);
    EXPECT_EQ(map->TileMap.size(), 32768u);
    EXPECT_GE(map->Actors.size(), 200u) << c.name;

    std::set<int> types;
    for (const TVantorActorStruct& a : map->Actors) {
      types.insert(a.ActorType);
      EXPECT_LT(a.PosX, map->MapWidth) << c.name;
      EXPECT_LT(a.PosY, map->MapHeight) << c.name;
    }
    for (int t = 0; t <= 5; ++t) EXPECT_TRUE(types.count(t)) << c.name << " type " << t;
    // The set is ordered, so its last element is the highest type placed.
    EXPECT_GE(*types.rbegin(), 300) << c.name;
    EXPECT_GE(types.size(), 100u) << c.name;

    int empty = 0, solid = 0, masked = 0;
    // Counts up to kLevelCellWords and not to the end of TileMap, so that just the words that
    // stand for cells are sorted into kinds.
    for (int i = 0; i < kLevelCellWords; ++i) {
      const uint16_t w = map->TileMap[static_cast<size_t>(i)];
      if (w == 0) ++empty;
      // Word 0 is an empty cell, 1 to 15999 a solid tile and 16000 to 55999 a masked one. So 15999
      // counts as solid and 16000 as masked, while 56000 and above count as none of the three.
      if (w > 0 && w < 16000) ++solid;
      if (w >= 16000 && w < 56000) ++masked;
    }
    EXPECT_GT(empty, 1000) << c.name;
    EXPECT_GT(solid, 500) << c.name;
    EXPECT_GT(masked, 100) << c.name;
  }
  // The first level shows every actor type that has a slot.
  auto first = LoadMap(File("A1.MNI")).value;
  ASSERT_TRUE(first);
  std::set<int> types;
  for (const TVantorActorStruct& a : first->Actors) types.insert(a.ActorType);
  for (int t = 0; t < kActorTypes; ++t) EXPECT_TRUE(types.count(t)) << "type " << t;
}

// Each level's backdrop is there, and they differ; the backdrop of A2 scrolls across, that of
// A3 up and down; the tile attributes are there and mark what a level holds, every bit used.
// None of these files is a level that PageDown would step to.
TEST_F(DemoGameTest, EachLevelHasItsBackdropAndTheTilesTheirAttributes) {
  struct TCase {
    const char* level;
    const char* backdrop;
    uint8_t scroll;
  };
  std::vector<TImagePtr> pictures;
  for (const TCase& c : {TCase{"A1.MNI", "BDBLANK.MNI", 0}, TCase{"A2.MNI", "BDPIPE.MNI", 0x40},
                         TCase{"A3.MNI", "BDROCKTK.MNI", 0x80}}) {
    SCOPED_TRACE(c.level);
    const auto map = LoadMap(File(c.level)).value;
    ASSERT_TRUE(map);
    // The top two bits of the byte hold the scroll direction; the mask leaves the lower six out of
    // the comparison.
    EXPECT_EQ(map->Backdrop & 0xC0, c.scroll);
    TLevelBackdrop backdrop = LoadLevelBackdrop(folder_->Path() + "/game/", map->Backdrop);
    EXPECT_EQ(backdrop.name, c.backdrop);
    ASSERT_EQ(backdrop.state, TBackdropState::Shown);
    // Compared with every earlier level's picture before its own is added, so after three rounds
    // each pair has been checked. The order matters too: the push moves the picture out of
    // backdrop.
    for (const TImagePtr& other : pictures)
      EXPECT_FALSE(other->Frame(0) == backdrop.picture->Frame(0));
    pictures.push_back(std::move(backdrop.picture));
    EXPECT_FALSE(LoadLevelQuietly(File(c.backdrop)));
  }
  const TGameAttributes attributes = LoadGameAttributes(folder_->Path() + "/game/");
  ASSERT_TRUE(attributes.attributes) << attributes.problem;
  EXPECT_FALSE(LoadLevelQuietly(File("TILEATTR.MNI")));
  const auto map = LoadMap(File("A2.MNI")).value;
  ASSERT_TRUE(map);
  // Collects the attribute bits of all words by OR. It reaches 0xFF only if each of the eight bits
  // is set for at least one word of the map; no single tile needs them all.
  uint8_t seen = 0;
  for (const uint16_t word : map->TileMap) seen |= attributes.attributes->OfWord(word);
  EXPECT_EQ(seen, 0xFF);
}

TEST_F(DemoGameTest, ArchiveHoldsTheThreeLevels) {
  TStreamPtr archive = OpenRead(File("DEMO.VOL"));
  ASSERT_TRUE(archive);
  const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries must be in level order: entry 0 is A1.MNI, entry 2 is A3.MNI.
    const std::string name = "A" + std::to_string(i + 1) + ".MNI";
    EXPECT_EQ(entries[i].Name, name);
    const std::vector<uint8_t> level = FileBytes(File(name));
    ASSERT_EQ(entries[i].Size, static_cast<int32_t>(level.size()));
    const std::vector<uint8_t> archived = FileBytes(File("DEMO.VOL"));
    // Must hold before the comparison below, which takes its length from the level and would
    // otherwise read past the end of the archive.
    ASSERT_LE(static_cast<size_t>(entries[i].Offset) + level.size(), archived.size());
    EXPECT_TRUE(std::equal(level.begin(), level.end(), archived.begin() + entries[i].Offset));
  }
}

TEST_F(DemoGameTest, EveryActorAndPlayerFrameDecodes) {
  struct Case {
    std::string info, data;
    // The exact number of rows the info file must have, not a minimum.
    size_t rows;
  };
  for (const Case& c : {Case{"ACTRINFO.MNI", "ACTORS.MNI", kDemoActorRows},
                        Case{"PLYRINFO.MNI", "PLAYERS.MNI", 2}}) {
    TLoaded<TImageInfo> loaded = LoadImageInfo(File(c.info));
    const auto& info = loaded.value;
    ASSERT_TRUE(info) << c.info;
    EXPECT_TRUE(loaded.issues.empty());
    ASSERT_EQ(info->FImageEntries.size(), c.rows);
    TStreamPtr data = OpenRead(File(c.data));
    ASSERT_TRUE(data);
    // Where the next frame has to start in the data file. It runs on across rows and is not reset
    // for each one.
    int64_t end = 0;
    std::set<std::pair<int, int>> sizes;
    for (size_t row = 0; row < info->FImageEntries.size(); ++row) {
      EXPECT_FALSE(info->FImageEntries[row].empty()) << c.info << " row " << row;
      for (size_t f = 0; f < info->FImageEntries[row].size(); ++f) {
        const TVantorImageEntry& e = info->FImageEntries[row][f];
        auto frame = GetFramePixmap(info.get(), data.get(), static_cast<int32_t>(row),
                                    static_cast<int32_t>(f));
        ASSERT_TRUE(frame) << c.info << " row " << row << " frame " << f;
        EXPECT_EQ(frame->Width(), e.FWidth * 8);
        EXPECT_EQ(frame->Height(), e.FHeight * 8);
        // Frames lie back to back and wholly inside the file.
        EXPECT_EQ(FramePosition(e.FOffset), end) << c.info << " row " << row << " frame " << f;
        // Frame sizes are in cells of 8 x 8 pixels, and a cell takes 40 bytes. A frame of 5 x 1
        // cells therefore takes 200 bytes, and the next must start 200 further on. Starting the
        // product with int64_t keeps it all in 64 bits.
        end = FramePosition(e.FOffset) + int64_t{e.FWidth} * e.FHeight * 40;
        sizes.insert({e.FWidth, e.FHeight});
      }
    }
    // Together with the check of each start, this proves that the frames fill the file from 0 to
    // its last byte, with no gap, overlap or rest.
    EXPECT_EQ(end, data->Size()) << c.data;
    // The player file is far smaller in rows, so the demands on total size and on variety of sizes
    // are made of the actor file alone.
    if (c.rows == kDemoActorRows) {
      EXPECT_GT(end, 2 * 65535) << "offsets cross at least two 64 KiB blocks";
      EXPECT_GE(sizes.size(), 10u);
    }
  }
}

TEST_F(DemoGameTest, FramesTheActorTableNeedsHaveTheirShapes) {
  auto actors = LoadImageInfo(File("ACTRINFO.MNI")).value;
  auto players = LoadImageInfo(File("PLYRINFO.MNI")).value;
  ASSERT_TRUE(actors);
  ASSERT_TRUE(players);
  // Gives a frame's size in pixels from its size in cells. The indexes are not range-checked, so
  // row and frame must exist.
  const auto size = [](const TImageInfo& info, int row, int frame) {
    const TVantorImageEntry& e =
        info.FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(frame)];
    return std::pair<int, int>{e.FWidth * 8, e.FHeight * 8};
  };
  // Frame counts of the rows whose later frames are shown.
  const std::map<int, size_t> frames = {{43, 7}, {45, 5},  {75, 3},  {97, 6},
                                        {98, 6}, {125, 2}, {192, 2}, {237, 7}};
  // The counts are minimums: 7 for row 43 means that frames 0 to 6 must be there, and more are
  // allowed.
  for (const auto& [row, count] : frames) {
    EXPECT_GE(actors->FImageEntries[static_cast<size_t>(row)].size(), count) << "row " << row;
  }
  EXPECT_EQ(size(*actors, 125, 0), (std::pair<int, int>{16, 8}));
  EXPECT_EQ(size(*actors, 125, 1), (std::pair<int, int>{16, 8}));
  EXPECT_EQ(size(*actors, 192, 0).first, 40);
  EXPECT_EQ(size(*actors, 192, 1), (std::pair<int, int>{24, 8}));
  EXPECT_LE(size(*actors, 79, 0).first, 24);
  EXPECT_LE(size(*actors, 79, 0).second, 16);
  ASSERT_GE(players->FImageEntries[0].size(), 28u);
}

TEST_F(DemoGameTest, LevelGraphicsLoadCompletelyWithoutAnIssue) {
  // The second path names a PNG that no test here writes, so the graphics must load completely and
  // without an issue in its absence.
  TLoaded<TLevelGraphics> loaded = LoadLevelGraphics(File(""), folder_->Path() + "/none.png");
  const auto& graphics = loaded.value;
  ASSERT_TRUE(graphics);
  EXPECT_TRUE(loaded.issues.empty());
  ASSERT_TRUE(graphics->solidTiles);
  ASSERT_TRUE(graphics->maskedTiles);
  ASSERT_TRUE(graphics->font);
  // Types 0 to 5 and 31 to 303 all have an image, 6 to 30 none.
  for (int t = 0; t < kActorTypes; ++t) {
    // Compares two truth values, so it fails both for a missing image and for one that types 6 to
    // 30 should not have.
    EXPECT_EQ(graphics->actorImages[static_cast<size_t>(t)] != nullptr, t <= 5 || t >= 31)
        << "type " << t;
  }
  const TImage* platform = graphics->actorImages[1].get();
  ASSERT_TRUE(platform);
  EXPECT_EQ(platform->Width(), 40);
  // Both pixels lie on row 3, one in the first 8-pixel cell and one in the second, so a platform
  // of one flat colour would fail.
  EXPECT_NE(platform->Frame(0).ReadPixel(0, 3), platform->Frame(0).ReadPixel(10, 3));

  // Every masked tile shows through somewhere and covers somewhere.
  for (int k = 0; k < graphics->maskedTiles->FrameCount(); ++k) {
    const TPixmap& tile = graphics->maskedTiles->Frame(k);
    // Counts pixels whose alpha, the top byte, is 0. A tile has 64 pixels, so the count must lie
    // between 1 and 63.
    int clear = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) clear += (tile.ReadPixel(x, y) >> 24) == 0;
    }
    EXPECT_GT(clear, 0) << "masked tile " << k;
    EXPECT_LT(clear, 64) << "masked tile " << k;
  }

  // Digits, capitals and the symbols the stamps use are distinct, visible glyphs.
  const std::string_view layout = DemoFontLayout();
  ASSERT_EQ(layout.size(), 100u);
  // A character's position in the layout is its frame number in the font: the digits are frames 27
  // to 36 and the capitals 43 to 68.
  EXPECT_EQ(layout.substr(27, 10), "0123456789");
  EXPECT_EQ(layout.substr(43, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::set<std::string> glyphs;
  // Starts after glyph 0 and ends with 68, the letter Z (43 + 25).
  for (size_t g = 1; g < 69; ++g) {
    const TPixmap& glyph = graphics->font->Frame(static_cast<int>(g));
    // The 256 bytes are the whole glyph, 8 x 8 pixels of 4 bytes. The insert reports false when an
    // earlier glyph has the same pixels.
    EXPECT_TRUE(glyphs.insert(std::string(glyph.Data(), glyph.Data() + 256)).second)
        << "glyph " << g << " '" << layout[g] << "' repeats";
    EXPECT_NE(glyph, TPixmap(8, 8)) << "glyph " << g;
  }
}

TEST(DecodeCommand, WritesThePictureTheDecoderGives) {
  TTempFolder folder;
  // Two cells, one above the other, in different colours, so the colour of the first decoded pixel
  // tells which cell decoding began in.
  TPixmap cells(8, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) cells.WritePixel(x, y, y < 8 ? 0xFF0000AA : 0xFFFFFF55);
  }
  const std::string tiles = folder.Write("T.MNI", EncodePlanar(cells, 0));
  std::vector<uint8_t> masked = EncodePlanar(cells, 3);
  masked.push_back(0);  // a byte after the last whole row
  const std::string font = folder.Write("F.MNI", masked);

  struct Case {
    std::vector<std::string> args;
    int width, height;
    uint32_t topLeft;
  };
  // Width counts cells of 8 pixels, height counts pixels and start counts bytes. With flags 0 a
  // row of one cell takes 4 bytes, so start 32 skips the whole top cell, while start 28 skips
  // seven rows and begins on its last, still in the first colour. Without a height, the whole rows
  // in the data decide it: 64 bytes give 16 rows at width 1 and 8 at width 2. A height beyond the
  // data, like 20, is kept.
  const std::vector<Case> cases = {
      {{tiles, "--flags", "0"}, 8, 16, 0xFF0000AA},
      {{tiles, "--flags", "0", "--width", "2"}, 16, 8, 0xFF0000AA},
      {{tiles, "--flags", "0", "--start", "32"}, 8, 8, 0xFFFFFF55},
      {{tiles, "--flags", "0", "--height", "3", "--start", "28"}, 8, 3, 0xFF0000AA},
      {{font, "--flags", "0x3"}, 8, 16, 0xFF0000AA},
      {{font, "--flags", "0x7", "--height", "20"}, 8, 20, 0xFF0000AA},
  };
  for (const Case& c : cases) {
    const std::string out = folder.File("out.png");
    std::vector<std::string> args = c.args;
    // The output path goes second, between the input and the options.
    args.insert(args.begin() + 1, out);
    ASSERT_EQ(CmdDecode(Context(args)), 0) << args[2] << " " << args[3];
    auto png = LoadPng(out);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Width(), c.width);
    EXPECT_EQ(png->Height(), c.height);
    EXPECT_EQ(png->ReadPixel(0, 0), c.topLeft);
    // Removed so that the next case cannot pass on the picture this one wrote.
    std::filesystem::remove(out);
  }
}

TEST(DecodeCommand, BadArgumentsAndEmptyPicturesWriteNothing) {
  TTempFolder folder;
  // 64 bytes are exactly two cells with flags 0, so a start of 64 leaves nothing to decode.
  const std::string tiles = folder.Write("T.MNI", std::vector<uint8_t>(64, 0));
  const std::string out = folder.File("out.png");
  struct Case {
    std::vector<std::string> args;
    // 2 for arguments that cannot be used, 1 when the command understood them but could not do the
    // work. A width of 0 or -3 is a readable number, hence 1 and not 2.
    int status;
  };
  const std::vector<Case> cases = {
      {{tiles, out}, 2},                                   // --flags missing
      {{tiles, out, "--flags"}, 2},                        // without its value
      {{tiles, out, "--flags", "x1"}, 2},                  // not a number
      {{tiles, out, "--flags", "256"}, 2},                 // not a byte
      {{tiles, out, "--flags", "0", "--zoom", "2"}, 2},    // unknown option
      {{tiles, "--flags", "0"}, 2},                        // no output named
      {{folder.File("none"), out, "--flags", "0"}, 1},     // cannot be opened
      {{tiles, out, "--flags", "0", "--height", "0"}, 1},  // 0 pixels
      {{tiles, out, "--flags", "0", "--width", "0"}, 1},
      {{tiles, out, "--flags", "0", "--width", "-3"}, 1},
      {{tiles, out, "--flags", "0", "--start", "64"}, 1},  // nothing left after the start
      {{tiles, out, "--flags", "0", "--width", "65535", "--height", "65535"}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CmdDecode(Context(c.args)), c.status) << c.args.size();
    // No case may leave a file behind, not even an empty one; since all share the path, a file
    // from one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(MakeCommands, WriteThePlaceholderSheetAndTheDemoFolder) {
  TTempFolder folder;
  const std::string sheet = folder.File("objects.png");
  ASSERT_EQ(CmdMakeObjects(Context({sheet})), 0);
  auto png = LoadPng(sheet);
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, *BuildPlaceholderSheet());
  EXPECT_EQ(CmdMakeObjects(Context({})), 2);

  // Neither of the two folder levels has been made by this test, so the command must create the
  // parent as well.
  const std::string game = folder.File("deep/demo");
  ASSERT_EQ(CmdMakeDemo(Context({game})), 0);
  // Compares the files on disk with a separate build, which must therefore give the same bytes
  // each time.
  for (const TDemoFile& file : BuildDemoGame()) {
    EXPECT_EQ(FileBytes(game + "/" + file.name), file.data) << file.name;
  }
  EXPECT_EQ(CmdMakeDemo(Context({})), 2);
  // A folder that cannot be made: its parent is a file.
  EXPECT_EQ(CmdMakeDemo(Context({sheet + "/demo"})), 1);

  // The icon: the PNG of the icon theme and the window, and the SVG, chosen by the extension.
  ASSERT_EQ(CmdMakeIcon(Context({folder.File("icon.png")})), 0);
  auto icon = LoadPng(folder.File("icon.png"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Width(), 48);
  EXPECT_EQ(*icon, *BuildAppIcon(3));
  // The upper-case extension must still select the SVG.
  ASSERT_EQ(CmdMakeIcon(Context({folder.File("icon.SVG")})), 0);
  const std::vector<uint8_t> svg = FileBytes(folder.File("icon.SVG"));
  EXPECT_EQ(std::string(svg.begin(), svg.end()), AppIconSvg());
  EXPECT_EQ(CmdMakeIcon(Context({})), 2);
  // The sheet is a file, so nothing can be written beneath it.
  EXPECT_EQ(CmdMakeIcon(Context({sheet + "/icon.svg"})), 1);
}

}  // namespace
}  // namespace vantor
