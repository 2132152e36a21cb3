// vantor-tool at and census on a level in the demo game's folder, so the actors' pictures are
// the ones the viewer draws from real graphics files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/overlays.h"
#include "app/tool_commands.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "graphics/placeholder_sheet.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::TTempFolder;

struct TRun {
  int status;
  std::string out, err;
};

class ToolCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteDemoGame(temp_.File("game"), error)) << error;
    const TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet && SavePng(*sheet, temp_.File("objects.png")));

    // The demo's picture of type 1 is 40 x 8, every pixel drawn, with its handle 16 pixels in:
    // an actor of type 1 at (x, y) is drawn over cells x - 2 to x + 2 of its row.
    const auto graphics =
        LoadLevelGraphics(temp_.File("game") + "/", temp_.File("objects.png")).value;
    ASSERT_TRUE(graphics && graphics->actorImages[1]);
    const TImage& wide = *graphics->actorImages[1];
    ASSERT_EQ(wide.Width(), 40);
    ASSERT_EQ(wide.Height(), 8);
    ASSERT_EQ(wide.HandleX(), 16);
    ASSERT_EQ(wide.HandleY(), 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 40; ++x) ASSERT_GE(wide.Frame(0).ReadPixel(x, y) >> 24, 128u);
    }

    std::vector<uint16_t> cells(kLevelCellWords, 0);
    cells[0] = 8 * 5;
    cells[1] = 16000 + 40 * 3;
    cells[2] = 56000;
    level_ = temp_.Write("game/T.MNI", WriteLevel(0, 0, 64,
                                                  {
                                                      {20, 0, 0},
                                                      {1, 10, 10},
                                                      {305, 10, 10},
                                                      {1, 65, 3},
                                                      {2, 63, 511},
                                                      {1, 11, 10},
                                                      {20, 40, 41},
                                                  },
                                                  cells));
  }

  // Runs the command as if the program lay in `programFolder` (the work folder if empty).
  TRun Run(int (*command)(const TToolContext&), const std::vector<std::string>& args,
           const std::string& programFolder = {}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = command({args, programFolder.empty() ? temp_.Path() : programFolder, {}});
    TRun run{status, ::testing::internal::GetCapturedStdout(), ""};
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
  }

  TTempFolder temp_;
  std::string level_;
};

TEST_F(ToolCellsTest, AtPrintsTheWordTileAndActorsOnAndOverTheCell) {
  struct TCase {
    std::string x, y;
    std::string out;
  };
  const TCase cases[] = {
      {"0", "0",
       "cell 0 0\nword 0x0028\ntile solid 5\nattr floor ceiling wall-left wall-right "
       "cling\nbackdrop BDBLANK.MNI\nactor 20 0 0\n"},
      {"1", "0", "cell 1 0\nword 0x3EF8\ntile masked 3\nattr cling\nbackdrop BDBLANK.MNI\n"},
      {"2", "0", "cell 2 0\nword 0xDAC0\ntile none\nbackdrop BDBLANK.MNI\n"},
      // Placed actors in file order, the number of type 305 among them; then the picture of
      // type 1 at (11, 10) drawn over this cell.
      {"10", "10",
       "cell 10 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nactor 1 10 10\nactor 305 10 "
       "10\nover 1 11 10\n"},
      {"8", "10", "cell 8 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nover 1 10 10\n"},
      {"13", "10", "cell 13 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nover 1 11 10\n"},
      {"14", "10", "cell 14 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\n"},
      // Type 305 is a number: only where it is placed, though its digits reach further.
      {"11", "10",
       "cell 11 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nactor 1 11 10\nover 1 10 10\n"},
      // Placed outside the map, drawn into its last column.
      {"63", "3", "cell 63 3\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nover 1 65 3\n"},
      {"63", "511", "cell 63 511\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nactor 2 63 511\n"},
      {"0x28", "0x29",
       "cell 40 41\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nactor 20 40 41\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x + " " + c.y);
    const TRun run = Run(CmdAt, {level_, c.x, c.y});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// An installed tool finds the placeholder sheet as render does: beside the program, else in
// the installed data folder. Without a sheet every actor is a number, which is never over
// another cell.
TEST_F(ToolCellsTest, AtTakesThePlaceholderSheetFromTheInstalledDataFolder) {
  const std::string bin = temp_.Folder("usr/bin");
  const std::string data = InstalledDataFolder(bin);
  temp_.Folder(data.substr(temp_.Path().size() + 1));
  const std::string over =
      "cell 8 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nover 1 10 10\n";
  const TRun without = Run(CmdAt, {level_, "8", "10"}, bin);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(without.out, "cell 8 10\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\n");
  std::filesystem::copy_file(temp_.File("objects.png"), data + "/objects.png");
  const TRun installed = Run(CmdAt, {level_, "8", "10"}, bin);
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, over);
}

TEST_F(ToolCellsTest, AtRefusesCellsOutsideTheMapAndBadArguments) {
  struct TCase {
    std::vector<std::string> args;
    int status;
    std::string err;  // "" when only the status is checked
  };
  const TCase cases[] = {
      {{level_, "64", "0"}, 1, "vantor-tool: " + level_ + ": 64 0 is outside the map (64 x 512)\n"},
      {{level_, "0", "512"},
       1,
       "vantor-tool: " + level_ + ": 0 512 is outside the map (64 x 512)\n"},
      {{level_, "-1", "5"}, 1, "vantor-tool: " + level_ + ": -1 5 is outside the map (64 x 512)\n"},
      {{level_, "1"}, 2, ""},
      {{level_, "a", "1"}, 2, ""},
      {{level_, "1", "2", "3"}, 2, ""},
      {{temp_.File("game/NONE.MNI"), "0", "0"}, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TRun run = Run(CmdAt, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_NE(run.err, "");
    }
  }
}

TEST_F(ToolCellsTest, CensusListsTypesAscendingWithCountAndFirstPlacement) {
  const TRun run = Run(CmdCensus, {level_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\t3\t10,10\n2\t1\t63,511\n20\t2\t0,0\n305\t1\t10,10\ntotal\t7\n");

  const std::string empty = temp_.Write("E.MNI", WriteLevel(0, 0, 64, {}, {}));
  const TRun none = Run(CmdCensus, {empty});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "total\t0\n");
  // What the loader found goes to standard error, a line that names the level.
  EXPECT_EQ(none.err, "vantor-tool: " + empty + ": the map holds 0 cell words, not 32764\n");

  EXPECT_EQ(Run(CmdCensus, {}).status, 2);
  EXPECT_EQ(Run(CmdCensus, {temp_.File("NONE.MNI")}).status, 1);
}

TEST_F(ToolCellsTest, RenderDrawsOverlaysOnTheLevelsFrame) {
  const std::string plain = temp_.File("plain.png");
  const std::string band = temp_.File("band.png");
  ASSERT_EQ(Run(CmdRender, {level_, plain, "--zoom", "2"}).status, 0);
  ASSERT_EQ(Run(CmdRender, {level_, band, "--zoom", "2", "--inspect", "10,10"}).status, 0);
  const TPixmapPtr a = LoadPng(plain);
  const TPixmapPtr b = LoadPng(band);
  ASSERT_TRUE(a && b);
  // The inspector changes the bottom band and nothing above it.
  int changedAbove = 0;
  int changedBand = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a->ReadPixel(x, y) == b->ReadPixel(x, y)) continue;
      (y < 480 - kBandHeight ? changedAbove : changedBand)++;
    }
  }
  EXPECT_EQ(changedAbove, 0);
  EXPECT_GT(changedBand, 640 * kBandHeight / 2);

  struct TCase {
    std::vector<std::string> extra;
  };
  for (const TCase& c :
       {TCase{{"--inspect"}}, TCase{{"--inspect", "3"}}, TCase{{"--inspect", "a,b"}},
        TCase{{"--highlight", "65536"}}, TCase{{"--highlight", "-1"}}, TCase{{"--highlight"}},
        TCase{{"--inspect", "away"}}, TCase{{"--keys-page", "0"}}, TCase{{"--keys-page"}},
        TCase{{"--folder-end", "middle"}}, TCase{{"--folder-end"}}}) {
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    std::vector<std::string> args{level_, temp_.File("bad.png")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Run(CmdRender, args).status, 2);
  }
}

}  // namespace
}  // namespace vantor
