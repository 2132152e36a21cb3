// The tool's command table, its help and the one shape of its errors.
#include "app/tool.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tool_commands.h"
#include "formats/archive.h"
#include "platform/path.h"
#include "support/temp_folder.h"
#include "tool_run.h"

namespace vantor {
namespace {

using fixtures::FolderNames;
using fixtures::Tool;
using fixtures::ToolIn;
using fixtures::TRun;
using fixtures::TTempFolder;

// The options ("--name") a usage text mentions.
std::set<std::string> Options(std::string_view text) {
  std::set<std::string> options;
  const std::string s(text);
  const std::regex option("--[a-z]+");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), option); it != std::sregex_iterator();
       ++it) {
    options.insert(it->str());
  }
  return options;
}

TEST(ToolHelp, EveryCommandHasItsOwnHelpInBothSpellings) {
  const TRun all = Tool({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(Tool({"help"}).out, all.out);
  std::set<std::string> names;
  for (const TToolCommand& command : ToolCommands()) {
    const std::string name(command.name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "named twice";
    EXPECT_EQ(FindToolCommand(name), &command);
    // The list of all commands shows every form of every command.
    std::string_view usage = command.usage;
    for (size_t end; !usage.empty(); usage = end == usage.npos ? "" : usage.substr(end + 1)) {
      end = usage.find('\n');
      const std::string form(usage.substr(0, end));
      EXPECT_EQ(form.rfind(name + " ", 0) == 0 || form == name, true) << form;
      EXPECT_NE(all.out.find("  " + form + "\n"), std::string::npos) << form;
    }

    const TRun help = Tool({"help", name});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: vantor-tool " + name, 0), 0u) << help.out;
    // Asked for after the command, anywhere among its words, it is the same text and the
    // command does not run.
    EXPECT_EQ(Tool({name, "--help"}).out, help.out);
    EXPECT_EQ(Tool({name, "x", "-h"}).out, help.out);
    // The paragraph explains every option the usage shows, in lines that fit a terminal.
    const std::string paragraph = help.out.substr(help.out.find("\n\n") + 2);
    for (const std::string& option : Options(command.usage)) {
      EXPECT_NE(paragraph.find(option), std::string::npos) << option;
    }
    for (size_t at = 0, end; at < paragraph.size(); at = end + 1) {
      end = paragraph.find('\n', at);
      EXPECT_LE(end - at, 79u) << paragraph.substr(at, end - at);
    }
  }
  // The commands the tool has always had, and the one the list used to miss.
  for (const char* name :
       {"render", "info", "actors", "list", "extract", "scan", "sprites", "browse", "decode", "rle",
        "picture", "pics-index", "planes", "make-demo", "make-objects"}) {
    EXPECT_EQ(names.count(name), 1u) << name;
  }
  // The unit of decode's width is spelled out.
  EXPECT_NE(Tool({"help", "decode"}).out.find("groups of 8 pixels"), std::string::npos);
}

TEST(ToolHelp, UnknownCommandsAndMisusedHelpAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, "vantor-tool: no command given\n"},
      {{"paint"}, "vantor-tool: unknown command 'paint'\n"},
      {{"help", "paint"}, "vantor-tool: unknown command 'paint'\n"},
      {{"help", "info", "list"}, "vantor-tool: help: takes at most one COMMAND\n"},
      {{"pa\x1Bint"}, "vantor-tool: unknown command 'pa\\x1Bint'\n"},
  };
  for (const Case& c : cases) {
    const TRun run = Tool(c.words);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
}

TEST(ToolHelp, AUsageErrorNamesTheCommandAndShowsItsUsage) {
  const TRun run = Tool({"decode", "A.MNI", "out.png", "--flags", "0", "--zoom", "2"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "vantor-tool: decode: unknown option '--zoom'\n"
            "usage: vantor-tool decode FILE OUT.png --flags F [--width W] [--height H] [--start "
            "S]\n");
  const TRun render = Tool({"render", "A.MNI"});
  EXPECT_EQ(render.status, 2);
  EXPECT_EQ(
      render.err,
      "vantor-tool: render: takes LEVEL OUT.png\n"
      "usage: vantor-tool render LEVEL OUT.png [--size W,H] [--zoom Z] [--mode 0..2] [--view "
      "COL,ROW] [VIEW...] [OVERLAY...]\n"
      "       vantor-tool render LEVEL OUT.png --whole [--mode 0..2] [VIEW...] [OVERLAY...]\n");
}

// Every input error is one line: the path as it was typed, then what is wrong with it.
TEST(ToolErrors, OneLineNamingThePathAsTyped) {
  const TTempFolder temp;
  const std::string file = temp.Write("A1.MNI", {1, 2, 3});
  const std::string folder = temp.Folder("game");
  const std::string empty = temp.Folder("empty");
  const std::string missing = temp.File("NONE.MNI");
  const std::string archive = temp.Write("GAME.VOL", WriteArchive({{"A.MNI", {1}}}, 1));
  const std::string out = temp.File("out");
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"info", missing}, missing + ": no such file"},
      {{"info", folder}, folder + ": is a folder, not a file"},
      {{"render", folder, out + ".png"}, folder + ": is a folder, not a file"},
      {{"list", missing}, missing + ": no such file"},
      {{"decode", folder, out, "--flags", "0"}, folder + ": is a folder, not a file"},
      {{"rle", "pack", missing, out}, missing + ": no such file"},
      {{"planes", folder}, folder + ": is a folder, not a file"},
      {{"actors", file, out}, file + ": is not a folder"},
      {{"actors", missing, out}, missing + ": no such folder"},
      {{"actors", empty, out}, empty + ": holds neither ACTRINFO.MNI nor PLYRINFO.MNI"},
      {{"scan", "1", file}, file + ": is not a folder"},
      {{"extract", archive, file}, file + ": is not a folder"},
      {{"extract", archive, file + "/sub"},
       file + "/sub: cannot create the folder: " + file + " is a file"},
      {{"sprites", missing, missing, out}, missing + ": no such file"},
      {{"make-objects", folder}, folder + ": is a folder, not a file"},
      {{"make-objects", temp.File("no/such/sheet.png")},
       temp.File("no/such/sheet.png") + ": cannot be written: the folder " + temp.File("no/such") +
           " does not exist"},
  };
  for (const Case& c : cases) {
    const TRun run = Tool(c.words);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, "vantor-tool: " + c.err + "\n");
  }
  // Nothing was made for the commands that failed.
  EXPECT_EQ(FolderNames(temp.Path()),
            (std::set<std::string>{"A1.MNI", "game", "empty", "GAME.VOL"}));
  // A relative path is named as it was typed.
  const fixtures::TCurrentFolder inside(temp.Path());
  EXPECT_EQ(Tool({"info", "game"}).err, "vantor-tool: game: is a folder, not a file\n");
}

TEST(ToolErrors, NamesFromFilesAreEscaped) {
  EXPECT_EQ(EscapedName("A1.MNI"), "A1.MNI");
  EXPECT_EQ(EscapedName(std::string("A\x00\x1B[2J\x7F\xE9\\.MNI", 13)),
            "A\\x00\\x1B[2J\\x7F\\xE9\\x5C.MNI");

  // The message about entries that could not be written shows the first name escaped.
  TExtractResult result;
  result.failed = 2;
  result.firstFailure = "\x1B]0;X\x07";
  EXPECT_EQ(ExtractFailureText(result), "2 files could not be written, the first: \\x1B]0;X\\x07");
}

// list and extract take a file for an archive only when its directory is one an archive holds;
// anything else is refused before a line is printed or a file is made.
TEST(ToolArchives, RefuseAFileThatIsNotAnArchive) {
  const TTempFolder temp;
  std::vector<uint8_t> past = WriteArchive({{"A.MNI", {1, 2}}, {"B.MNI", {3}}}, 2);
  past[20 + 16] = 2;  // B.MNI's data run one byte past the end
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } files[] = {
      {"A1.MNI", WriteLevel(0, 0, 64, {{1, 2, 3}}, std::vector<uint16_t>(kLevelCellWords, 0x0808))},
      {"EMPTY.VOL", {}},
      {"HIGH.STN", WriteArchive({{"A\x9B\xE9.MNI", {1, 2}}, {"B.MNI", {3}}}, 2)},
      {"PAST.VOL", past},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = temp.Write(file.name, file.bytes);
    const std::string refusal = "vantor-tool: " + path + ": is not an archive\n";
    const TRun list = Tool({"list", path});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err, refusal);
    const TRun extract = Tool({"extract", path, temp.File("out")});
    EXPECT_EQ(extract.status, 1);
    EXPECT_EQ(extract.err, refusal);
    EXPECT_FALSE(FolderNames(temp.Path()).count("out")) << "extract made its folder";
  }
}

TEST(ToolArchives, ListAndExtractAnArchiveAsTheGameWritesIt) {
  const TTempFolder temp;
  // 200 slots; after the last entry the slot that names the entry count.
  std::vector<uint8_t> bytes = WriteArchive({{"A1.MNI", {1, 2, 3}}, {"EMPTY.MNI", {}}}, 200);
  bytes[2 * 20] = '2';
  const std::string archive = temp.Write("GAME.STN", bytes);
  const TRun list = Tool({"list", archive});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "A1.MNI\t4000\t3\nEMPTY.MNI\t4003\t0\n");
  const std::string out = temp.File("out");
  const TRun extract = Tool({"extract", archive, out});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(FolderNames(out), (std::set<std::string>{"A1.MNI", "EMPTY.MNI"}));
  EXPECT_EQ(fixtures::FileBytes(out + "/A1.MNI"), (std::vector<uint8_t>{1, 2, 3}));

  // The demo's archive is one, its levels are not.
  const std::string demo = temp.File("demo");
  ASSERT_EQ(Tool({"make-demo", demo}).status, 0);
  EXPECT_EQ(Tool({"list", demo + "/DEMO.VOL"}).status, 0);
  EXPECT_EQ(Tool({"list", demo + "/A1.MNI"}).status, 1);
}

// A file too large for what it is meant to be is refused by its size alone, in one line,
// before it is read: program data (the placeholder sheet) by the commands that draw with
// it, which go on without it; a picture the user names by the command that reads it.
TEST(ToolBudgets, FilesTooLargeForWhatTheyAreAreRefusedInOneLine) {
  const TTempFolder temp;
  const std::string program = temp.Folder("program");
  const std::string objects = program + "/objects.png";
  ASSERT_TRUE(fixtures::WriteSparseFile(objects, fixtures::kHugeFileBytes));
  const std::string demo = temp.File("demo");
  ASSERT_EQ(Tool({"make-demo", demo}).status, 0);
  const std::string level = demo + "/A1.MNI";
  const std::string sheetLine = "vantor-tool: " + objects +
                                ": is larger than a placeholder sheet can be (1 MiB), so it is not "
                                "read\n";
  const struct {
    std::vector<std::string> words;
    std::string made;
  } drawing[] = {
      {{"render", level, temp.File("frame.png"), "--mode", "2"}, temp.File("frame.png")},
      {{"render", level, temp.File("whole.png"), "--whole"}, temp.File("whole.png")},
      {{"tmx", "export", level, temp.File("map/A1.tmx")}, temp.File("map/A1.tmx")},
      {{"at", level, "0", "0"}, ""},
  };
  ASSERT_TRUE(CreateDir(temp.File("map")));
  for (const auto& c : drawing) {
    SCOPED_TRACE(c.words[0]);
    const TRun run = ToolIn(program, c.words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, sheetLine);
    if (!c.made.empty()) {
      EXPECT_EQ(FileType(c.made), TFileType::File);
    }
  }

  const fixtures::TCurrentFolder inside(temp.Path());
  ASSERT_TRUE(fixtures::WriteSparseFile(temp.File("big.png"), fixtures::kHugeFileBytes));
  const TRun planes = Tool({"planes", "big.png"});
  EXPECT_EQ(planes.status, 1);
  EXPECT_EQ(planes.err, "vantor-tool: big.png: is larger than a PNG picture can be (192 MiB)\n");
  EXPECT_NE(FileType("SHADOW_END.RAW"), TFileType::File);
}

// A command that ends on an exception ends with one line naming the command and what ran out
// or went wrong, and exit status 1, as any other failure.
TEST(ToolErrors, ACommandEndedByAnExceptionFailsInOneLine) {
  const struct {
    int (*run)(const TToolContext&);
    std::string err;
  } cases[] = {
      {[](const TToolContext&) -> int { throw std::bad_alloc(); },
       "vantor-tool: render: out of memory\n"},
      {[](const TToolContext&) -> int { throw std::length_error("vector::_M_default_append"); },
       "vantor-tool: render: stopped by an internal error: vector::_M_default_append\n"},
      {[](const TToolContext&) -> int { throw std::runtime_error("two\nlines"); },
       "vantor-tool: render: stopped by an internal error: two\\x0Alines\n"},
      {[](const TToolContext&) -> int { throw 42; },
       "vantor-tool: render: stopped by an internal error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const TToolCommand command{"render", "render", "", "", c.run};
    ::testing::internal::CaptureStderr();
    const int status = RunToolCommand(command, TToolContext{{}, "", {}, "render"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
}  // namespace vantor
