// The tool on a game folder whose files are in archives: every command that reads a level or
// the game's files reads it through an archive as from a folder, ls lists what the folder
// resolves, the archive commands write archives, and tmx import puts a level into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/tool.h"
#include "platform/path.h"
#include "support/game_archive.h"
#include "support/temp_folder.h"
#include "tool_run.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::GameArchive;
using fixtures::Tool;
using fixtures::TRun;
using fixtures::TTempFolder;

// Every text file and picture below `folder`, by its path relative to it, with its bytes.
std::vector<std::pair<std::string, Bytes>> FolderContents(const std::string& folder) {
  // FolderNames gives a sorted set, so two folders with the same contents give lists that compare
  // equal element by element. A sub-folder counts only through its files: an empty one adds
  // nothing to the list.
  std::vector<std::pair<std::string, Bytes>> files;
  for (const std::string& name : FolderNames(folder)) {
    const std::string path = JoinPath(folder, name);
    // The inner call returns paths relative to the sub-folder, so its name is put back in front:
    // "b.png" found in "a" becomes "a/b.png". The top folder's own path never gets into the list,
    // which lets outputs in different folders be compared.
    if (FileType(path) == TFileType::Folder) {
      for (auto& [inner, bytes] : FolderContents(path))
        files.emplace_back(JoinPath(name, inner), bytes);
    } else {
      files.emplace_back(name, FileBytes(path));
    }
  }
  return files;
}

// The demo game loose in "loose", and the same files in "packed/GAME.STN" (the levels) and
// "packed/GRAPHICS.VOL" (the rest), with no loose game file beside them.
class GameFolderTool : public ::testing::Test {
 protected:
  // The steps depend on each other: the loose game is the source of both archives, and "packed"
  // must exist before the tool writes into it. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteDemoGame(loose_, error)) << error;
    temp_.Folder("packed");
    std::vector<std::string> levels;
    std::vector<std::string> graphics;
    // An A followed by a digit marks a level: A1.MNI goes to GAME.STN, while ACTORS.MNI, with C in
    // second place, goes to GRAPHICS.VOL. Files with another extension are left out of both
    // archives.
    for (const std::string& name : FolderNames(loose_)) {
      if (UpperCase(ExtractExt(name)) != "MNI") continue;
      (name[0] == 'A' && name[1] >= '0' && name[1] <= '9' ? levels : graphics)
          .push_back(loose_ + "/" + name);
    }
    ASSERT_EQ(levels.size(), 3u);
    // The command words go in front of the collected paths, so that each vector becomes a complete
    // argument list for the tool.
    levels.insert(levels.begin(), {"archive", "create", Packed("GAME.STN")});
    graphics.insert(graphics.begin(), {"archive", "create", Packed("GRAPHICS.VOL")});
    ASSERT_EQ(Tool(levels).status, 0);
    ASSERT_EQ(Tool(graphics).status, 0);
  }

  // This only forms a path and creates nothing. The name may lead on into an archive, as
  // "GAME.STN/a2.mni" does.
  std::string Packed(const std::string& name) const { return temp_.File("packed/" + name); }

  TTempFolder temp_;
  // Members are initialised in the order they are declared, so temp_ must stay above this line,
  // which calls it.
  std::string loose_ = temp_.File("loose");
};

TEST_F(GameFolderTool, EveryCommandReadsALevelInsideAnArchiveAsTheSameLevelLoose) {
  struct TCase {
    const char* what;
    // The words, with "@LEVEL" for the level's path, "@FOLDER" for its folder and "@OUT" for a
    // fresh output folder; "@OUT" also names the output compared.
    std::vector<std::string> words;
  };
  const TCase cases[] = {
      {"render", {"render", "@LEVEL", "@OUT/frame.png", "--zoom", "2", "--view", "10,20"}},
      {"render --whole", {"render", "@LEVEL", "@OUT/whole.png", "--whole"}},
      {"info", {"info", "@LEVEL"}},
      {"at", {"at", "@LEVEL", "3", "57"}},
      {"census", {"census", "@LEVEL"}},
      {"actors", {"actors", "@FOLDER", "@OUT"}},
      {"sprites", {"sprites", "@FOLDER/ACTORS.MNI", "@FOLDER/ACTRINFO.MNI", "@OUT"}},
      {"tmx export", {"tmx", "export", "@LEVEL", "@OUT/A2.tmx"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, Bytes>> outputs[2];
    TRun runs[2];
    // The second pass spells the entry a2.mni though the level was packed as A2.MNI, so equal
    // results also show that an entry is found without regard to case.
    for (int k = 0; k < 2; ++k) {
      // The level loose, then in GAME.STN with its graphics in GRAPHICS.VOL (actors and
      // sprites read the graphics archive as their folder).
      const std::string level = k == 0 ? loose_ + "/A2.MNI" : Packed("GAME.STN/a2.mni");
      const std::string folder = k == 0 ? loose_ : Packed("GRAPHICS.VOL");
      // Each pass has an output folder of its own, out0 or out1, so that the archive's run cannot
      // overwrite the files it is compared with.
      const std::string out = temp_.Folder("out" + std::to_string(k));
      std::vector<std::string> words;
      for (std::string word : c.words) {
        // The word is a copy, which leaves the table's placeholders intact for the second pass.
        // The first pair spells out its type because the list's element type is deduced from it.
        // For the archive, "@FOLDER/ACTORS.MNI" becomes the path of GRAPHICS.VOL followed by
        // "/ACTORS.MNI".
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"@LEVEL", level},
                                         {"@FOLDER", folder},
                                         {"@OUT", out}}) {
          if (const size_t at = word.find(key); at != std::string::npos)
            word.replace(at, key.size(), value);
        }
        words.push_back(word);
      }
      runs[k] = Tool(words);
      EXPECT_EQ(runs[k].status, 0) << runs[k].err;
      outputs[k] = FolderContents(out);
    }
    // The paths differ between the passes, so a command that prints its input or output path would
    // fail this comparison and could not join the table as it stands.
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[1].err, runs[0].err);
    // Two runs that both produced nothing would compare equal, so the loose run must have printed
    // something or written a file.
    EXPECT_FALSE(outputs[0].empty() && runs[0].out.empty());
    EXPECT_TRUE(outputs[1] == outputs[0]);
  }
}

TEST_F(GameFolderTool, ScanReadsTheLevelsOfAnArchiveOrOfItsFolder) {
  const TRun loose = Tool({"scan", "1", loose_});
  const TRun packed = Tool({"scan", "1", Packed("GAME.STN")});
  // "packed" has no loose level, so whatever this scan prints comes out of the archives in it.
  const TRun folder = Tool({"scan", "1", temp_.File("packed")});
  ASSERT_EQ(loose.status, 0);
  // With no output to compare, the expectations below would hold for scans that found nothing.
  ASSERT_FALSE(loose.out.empty());
  // The output names the scanned place, so the loose path is exchanged for the other one before
  // comparing. The search resumes behind the inserted text, which ends the loop even if that text
  // contains the loose path itself.
  auto renamed = [&](std::string text, const std::string& to) {
    for (size_t at = text.find(loose_); at != std::string::npos; at = text.find(loose_, at)) {
      text.replace(at, loose_.size(), to);
      at += to.size();
    }
    return text;
  };
  EXPECT_EQ(packed.out, renamed(loose.out, Packed("GAME.STN")));
  // The levels are named as files of the folder, not of the archive: a "loose/A1.MNI" in the
  // output must read "packed/A1.MNI" here, without GAME.STN in between.
  EXPECT_EQ(folder.out, renamed(loose.out, temp_.File("packed")));
}

TEST_F(GameFolderTool, AMissingEntryOrArchiveIsOneLineNamingThePathAsTyped) {
  // The last two cases name the level's own archive as the output, for which export and render
  // have different messages. Render's names the archive as the input, not the entry.
  const struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"info", Packed("GAME.STN/A9.MNI")},
       "vantor-tool: " + Packed("GAME.STN/A9.MNI") + ": no such entry in " + Packed("GAME.STN")},
      {{"render", Packed("NONE.STN/A1.MNI"), temp_.File("x.png")},
       "vantor-tool: " + Packed("NONE.STN/A1.MNI") + ": no such file"},
      {{"tmx", "export", Packed("GAME.STN/A1.MNI"), Packed("GAME.STN")},
       "vantor-tool: " + Packed("GAME.STN") +
           ": is the archive that holds the level; the map must go to another file"},
      {{"render", Packed("GAME.STN/A1.MNI"), Packed("GAME.STN")},
       "vantor-tool: " + Packed("GAME.STN") + ": is the same file as the input " +
           Packed("GAME.STN") + "; nothing was written"},
  };
  // Taken before the first case and compared after the last, this shows that no refused command
  // changed a byte of the archive.
  const Bytes archive = FileBytes(Packed("GAME.STN"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TRun run = Tool(c.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.line + "\n");
  }
  EXPECT_EQ(FileBytes(Packed("GAME.STN")), archive);
}

TEST_F(GameFolderTool, TmxImportPutsTheLevelIntoTheArchive) {
  const std::string map = temp_.File("work/A1.tmx");
  // The export needs this folder; forming the map's path above did not create it.
  temp_.Folder("work");
  ASSERT_EQ(Tool({"tmx", "export", Packed("GAME.STN/A1.MNI"), map}).status, 0);
  const Bytes before = FileBytes(Packed("GAME.STN"));

  // The level as it was: not a byte of the archive changes.
  TRun run = Tool({"tmx", "import", map, Packed("GAME.STN/a1.mni")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileBytes(Packed("GAME.STN")), before);

  // Under a new name it is appended, and reads back as the level.
  run = Tool({"tmx", "import", map, Packed("GAME.STN/A4.MNI")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same level under two names must give the same text, so info may not print the name it was
  // given.
  EXPECT_EQ(Tool({"info", Packed("GAME.STN/A4.MNI")}).out, Tool({"info", loose_ + "/A1.MNI"}).out);
  EXPECT_EQ(Tool({"ls", Packed("GAME.STN")}).out,
            "A1.MNI\t67370\tGAME.STN\nA2.MNI\t67064\tGAME.STN\nA3.MNI\t67076\tGAME.STN\n"
            "A4.MNI\t67370\tGAME.STN\n");

  // An archive without a free slot is refused, and stays as it was.
  const std::string full =
      temp_.Write("packed/FULL.VOL", GameArchive({{"A1.MNI", FileBytes(loose_ + "/A1.MNI")}}, 2));
  // The 2 passed to GameArchive is its slot count, which leaves no room beside the one entry and
  // returns in the message.
  const Bytes fullBefore = FileBytes(full);
  run = Tool({"tmx", "import", map, full + "/A5.MNI"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantor-tool: " + full + ": is full (2 slots)\n");
  EXPECT_EQ(FileBytes(full), fullBefore);
}

TEST_F(GameFolderTool, RunLengthOutputsThroughAnArchiveGoIntoIt) {
  const Bytes level = FileBytes(loose_ + "/A1.MNI");
  // Reading and writing the same archive is allowed here, unlike in tmx export, because the output
  // is another entry. The next two steps unpack this entry, so the order matters.
  ASSERT_EQ(Tool({"rle", "pack", Packed("GAME.STN/A1.MNI"), Packed("GAME.STN/A1.RLE")}).status, 0);
  ASSERT_EQ(
      Tool({"rle", "unpack", Packed("GAME.STN/A1.RLE"), Packed("GRAPHICS.VOL/A1.MNI")}).status, 0);
  // Unpacking to a loose file as well allows a comparison byte for byte; the copy in GRAPHICS.VOL
  // is compared through info.
  ASSERT_EQ(Tool({"rle", "unpack", Packed("GAME.STN/A1.RLE"), temp_.File("A1.MNI")}).status, 0);
  EXPECT_EQ(FileBytes(temp_.File("A1.MNI")), level);
  EXPECT_EQ(Tool({"info", Packed("GRAPHICS.VOL/A1.MNI")}).out,
            Tool({"info", loose_ + "/A1.MNI"}).out);
  // Nothing but the two archives was written.
  EXPECT_EQ(FolderNames(temp_.File("packed")), (std::set<std::string>{"GAME.STN", "GRAPHICS.VOL"}));
}

TEST(GameFolderListing, LsPrintsEveryNameOnceInNameOrderWithItsSizeAndSource) {
  TTempFolder temp;
  // This loose file must hide the archive's TILES.MNI despite the different case: the listing
  // shows 5 bytes, not 9.
  temp.Write("tiles.mni", Bytes(5, 1));
  temp.Write("c\x01.mni", Bytes(1, 1));
  temp.Write("GAME.STN", GameArchive({{"TILES.MNI", Bytes(9, 2)}, {"A.MNI", Bytes(2, 3)}}));
  // Both archives hold an a.mni in some case, and the one in GAME.STN (2 bytes) must win over this
  // one (4 bytes), although B.VOL comes first by name. Z.MNI checks that an empty entry is still
  // listed, with size 0.
  temp.Write("B.VOL", GameArchive({{"a.mni", Bytes(4, 4)}, {"Z.MNI", {}}, {"C.MNI", {1}}}));
  const TRun run = Tool({"ls", temp.Path()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string stn = std::to_string(FileBytes(temp.File("GAME.STN")).size());
  const std::string vol = std::to_string(FileBytes(temp.File("B.VOL")).size());
  // Order ignores case, so the c with byte 1 after it precedes C.MNI, whose next byte is a dot
  // (46). The control byte is printed as an escape, and "." is the source of loose files, the
  // archives among them.
  EXPECT_EQ(run.out, "A.MNI\t2\tGAME.STN\nB.VOL\t" + vol +
                         "\t.\nc\\x01.mni\t1\t.\nC.MNI\t1\tB.VOL\n" + "GAME.STN\t" + stn +
                         "\t.\ntiles.mni\t5\t.\nZ.MNI\t0\tB.VOL\n");

  const TRun file = Tool({"ls", temp.File("tiles.mni")});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err,
            "vantor-tool: " + temp.File("tiles.mni") + ": is neither a folder nor an archive\n");
  // A wrong call gives status 2, while a path that cannot be listed gives 1.
  EXPECT_EQ(Tool({"ls"}).status, 2);
}

TEST(ArchiveCommands, EachWritesTheArchiveOrRefusesInOneLineAndLeavesIt) {
  TTempFolder temp;
  const std::string a = temp.Write("a1.mni", Bytes(10, 1));
  const std::string b = temp.Write("B.MNI", Bytes(3, 2));
  const std::string archive = temp.File("GAME.VOL");
  // The entry names are stored in upper case, as a1.mni becoming A1.MNI shows.
  ASSERT_EQ(Tool({"archive", "create", archive, a, b}).status, 0);
  EXPECT_EQ(FileBytes(archive), GameArchive({{"A1.MNI", Bytes(10, 1)}, {"B.MNI", Bytes(3, 2)}}));
  ASSERT_EQ(Tool({"archive", "rename", archive, "b.mni", "c.mni"}).status, 0);
  ASSERT_EQ(Tool({"archive", "put", archive, b}).status, 0);
  ASSERT_EQ(Tool({"archive", "remove", archive, "A1.MNI"}).status, 0);
  // The entries go from A1, B to A1, C by the rename, to A1, C, B by the put, and to C, B by the
  // removal. A new entry goes to the end, and removal keeps the order of the rest.
  const Bytes after = GameArchive({{"C.MNI", Bytes(3, 2)}, {"B.MNI", Bytes(3, 2)}});
  EXPECT_EQ(FileBytes(archive), after);

  // Status 1 is for a request that cannot be carried out, 2 for words that do not form one. In the
  // put of two files the first exists and the second does not, and neither may be stored.
  const struct {
    std::vector<std::string> words;
    int status;
    std::string err;  // its first line
  } refusals[] = {
      {{"archive", "put", archive, temp.File("none")},
       1,
       "vantor-tool: " + temp.File("none") + ": no such file"},
      {{"archive", "remove", archive, "A1.MNI"},
       1,
       "vantor-tool: " + archive + ": holds no entry \"A1.MNI\""},
      {{"archive", "rename", archive, "C.MNI", "B.MNI"},
       1,
       "vantor-tool: " + archive + ": already holds an entry \"B.MNI\""},
      {{"archive", "put", archive, a, temp.File("A1.MNI")},
       1,
       "vantor-tool: " + temp.File("A1.MNI") + ": no such file"},
      {{"archive", "put", temp.File("a1.mni"), b},
       1,
       "vantor-tool: " + temp.File("a1.mni") + ": is not an archive"},
      {{"archive", "rename", archive, "C.MNI"},
       2,
       "vantor-tool: archive: rename takes ARCHIVE OLD NEW"},
      {{"archive", "create", archive},
       2,
       "vantor-tool: archive: create takes OUT and at least one FILE"},
      {{"archive", "move", archive},
       2,
       "vantor-tool: archive: expected create, put, remove or rename"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.err);
    const TRun run = Tool(r.words);
    EXPECT_EQ(run.status, r.status);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), r.err);
    // A refusal is exactly one line. Usage errors may print more, so only their first line is
    // compared.
    if (r.status == 1) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    EXPECT_EQ(FileBytes(archive), after);
    // The folder must hold just its three files after each refusal, with no partial or temporary
    // output left behind.
    EXPECT_EQ(FolderNames(temp.Path()), (std::set<std::string>{"a1.mni", "B.MNI", "GAME.VOL"}));
  }
}

}  // namespace
}  // namespace vantor
