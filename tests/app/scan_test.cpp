/*
 * Runs the actor search over level files written to a temporary folder and compares the reported
 * texts, in order, with expected ones. The first tests call the scan directly with a recorder that
 * can split findings from loader messages, which shows both what is reported and in which order.
 * The later ones run the tool command around the scan and check its exit status, stdout and
 * stderr, including argument errors the scan itself would pass over in silence.
 */
#include "app/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/load_issues.h"
#include "app/tool_commands.h"
#include "formats/level_map.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// Every finding and the box text of every loader issue, in arrival order; `loader` set, the
// loader's texts go there instead.
class TRecorder final : public TScanReport {
 public:
  TRecorder() = default;
  // Has the form of a copy constructor but links instead of copying: the new recorder starts with
  // no texts and sends loader texts to `loader`, which must outlive it.
  explicit TRecorder(TRecorder& loader) : loader_(&loader) {}
  void Found(const std::string& text) override { texts.push_back(text); }
  void Issues(const TLoadIssues& issues) override {
    for (const TLoadIssue& issue : issues) {
      (loader_ ? loader_->texts : texts).push_back(IssueBoxText(issue));
    }
  }
  std::vector<std::string> texts;

 private:
  // Not owned; null keeps loader texts in this recorder's own list, mixed with the findings.
  TRecorder* loader_ = nullptr;
};

using TActors = std::vector<TVantorActorStruct>;

// A well-formed level (width 64, every cell empty) with the given actors.
std::vector<uint8_t> Level(const TActors& actors) {
  // The full kLevelCellWords count matters: with fewer words the loader adds a size message, and
  // tests that expect no loader texts would fail.
  return WriteLevel(0, 0, 64, actors, std::vector<uint16_t>(kLevelCellWords, 0));
}

class ScanTest : public ::testing::Test {
 protected:
  // Made up front so that the tool's default folder exists even in a test that writes no level.
  void SetUp() override { temp_.Folder("extracted"); }

  // The program's folder, which holds the folder "extracted".
  std::string Root() const { return temp_.Path(); }
  std::string Folder() const { return temp_.File("extracted"); }
  std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    temp_.Write("extracted/" + name, bytes);
  }

  // Builds the expected text with the name as the scan forms it, which can differ in case from the
  // name on disk. Coordinates are int, so 65535 prints as such.
  std::string Found(int type, const std::string& name, int x, int y) const {
    return "ActorType " + std::to_string(type) + ": " + PathOf(name) + ", (X=" + std::to_string(x) +
           ", Y=" + std::to_string(y) + ")";
  }

  fixtures::TTempFolder temp_;
};

// The expected list is 4 findings from A, none from B, 1 from C and 11 from BONUS. A gap ends its
// own episode and not the scan, and a missing level is no loader issue.
TEST_F(ScanTest, VisitsEpisodesInOrderAndStopsEachAtItsFirstMissingLevel) {
  // Episode A: A1 to A11 without A5, so A6 to A11 are never read.
  for (int n = 1; n <= 11; ++n) {
    if (n != 5)
      Put("A" + std::to_string(n) + ".MNI", Level({{42, static_cast<uint16_t>(100 + n), 7}}));
  }
  // Episode B: only B2 and on, so B is empty. Episode C: C1 only.
  Put("B2.MNI", Level({{42, 1, 1}}));
  // The type 41 actor comes first, so a scan that reported a level's first actor regardless of
  // type would fail.
  Put("C1.MNI", Level({{41, 9, 9}, {42, 3, 4}}));
  // BONUS: all eleven, and a twelfth that is never tried.
  for (int n = 1; n <= 12; ++n)
    Put("BONUS" + std::to_string(n) + ".MNI", Level({{42, static_cast<uint16_t>(n), 0}}));

  TRecorder loader;
  TRecorder findings(loader);
  ScanActorType(42, Folder(), findings);

  std::vector<std::string> expected;
  for (int n = 1; n <= 4; ++n)
    expected.push_back(Found(42, "A" + std::to_string(n) + ".MNI", 100 + n, 7));
  expected.push_back(Found(42, "C1.MNI", 3, 4));
  for (int n = 1; n <= 11; ++n)
    expected.push_back(Found(42, "BONUS" + std::to_string(n) + ".MNI", n, 0));
  EXPECT_EQ(findings.texts, expected);
  EXPECT_TRUE(loader.texts.empty());
}

TEST_F(ScanTest, MatchesEveryPlacementInActorOrder) {
  Put("A1.MNI", Level({{42, 10, 20}, {7, 1, 1}, {42, 3, 65535}, {0, 0, 0}}));
  Put("A2.MNI", Level({{0, 0, 0}, {42, 0, 0}}));

  // Type 42 covers two placements in one level and one in the next; type 8 is placed nowhere and
  // must give an empty list. The Y of 65535 must not come out as -1.
  const struct {
    int32_t type;
    std::vector<std::string> expected;
  } cases[] = {
      {42, {Found(42, "A1.MNI", 10, 20), Found(42, "A1.MNI", 3, 65535), Found(42, "A2.MNI", 0, 0)}},
      // All-zero records are real actors of type 0.
      {0, {Found(0, "A1.MNI", 0, 0), Found(0, "A2.MNI", 0, 0)}},
      {7, {Found(7, "A1.MNI", 1, 1)}},
      {8, {}},
  };
  for (const auto& c : cases) {
    TRecorder notify;
    ScanActorType(c.type, Folder(), notify);
    EXPECT_EQ(notify.texts, c.expected) << "type " << c.type;
  }
  // The exact text for one finding.
  TRecorder notify;
  ScanActorType(7, Folder(), notify);
  ASSERT_EQ(notify.texts.size(), 1u);
  // Spelled out without Found, so that a mistake in that helper cannot hide the same mistake in
  // the scan.
  EXPECT_EQ(notify.texts[0], "ActorType 7: " + Folder() + "/A1.MNI, (X=1, Y=1)");
}

TEST_F(ScanTest, TypesOutsideSixteenBitsMatchNothing) {
  // 65536 must not wrap to 0, and -1 must not wrap to 65535.
  Put("A1.MNI", Level({{0, 1, 2}, {65535, 3, 4}}));
  // Cut to 16 bits, these values all become 0 or 65535, the two types placed above: 65536 + 65535
  // = 131071 leaves 65535, and INT32_MIN leaves 0. A narrowing comparison would therefore report a
  // finding.
  for (const int32_t type : {-1, 65536, -65536, 65536 + 65535, INT32_MIN, INT32_MAX}) {
    TRecorder notify;
    ScanActorType(type, Folder(), notify);
    EXPECT_TRUE(notify.texts.empty()) << "type " << type;
  }
  TRecorder notify;
  ScanActorType(65535, Folder(), notify);
  EXPECT_EQ(notify.texts, (std::vector<std::string>{Found(65535, "A1.MNI", 3, 4)}));
}

TEST_F(ScanTest, WrongSizeLevelIsScannedAfterItsSizeMessage) {
  Put("C1.MNI", Level({}));
  // 100 cell words are too few, but 8 is a multiple of 8, so the size is the one thing the loader
  // objects to.
  Put("C2.MNI", WriteLevel(0, 0, 64, {{5, 6, 7}}, std::vector<uint16_t>(100, 8)));
  Put("C3.MNI", Level({{5, 1, 2}}));

  TRecorder loader;
  TRecorder findings(loader);
  ScanActorType(5, Folder(), findings);
  EXPECT_EQ(findings.texts,
            (std::vector<std::string>{Found(5, "C2.MNI", 6, 7), Found(5, "C3.MNI", 1, 2)}));
  EXPECT_EQ(loader.texts,
            (std::vector<std::string>{PathOf("C2.MNI") + " has unexpected size of MapData:: 100"}));

  // In one list, the loader's message comes before that level's findings.
  TRecorder both;
  // The split recorders above cannot show how messages and findings interleave; a second scan into
  // a single list does.
  ScanActorType(5, Folder(), both);
  EXPECT_EQ(both.texts,
            (std::vector<std::string>{loader.texts[0], findings.texts[0], findings.texts[1]}));
}

// Unlike a wrong size, a bad cell word makes the level unusable: B2's own actor is not reported,
// B3 is not reached, and the scan goes on with episode C.
TEST_F(ScanTest, BadCellWordEndsTheEpisodeAfterItsMessage) {
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  // 3 is not a multiple of 8, and index 5 is the element number the message must name.
  cells[5] = 3;
  Put("B1.MNI", Level({{9, 1, 1}}));
  Put("B2.MNI", WriteLevel(0, 0, 64, {{9, 2, 2}}, cells));
  Put("B3.MNI", Level({{9, 3, 3}}));
  Put("C1.MNI", Level({{9, 4, 4}}));

  TRecorder both;
  ScanActorType(9, Folder(), both);
  EXPECT_EQ(both.texts, (std::vector<std::string>{Found(9, "B1.MNI", 1, 1),
                                                  "ERROR: Map element 5 is not 0 (mod 8)",
                                                  Found(9, "C1.MNI", 4, 4)}));
}

// The files differ in case from the names the scan tries, yet the texts carry the upper-case names
// it formed.
TEST_F(ScanTest, LevelsAreFoundInAnyCaseAndNamedAsFormed) {
  Put("a1.mni", Level({{7, 1, 2}}));
  Put("A2.Mni", Level({{7, 3, 4}}));
  Put("bonus1.MNI", Level({{7, 5, 6}}));
  TRecorder loader;
  TRecorder findings(loader);
  ScanActorType(7, Folder(), findings);
  EXPECT_EQ(findings.texts,
            (std::vector<std::string>{Found(7, "A1.MNI", 1, 2), Found(7, "A2.MNI", 3, 4),
                                      Found(7, "BONUS1.MNI", 5, 6)}));
  EXPECT_TRUE(loader.texts.empty());
}

// The scan takes a missing folder for one in which each episode lacks its first level. Reporting
// the folder is left to the tool command.
TEST_F(ScanTest, MissingFolderGivesNoMessage) {
  TRecorder loader;
  TRecorder findings(loader);
  ScanActorType(0, temp_.File("nowhere"), findings);
  EXPECT_TRUE(findings.texts.empty());
  EXPECT_TRUE(loader.texts.empty());
}

// ---- the tool command -----------------------------------------------------------------

struct TToolRun {
  int status;
  std::string out, err;
};

// Both captures must begin before the command runs and be read back after it, or its output would
// reach the test log instead of the result.
TToolRun RunScan(const std::vector<std::string>& args, const std::string& programFolder) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  TToolContext ctx;
  ctx.args = args;
  ctx.programFolder = programFolder;
  const int status = CmdScan(ctx);
  TToolRun run{status, ::testing::internal::GetCapturedStdout(), ""};
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

TEST_F(ScanTest, ToolPrintsFindingsOnStdoutAndLoaderMessagesOnStderr) {
  Put("A1.MNI", Level({{3, 1, 2}}));
  // A map of 0 cell words is still scanned, so both of its actors are expected beside the loader's
  // message.
  Put("A2.MNI", WriteLevel(0, 0, 64, {{3, 5, 6}, {3, 7, 8}}, {}));

  // FOLDER defaults to "extracted" beside the program.
  const TToolRun run = RunScan({"3"}, Root());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Found(3, "A1.MNI", 1, 2) + "\n" + Found(3, "A2.MNI", 5, 6) + "\n" +
                         Found(3, "A2.MNI", 7, 8) + "\n");
  EXPECT_EQ(run.err,
            "vantor-tool: " + PathOf("A2.MNI") + ": the map holds 0 cell words, not 32764\n");

  // An explicit folder, and a hexadecimal type.
  const TToolRun hex = RunScan({"0x3", Folder()}, "/nonexistent");
  // The program folder does not exist here, so the run can succeed only through the folder
  // argument; 0x3 must find the same actors as 3.
  EXPECT_EQ(hex.status, 0);
  EXPECT_EQ(hex.out, run.out);
}

// Status 2 stands for arguments that cannot be used: none, not wholly a number, or too many.
// Status 1 is for a well-formed call whose folder is missing.
TEST_F(ScanTest, ToolArgumentErrors) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},   {{"abc"}, 2},         {{"12x"}, 2},
      {{""}, 2}, {{"1", "a", "b"}, 2}, {{"1", "/nonexistent/extracted"}, 1},
  };
  for (const auto& c : cases) {
    const TToolRun run = RunScan(c.args, Root());
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(run.err.empty());
  }
}

TEST_F(ScanTest, ToolRefusesTypesNoActorCanHave) {
  // A type outside 16 bits would match nothing, as if the type were placed nowhere.
  Put("A1.MNI", Level({{0, 1, 1}, {65535, 2, 2}}));
  // 65536 would wrap to 0 in 16 bits and 4294967296 would do so in 32, and type 0 is placed above,
  // so a wrapped value would print a finding.
  for (const char* type : {"-1", "65536", "99999999", "4294967296"}) {
    const TToolRun run = RunScan({type}, Root());
    EXPECT_EQ(run.status, 2) << type;
    EXPECT_TRUE(run.out.empty());
    // Compares the first line of stderr alone, leaving open what may follow it.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              std::string("vantor-tool: TYPE must be from 0 to 65535, not ") + type);
  }
  // Both ends of the range are scanned.
  EXPECT_EQ(RunScan({"0"}, Root()).out, Found(0, "A1.MNI", 1, 1) + "\n");
  EXPECT_EQ(RunScan({"65535"}, Root()).out, Found(65535, "A1.MNI", 2, 2) + "\n");
}

}  // namespace
}  // namespace vantor
