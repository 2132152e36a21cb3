/*
 * These tests follow a load issue from the record a loader makes to the words a person reads. The
 * same record has two texts: IssueBoxText for the viewer's boxes and IssueWords for the tool's
 * lines. ShowIssues passes issues to a dialogs object, one call for each, in order. The tool's
 * side is tested by running whole commands on damaged files and comparing status and error output
 * exactly, so a changed word or a changed order fails here.
 */
#include "app/load_issues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tool_commands.h"
#include "formats/actor_info.h"
#include "formats/level_map.h"
#include "support/scripted_input.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::TTempFolder;

// The viewer's boxes say what they have always said, each kind with its details.
TEST(IssueBoxText, EachKindHasTheViewersText) {
  // An issue is written as its kind, its file, a position (row or cell), a count and a word's
  // value; those left out at the end take their defaults. A box need not show them all: the
  // overlong row gives only its row number, and the misaligned cell leaves out the value 3. An
  // empty file name drops out of the text, which is why one message starts with a space, while the
  // "too large" ones say "The level" or "The actor info" instead.
  const struct {
    TLoadIssue issue;
    std::string text;
  } cases[] = {
      {{TLoadIssueKind::ActorWordsNotTriple, "", 0, 811}, "ERROR in ActorCount calculation!!"},
      {{TLoadIssueKind::CellCountNotExact, "", 0, 32700},
       " has unexpected size of MapData:: 32700"},
      {{TLoadIssueKind::CellCountNotExact, "x/C2.MNI", 0, 0},
       "x/C2.MNI has unexpected size of MapData:: 0"},
      {{TLoadIssueKind::MapWidthZero}, "Map width is 0"},
      {{TLoadIssueKind::MapTooLarge, "", 0, 1 << 30},
       "The level is too large: its map would need more than 256 MiB"},
      {{TLoadIssueKind::MapTooLarge, "big.MNI", 0, 1 << 30},
       "big.MNI is too large: its map would need more than 256 MiB"},
      {{TLoadIssueKind::CellWordMisaligned, "", 5, 0, 3}, "ERROR: Map element 5 is not 0 (mod 8)"},
      {{TLoadIssueKind::InfoRowOverlong, "", 0, 300}, "0"},
      {{TLoadIssueKind::InfoRowOverlong, "a/ACTRINFO.MNI", 12, 256}, "12"},
      {{TLoadIssueKind::InfoTooLarge},
       "The actor info is too large: its frames would need more than 256 MiB"},
      {{TLoadIssueKind::InfoTooLarge, "a/ACTRINFO.MNI"},
       "a/ACTRINFO.MNI is too large: its frames would need more than 256 MiB"},
      {{TLoadIssueKind::TileSheetUnreadable, "game/TILES.MNI"},
       "Error loading 'game/TILES.MNI' as pixmap!"},
      {{TLoadIssueKind::PlaceholderSheetTooLarge, "/p/objects.png", 0, 1 << 20},
       "'/p/objects.png' is larger than a placeholder sheet can be (1 MiB), so it is not read"},
      {{TLoadIssueKind::PlayerPictureMissing, "game/PLYRINFO.MNI"}, "error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IssueBoxText(c.issue), c.text);
    // The tool's wording is only required to exist for each of these kinds; the ToolIssueLines
    // tests compare some of it in full.
    EXPECT_FALSE(IssueWords(c.issue).empty()) << c.text;
  }
}

TEST(ShowIssues, OneBoxPerIssueInOrderUnderTheCaption) {
  TScriptedDialogs dialogs;
  ShowIssues(dialogs, "Title - A1.MNI",
             {{TLoadIssueKind::CellCountNotExact, "", 0, 1}, {TLoadIssueKind::MapWidthZero}});
  // These dialogs receive just the caption and the box text; the tool's words do not appear.
  EXPECT_EQ(dialogs.shown, (std::vector<TShownText>{
                               {"notify", "Title - A1.MNI", " has unexpected size of MapData:: 1"},
                               {"notify", "Title - A1.MNI", "Map width is 0"}}));
}

// Dialogs that show findings their own way get the tool's words and the file with each box.
TEST(ShowIssues, DialogsThatShowFindingsGetTheToolsWordsAndTheFile) {
  // Both ways of notifying are recorded under different names, so an issue sent through plain
  // Notify would show up as "notify" and fail the comparison.
  struct TFindings final : public TDialogs {
    void Notify(const std::string& caption, const std::string& text) override {
      seen.push_back({"notify", caption, text});
    }
    void NotifyIssue(const std::string& caption, const std::string& boxText,
                     const std::string& file, const std::string& words) override {
      // The three texts are joined with bars to fit the one text field. An issue without a file
      // leaves two bars side by side, as the map width does below.
      seen.push_back({"issue", caption, boxText + "|" + file + "|" + words});
    }
    bool Confirm(const std::string&, const std::string&) override { return false; }
    std::string RequestFile(const std::string&, const std::string&, const std::string&) override {
      return {};
    }
    std::vector<TShownText> seen;
  } dialogs;
  const TLoadIssue sheet{TLoadIssueKind::TileSheetUnreadable, "game/TILES.MNI"};
  const TLoadIssue width{TLoadIssueKind::MapWidthZero};
  ShowIssues(dialogs, "Title - A1.MNI", {sheet, width});
  EXPECT_EQ(
      dialogs.seen,
      (std::vector<TShownText>{
          {"issue", "Title - A1.MNI", IssueBoxText(sheet) + "|game/TILES.MNI|" + IssueWords(sheet)},
          {"issue", "Title - A1.MNI", IssueBoxText(width) + "||" + IssueWords(width)}}));
}

struct TRun {
  int status;
  std::string out, err;
};

// Runs a command inside the test process with both output streams captured. Each capture must be
// ended by fetching its text before the next one starts, so nothing may return between the start
// and the two fetches.
TRun RunCommand(int (*command)(const TToolContext&), const std::vector<std::string>& args,
                const std::string& programFolder) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = command({args, programFolder, {}});
  TRun run{status, ::testing::internal::GetCapturedStdout(), ""};
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

// The tool says what the loader found in its own lines, each naming the file, before the
// command goes on or gives up.
TEST(ToolIssueLines, LevelsNameTheirPathAndSayWhatIsWrong) {
  const TTempFolder temp;
  // 270 actors of 3 words make 810 words, but ODD.MNI declares 811. The loader takes 270 whole
  // actors and counts the word left over as a cell: 1 + 32764 = 32765, the number in the second
  // message.
  const std::vector<TVantorActorStruct> actors(270, TVantorActorStruct{1, 2, 3});
  std::vector<uint16_t> misaligned(kLevelCellWords, 0);
  // 3 is not a multiple of 8, and the index 5 counts from 0, as the expected line says.
  misaligned[5] = 3;
  // A wrong count of actor or cell words is reported and the level still loads, with status 0. A
  // misaligned cell or a width of 0 makes it unusable, which adds a closing line and gives status
  // 1.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int status;
    std::vector<std::string> lines;  // after "vantor-tool: <path>: "
  } cases[] = {
      {"ODD.MNI",
       WriteLevel(0, 0, 64, 811, actors, std::vector<uint16_t>(kLevelCellWords + 1, 0)),
       0,
       {"the actor list holds 811 words, not a multiple of 3; the words left over are read as "
        "cells",
        "the map holds 32765 cell words, not 32764"}},
      {"SHORT.MNI",
       WriteLevel(0, 0, 64, {}, std::vector<uint16_t>(100, 8)),
       0,
       {"the map holds 100 cell words, not 32764"}},
      {"BAD.MNI",
       WriteLevel(0, 0, 64, {}, misaligned),
       1,
       {"cell word 5 (from 0) is 0x0003, not a multiple of 8", "is not a usable level map"}},
      {"FLAT.MNI",
       WriteLevel(0, 0, 0, {}, std::vector<uint16_t>(kLevelCellWords, 0)),
       1,
       {"the map is 0 cells wide", "is not a usable level map"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.Write(c.name, c.bytes);
    const TRun run = RunCommand(CmdInfo, {path}, temp.Path());
    EXPECT_EQ(run.status, c.status);
    std::string expected;
    for (const std::string& line : c.lines)
      expected.append("vantor-tool: ").append(path).append(": ").append(line).append("\n");
    // The whole error output is compared, so a line too many, one missing or two exchanged would
    // fail.
    EXPECT_EQ(run.err, expected);
    // Info prints its report just for a level that loaded; a refused level leaves standard output
    // empty.
    EXPECT_EQ(run.out.empty(), c.status != 0);
  }
}

TEST(ToolIssueLines, GraphicsIssuesNameTheFileTheyAreAbout) {
  const TTempFolder temp;
  const std::string game = temp.Folder("game");
  // Row 1 of the actor info has 300 frames; there is no player info: two lines, each naming
  // the file as the command formed it.
  std::vector<std::vector<TVantorImageEntry>> rows(2);
  rows[0].assign(1, {1, 1, 0});
  // 300 frames are more than the 255 a row may have, while row 0 with its single frame gives no
  // message.
  rows[1].assign(300, {1, 1, 0});
  temp.Write("game/ACTRINFO.MNI", WriteActorInfo(rows));
  temp.Write("game/ACTORS.MNI", std::vector<uint8_t>(40, 0));
  const TRun run = RunCommand(CmdActors, {game, temp.File("out")}, temp.Path());
  // Neither finding stops the command: it reports both and still succeeds.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "vantor-tool: " + game +
                         "/ACTRINFO.MNI: row 1 has 300 frames, more than 255\n" +
                         "vantor-tool: " + game +
                         "/PLYRINFO.MNI: gives no player picture (row 0, frame 27, drawn from "
                         "PLAYERS.MNI beside it)\n");

  // A level whose folder has no tiles: the sheet's line, then the command's own.
  const std::string level =
      temp.Write("game/A1.MNI", WriteLevel(0, 0, 64, {}, std::vector<uint16_t>(kLevelCellWords)));
  // The level's cells are all 0 and of the right number, so the level itself gives no message.
  // What stops the render, with status 1, is the missing TILES.MNI: first the line about the
  // sheet, then the command's own about the level.
  const TRun render = RunCommand(CmdRender, {level, temp.File("a1.png")}, temp.Path());
  EXPECT_EQ(render.status, 1);
  EXPECT_EQ(render.err, "vantor-tool: " + game + "/TILES.MNI: cannot be read as a tile sheet\n" +
                            "vantor-tool: " + level +
                            ": the graphics of its folder could not be loaded\n");
}

}  // namespace
}  // namespace vantor
