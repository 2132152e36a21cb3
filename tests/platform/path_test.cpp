/*
 * Checks the path helpers in two groups. The first feeds tables of strings to the functions that
 * split, join and judge names, without touching the disk. The second creates files, links and
 * folders in a temporary folder and asks for their type, identity and location. Some of those
 * tests change the current folder of the whole process and must change it back, because relative
 * paths in later tests depend on it.
 */
#include "platform/path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

TEST(PathPieces, ExtensionFileAndFolder) {
  struct TCase {
    std::string path, ext, file, dir;
  };
  // Folders come back with forward slashes and without the separator before the name, except at a
  // root, where it has to stay: "C:\A1.MNI" gives "C:/" and "/A1.MNI" gives "/". The extension
  // keeps its case and is what follows the last dot, so "archive.tar.gz" gives "gz".
  const TCase cases[] = {
      {"A1.MNI", "MNI", "A1.MNI", ""},
      {"/games/vantor/A1.MNI", "MNI", "A1.MNI", "/games/vantor"},
      {"C:\\GAMES\\VANTOR\\x.vol", "vol", "x.vol", "C:/GAMES/VANTOR"},
      {"C:\\A1.MNI", "MNI", "A1.MNI", "C:/"},
      {"\\A1.MNI", "MNI", "A1.MNI", "/"},
      {"/A1.MNI", "MNI", "A1.MNI", "/"},
      {"levels\\sub/mixed.Stn", "Stn", "mixed.Stn", "levels/sub"},
      {"dir.d/noext", "", "noext", "dir.d"},
      {"archive.tar.gz", "gz", "archive.tar.gz", ""},
      {"trailingdot.", "", "trailingdot.", ""},
      {".hidden", "hidden", ".hidden", ""},
      {"folder/", "", "", "folder"},
      {"a//b.x", "x", "b.x", "a"},
      {"", "", "", ""},
  };
  for (const TCase& k : cases) {
    EXPECT_EQ(ExtractExt(k.path), k.ext) << k.path;
    EXPECT_EQ(ExtractFile(k.path), k.file) << k.path;
    EXPECT_EQ(ExtractDir(k.path), k.dir) << k.path;
  }
}

TEST(PathPieces, JoinPutsOneSeparatorBetweenFolderAndName) {
  EXPECT_EQ(JoinPath("", "A1.MNI"), "A1.MNI");
  EXPECT_EQ(JoinPath("game", "A1.MNI"), "game/A1.MNI");
  EXPECT_EQ(JoinPath("game/", "A1.MNI"), "game/A1.MNI");
  EXPECT_EQ(JoinPath("/", "A1.MNI"), "/A1.MNI");
  EXPECT_EQ(JoinPath("/start", "game/A1.MNI"), "/start/game/A1.MNI");
}

TEST(PathPieces, UpperCaseChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("x.vol"), "X.VOL");
  EXPECT_EQ(UpperCase("Stn"), "STN");
  // The backquote and the brace are the direct neighbours of a and z in ASCII, so they catch a
  // range that is one too wide. The two bytes above 0x7F must pass through unchanged.
  EXPECT_EQ(UpperCase("a-z_09{}`\xe9\xff"), "A-Z_09{}`\xe9\xff");
}

TEST(PathPieces, PlainFileNames) {
  struct TCase {
    std::string name;
    bool plain;
  };
  // Names made of dots alone are refused, yet "..x" is fine. Both kinds of slash, the colon and
  // control characters such as tab and 0x7F also make a name not plain, while a space does not.
  const TCase cases[] = {
      {"A1.MNI", true}, {"..x", true},     {"", false},        {".", false},
      {"..", false},    {"...", false},    {"a/b", false},     {"a\\b", false},
      {"C:x", false},   {"tab\tx", false}, {"del\x7f", false}, {"sp ace", true},
  };
  for (const TCase& k : cases) EXPECT_EQ(IsPlainFileName(k.name), k.plain) << k.name;
}

TEST(FileSystem, TypesOfPathsAndFolders) {
  const fixtures::TTempFolder dir;
  // All later paths are built on this one; with an empty path they would point outside the
  // temporary folder.
  ASSERT_FALSE(dir.Path().empty());
  const std::string file = dir.File("f.bin");
  ASSERT_TRUE(WriteWholeFile(file, std::vector<uint8_t>{1}));
  EXPECT_EQ(FileType(file), TFileType::File);
  EXPECT_EQ(FileType(dir.Path()), TFileType::Folder);
  EXPECT_EQ(FileType(dir.File("missing")), TFileType::None);
  EXPECT_EQ(FileType(""), TFileType::None);
  EXPECT_EQ(FileType("/dev/null"), TFileType::None);  // neither a file nor a folder

  // One file by any of its names: a link or a hard link to it is the same file; a copy is not.
  const std::string other = dir.File("g.bin");
  // The same single byte as in f.bin, so a comparison by content would wrongly call the two files
  // the same.
  ASSERT_TRUE(WriteWholeFile(other, std::vector<uint8_t>{1}));
  ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::link(file.c_str(), dir.File("hard").c_str()), 0);
  EXPECT_TRUE(IsSameFile(file, dir.Path() + "/./f.bin"));
  EXPECT_TRUE(IsSameFile(file, dir.File("link")));
  EXPECT_TRUE(IsSameFile(dir.File("hard"), file));
  EXPECT_FALSE(IsSameFile(file, other));
  EXPECT_FALSE(IsSameFile(file, dir.File("missing")));

  // Nested folders are made in one call; an existing one is fine.
  const std::string nested = dir.File("a/b/c");
  EXPECT_TRUE(CreateDir(nested));
  EXPECT_EQ(FileType(nested), TFileType::Folder);
  EXPECT_TRUE(CreateDir(nested));
  // A folder cannot be made below something that is a file.
  EXPECT_FALSE(CreateDir(file + "/below"));

  const std::string before = CurrentDir();
  ASSERT_TRUE(ChangeDir(nested));
  // Three steps up from a/b/c is the temporary folder, so finding f.bin there proves that the
  // current folder really changed.
  EXPECT_EQ(FileType("../../../f.bin"), TFileType::File);
  EXPECT_TRUE(ChangeDir(before));
  EXPECT_FALSE(ChangeDir(""));
  // The refused change to an empty path must leave the current folder as it was.
  EXPECT_EQ(CurrentDir(), before);
}

TEST(FileSystem, GameFilesAreFoundInAnyCaseExactNameFirst) {
  const fixtures::TTempFolder dir;
  const std::string game = dir.Folder("game");
  // The list holds names that differ in case alone, so this test needs a file system that tells
  // case apart.
  for (const char* name : {"tiles.mni", "Fonts.Mni", "FONTS.mni", "ACTORS.MNI", "actors.mni",
                           "players.mni.bak", "Sub"}) {
    ASSERT_TRUE(WriteWholeFile(game + "/" + name, std::vector<uint8_t>{1}));
  }
  dir.Folder("game/masktile.mni");  // a folder has a name too
  struct TCase {
    std::string asked, found;
  };
  // Byte order puts "FONTS.mni" before "Fonts.Mni", because capital O (0x4F) is below small o
  // (0x6F). "players.mni.bak" is no match for "PLAYERS.MNI": the whole name has to agree. An
  // unmatched path comes back as asked, so the result alone does not tell whether the file exists.
  const std::vector<TCase> cases = {
      {game + "/TILES.MNI", game + "/tiles.mni"},
      {game + "/FONTS.MNI", game + "/FONTS.mni"},    // of two, the first in byte order
      {game + "/ACTORS.MNI", game + "/ACTORS.MNI"},  // the exact name first
      {game + "/actors.mni", game + "/actors.mni"},
      {game + "/MASKTILE.MNI", game + "/masktile.mni"},
      {game + "/PLAYERS.MNI", game + "/PLAYERS.MNI"},  // nothing else: the path as asked
      {game + "//TILES.MNI", game + "/tiles.mni"},
      {dir.File("GAME/TILES.MNI"), dir.File("GAME/TILES.MNI")},  // folders keep their case
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FindIgnoringCase(c.asked), c.found) << c.asked;
  // A bare name is looked for in the current folder.
  const std::string before = CurrentDir();
  ASSERT_TRUE(ChangeDir(game));
  // The result is bare as well, with no folder put in front.
  EXPECT_EQ(FindIgnoringCase("TILES.MNI"), "tiles.mni");
  EXPECT_TRUE(ChangeDir(before));
}

TEST(FileSystem, ProgramFolderHoldsTheTestExecutable) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(FileType(folder), TFileType::Folder);
  // This ties the test to the executable's name: renaming the test program means changing it here
  // too.
  EXPECT_EQ(FileType(folder + "/test_platform"), TFileType::File);
}

TEST(FileSystem, ProgramDataIsBesideTheExecutableElseInTheInstalledDataFolder) {
  fixtures::TTempFolder temp;
  const std::string bin = temp.Folder("usr/bin");
  // The data folder is named without "." or ".." steps, outside the program folder.
  const std::string data = InstalledDataFolder(bin);
  EXPECT_EQ(data.find("/."), std::string::npos) << data;
  // rfind with position 0 returns 0 exactly when data begins with the program folder.
  EXPECT_NE(data.rfind(bin + "/", 0), 0u) << data;
  EXPECT_EQ(InstalledDataFolder(bin + "/"), data);
  EXPECT_EQ(InstalledDataFolder(""), "");
  // Folder takes a name relative to the temporary folder, so that path and the slash after it are
  // cut off first.
  temp.Folder(data.substr(temp.Path().size() + 1));

  struct TCase {
    const char* name;
    bool beside, installed;
    std::string found;
  };
  // Each row has a file name of its own, so files made for one row cannot answer for another. With
  // both present the one beside the program wins; with neither, the answer is still the path
  // beside the program.
  const TCase cases[] = {
      {"both.png", true, true, bin + "/both.png"},
      {"beside.png", true, false, bin + "/beside.png"},
      {"installed.png", false, true, data + "/installed.png"},
      {"none.png", false, false, bin + "/none.png"},
  };
  for (const TCase& c : cases) {
    if (c.beside) temp.Write(std::string("usr/bin/") + c.name, {1});
    if (c.installed) {
      ASSERT_TRUE(WriteWholeFile(data + "/" + c.name, std::vector<uint8_t>{2}));
    }
    EXPECT_EQ(FindProgramData(bin, c.name), c.found) << c.name;
  }
  // A folder of that name is not the file; without a program folder the name stays relative.
  temp.Folder("usr/bin/folder.png");
  ASSERT_TRUE(WriteWholeFile(data + "/folder.png", std::vector<uint8_t>{2}));
  EXPECT_EQ(FindProgramData(bin, "folder.png"), data + "/folder.png");
  EXPECT_EQ(FindProgramData("", "objects.png"), "objects.png");
}

}  // namespace
}  // namespace vantor
