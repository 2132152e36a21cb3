/*
 * Runs OpenWhileRunning against real files in a temporary folder, with scripted dialogs in place
 * of a user. The fixture first puts one level on show; each test then opens another path and
 * checks the outcome, the dialogs that appeared and whether the shown level was replaced. The rule
 * throughout is that the shown level, its graphics and its path change together on success and
 * stay untouched on failure or when an archive is opened.
 */
#include "app/open_level.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/viewer_start.h"
#include "formats/level_map.h"
#include "graphics/placeholder_sheet.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/scripted_input.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::TTempFolder;

// A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a loaded
// level and its graphics.
class OpenLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The same game is written to two folders, so a level can be opened from another folder with
    // nothing else different.
    ASSERT_TRUE(WriteDemoGame(temp_.File("game"), error)) << error;
    ASSERT_TRUE(WriteDemoGame(temp_.File("other"), error)) << error;
    // Loading the graphics takes this sheet as well as the level's folder, so it must be on disk
    // before the first level is loaded.
    const TPixmapPtr sheet = BuildPlaceholderSheet();
    ASSERT_TRUE(sheet && SavePng(*sheet, objects_));
    temp_.Folder("program");
    // The level shown before each case.
    const std::string a1 = temp_.File("game/A1.MNI");
    // Filled in directly and not through OpenWhileRunning, so the starting state does not depend
    // on the function being tested.
    shown_.path = a1;
    shown_.graphicsFolder = GraphicsFolder(a1);
    shown_.level = LoadMap(a1).value;
    shown_.graphics = LoadLevelGraphics(shown_.graphicsFolder, objects_).value;
    ASSERT_TRUE(shown_.level && shown_.graphics);
  }
  // The caption the viewer shows: that of the level shown.
  std::string Caption() const { return LevelCaption(shown_.path); }

  TOpenOutcome Open(const std::string& path) {
    return OpenWhileRunning(path, shown_, dialogs_, temp_.File("program"), objects_);
  }

  // Must stay declared before objects_, whose initializer asks it for a path.
  TTempFolder temp_;
  std::string objects_ = temp_.File("objects.png");
  TShownLevel shown_;
  TScriptedDialogs dialogs_;
};

TEST_F(OpenLevelTest, ALevelOfTheSameFolderKeepsTheGraphicsAnotherFolderReloadsThem) {
  // Comparing addresses tells graphics that were kept from equal ones loaded again.
  const TLevelGraphics* before = shown_.graphics.get();
  const std::string a2 = temp_.File("game/A2.MNI");
  EXPECT_EQ(Open(a2), TOpenOutcome::Opened);
  EXPECT_EQ(shown_.path, a2);
  EXPECT_EQ(shown_.graphics.get(), before);
  EXPECT_EQ(Caption(), "VANTOR Level Viewer v1.1 - A2.MNI");
  EXPECT_TRUE(dialogs_.shown.empty());

  const std::string other = temp_.File("other/A3.MNI");
  EXPECT_EQ(Open(other), TOpenOutcome::Opened);
  EXPECT_NE(shown_.graphics.get(), before);
  EXPECT_EQ(shown_.graphicsFolder, GraphicsFolder(other));
  EXPECT_EQ(Caption(), "VANTOR Level Viewer v1.1 - A3.MNI");
}

TEST_F(OpenLevelTest, WhatDoesNotLoadShowsItsMessagesAndTheLevelStays) {
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  // Cell words must be multiples of 8; a 3 at index 5 breaks that, and the message names the
  // index.
  cells[5] = 3;
  const std::string bad = temp_.Write("game/BAD.MNI", WriteLevel(0, 0, 64, {}, cells));
  // The level in this folder is valid, so opening it gets as far as the graphics and fails there.
  temp_.Folder("bare");
  const std::string bare =
      temp_.Write("bare/A1.MNI", WriteLevel(0, 0, 64, {}, std::vector<uint16_t>(kLevelCellWords)));
  const std::string missing = temp_.File("game/NONE.MNI");
  const std::string missingArchive = temp_.File("game/NONE.VOL");
  const std::string caption = "VANTOR Level Viewer v1.1 - A1.MNI";
  struct TCase {
    std::string path;
    std::vector<TShownText> shown;
  };
  // The caption shows how far the opening got: a file that was read is reported under its own
  // name, while a path that could not be read at all is reported under the level still on show.
  const TCase cases[] = {
      {bad,
       {{"notify", "VANTOR Level Viewer v1.1 - BAD.MNI", "ERROR: Map element 5 is not 0 (mod 8)"}}},
      // The tile sheets of the level's folder are missing: the level is not shown.
      {bare,
       {{"notify", "VANTOR Level Viewer v1.1 - A1.MNI",
         "Error loading '" + GraphicsFolder(bare) + "TILES.MNI' as pixmap!"}}},
      {missing, {{"notify", caption, missing + ": no such file"}}},
      {temp_.Path(), {{"notify", caption, temp_.Path() + ": is a folder, not a file"}}},
      // An archive that cannot be read is no question to the user.
      {missingArchive, {{"notify", caption, missingArchive + ": no such file"}}},
  };
  // The pointers must be the same after every failure: an equal level loaded again would not pass.
  const TVantorMap* level = shown_.level.get();
  const TLevelGraphics* graphics = shown_.graphics.get();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    // The dialogs add up over calls, so they are cleared to compare one case at a time.
    dialogs_.shown.clear();
    EXPECT_EQ(Open(c.path), TOpenOutcome::Failed);
    EXPECT_EQ(dialogs_.shown, c.shown);
    EXPECT_EQ(shown_.level.get(), level);
    EXPECT_EQ(shown_.graphics.get(), graphics);
    EXPECT_EQ(shown_.path, temp_.File("game/A1.MNI"));
    EXPECT_EQ(Caption(), caption);
  }

  // A level that loads with a message is shown after it.
  dialogs_.shown.clear();
  // A single cell word in place of kLevelCellWords. The 8 passes the multiple-of-8 check, so the
  // size is the one thing to report, and it does not stop the level from opening.
  const std::string shortLevel = temp_.Write("game/SHORT.MNI", WriteLevel(0, 0, 64, {}, {8}));
  EXPECT_EQ(Open(shortLevel), TOpenOutcome::Opened);
  EXPECT_EQ(dialogs_.Notifications(),
            std::vector<std::string>{" has unexpected size of MapData:: 1"});
  EXPECT_EQ(dialogs_.shown[0].caption, "VANTOR Level Viewer v1.1 - SHORT.MNI");
}

TEST_F(OpenLevelTest, AnArchiveIsConfirmedAndExtractedAndTheLevelStays) {
  const TVantorMap* level = shown_.level.get();
  // The viewer's current folder is its program's, where archives are extracted.
  const fixtures::TCurrentFolder program(temp_.File("program"));
  // The answer is queued before the call because the question is asked and answered inside Open.
  dialogs_.confirmAnswers = {true};
  EXPECT_EQ(Open(temp_.File("game/DEMO.VOL")), TOpenOutcome::Archive);
  // Stops the test here if no dialog appeared, since the next lines index the first one. More
  // dialogs may follow it.
  ASSERT_GE(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].kind, "confirm");
  EXPECT_EQ(dialogs_.shown[0].caption, "VANTOR Level Viewer v1.1 - A1.MNI");
  // The archive lies in the game folder, but its files land in the current folder.
  EXPECT_EQ(FileType(temp_.File("program/A1.MNI")), TFileType::File);
  EXPECT_EQ(shown_.level.get(), level);

  dialogs_.shown.clear();
  EXPECT_EQ(Open(""), TOpenOutcome::Nothing);
  EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace vantor
