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
#include "platform/stream.h"
#include "viewer_steps.h"

namespace vantor::wintest {
namespace {

class ViewerModder : public TViewerStepsTest {
 protected:
  // The demo folder with a level the loader refuses (BAD.MNI) and one with a lower-case name
  // (b4.mni, a copy of A2 with one actor more) among its graphics files.
  void SetUpFolder() {
    demo_ = MakeDemo();
    ASSERT_FALSE(HasFailure());
    std::vector<uint16_t> cells(kLevelCellWords, 0);
    cells[5] = 3;
    ASSERT_TRUE(WriteWholeFile(demo_ + "/BAD.MNI", WriteLevel(0, 0, 64, {}, cells)));
    const std::unique_ptr<TVantorMap> a2 = LoadMap(demo_ + "/A2.MNI").value;
    ASSERT_TRUE(a2);
    std::vector<TVantorActorStruct> actors = a2->Actors;
    actors.push_back({40, 2, 2});
    std::vector<uint16_t> words(a2->TileMap.begin(), a2->TileMap.end() - 4);
    ASSERT_TRUE(WriteWholeFile(demo_ + "/b4.mni",
                               WriteLevel(a2->Backdrop, a2->Music, a2->MapWidth, actors, words)));
  }

  std::string Level(const std::string& name) const { return demo_ + "/" + name; }

  // Keys go to the window that has the focus, the viewer's since the start, without moving
  // the pointer (as Press would, to the window's middle).
  std::function<void()> Key(const std::string& key) {
    return [this, key] { EXPECT_TRUE(x_->PressKey(key, kShortPress)) << key; };
  }
  // An arrow, which the viewer looks at once a pass: held until the screen changes.
  std::function<void()> Arrow(const std::string& key) {
    return
        [this, key] { EXPECT_TRUE(HoldUntilChanged(window_, key)) << key << " changed nothing"; };
  }
  // A step that must change nothing. The screen cannot show that the key was taken, but the
  // viewer takes the keys in order: the step after it, which changes the screen, shows that
  // this one did nothing.
  std::function<void()> Idle(const std::string& key) { return Key(key); }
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
};

TEST_F(ViewerModder, InspectorGridHelpAndAClickGiveTheRendersFrame) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // Cell (9, 57) holds one actor, of type 2; cell (40, 30) none.
  ASSERT_EQ(At("A1.MNI", 9, 57),
            "cell 9 57\nword 0x0000\ntile none\nbackdrop BDBLANK.MNI\nactor 2 9 57\n");
  ASSERT_EQ(At("A1.MNI", 40, 30).find("actor"), std::string::npos);
  const std::vector<std::string> plain;
  RunSteps({}, Level("A1.MNI"),
           {
               {"start", nullptr, plain},
               {"I with the pointer at (100, 50)",
                [&] {
                  Move(100, 50);
                  Key("i")();
                },
                {"--inspect", "12,6"}},
               {"the pointer moves", [&] { Move(300, 200); }, {"--inspect", "37,25"}},
               {"I again: off", Key("i"), plain},
               {"G", Key("g"), {"--grid"}},
               {"G again", Key("g"), plain},
               {"H", Key("h"), {"--keys"}},
               {"H again", Key("h"), plain},
               {"a click on type 2", Click(9 * 8 + 4, 57 * 8 + 4), {"--highlight", "2"}},
               {"I with the highlight", Key("i"), {"--highlight", "2", "--inspect", "9,57"}},
               {"a click on an empty cell", Click(40 * 8 + 4, 30 * 8 + 4), {"--inspect", "40,30"}},
               {"I off", Key("i"), plain},
           });
}

// The backdrop and the tile attributes in the real window, on A2, whose backdrop scrolls
// across: each state as render draws it, down to zoom 1/8 (from the tile blocks); off again,
// the frame the level had before.
TEST_F(ViewerModder, BackdropAndAttributeKeysGiveTheRendersFrameAndOffGivesItBack) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  const std::vector<std::string> both = {"--backdrop", "--attributes"};
  const auto with = [&](std::vector<std::string> options) {
    options.insert(options.end(), both.begin(), both.end());
    return options;
  };
  RunSteps({}, Level("A2.MNI"),
           {
               {"start", nullptr, {}},
               {"B", Key("b"), {"--backdrop"}},
               {"Right: the backdrop moves half as far",
                Arrow("Right"),
                {"--backdrop", "--view", "2,0"}},
               {"A", Key("a"), with({"--view", "2,0"})},
               {"F6: zoom 2", Key("F6"), with({"--zoom", "2", "--view", "2,0"})},
               {"F5: zoom 1", Key("F5"), with({"--view", "2,0"})},
               {"-: zoom 1/2, the view held at the origin", Key("minus"), with({"--zoom", "1/2"})},
               {"-: zoom 1/4", Key("minus"), with({"--zoom", "1/4"})},
               {"-: zoom 1/8", Key("minus"), with({"--zoom", "1/8"})},
               {"B: off", Key("b"), {"--zoom", "1/8", "--attributes"}},
               {"A: off, the plain frame", Key("a"), {"--zoom", "1/8"}},
               {"F5: zoom 1, the frame of the start", Key("F5"), {}},
           });
}

TEST_F(ViewerModder, PageDownAndPageUpStepThroughTheFolderWithoutABox) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // In name order without regard to case: A1, A2, A3, ACTORS, ACTRINFO, b4, BAD, FONTS,
  // MASKTILE, PLAYERS, PLYRINFO, TILES; only A1, A2, A3 and b4 load without a message.
  RunSteps(
      {}, Level("A1.MNI"),
      {
          {"start", nullptr, {}},
          // The caption says that no level lies before, until the next key.
          {"PageUp at the first level", Key("Prior"), {}, "", "first level of the folder"},
          {"F6: zoom 2", Key("F6"), {"--zoom", "2"}},
          {"Right: the view moves", Arrow("Right"), {"--zoom", "2", "--view", "2,0"}},
          {"PageDown: A2 at 0,0, zoom kept", Key("Next"), {"--zoom", "2"}, "A2.MNI"},
          {"PageDown: A3", Key("Next"), {"--zoom", "2"}, "A3.MNI"},
          {"PageDown: b4, past the graphics files", Key("Next"), {"--zoom", "2"}, "b4.mni"},
          {"PageDown past BAD.MNI and the rest: the last level",
           Key("Next"),
           {"--zoom", "2"},
           "b4.mni",
           "last level of the folder"},
          {"PageUp: A3", Key("Prior"), {"--zoom", "2"}, "A3.MNI"},
          // With the inspector's band on, the band says it instead of the caption.
          {"I with the pointer at (100, 50)",
           [&] {
             Move(100, 50);
             Key("i")();
           },
           {"--zoom", "2", "--inspect", "6,3"},
           "A3.MNI"},
          {"PageDown: b4", Key("Next"), {"--zoom", "2", "--inspect", "6,3"}, "b4.mni"},
          {"PageDown at the last level: the band says it",
           Key("Next"),
           {"--zoom", "2", "--inspect", "6,3", "--folder-end", "last"},
           "b4.mni"},
          {"G: the notice ends", Key("g"), {"--zoom", "2", "--inspect", "6,3", "--grid"}, "b4.mni"},
      });
}

TEST_F(ViewerModder, EscapeClosesTheHelpPanelFirstAndTheInspectorSaysWhenThePointerLeft) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // A point of the screen outside the viewer's window.
  const auto outside = [&] {
    const std::optional<TXDisplay::TGeometry> g = x_->Geometry(window_);
    ASSERT_TRUE(g);
    const int x = g->x + g->width + 40;
    ASSERT_LT(x, 1024) << "the window leaves no room beside it on the screen";
    EXPECT_TRUE(x_->MovePointer(x, g->y + 40));
  };
  const std::vector<std::string> plain;
  RunSteps({}, Level("A1.MNI"),
           {
               {"start", nullptr, plain},
               {"H", Key("h"), {"--keys"}},
               {"Escape: the panel closes, the viewer goes on", Key("Escape"), plain},
               {"I with the pointer at (100, 50)",
                [&] {
                  Move(100, 50);
                  Key("i")();
                },
                {"--inspect", "12,6"}},
               {"the pointer leaves the window", outside, {"--inspect", "none"}},
               {"the pointer comes back", [&] { Move(300, 200); }, {"--inspect", "37,25"}},
               {"I again: off", Key("i"), plain},
               // At 320 x 240 the panel has pages: H shows the next, Escape closes it on any.
               {"resized to 320 x 240",
                [&] { EXPECT_TRUE(x_->ResizeWindow(window_, 320, 240)); },
                {"--size", "320,240"}},
               {"H: its first page", Key("h"), {"--size", "320,240", "--keys"}},
               {"H: its second page", Key("h"), {"--size", "320,240", "--keys-page", "2"}},
               {"Escape on the second page: closed", Key("Escape"), {"--size", "320,240"}},
           });
}

TEST_F(ViewerModder, CtrlOOpensALevelAndOneThatFailsLeavesTheViewerAsItWas) {
  SetUpFolder();
  ASSERT_FALSE(HasFailure());
  // Ctrl+O shows the chooser, where the path is typed.
  const auto choose = [&](const std::string& path) {
    ASSERT_TRUE(x_->Focus(window_));
    ASSERT_TRUE(x_->PressChord({"Control_L", "o"}));
    const std::optional<TWindowId> chooser = WaitForWindow("Open File", *viewer_);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(ChooseInChooser(*chooser, path));
  };
  RunSteps({}, Level("A1.MNI"),
           {
               {"start", nullptr, {}},
               {"Tab: numbers", Key("Tab"), {"--mode", "1"}},
               {"Ctrl+O, A3: shown in mode 1",
                [&] { choose(Level("A3.MNI")); },
                {"--mode", "1"},
                "A3.MNI"},
               // The loader's message, under the refused file's caption; OK closes it and the
               // level shown stays, as do its caption and the viewer.
               {"Ctrl+O, BAD.MNI: its message, then A3 again",
                [&] {
                  choose(Level("BAD.MNI"));
                  const std::optional<TWindowId> box = WaitForBox(Caption("BAD.MNI"), *viewer_);
                  ASSERT_TRUE(box);
                  Press(*box, "Return");
                  EXPECT_TRUE(x_->WaitUntilGone(*box, kScreenTimeout));
                  // The keys of the next step go to the viewer.
                  EXPECT_TRUE(x_->WaitForFocus(window_, kScreenTimeout));
                },
                {"--mode", "1"},
                "A3.MNI"},
               {"Tab: the viewer goes on", Key("Tab"), {"--mode", "2"}, "A3.MNI"},
           });
}

}  // namespace
}  // namespace vantor::wintest
