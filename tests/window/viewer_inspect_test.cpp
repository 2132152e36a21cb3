// The modder's keys in the real viewer: the inspector, the grid, the help panel and a click's
// highlight, stepping through a folder's levels, and opening another file while it runs; real
// key, pointer and button events through the X server, and after each action the screen and
// the caption are those of `vantor-tool render` of the state it leads to.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/level_map.h"
#include "formats/writers.h"
#include "platform/stream.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

constexpr const char* kTitle = "VANTOR Level Viewer v1.1";

std::string Caption(const std::string& file) {
  return std::string(kTitle) + " - " + file;
}

class ViewerInspect : public TWindowTest {
 protected:
  struct TStep {
    std::string what;
    std::function<void()> act;
    std::string level;                // the file the viewer then shows
    std::vector<std::string> expect;  // the render options of the state the step leads to
  };

  // The demo folder with a level the loader refuses (BAD.MNI) and one with a lower-case name
  // (b4.mni, a copy of A2 with one actor more) among its graphics files.
  void SetUpFolder() {
    demo_ = MakeDemo();
    ASSERT_FALSE(HasFailure());
    std::vector<uint16_t> cells(kLevelCellWords, 0);
    cells[5] = 3;
    ASSERT_TRUE(WriteWholeFile(demo_ + "/BAD.MNI", WriteLevel(0, 0, 64, {}, cells)));
    TScriptedDialogs quiet;
    const std::unique_ptr<TVantorMap> a2 = LoadMap(demo_ + "/A2.MNI", quiet);
    ASSERT_TRUE(a2);
    std::vector<TVantorActorStruct> actors = a2->Actors;
    actors.push_back({40, 2, 2});
    std::vector<uint16_t> words(a2->TileMap.begin(), a2->TileMap.end() - 4);
    ASSERT_TRUE(WriteWholeFile(demo_ + "/b4.mni",
                               WriteLevel(a2->Backdrop, a2->Music, a2->MapWidth, actors, words)));
  }

  std::string Level(const std::string& name) const { return demo_ + "/" + name; }

  // Starts the viewer on `start`, then runs the steps and compares the screen and the
  // caption after each; the pictures of consecutive steps must differ unless a step is
  // meant to change nothing (its options and level equal the step before's).
  void RunSteps(const std::string& start, const std::vector<TStep>& steps) {
    std::vector<TPixmapPtr> expected;
    for (size_t i = 0; i < steps.size(); ++i) {
      expected.push_back(
          Render(Level(steps[i].level), steps[i].expect, "step" + std::to_string(i)));
      ASSERT_TRUE(expected.back()) << steps[i].what;
      const bool same =
          i > 0 && steps[i].level == steps[i - 1].level && steps[i].expect == steps[i - 1].expect;
      if (i > 0 && !same) {
        ASSERT_FALSE(*expected[i] == *expected[i - 1])
            << steps[i].what << " shows what the step before shows";
      }
    }
    viewer_ = Launch({VANTOR_VIEWER_PATH, Level(start)}, "viewer");
    ASSERT_TRUE(viewer_);
    const std::optional<TWindowId> window = WaitForWindow(Caption(start), *viewer_);
    ASSERT_TRUE(window);
    window_ = *window;
    ASSERT_TRUE(x_->Focus(window_));
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].what);
      if (steps[i].act) steps[i].act();
      ASSERT_TRUE(ScreenShows(window_, *expected[i], "step" + std::to_string(i))) << steps[i].what;
      EXPECT_TRUE(WaitForCaption(Caption(steps[i].level)));
      EXPECT_EQ(ViewerWindows(), 1u) << "a box is open";
    }
    Press(window_, "Escape");
    EXPECT_EQ(viewer_->WaitExit(kExitTimeout), 0) << viewer_->Output();
  }

  bool WaitForCaption(const std::string& caption) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (x_->Caption(window_) == caption) return true;
      SleepFor(TMs(20));
    }
    ADD_FAILURE() << "the caption is '" << x_->Caption(window_) << "', not '" << caption << "'";
    return false;
  }

  // The visible windows whose captions begin with the title: the viewer's and its boxes.
  size_t ViewerWindows() {
    size_t n = 0;
    for (const std::string& c : x_->VisibleCaptions()) n += c.rfind(kTitle, 0) == 0;
    return n;
  }

  // Keys go to the window that has the focus, the viewer's since the start, without moving
  // the pointer (as Press would, to the window's middle).
  std::function<void()> Key(const std::string& key) {
    return [this, key] { EXPECT_TRUE(x_->PressKey(key, kShortPress)) << key; };
  }
  // A step that must change nothing: the key goes in, then the viewer is given the time of a
  // few frames to show anything else before the comparison.
  std::function<void()> Idle(const std::string& key) {
    return [this, key] {
      Key(key)();
      SleepFor(TMs(300));
    };
  }
  void Move(int x, int y) { EXPECT_TRUE(x_->MovePointer(window_, x, y)); }
  std::function<void()> Click(int x, int y) {
    return [this, x, y] {
      Move(x, y);
      SleepFor(TMs(30));
      EXPECT_TRUE(x_->ButtonDown(1));
      SleepFor(TMs(30));
      EXPECT_TRUE(x_->ButtonUp(1));
    };
  }

  // What `vantor-tool at` prints for a cell, for choosing cells to click.
  std::string At(const std::string& level, int x, int y) {
    std::string out;
    EXPECT_EQ(RunTool({"at", Level(level), std::to_string(x), std::to_string(y)}, &out), 0);
    const std::string begin = "--- standard output ---\n";
    const size_t from = out.find(begin);
    const size_t to = out.find("--- standard error ---");
    if (from == std::string::npos || to == std::string::npos) return out;
    return out.substr(from + begin.size(), to - from - begin.size());
  }

  std::string demo_;
  std::unique_ptr<TProcess> viewer_;
  TWindowId window_ = 0;
};

TEST_F(ViewerInspect, InspectorGridHelpAndAClickGiveTheRendersFrame) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // Cell (9, 57) holds one actor, of type 2; cell (40, 30) none.
  ASSERT_EQ(At("A1.MNI", 9, 57), "cell 9 57\nword 0x0000\ntile none\nactor 2 9 57\n");
  ASSERT_EQ(At("A1.MNI", 40, 30).find("actor"), std::string::npos);
  const std::vector<std::string> plain;
  RunSteps(
      "A1.MNI",
      {
          {"start", nullptr, "A1.MNI", plain},
          {"I with the pointer at (100, 50)",
           [&] {
             Move(100, 50);
             Key("i")();
           },
           "A1.MNI",
           {"--inspect", "12,6"}},
          {"the pointer moves", [&] { Move(300, 200); }, "A1.MNI", {"--inspect", "37,25"}},
          {"I again: off", Key("i"), "A1.MNI", plain},
          {"G", Key("g"), "A1.MNI", {"--grid"}},
          {"G again", Key("g"), "A1.MNI", plain},
          {"H", Key("h"), "A1.MNI", {"--keys"}},
          {"H again", Key("h"), "A1.MNI", plain},
          {"a click on type 2", Click(9 * 8 + 4, 57 * 8 + 4), "A1.MNI", {"--highlight", "2"}},
          {"I with the highlight", Key("i"), "A1.MNI", {"--highlight", "2", "--inspect", "9,57"}},
          {"a click on an empty cell",
           Click(40 * 8 + 4, 30 * 8 + 4),
           "A1.MNI",
           {"--inspect", "40,30"}},
          {"I off", Key("i"), "A1.MNI", plain},
      });
}

TEST_F(ViewerInspect, PageDownAndPageUpStepThroughTheFolderWithoutABox) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // In name order without regard to case: A1, A2, A3, ACTORS, ACTRINFO, b4, BAD, FONTS,
  // MASKTILE, PLAYERS, PLYRINFO, TILES; only A1, A2, A3 and b4 load without a message.
  RunSteps(
      "A1.MNI",
      {
          {"start", nullptr, "A1.MNI", {}},
          {"PageUp at the first level", Idle("Prior"), "A1.MNI", {}},
          {"F6: zoom 2", Key("F6"), "A1.MNI", {"--zoom", "2"}},
          {"Right: the view moves", Key("Right"), "A1.MNI", {"--zoom", "2", "--view", "2,0"}},
          {"PageDown: A2 at 0,0, zoom kept", Key("Next"), "A2.MNI", {"--zoom", "2"}},
          {"PageDown: A3", Key("Next"), "A3.MNI", {"--zoom", "2"}},
          {"PageDown: b4, past the graphics files", Key("Next"), "b4.mni", {"--zoom", "2"}},
          {"PageDown past BAD.MNI and the rest: nothing", Idle("Next"), "b4.mni", {"--zoom", "2"}},
          {"PageUp: A3", Key("Prior"), "A3.MNI", {"--zoom", "2"}},
      });
}

TEST_F(ViewerInspect, CtrlOOpensALevelAndOneThatFailsLeavesTheViewerAsItWas) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // Ctrl+O shows the chooser; Ctrl+L opens its location field, where the path is typed.
  const auto choose = [&](const std::string& path) {
    ASSERT_TRUE(x_->Focus(window_));
    ASSERT_TRUE(x_->PressChord({"Control_L", "o"}));
    const std::optional<TWindowId> chooser = WaitForWindow("Open File", *viewer_);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(x_->Focus(*chooser));
    TPixmapPtr shown = x_->WaitSettled(*chooser, kScreenTimeout);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(x_->PressChord({"Control_L", "l"}));
    ASSERT_TRUE(shown = WaitForChange(*chooser, *shown)) << "no location field";
    ASSERT_TRUE(x_->TypeText(path));
    // The field looks the typed folder up in the background and takes a Return that comes
    // before that is done; Return again, as a person would, while the chooser is open.
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    while (!x_->WindowsCaptioned("Open File").empty() &&
           std::chrono::steady_clock::now() < deadline) {
      if (x_->Focus(*chooser)) x_->PressKey("Return", kShortPress);
      SleepFor(TMs(300));
    }
    ASSERT_TRUE(x_->WindowsCaptioned("Open File").empty()) << "the chooser stayed open";
  };
  RunSteps("A1.MNI", {
                         {"start", nullptr, "A1.MNI", {}},
                         {"Tab: numbers", Key("Tab"), "A1.MNI", {"--mode", "1"}},
                         {"Ctrl+O, A3: shown in mode 1",
                          [&] { choose(Level("A3.MNI")); },
                          "A3.MNI",
                          {"--mode", "1"}},
                         // The loader's message, under the refused file's caption; OK closes it and
                         // the level shown stays, as do its caption and the viewer.
                         {"Ctrl+O, BAD.MNI: its message, then A3 again",
                          [&] {
                            choose(Level("BAD.MNI"));
                            const std::optional<TWindowId> box =
                                WaitForBox(Caption("BAD.MNI"), *viewer_);
                            ASSERT_TRUE(box);
                            Press(*box, "Return");
                            EXPECT_TRUE(x_->WaitUntilGone(*box, kScreenTimeout));
                          },
                          "A3.MNI",
                          {"--mode", "1"}},
                         {"Tab: the viewer goes on", Key("Tab"), "A3.MNI", {"--mode", "2"}},
                     });
}

}  // namespace
}  // namespace vantor::wintest
