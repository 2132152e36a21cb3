/*
 * Checks how a name or path is turned into the bytes of a loose file or of an archive entry. Tests
 * lay out a small folder in a TTempFolder and compare what the lookups open. OpenGameFile searches
 * on through the folder and its archives, whereas OpenGamePath takes a typed path literally, and
 * GamePathProblem explains why such a path fails. ListGameNames must agree with the search order,
 * showing a name from the source that the lookup would take.
 */
#include "formats/game_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_archive.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::GameArchive;
using fixtures::TGameEntry;
using fixtures::TTempFolder;

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Everything `stream` holds from its start; "(none)" for no stream.
std::string Contents(TStream* stream) {
  if (!stream) return "(none)";
  std::vector<uint8_t> bytes;
  stream->Seek(0);
  stream->ReadBytes(bytes, stream->Size());
  return std::string(bytes.begin(), bytes.end());
}

// With `entries` empty the file is written from `text`, so an archive without entries cannot be
// described this way.
struct TFolderFile {
  std::string name;  // a loose file, or an archive when `entries` is not empty
  std::string text;
  std::vector<TGameEntry> entries = {};
};

void MakeFolder(const TTempFolder& temp, const std::vector<TFolderFile>& files) {
  for (const TFolderFile& file : files) {
    temp.Write(file.name, file.entries.empty() ? Text(file.text) : GameArchive(file.entries));
  }
}

// The order is the exact loose name, a loose name in another case, the STN archives, then the VOL
// archives. Archives of one kind go by name ignoring case, and the first matching entry wins. A
// path through an archive tries that archive's own entries before this search of its folder.
TEST(GameFolder, ANameResolvesToTheLooseFileThenToTheFoldersArchivesInTheirOrder) {
  struct TCase {
    const char* what;
    std::vector<TFolderFile> files;
    std::string name;   // looked up in the folder, or through an archive ("GAME.STN/X")
    std::string found;  // the bytes the lookup opens
  };
  // Some rows are built so that a simpler order would fail: Z.STN must beat A.VOL, and a.stn must
  // beat B.STN although 'B' sorts before 'a' in byte order. Tiles.mni and TILES.MNI are two files
  // only where the file system tells case apart.
  const TCase cases[] = {
      {"the loose file before an archive's entry",
       {{"TILES.MNI", "loose"}, {"GAME.STN", "", {{"TILES.MNI", Text("archive")}}}},
       "TILES.MNI",
       "loose"},
      {"a loose file of the name in another case before an archive's entry",
       {{"tiles.mni", "loose"}, {"GAME.STN", "", {{"TILES.MNI", Text("archive")}}}},
       "TILES.MNI",
       "loose"},
      {"the exact loose name before one in another case",
       {{"Tiles.mni", "other case"}, {"TILES.MNI", "exact"}},
       "TILES.MNI",
       "exact"},
      {"an entry in any case when no loose file has the name",
       {{"A1.MNI", "level"}, {"GAME.VOL", "", {{"tiles.mni", Text("archive")}}}},
       "Tiles.MNI",
       "archive"},
      {"STN archives before VOL archives",
       {{"A.VOL", "", {{"X.MNI", Text("vol")}}}, {"Z.STN", "", {{"X.MNI", Text("stn")}}}},
       "X.MNI",
       "stn"},
      {"archives in name order ignoring case, not in byte order",
       {{"B.STN", "", {{"X.MNI", Text("B")}}}, {"a.stn", "", {{"X.MNI", Text("a")}}}},
       "X.MNI",
       "a"},
      {"an archive's first entry of the name",
       {{"GAME.STN", "", {{"X.MNI", Text("first")}, {"x.mni", Text("second")}}}},
       "X.MNI",
       "first"},
      {"a file that is no archive is passed over",
       {{"A.VOL", "not an archive at all"}, {"B.VOL", "", {{"X.MNI", Text("B")}}}},
       "X.MNI",
       "B"},
      {"nothing when no source has the name",
       {{"A1.MNI", "level"}, {"GAME.STN", "", {{"A2.MNI", Text("level")}}}},
       "TILES.MNI",
       "(none)"},
      {"inside an archive, its own entry before the loose file",
       {{"TILES.MNI", "loose"}, {"GAME.STN", "", {{"TILES.MNI", Text("own")}}}},
       "GAME.STN/TILES.MNI",
       "own"},
      {"inside an archive, then the archive's folder: a loose file",
       {{"tiles.mni", "loose"}, {"GAME.STN", "", {{"A1.MNI", Text("level")}}}},
       "GAME.STN/TILES.MNI",
       "loose"},
      {"inside an archive, then the archive's folder: another archive",
       {{"GAME.STN", "", {{"A1.MNI", Text("level")}}},
        {"GAME.VOL", "", {{"TILES.MNI", Text("vol")}}}},
       "GAME.STN/TILES.MNI",
       "vol"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps earlier files out of the search. The stream is declared
    // later and so is destroyed first, before its folder object.
    TTempFolder temp;
    MakeFolder(temp, c.files);
    const TStreamPtr stream = OpenGameFile(temp.File(c.name));
    EXPECT_EQ(Contents(stream.get()), c.found);
  }
}

TEST(GameFolder, APathPassesThroughAnArchiveOnlyWhereAFileWithAnArchiveExtensionIs) {
  TTempFolder temp;
  temp.Folder("game");
  temp.Write("game/GAME.stn", GameArchive({{"A1.MNI", Text("level one")}}));
  temp.Write("game/DATA.DAT", GameArchive({{"A1.MNI", Text("level one")}}));
  temp.Folder("game/FOLDER.VOL");
  temp.Write("game/FOLDER.VOL/A1.MNI", Text("loose in a folder"));

  const std::optional<TArchivePath> split = SplitArchivePath(temp.File("game/GAME.stn/a1.mni"));
  ASSERT_TRUE(split);
  EXPECT_EQ(split->archive, temp.File("game/GAME.stn"));
  // The entry keeps the case in which it was typed, although the directory says A1.MNI.
  EXPECT_EQ(split->entry, "a1.mni");
  EXPECT_EQ(Contents(OpenGamePath(temp.File("game/GAME.stn/a1.mni")).get()), "level one");

  EXPECT_FALSE(SplitArchivePath(temp.File("game/DATA.DAT/A1.MNI")));
  EXPECT_EQ(OpenGamePath(temp.File("game/DATA.DAT/A1.MNI")), nullptr);
  EXPECT_FALSE(SplitArchivePath(temp.File("game/FOLDER.VOL/A1.MNI")));
  EXPECT_EQ(Contents(OpenGamePath(temp.File("game/FOLDER.VOL/A1.MNI")).get()), "loose in a folder");
  EXPECT_EQ(GameFileHost(temp.File("game/GAME.stn/A1.MNI")), temp.File("game/GAME.stn"));

  // A typed path names its entry only: no fallback to the folder's other files.
  EXPECT_EQ(OpenGamePath(temp.File("game/GAME.stn/DATA.DAT")), nullptr);
}

// NONE.STN does not exist, so the path is not split there and reads as a plain missing file.
// A1.MNI exists inside GAME.STN, but a typed path does not look there. IsGameFile must be true
// exactly when the problem text is empty.
TEST(GameFolder, WhatIsWrongWithAPathSaysWhichPartIsMissing) {
  TTempFolder temp;
  temp.Write("GAME.STN", GameArchive({{"A1.MNI", Text("level")}}));
  temp.Write("JUNK.VOL", Text("no directory here"));
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {temp.File("GAME.STN/A1.MNI"), ""},
      {temp.File("GAME.STN/A2.MNI"), "no such entry in " + temp.File("GAME.STN")},
      {temp.File("JUNK.VOL/A1.MNI"), temp.File("JUNK.VOL") + " is not an archive"},
      {temp.File("NONE.STN/A1.MNI"), "no such file"},
      {temp.File("A1.MNI"), "no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GamePathProblem(c.path), c.problem);
    EXPECT_EQ(IsGameFile(c.path), c.problem.empty());
  }
}

TEST(GameFolder, AnEntryReadsAsAStreamOfItsOwnBytes) {
  TTempFolder temp;
  temp.Write("G.VOL", GameArchive({{"A.MNI", Text("abcdef")}, {"B.MNI", Text("wxyz")}}, 3));

  const TStreamPtr a = OpenGamePath(temp.File("G.VOL/A.MNI"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Size(), 6);
  EXPECT_EQ(a->Seek(2), 2);
  EXPECT_EQ(a->ReadString(3), "cde");
  // Seeking past the end stops at the entry's size, 6, and returns the position reached.
  EXPECT_EQ(a->Seek(100), 6);
  EXPECT_TRUE(a->Eof());
  char byte = 'x';
  EXPECT_EQ(a->Read(&byte, 1), 0);
  // A typed read past the end gives zeros, not the next entry's bytes.
  a->Seek(5);
  EXPECT_EQ(a->ReadString(3), std::string("f\0\0", 3));
  EXPECT_EQ(Contents(OpenGamePath(temp.File("G.VOL/b.mni")).get()), "wxyz");
}

// The loose a1.mni hides the A1.MNI of GAME.STN, whose TILES.MNI in turn hides the tiles.mni of
// GAME.VOL. The archives are listed as loose files too, with "." as source. Sorting ignores case;
// in byte order a1.mni would come last.
TEST(GameFolder, AListingHasEveryNameOnceFromTheSourceTheLookupTakesItFrom) {
  TTempFolder temp;
  MakeFolder(temp,
             {{"a1.mni", "loose!"},
              {"GAME.STN", "", {{"A1.MNI", Text("hidden")}, {"TILES.MNI", Text("stn")}}},
              {"GAME.VOL",
               "",
               {{"tiles.mni", Text("hidden")}, {"Z.MNI", Text("vol")}, {"B.MNI", Text("b")}}}});
  std::vector<TGameListing> names;
  std::string problem;
  ASSERT_TRUE(ListGameNames(temp.Path(), names, problem)) << problem;
  std::vector<std::string> lines;
  lines.reserve(names.size());
  for (const TGameListing& n : names) {
    lines.push_back(n.name + " " + std::to_string(n.size) + " " + n.source);
  }
  // The archive sizes come from building the same archives again, so the test does not depend on
  // their slot count.
  const int stn = static_cast<int>(
      GameArchive({{"A1.MNI", Text("hidden")}, {"TILES.MNI", Text("stn")}}).size());
  const int vol = static_cast<int>(
      GameArchive({{"tiles.mni", Text("hidden")}, {"Z.MNI", Text("vol")}, {"B.MNI", Text("b")}})
          .size());
  EXPECT_EQ(lines, (std::vector<std::string>{"a1.mni 6 .", "B.MNI 1 GAME.VOL",
                                             "GAME.STN " + std::to_string(stn) + " .",
                                             "GAME.VOL " + std::to_string(vol) + " .",
                                             "TILES.MNI 3 GAME.STN", "Z.MNI 3 GAME.VOL"}));

  // An archive lists its own entries, the first of a name only.
  ASSERT_TRUE(ListGameNames(temp.File("GAME.VOL"), names, problem)) << problem;
  lines.clear();
  for (const TGameListing& n : names) lines.push_back(n.name + " " + n.source);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"B.MNI GAME.VOL", "tiles.mni GAME.VOL", "Z.MNI GAME.VOL"}));

  EXPECT_FALSE(ListGameNames(temp.File("a1.mni"), names, problem));
  EXPECT_EQ(problem, "is neither a folder nor an archive");
  EXPECT_FALSE(ListGameNames(temp.File("none"), names, problem));
  EXPECT_EQ(problem, "no such folder");
}

}  // namespace
}  // namespace vantor
