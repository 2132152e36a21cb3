// vantor-tool graphics export and import: the round trip of whole game folders, refusals that
// write nothing, a larger frame that the other commands then show, and the sheets tmx export
// shares.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/tool.h"
#include "codec/game_pictures.h"
#include "formats/actor_info.h"
#include "formats/archive.h"
#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "graphics/planar.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/temp_folder.h"
#include "tool_run.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using fixtures::FileBytes;
using fixtures::Tool;
using fixtures::TRun;
using fixtures::TTempFolder;

// Every file of a folder (and its folders) with its bytes and inode: a file written anew
// through a rename has another inode even when its bytes are the same.
struct TFileState {
  // The full content is kept, so a comparison also catches a write that leaves the length as it
  // was.
  std::vector<uint8_t> bytes;
  ino_t inode = 0;
  bool operator==(const TFileState&) const = default;
};
// Keys are paths relative to `folder`, so comparing two maps compares whole trees: a file added,
// removed, changed or merely written anew makes them differ.
std::map<std::string, TFileState> Snapshot(const std::string& folder) {
  std::map<std::string, TFileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are left out, so an empty folder that appears or goes away does not change a
    // snapshot.
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    files[fs::relative(entry.path(), folder).string()] = {FileBytes(entry.path().string()),
                                                          st.st_ino};
  }
  return files;
}

// The standard fixes the sequence of mt19937 for a given seed, so the bytes are the same on every
// run and platform. Each byte is the low eight bits of one draw.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A game folder of random graphics in names of mixed case: tiles with bytes after the last
// cell, a font of 37 cells, two backdrops, frames on both sides of the first block boundary.
std::string WriteFixtureGame(const TTempFolder& dir) {
  std::string game = dir.Folder("mixed");
  // ASSERT macros return without a value, so they compile only in a void function; the enclosing
  // function returns a string, this lambda nothing. A failed write ends just that call and is
  // recorded, and the next file is still written.
  auto write = [&game](const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteWholeFile(JoinPath(game, name), bytes));
  };
  // 64007 bytes: 2000 cells of 32 bytes, then 7 bytes that belong to no cell. An import that
  // rebuilt the file from the cells alone would lose them.
  write("tiles.mni", RandomBytes(2000 * 32 + 7, 11));
  write("MaskTile.Mni", RandomBytes(1000 * 40, 12));
  // 1500 bytes: 37 cells of 40 bytes, then 20 bytes that make only half a cell.
  write("FONTS.MNI", RandomBytes(37 * 40 + 20, 13));
  write("bdcave.mni", RandomBytes(23040, 14));
  write("BDSKY.MNI", RandomBytes(23040, 15));
  // The 400 bytes past the first 65535 leave room for the frame that starts exactly on the block
  // boundary.
  write("ACTORS.MNI", RandomBytes(65535 + 400, 16));
  // `position` counts bytes from the start of the graphics file. The entry stores the block number
  // times 65536 plus the offset within a block of 65535 bytes: position 65495 stays 65495, while
  // 65535 becomes 1 * 65536 + 0 = 65536. The entry takes height before width, the reverse of the
  // order of the arguments here.
  auto at = [](int w, int h, int64_t position) {
    return TVantorImageEntry{static_cast<uint16_t>(h), static_cast<uint16_t>(w),
                             static_cast<int32_t>(position / 65535 * 65536 + position % 65535)};
  };
  // The first row has a frame of 2 x 2 cells, a second record of the same frame, and a record of
  // width zero. In the second row a frame of one cell, 40 bytes, starts at 65495 and ends exactly
  // at the boundary, and a frame of three cells starts on it.
  write("ACTRINFO.MNI", WriteActorInfo({{at(2, 2, 0), at(2, 2, 0), at(0, 1, 160)},
                                        {at(1, 1, 65535 - 40), at(3, 1, 65535)}}));
  write("A1.MNI", WriteLevel(0, 0, 64, {}, std::vector<uint16_t>(kLevelCellWords, 0)));
  return game;
}

// Writes `pixels` as the RGBA PNG `path`.
void SaveRgba(const TPixmap& pixels, const std::string& path) {
  ASSERT_TRUE(SavePng(pixels, path));
}

// Both games go out to pictures and back in. Because a snapshot holds inodes, the equality asks
// for more than equal bytes: an import that finds nothing changed must not replace a file even
// with an identical one.
TEST(GraphicsTool, ExportThenImportChangesNoByteOfAGameFolder) {
  const TTempFolder dir;
  std::string error;
  const std::string demo = dir.File("demo");
  ASSERT_TRUE(WriteDemoGame(demo, error)) << error;
  // The braced list is built before the first pass, so both games are already on disk when the
  // loop starts, side by side under names that give each its own picture folder.
  for (const std::string& game : {demo, WriteFixtureGame(dir)}) {
    SCOPED_TRACE(game);
    const auto before = Snapshot(game);
    const std::string out = dir.File(ExtractFile(game) + "-pictures");
    const TRun exported = Tool({"graphics", "export", game, out});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const TRun imported = Tool({"graphics", "import", out, game});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err + imported.out, "");
    EXPECT_TRUE(Snapshot(game) == before) << "a file of the game was written";
    // A second export into the same folder leaves every picture as it is.
    const auto pictures = Snapshot(out);
    // The snapshot just taken includes inodes, so this export has to recognise that each picture
    // is already right and leave it unwritten.
    EXPECT_EQ(Tool({"graphics", "export", game, out}).status, 0);
    EXPECT_TRUE(Snapshot(out) == pictures);
  }
  // The picture names do not follow the case of the game's files: `bdcave.mni` comes out as
  // BDCAVE.png and `FONTS.MNI` as font.png.
  const auto mixed = Snapshot(dir.File("mixed-pictures"));
  for (const char* name : {"solid.png", "masked.png", "font.png", "BDCAVE.png", "BDSKY.png",
                           "actors/000-00.png", "actors/001-01.png", "graphics.json"}) {
    EXPECT_TRUE(mixed.count(name)) << name;
  }
  // Record 1 of row 0 has the size and offset of record 0. A second picture of the same bytes
  // would let two edits contradict each other on import.
  EXPECT_FALSE(mixed.count("actors/000-01.png"))
      << "a record that shares a frame has its own picture";
  const TPixmapPtr font = LoadPngSamples(dir.File("mixed-pictures/font.png"));
  ASSERT_TRUE(font);
  // A row of the sheet is 320 / 8 = 40 cells, so 37 cells need one row of 8 pixels. The 20 bytes
  // left over add no cell.
  EXPECT_EQ(font->Width(), 320);
  EXPECT_EQ(font->Height(), 8);
}

// Each case starts from its own copy of one good export, makes a valid edit, then breaks one
// thing. The valid edit gives the import something to write, so an import that wrote before it had
// checked everything would show up as a changed game.
TEST(GraphicsTool, EachRefusalIsOneLineAndNothingIsWritten) {
  const TTempFolder dir;
  std::string error;
  const std::string game = dir.File("game");
  ASSERT_TRUE(WriteDemoGame(game, error)) << error;
  const std::string clean = dir.File("clean");
  ASSERT_EQ(Tool({"graphics", "export", game, clean}).status, 0);
  const auto gameBefore = Snapshot(game);
  const TPalette& palette = DefaultPalette();
  // A valid edit of solid.png that every refusal below must keep out of the game too.
  auto editSolid = [&](const std::string& out) {
    TPixmapPtr solid = LoadPngSamples(out + "/solid.png");
    solid->WritePixel(0, 0, palette[(PaletteIndex(solid->ReadPixel(0, 0)) + 1) & 15]);
    SaveRgba(*solid, out + "/solid.png");
  };
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    // Only the start of the message is compared, so a case may stop before a part that depends on
    // the exact input.
    std::string line;  // after "vantor-tool: OUT/"
  } cases[] = {
      {"a colour outside the palette",
       [&](const std::string& out) {
         TPixmapPtr masked = LoadPngSamples(out + "/masked.png");
         // The top byte is alpha, so this pixel is opaque and only its colour is wrong; the
         // message prints the lower three bytes.
         masked->WritePixel(3, 4, 0xFF123456);
         SaveRgba(*masked, out + "/masked.png");
       },
       "masked.png: pixel 3,4 is #123456, which is not one of the 16 colours"},
      {"a transparent pixel in solid.png",
       [&](const std::string& out) {
         TPixmapPtr solid = LoadPngSamples(out + "/solid.png");
         // The mask clears alpha and keeps the colour bits, which is why the message can still
         // name #aa0000. The pixel is the last one of the sheet, so a check that stops early would
         // miss it.
         solid->WritePixel(319, 399, palette[4] & 0x00FFFFFF);
         SaveRgba(*solid, out + "/solid.png");
       },
       "solid.png: pixel 319,399 is transparent (#aa0000 with alpha 0), but this picture has no "
       "mask"},
      {"a sheet of the wrong size",
       [&](const std::string& out) {
         // One row holds 40 cells, and 100 cells fill two rows and half of a third, so the right
         // height is 3 * 8 = 24 and this sheet is two rows short.
         TPixmap small(320, 8);
         FillPixmap(small, palette[2]);
         SaveRgba(small, out + "/font.png");
       },
       "font.png: is 320 x 8 pixels, but a sheet of 100 cells is 320 x 24"},
      {"a missing frame picture",
       [](const std::string& out) { fs::remove(out + "/players/001-02.png"); },
       "players/001-02.png: no such file"},
      {"a picture that is no PNG",
       [](const std::string& out) {
         ASSERT_TRUE(WriteWholeFile(out + "/actors/000-01.png", std::vector<uint8_t>(64, 7)));
       },
       "actors/000-01.png: is not a PNG file, is damaged, or holds a picture larger than one may "
       "be"},
      {"a damaged graphics.json",
       [](const std::string& out) {
         std::vector<uint8_t> text = FileBytes(out + "/graphics.json");
         // Without its last 40 bytes the text ends before its closing brackets. The byte position
         // in the message depends on the length of the text, so the expected line ends just before
         // it.
         text.resize(text.size() - 40);
         ASSERT_TRUE(WriteWholeFile(out + "/graphics.json", text));
       },
       "graphics.json: is not JSON (at byte "},
      {"a graphics.json of another game",
       [](const std::string& out) {
         std::vector<uint8_t> text = FileBytes(out + "/graphics.json");
         std::string s(text.begin(), text.end());
         // The 13 characters replaced are the key, the colon, the space and the three digits.
         // Frame 0 of row 0 takes 4 cells of 40 bytes, so the first offset of 160 is that of frame
         // 1, the record the message names.
         s.replace(s.find("\"offset\": 160"), 13, "\"offset\": 161");
         ASSERT_TRUE(
             WriteWholeFile(out + "/graphics.json", std::vector<uint8_t>(s.begin(), s.end())));
       },
       "graphics.json: actors[0].rows[0][1] is 2 x 2 cells at offset 161, but ACTRINFO.MNI has "
       "2 x 2 at 160; export again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case names hold spaces, so folders are numbered instead. The index comes from the
    // address of `c`, which works only while `c` is a reference into the array and not a copy.
    const std::string out = dir.File(std::string("out-") + std::to_string(&c - cases));
    // The copy has to be recursive because the frame pictures lie in subfolders.
    fs::copy(clean, out, fs::copy_options::recursive);
    // The good edit goes first: the case that damages solid.png loads the edited picture and keeps
    // the edit in it.
    editSolid(out);
    c.change(out);
    // Taken after the damage, so that a later difference can come only from the import.
    const auto outBefore = Snapshot(out);
    const TRun run = Tool({"graphics", "import", out, game});
    EXPECT_EQ(run.status, 1);
    const std::string expected = "vantor-tool: " + out + "/" + c.line;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
    // The first line break is also the last character, so the message is one finished line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_TRUE(Snapshot(game) == gameBefore);
    EXPECT_TRUE(Snapshot(out) == outBefore);
  }
  // The edit alone is written: TILES.MNI, and no other file.
  const std::string out = dir.File("edited");
  fs::copy(clean, out, fs::copy_options::recursive);
  // The same edit without any damage must go through. This shows that the refusals above held back
  // a change that would otherwise have been written.
  editSolid(out);
  ASSERT_EQ(Tool({"graphics", "import", out, game}).status, 0);
  auto after = Snapshot(game);
  EXPECT_NE(after.at("TILES.MNI"), gameBefore.at("TILES.MNI"));
  // With this entry taken out of both maps, the comparison covers bytes and inodes of the
  // remaining files, so even an identical rewrite of one of them fails.
  after.erase("TILES.MNI");
  auto others = gameBefore;
  others.erase("TILES.MNI");
  EXPECT_TRUE(after == others);
}

// The new picture is 4 x 3 cells, 480 bytes at 40 a cell, where the next frame started at 160, so
// it cannot go in the old place. The commands run afterwards read the game files on their own and
// must agree on the new size and position.
TEST(GraphicsTool, ALargerFrameIsWhatSpritesActorsAndRenderShow) {
  const TTempFolder dir;
  std::string error;
  const std::string game = dir.File("game");
  ASSERT_TRUE(WriteDemoGame(game, error)) << error;
  // Actor type 31 shows frame 0 of row 0 with its bottom-left cell on the actor's cell.
  std::vector<TVantorActorStruct> actors = {{31, 10, 20}};
  // The level is otherwise empty, and it is written before the snapshot below, so that snapshot
  // covers it too.
  ASSERT_TRUE(WriteWholeFile(
      game + "/T1.MNI", WriteLevel(0, 0, 64, actors, std::vector<uint16_t>(kLevelCellWords, 0))));
  const std::string out = dir.File("out");
  ASSERT_EQ(Tool({"graphics", "export", game, out}).status, 0);
  const uint32_t magenta = DefaultPalette()[13];
  TPixmap larger(32, 24);
  FillPixmap(larger, magenta);
  SaveRgba(larger, out + "/actors/000-00.png");
  const TRun imported = Tool({"graphics", "import", out, game});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // graphics.json now holds the new layout, so the pictures import again without a change.
  const auto game1 = Snapshot(game);
  // If the layout in graphics.json were still the old one, this run would be refused for a
  // mismatch with ACTRINFO.MNI, as in the refusal cases above.
  ASSERT_EQ(Tool({"graphics", "import", out, game}).status, 0);
  EXPECT_TRUE(Snapshot(game) == game1);

  ASSERT_EQ(
      Tool({"sprites", game + "/ACTORS.MNI", game + "/ACTRINFO.MNI", dir.File("sprites")}).status,
      0);
  const TPixmapPtr sprite = LoadPngSamples(dir.File("sprites/Pix_0_0.png"));
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(*sprite == larger);
  // The next frame of the row, moved along, still shows what it showed.
  const TPixmapPtr next = LoadPngSamples(dir.File("sprites/Pix_0_1.png"));
  // This picture was exported before the import, so it shows the frame as it was before its data
  // moved.
  const TPixmapPtr exportedNext = LoadPngSamples(out + "/actors/000-01.png");
  ASSERT_TRUE(next && exportedNext);
  EXPECT_TRUE(*next == *exportedNext);

  ASSERT_EQ(Tool({"actors", game, dir.File("table")}).status, 0);
  const std::vector<uint8_t> tsv = FileBytes(dir.File("table/manifest.tsv"));
  // The line breaks and tabs on both sides pin the whole row, so 31 cannot match the end of a
  // longer number. The second and third columns are the new width and height.
  EXPECT_NE(std::string(tsv.begin(), tsv.end()).find("\n31\t32\t24\t0\t16\n"), std::string::npos);

  ASSERT_EQ(Tool({"render", game + "/T1.MNI", dir.File("whole.png"), "--whole"}).status, 0);
  const TPixmapPtr whole = LoadPngSamples(dir.File("whole.png"));
  ASSERT_TRUE(whole);
  // Cell (10, 20) is the frame's bottom-left cell: x 80 to 111, y 144 to 167.
  for (int y = 144; y < 168; ++y) {
    // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 32 * 24 = 768 of
    // them.
    for (int x = 80; x < 112; ++x) ASSERT_EQ(whole->ReadPixel(x, y), magenta) << x << "," << y;
  }
}

// The entries of an archive by name, with their bytes, in directory order.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ArchiveEntries(const std::string& path) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  const TStreamPtr stream = OpenRead(path);
  if (!stream) return entries;
  for (const TArchiveName& entry : ArchiveNames(*stream)) {
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
    stream->Seek(entry.offset);
    // An entry of size zero has no buffer to read into, since data() of an empty vector may be
    // null.
    if (entry.size > 0) stream->Read(bytes.data(), entry.size);
    entries.emplace_back(entry.name, std::move(bytes));
  }
  return entries;
}

TEST(GraphicsTool, AGameInAnArchiveComesBackThroughTheArchive) {
  const TTempFolder dir;
  const std::string game = dir.Folder("packed");
  std::vector<TArchiveFile> packed;
  for (const TDemoFile& file : BuildDemoGame()) {
    // Files of the demo with another extension, such as its own archive, are not taken over.
    if (ExtractExt(file.name) != "MNI") continue;
    if (file.name.rfind('A', 0) == 0) {
      ASSERT_TRUE(WriteWholeFile(JoinPath(game, file.name), file.data));  // the levels loose
    } else {
      packed.push_back({file.name, file.data});
    }
  }
  packed.push_back({"BDROCK.MNI", RandomBytes(23040, 21)});
  const std::string archive = JoinPath(game, "GAME.STN");
  ASSERT_TRUE(WriteWholeFile(archive, WriteArchive(packed, 200)));
  const auto before = Snapshot(game);
  // The same game is named once by its folder and once by its archive, and either name must work
  // as the source of an export and as the target of an import.
  for (const std::string& source : {game, archive}) {
    SCOPED_TRACE(source);
    const std::string out = dir.File("out-" + ExtractFile(source));
    ASSERT_EQ(Tool({"graphics", "export", source, out}).status, 0);
    EXPECT_TRUE(fs::exists(out + "/BDROCK.png"));
    const TRun run = Tool({"graphics", "import", out, source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Snapshot(game) == before) << "the archive was written";
  }

  // One pixel of the masked tiles and a frame made larger, into the archive.
  const std::string out = dir.File("out-packed");
  TPixmapPtr masked = LoadPngSamples(out + "/masked.png");
  // Adding 3 and wrapping at 16 gives another index for any start, so the pixel changes.
  masked->WritePixel(5, 6, DefaultPalette()[(PaletteIndex(masked->ReadPixel(5, 6)) + 3) & 15]);
  SaveRgba(*masked, out + "/masked.png");
  TPixmap larger(24, 16);
  FillPixmap(larger, DefaultPalette()[12]);
  SaveRgba(larger, out + "/actors/001-00.png");
  const auto old = ArchiveEntries(archive);
  const TRun run = Tool({"graphics", "import", out, game});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto now = ArchiveEntries(archive);
  // Stops here if an entry was lost or added, since the loop below uses one index for both lists.
  ASSERT_EQ(now.size(), old.size());
  for (size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(now[i].first);
    EXPECT_EQ(now[i].first, old[i].first);  // the directory keeps its order
    const bool edited = now[i].first == "MASKTILE.MNI" || now[i].first == "ACTORS.MNI" ||
                        now[i].first == "ACTRINFO.MNI";
    // One comparison checks both directions: a named entry must have changed, and any other must
    // have kept its bytes.
    EXPECT_EQ(now[i].second != old[i].second, edited);
  }
  for (const char* level : {"A1.MNI", "A2.MNI", "A3.MNI"}) {
    EXPECT_EQ(Snapshot(game).at(level), before.at(level)) << level;
  }
  // What the archive now holds exports as the edited pictures.
  ASSERT_EQ(Tool({"graphics", "export", archive, dir.File("again")}).status, 0);
  EXPECT_TRUE(*LoadPngSamples(dir.File("again/masked.png")) == *masked);
  EXPECT_TRUE(*LoadPngSamples(dir.File("again/actors/001-00.png")) == larger);
}

TEST(GraphicsTool, TmxExportWritesTheSameSheets) {
  const TTempFolder dir;
  std::string error;
  const std::string game = dir.File("game");
  ASSERT_TRUE(WriteDemoGame(game, error)) << error;
  ASSERT_EQ(Tool({"graphics", "export", game, dir.File("pictures")}).status, 0);
  ASSERT_EQ(Tool({"tmx", "export", game + "/A1.MNI", dir.File("map/A1.tmx")}).status, 0);
  // Counted because the comparison sits inside a filter: if no file name matched, the loop would
  // pass without having compared anything.
  int sheets = 0;
  for (const auto& entry : fs::directory_iterator(dir.File("map"))) {
    const std::string name = entry.path().filename().string();
    for (const char* kind : {"solid", "masked"}) {
      if (name.rfind(std::string(kind) + "-", 0) == 0 && name.ends_with(".png")) {
        ++sheets;
        // The encoded files are compared, not just the pixels, so both commands must also compress
        // and order the PNG alike.
        EXPECT_EQ(FileBytes(entry.path().string()),
                  FileBytes(dir.File(std::string("pictures/") + kind + ".png")))
            << name;
      }
    }
  }
  EXPECT_EQ(sheets, 2);
}

// Status 2 goes with wrong words on the command line, status 1 with words that are right but name
// something unusable.
TEST(GraphicsTool, UsageAndUnusableGames) {
  const TTempFolder dir;
  const std::string empty = dir.Folder("empty");
  const std::string file = dir.Write("file.MNI", {1, 2});
  const struct {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"graphics"}, 2, "vantor-tool: graphics: takes export GAME OUTDIR or import INDIR GAME\n"},
      {{"graphics", "paint", "a", "b"},
       2,
       "vantor-tool: graphics: takes export or import, not 'paint'\n"},
      {{"graphics", "export", empty}, 2, "vantor-tool: graphics: export takes GAME OUTDIR\n"},
      {{"graphics", "export", dir.File("none"), dir.File("out")},
       1,
       "vantor-tool: " + dir.File("none") + ": no such folder\n"},
      {{"graphics", "export", empty, dir.File("out")},
       1,
       "vantor-tool: " + empty +
           ": holds none of the game's graphics files (TILES.MNI, MASKTILE.MNI, FONTS.MNI, "
           "BD*.MNI, ACTORS.MNI with ACTRINFO.MNI, PLAYERS.MNI with PLYRINFO.MNI)\n"},
      {{"graphics", "import", empty, dir.File("none")},
       1,
       "vantor-tool: " + empty + "/graphics.json: no such file\n"},
      {{"graphics", "import", file, empty}, 1, "vantor-tool: " + file + ": is not a folder\n"},
  };
  for (const auto& c : cases) {
    // The first case has a single word, so there is no second one to label it with.
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : c.words[0]);
    const TRun run = Tool(c.words);
    EXPECT_EQ(run.status, c.status);
    // A usage error goes on with the usage text after its first line, so only the start is
    // compared.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
  // Two cases name this folder as the output and are refused, so its absence shows that the game
  // is checked before the folder is made.
  EXPECT_FALSE(fs::exists(dir.File("out")));
}

}  // namespace
}  // namespace vantor
