/*
 * Runs archive extraction against real folders and checks three things: the dialogs shown, the
 * files left on disk and, in one test, the returned outcome. A test writes an archive into a
 * temporary folder, scripts the answer to the confirmation, makes a folder current and calls
 * ExtractArchive. The folder passed as the last argument appears in the question, while the files
 * land in the current folder, so the current folder has to be set before the call. The dialogs
 * object records each box in order, which lets a test prove that a box did not appear.
 */
#include "app/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/archive.h"
#include "platform/path.h"
#include "support/scripted_input.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::TCurrentFolder;
using fixtures::TTempFolder;
using Names = std::set<std::string>;

// The caption the viewer gives the boxes while it shows a level.
constexpr const char* kCaption = "VANTOR Level Viewer v1.1 - A1.MNI";

// ExtractArchive asks once, then writes into the current folder.
class ExtractArchiveTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test extracts without its target
  // folder.
  void SetUp() override { ASSERT_TRUE(CreateDir(work_)); }

  // Must stay declared before work_, whose initialiser calls temp_.File; members are initialised
  // in declaration order.
  TTempFolder temp_;
  std::string work_ = temp_.File("program");
};

TEST_F(ExtractArchiveTest, AsksOnceAndWritesIntoTheCurrentFolderOnOk) {
  const std::string path =
      temp_.Write("LEVELS.STN", WriteArchive({{"A1.MNI", {1, 2}}, {"A2.MNI", {3}}}, 5));
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  {
    TCurrentFolder current(work_);
    // The folder argument deliberately differs from the current folder: C:/TOOLS turns up in the
    // question, yet the files are found in work_.
    ExtractArchive(path, dialogs, "VANTOR Level Viewer v1.1", "C:/TOOLS");
  }
  // Comparing the whole list also proves that a complete extraction shows no second box.
  EXPECT_EQ(dialogs.shown,
            (std::vector<TShownText>{{"confirm", "VANTOR Level Viewer v1.1",
                                      "Extract all files from LEVELS.STN to folder C:/TOOLS?"}}));
  EXPECT_EQ(FolderNames(work_), (Names{"A1.MNI", "A2.MNI"}));
  EXPECT_EQ(FileBytes(work_ + "/A1.MNI"), (std::vector<uint8_t>{1, 2}));
}

TEST_F(ExtractArchiveTest, TheConfirmationNamesOnlyTheFileNamePart) {
  // A backslash is a separator in the path of the archive as well.
  const std::string name = "C:\\GAME\\LEVELS.STN";
  // On a POSIX file system the backslashes are ordinary characters, so this creates one file with
  // the whole string as its name. The relative name then needs temp_ as the current folder.
  temp_.Write(name, WriteArchive({}, 0));
  TScriptedDialogs dialogs;
  {
    TCurrentFolder current(temp_.Path());
    ExtractArchive(name, dialogs, kCaption, "/opt/vantor");
  }
  // Fatal, because the next line indexes the list and would read past its end if no box was shown.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Extract all files from LEVELS.STN to folder /opt/vantor?");
}

TEST_F(ExtractArchiveTest, CancelWritesNothing) {
  const std::string path = temp_.Write("X.VOL", WriteArchive({{"A1.MNI", {1}}}, 1));
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {false};
  {
    TCurrentFolder current(work_);
    ExtractArchive(path, dialogs, kCaption, work_);
  }
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "confirm");
  EXPECT_TRUE(FolderNames(work_).empty());
}

TEST_F(ExtractArchiveTest, EntriesThatCouldNotBeWrittenAreReportedOnce) {
  // Of the four entries OK is written, ../UP and a:b are counted as failures, and the entry with
  // the empty name is neither written nor counted, which gives 2 in the message.
  const std::string path =
      temp_.Write("X.VOL", WriteArchive({{"OK", {1}}, {"../UP", {2}}, {"a:b", {3}}, {"", {}}}, 4));
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  {
    TCurrentFolder current(work_);
    ExtractArchive(path, dialogs, kCaption, work_);
  }
  EXPECT_EQ(dialogs.Notifications(),
            std::vector<std::string>{"2 files could not be written, the first: ../UP"});
  // Both boxes carry the caption they were given.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].caption, kCaption);
  EXPECT_EQ(dialogs.shown[1].caption, kCaption);
  EXPECT_EQ(FolderNames(work_), Names{"OK"});
  // From work_, ../UP would land in this parent folder, so its listing shows that nothing was
  // written outside the target.
  EXPECT_EQ(FolderNames(temp_.Path()), (Names{"program", "X.VOL"}));
}

TEST_F(ExtractArchiveTest, FilesThatCannotBeCreatedPointToTheToolForAnotherFolder) {
  // A folder in the way stands for a folder without the right to write (which root has).
  const std::string path =
      temp_.Write("X.STN", WriteArchive({{"A1.MNI", {1}}, {"A2.MNI", {2}}, {"../UP", {3}}}, 3));
  // With a folder of that name present, the file A1.MNI cannot be created. It and ../UP make the
  // count of 2, and A2.MNI is still written after the first failure.
  ASSERT_TRUE(CreateDir(work_ + "/A1.MNI"));
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  {
    TCurrentFolder current(work_);
    ExtractArchive(path, dialogs, kCaption, work_);
  }
  // The second line of the message, with the archive's full path, appears here because a file
  // could not be created; when names alone were at fault, the message had no such hint.
  EXPECT_EQ(dialogs.Notifications(),
            std::vector<std::string>{"2 files could not be written, the first: A1.MNI\n"
                                     "To extract into another folder: vantor-tool extract " +
                                     path + " DIR"});
  EXPECT_EQ(FileBytes(work_ + "/A2.MNI"), std::vector<uint8_t>{2});
}

TEST_F(ExtractArchiveTest, TheProgramsOwnFilesAreNeverReplaced) {
  // The program's folder: its tool, its data, and a link to a file outside it.
  const std::vector<uint8_t> program = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
  ASSERT_TRUE(WriteWholeFile(work_ + "/vantor-tool", program));
  ASSERT_EQ(::chmod((work_ + "/vantor-tool").c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(work_ + "/objects.png", std::vector<uint8_t>{1}));
  const std::string victim = temp_.Write("victim", {'v'});
  ASSERT_EQ(::symlink(victim.c_str(), (work_ + "/A3.MNI").c_str()), 0);
  // OBJECTS.PNG differs from the existing file in case, and icon.png is not in the folder at all,
  // yet both are held back: the protection goes by name, ignoring case, and not by what exists.
  // A1.MNI and A3.MNI are extracted.
  const std::string path = temp_.Write("X.STN", WriteArchive({{"vantor-tool", {'e', 'c', 'h', 'o'}},
                                                              {"OBJECTS.PNG", {2}},
                                                              {"icon.png", {3}},
                                                              {"A1.MNI", {4}},
                                                              {"A3.MNI", {5}}},
                                                             5));
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  TExtractOutcome outcome;
  {
    TCurrentFolder current(work_);
    outcome = ExtractArchive(path, dialogs, kCaption, work_);
  }
  // Skipped entries do not change the outcome.
  EXPECT_EQ(outcome, TExtractOutcome::Extracted);
  EXPECT_EQ(dialogs.Notifications(),
            std::vector<std::string>{"3 files were not extracted because they would replace "
                                     "files of this program: vantor-tool, OBJECTS.PNG, icon.png"});
  EXPECT_EQ(FileBytes(work_ + "/vantor-tool"), program);
  EXPECT_EQ(std::filesystem::status(work_ + "/vantor-tool").permissions(),
            std::filesystem::perms(0755));
  EXPECT_EQ(FileBytes(work_ + "/objects.png"), std::vector<uint8_t>{1});
  EXPECT_EQ(FolderNames(work_), (Names{"vantor-tool", "objects.png", "A1.MNI", "A3.MNI"}));
  // The link is replaced by the entry; what it pointed at is not written.
  EXPECT_EQ(FileBytes(victim), std::vector<uint8_t>{'v'});
  // symlink_status does not follow links; plain status would report a regular file even if the
  // link to victim were still there.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(work_ + "/A3.MNI")));
  EXPECT_EQ(FileBytes(work_ + "/A3.MNI"), std::vector<uint8_t>{5});
}

TEST_F(ExtractArchiveTest, AnArchiveThatCannotBeOpenedShowsNothing) {
  TScriptedDialogs dialogs;
  // The answer is yes, so an empty list of boxes means the call gave up before asking, not that it
  // was declined.
  dialogs.confirmAnswers = {true};
  {
    TCurrentFolder current(work_);
    ExtractArchive(temp_.File("NONE.STN"), dialogs, kCaption, work_);
    ExtractArchive(work_, dialogs, kCaption, work_);  // a folder
  }
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(FolderNames(work_).empty());
}

TEST_F(ExtractArchiveTest, AnArchiveShorterThanOneEntryStillAsks) {
  // Three bytes do not fill an entry, but the input is not rejected.
  const std::string path = temp_.Write("SHORT.STN", {'A', 'B', 'C'});
  TScriptedDialogs dialogs;
  dialogs.confirmAnswers = {true};
  {
    TCurrentFolder current(work_);
    ExtractArchive(path, dialogs, kCaption, work_);
  }
  // One box means that no failure notice followed the question.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "confirm");
  // The name "ABC" reads with offset 0 and size 0: an empty file.
  EXPECT_EQ(FolderNames(work_), Names{"ABC"});
}

}  // namespace
}  // namespace vantor
