// What the tool's commands leave on disk: no output that is one of the inputs, no writing
// through links or over special files, and after a failed write the old files and no
// half-written ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/tmx.h"
#include "app/tool.h"
#include "formats/archive.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "platform/png.h"
#include "support/failing_writes.h"
#include "support/temp_folder.h"
#include "tool_run.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Names = std::set<std::string>;
using fixtures::FileBytes;
using fixtures::FolderNames;
using fixtures::TFailingWrites;
using fixtures::Tool;
using fixtures::TRun;
using fixtures::TTempFolder;

// The entries of `folder` (and of its folders) that are left-over temporary files.
Names Temporaries(const std::string& folder) {
  // The whole tree is searched because a temporary file may lie beside a target in a subfolder.
  // The paths come back in full, so a failure shows where the file was left.
  Names names;
  std::error_code error;
  // With the error code, a folder that cannot be opened yields no entries instead of an exception.
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Two signs mark a temporary file: a leading dot and a name longer than seven characters.
    // Ordinary outputs of the tool do not start with a dot.
    if (name.size() > 7 && name[0] == '.') names.insert(entry.path().string());
  }
  return names;
}

// A temporary folder holding the demo game in "game".
class TGame {
 public:
  // EXPECT and not ASSERT: a constructor cannot use the fatal macros, which return from the
  // function. After a failure here the test goes on and its later checks fail too.
  TGame() {
    std::string error;
    EXPECT_TRUE(WriteDemoGame(game, error)) << error;
  }
  std::string Game(const std::string& name) const { return game + "/" + name; }

  // Must stay declared before `game`. Members are initialised in order of declaration, and the
  // path below is made from this folder; the constructor body then writes the demo there.
  TTempFolder temp;
  std::string game = temp.File("game");
};

// An input can be hit in several ways: by the same path, another spelling of it, a hard link, or a
// file the command reads or writes without being given its name. Comparing the words of the
// command would catch only the first.
TEST(ToolOutputs, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  struct TCase {
    std::string name;
    // The words of the command, and the output and input the refusal names; set up in `g`.
    std::function<std::vector<std::string>(const TGame& g, std::string& out, std::string& in)>
        words;
  };
  const std::vector<TCase> cases = {
      {"rle pack x x",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.Game("A1.MNI");
         return std::vector<std::string>{"rle", "pack", in, out};
       }},
      {"rle unpack y y",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.temp.File("y.rle");
         // The input must be a proper packed file. Otherwise unpacking could fail for its content,
         // and the case would not show why the command stopped.
         EXPECT_EQ(Tool({"rle", "pack", g.Game("A1.MNI"), in}).status, 0);
         return std::vector<std::string>{"rle", "unpack", in, out};
       }},
      {"rle unpack-word-stream, spelled otherwise",
       [](const TGame& g, std::string& out, std::string& in) {
         in = g.Game("A1.MNI");
         // The path goes up and down again to the same file, so the two strings differ while the
         // file is one.
         out = g.game + "/../game/A1.MNI";
         return std::vector<std::string>{"rle", "unpack-word-stream", in, out, "0"};
       }},
      {"decode onto its source",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.Game("TILES.MNI");
         return std::vector<std::string>{"decode", in, out, "--flags", "0"};
       }},
      {"picture onto a hard link of its source",
       [](const TGame& g, std::string& out, std::string& in) {
         in = g.Game("TILES.MNI");
         out = g.temp.File("tiles.png");
         // A hard link is a second name for one inode. Resolving the paths does not reveal it; the
         // files themselves have to be compared.
         EXPECT_EQ(::link(in.c_str(), out.c_str()), 0);
         return std::vector<std::string>{"picture", "paged", in, out};
       }},
      {"render onto the level",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.Game("A1.MNI");
         return std::vector<std::string>{"render", in, out};
       }},
      {"render onto a graphics file of the level",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.Game("TILES.MNI");
         // TILES.MNI is not among the inputs in the words: the command finds it beside the level,
         // and it must count as an input all the same.
         return std::vector<std::string>{"render", g.Game("A1.MNI"), out};
       }},
      {"sprites into a folder where a frame's file is the info",
       [](const TGame& g, std::string& out, std::string& in) {
         in = g.Game("ACTRINFO.MNI");
         out = g.game + "/Pix_0_0.png";
         // Frame 0 of row 0 would be written under this name. The command line gives only the
         // folder, so the clash shows only once the output names are worked out.
         EXPECT_EQ(::link(in.c_str(), out.c_str()), 0);
         return std::vector<std::string>{"sprites", g.Game("ACTORS.MNI"), in, g.game};
       }},
      {"actors where the manifest is a graphics file",
       [](const TGame& g, std::string& out, std::string& in) {
         in = g.Game("TILES.MNI");
         // The folder is made here so that the manifest's name can already be taken by a link to
         // the tiles.
         out = g.temp.Folder("table") + "/manifest.tsv";
         EXPECT_EQ(::link(in.c_str(), out.c_str()), 0);
         return std::vector<std::string>{"actors", g.game, g.temp.File("table")};
       }},
      {"extract into the archive's folder, an entry named as the archive",
       [](const TGame& g, std::string& out, std::string& in) {
         in = out = g.Game("SELF.VOL");
         // The clash is with the second entry. An extraction that checked each entry just before
         // writing it would already have left A9.MNI in the folder, which the comparison of names
         // below would show.
         EXPECT_TRUE(
             WriteWholeFile(in, WriteArchive({{"A9.MNI", {1, 2}}, {"SELF.VOL", {3, 4}}}, 2)));
         return std::vector<std::string>{"extract", in, g.game};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, since the cases add links and files to its folder.
    const TGame g;
    std::string out, in;
    // Has to run before the two records below: it fills in `out` and `in` and puts the links and
    // archives in place.
    const std::vector<std::string> words = c.words(g, out, in);
    const Bytes before = FileBytes(in);
    const Names names = FolderNames(g.game);
    const TRun run = Tool(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("vantor-tool: ")
                           .append(out)
                           .append(": is the same file as the input ")
                           .append(in)
                           .append("; nothing was written\n"));
    // Bytes and names together cover both kinds of damage: an input overwritten, and some other
    // output made before the refusal.
    EXPECT_EQ(FileBytes(in), before);
    EXPECT_EQ(FolderNames(g.game), names);
  }
}

// A link gives way to a regular file and what it pointed at stays untouched. A pipe or device is
// refused and must remain the same node. Opening a pipe for writing can block until a reader
// comes, so a command that opened it first would hang this test.
TEST(ToolOutputs, LinksAreReplacedAndSpecialFilesRefused) {
  struct TCase {
    std::string name;
    // Puts something at `target`; an empty answer means the case can run here.
    std::function<std::string(const std::string& target, const std::string& victim)> setUp;
    std::function<std::vector<std::string>(const TGame& g, const std::string& target)> words;
    int status;
    std::string err;  // after "vantor-tool: <target>: "
  };
  const auto link = [](const std::string& target, const std::string& victim) {
    // symlink takes what the link points at first and the name of the link second.
    EXPECT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
    return std::string();
  };
  const auto fifo = [](const std::string& target, const std::string&) {
    EXPECT_EQ(::mkfifo(target.c_str(), 0644), 0);
    return std::string();
  };
  const auto device = [](const std::string& target, const std::string&) {
    // Making a device node needs privileges. The text returned on failure turns into a skipped
    // row, not a failed test.
    return ::mknod(target.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0
               ? std::string()
               : std::string("mknod needs the superuser");
  };
  const auto render = [](const TGame& g, const std::string& target) {
    return std::vector<std::string>{"render", g.Game("A1.MNI"), target};
  };
  const auto import = [](const TGame& g, const std::string& target) {
    // The import gets a map that has just been exported, so the target is the one thing that can
    // stop it.
    EXPECT_EQ(Tool({"tmx", "export", g.Game("A1.MNI"), g.temp.File("map/A1.tmx")}).status, 0);
    return std::vector<std::string>{"tmx", "import", g.temp.File("map/A1.tmx"), target};
  };
  const std::string pipe = "is a named pipe, not a regular file, and is left as it is\n";
  const std::vector<TCase> cases = {
      {"render to a link", link, render, 0, ""},
      {"render to a named pipe", fifo, render, 1, pipe},
      {"tmx import to a named pipe", fifo, import, 1, pipe},
      {"tmx import to a device", device, import, 1,
       "is a device, not a regular file, and is left as it is\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TGame g;
    const std::string victim = g.temp.Write("victim", {'v'});
    const std::string target = g.temp.Folder("out") + "/TARGET.MNI";
    if (const std::string why = c.setUp(target, victim); !why.empty()) {
      // GTEST_SKIP would leave the whole test, so a row that cannot run is reported by hand and
      // the other rows still run.
      std::printf("[ SKIPPED  ] row '%s': %s\n", c.name.c_str(), why.c_str());
      continue;
    }
    struct stat before {};
    // lstat looks at the link itself, where stat would follow it to the victim.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const TRun run = Tool(c.words(g, target));
    EXPECT_EQ(run.status, c.status);
    // Checked for each case. In the link case it fails if the picture was written through the
    // link.
    EXPECT_EQ(FileBytes(victim), Bytes{'v'});
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
      // The target was a link before the run and is a regular file now, so the name was replaced
      // and not followed.
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_TRUE(LoadPng(target));
    } else {
      EXPECT_EQ(run.err, "vantor-tool: " + target + ": " + c.err);
      EXPECT_EQ(after.st_mode, before.st_mode);
      // Mode and inode together show that the node was left alone, not removed and made again.
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_TRUE(Temporaries(g.temp.Path()).empty());
  }
}

TEST(ToolOutputs, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
  const TGame g;
  const std::string victim = g.temp.Folder("o") + "/victim";
  ASSERT_TRUE(WriteWholeFile(victim, Bytes{'v'}));
  const std::string out = g.temp.Folder("x");
  // A relative link is resolved from the folder it lies in, so from `x` this leads to the victim
  // in the neighbouring folder `o`.
  ASSERT_EQ(::symlink("../o/victim", (out + "/A3.MNI").c_str()), 0);
  const TRun run = Tool({"extract", g.Game("DEMO.VOL"), out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileBytes(victim), Bytes{'v'});
  // symlink_status does not follow links. The plain query would also be true for a link to a
  // regular file and would prove nothing here.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out + "/A3.MNI")));
  EXPECT_EQ(FileBytes(out + "/A3.MNI"), FileBytes(g.Game("A3.MNI")));
}

TEST(ToolOutputs, APictureThatCannotBeWrittenLeavesTheOldOne) {
  const TGame g;
  const std::string out = g.temp.File("out.png");
  // The old picture is drawn at zoom 2, while the runs below ask for something else.
  ASSERT_EQ(Tool({"render", g.Game("A1.MNI"), out, "--zoom", "2"}).status, 0);
  const Bytes good = FileBytes(out);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"render", g.Game("A1.MNI"), out},
        std::vector<std::string>{"decode", g.Game("TILES.MNI"), out, "--flags", "0"},
        std::vector<std::string>{"picture", "paged", g.Game("TILES.MNI"), out}}) {
    SCOPED_TRACE(words[0]);
    // The writer is made anew for each command, so each one gets 1000 bytes before the disk counts
    // as full. The pictures have to be longer than that for the failure to happen.
    const TRun run = Tool(words, TFailingWrites(1000));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantor-tool: " + out + ": cannot be written: no space left on device\n");
    // The old picture is still complete, so the new one cannot have been written over it in place.
    EXPECT_EQ(FileBytes(out), good);
    EXPECT_TRUE(Temporaries(g.temp.Path()).empty());
  }
}

// The names of the files in `folder`, with their sizes.
std::vector<std::pair<std::string, int64_t>> Written(const std::string& folder) {
  std::vector<std::pair<std::string, int64_t>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.emplace_back(entry.path().filename().string(), static_cast<int64_t>(entry.file_size()));
  }
  return files;
}

// A first run with enough room shows which files the command makes and how large they are. From
// that comes a budget that runs out inside the third file of a second run.
TEST(ToolOutputs, ACommandWritingManyFilesStopsAtTheFirstThatFails) {
  struct TCase {
    std::string name;
    std::function<std::vector<std::string>(const TGame& g, const std::string& dir)> words;
    // The files of a whole run, in the order the command writes them.
    std::function<std::vector<std::string>(std::vector<std::string> names)> order;
  };
  // The slots in order, then the manifest.
  const auto slotsThenManifest = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      // false sorts before true, so a pair that starts with "is the manifest" puts that file last,
      // and the other names follow in text order.
      return std::pair(a == "manifest.tsv", a) < std::pair(b == "manifest.tsv", b);
    });
    return names;
  };
  const std::vector<TCase> cases = {
      {"sprites",
       [](const TGame& g, const std::string& dir) {
         return std::vector<std::string>{"sprites", g.Game("ACTORS.MNI"), g.Game("ACTRINFO.MNI"),
                                         dir};
       },
       [](std::vector<std::string> names) {
         // Row by row, frame by frame.
         std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
           // The numbers are read out of the names because text order would put Pix_0_10 before
           // Pix_0_2.
           int ra = 0, fa = 0, rb = 0, fb = 0;
           std::sscanf(a.c_str(), "Pix_%d_%d", &ra, &fa);
           std::sscanf(b.c_str(), "Pix_%d_%d", &rb, &fb);
           return std::pair(ra, fa) < std::pair(rb, fb);
         });
         return names;
       }},
      {"actors",
       [](const TGame& g, const std::string& dir) {
         return std::vector<std::string>{"actors", g.game, dir};
       },
       slotsThenManifest},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TGame g;
    const std::string whole = g.temp.File("whole");
    ASSERT_EQ(Tool(c.words(g, whole)).status, 0);
    std::vector<std::string> names;
    for (const auto& [name, size] : Written(whole)) names.push_back(name);
    names = c.order(names);
    // With more than three files, some are still to come after the one that fails, so stopping can
    // be told from merely reaching the end.
    ASSERT_GT(names.size(), 3u);
    // Room for the first two files and half of the third.
    const int64_t budget = static_cast<int64_t>(fs::file_size(whole + "/" + names[0]) +
                                                fs::file_size(whole + "/" + names[1]) +
                                                fs::file_size(whole + "/" + names[2]) / 2);
    const std::string dir = g.temp.File("dir");
    const TRun run = Tool(c.words(g, dir), TFailingWrites(budget));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantor-tool: " + dir + "/" + names[2] +
                           ": cannot be written: no space left on device; stopped there after "
                           "writing 2 files\n");
    // The exact set of names rules out a half-written third file, a left-over temporary and any
    // later file.
    EXPECT_EQ(FolderNames(dir), (Names{names[0], names[1]}));
    // The last file before the failure is whole, the same as in the run that had room.
    EXPECT_EQ(FileBytes(dir + "/" + names[1]), FileBytes(whole + "/" + names[1]));
  }
}

TEST(ToolOutputs, ExtractionOntoAFullDiskKeepsTheOldFileAndStops) {
  const TTempFolder temp;
  const std::string archive = temp.Write(
      "GAME.STN",
      WriteArchive({{"A1.MNI", Bytes(1000, 1)}, {"ACTORS.MNI", Bytes(500000, 2)}, {"C.MNI", {3}}},
                   3));
  const std::string dir = temp.Folder("game");
  ASSERT_TRUE(WriteWholeFile(dir + "/ACTORS.MNI", Bytes{'o', 'l', 'd'}));
  // The first entry uses 1000 bytes, which leaves 200000 for an entry of 500000, so the disk fills
  // in the middle of ACTORS.MNI.
  const TRun run = Tool({"extract", archive, dir}, TFailingWrites(1000 + 200000));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantor-tool: " + dir +
                         ": ACTORS.MNI could not be written (no space left on device), so the "
                         "extraction stopped there; 1 file was written\n");
  EXPECT_EQ(FileBytes(dir + "/ACTORS.MNI"), (Bytes{'o', 'l', 'd'}));
  // A1.MNI stays because it was finished. C.MNI is missing although it is a single byte: the
  // extraction ends at the failure and does not go on to smaller entries.
  EXPECT_EQ(FolderNames(dir), (Names{"A1.MNI", "ACTORS.MNI"}));
}

// ---- tmx export ----------------------------------------------------------------------

TEST(TmxExportWrites, AFailureLeavesEveryOldFileAndNoTemporary) {
  const TTempFolder temp;
  const std::string folder = temp.Folder("map");
  TTmxExport files;
  files.tilesets = {{"solid.png", Bytes(5000, 1)},
                    {"actors/actor_000.png", Bytes(5000, 2)},
                    {"actors.tsx", Bytes(5000, 3)}};
  files.map = {"A1.tmx", Bytes(5000, 4)};
  const Bytes old = {'o', 'l', 'd'};
  // The old picture in the subfolder is written before any export has run, so the test makes that
  // folder itself.
  ASSERT_TRUE(CreateDir(folder + "/actors"));
  for (const std::string name : {"solid.png", "actors/actor_000.png", "actors.tsx", "A1.tmx"}) {
    ASSERT_TRUE(WriteWholeFile(JoinPath(folder, name), old));
  }
  // The disk fills during the second file, and in another run during the map, the last.
  for (const int64_t budget : {int64_t{7000}, int64_t{17000}}) {
    SCOPED_TRACE(budget);
    TExportCounts counts;
    std::string path, problem;
    EXPECT_FALSE(WriteTmxExport(files, folder, counts, path, problem, TFailingWrites(budget)));
    EXPECT_EQ(problem, "cannot be written: no space left on device");
    for (const std::string name : {"solid.png", "actors/actor_000.png", "actors.tsx", "A1.tmx"}) {
      // This includes solid.png, which was fully written in both runs and still must hold its old
      // bytes.
      EXPECT_EQ(FileBytes(JoinPath(folder, name)), old) << name;
    }
    EXPECT_TRUE(Temporaries(temp.Path()).empty());
  }
  TExportCounts counts;
  std::string path, problem;
  // The same files with the ordinary writer. Success here shows that the budget alone made the
  // runs above fail, and that old files are replaced when everything fits.
  EXPECT_TRUE(WriteTmxExport(files, folder, counts, path, problem));
  EXPECT_EQ(counts.written, 4);
  EXPECT_EQ(FileBytes(folder + "/A1.tmx"), files.map.bytes);
}

TEST(TmxExportWrites, EveryTargetIsCheckedBeforeAnythingIsWritten) {
  TGame g;
  // A folder that is not there is made, as extract makes its folder.
  const std::string first = g.temp.File("work/A2");
  const TRun made = Tool({"tmx", "export", g.Game("A1.MNI"), first + "/A1.tmx"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(FileType(first + "/A1.tmx"), TFileType::File);
  std::string pictures;  // the folder of the actor pictures
  std::string tileset;   // a tileset file
  // The names of the picture folder and of a tileset are taken from a real export, so the cases
  // below block paths the command does use. If there are several tilesets, the last name stays.
  for (const std::string& name : FolderNames(first)) {
    if (FileType(first + "/" + name) == TFileType::Folder) pictures = name;
    if (ExtractExt(name) == "tsx") tileset = name;
  }
  // An empty name would make the cases below block the output folder itself.
  ASSERT_FALSE(pictures.empty());
  ASSERT_FALSE(tileset.empty());

  struct TCase {
    std::string name;
    std::string blocked;  // what is in the way, relative to the folder
    std::function<void(const std::string& path)> setUp;
    std::string problem;
  };
  const std::vector<TCase> cases = {
      {"the map is a folder", "A1.tmx", [](const std::string& p) { EXPECT_TRUE(CreateDir(p)); },
       "is a folder, not a file"},
      {"a file where the pictures' folder goes", pictures,
       [](const std::string& p) { EXPECT_TRUE(WriteWholeFile(p, Bytes{1})); }, "is not a folder"},
      {"a named pipe where a tileset goes", tileset,
       [](const std::string& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is a named pipe, not a regular file, and is left as it is"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = g.temp.Folder(c.name);
    const std::string blocked = JoinPath(folder, c.blocked);
    // The obstacle is put in place before the names are recorded, so it counts as part of the
    // state that must not change.
    c.setUp(blocked);
    const Names before = FolderNames(folder);
    const TRun run = Tool({"tmx", "export", g.Game("A1.MNI"), folder + "/A1.tmx"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("vantor-tool: ").append(blocked).append(": ").append(c.problem) + "\n");
    // A pipe at one tileset must stop the map, the pictures and the other tilesets too. An export
    // that checked each target only on reaching it would leave the earlier files here.
    EXPECT_EQ(FolderNames(folder), before);
  }
}

}  // namespace
}  // namespace vantor
