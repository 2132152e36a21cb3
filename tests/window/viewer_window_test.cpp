// The real viewer on the demo game, driven by real key events under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using ViewerWindow = TWindowTest;

constexpr const char* kLevelCaption = "VANTOR Level Viewer v1.1 - A1.MNI";
constexpr const char* kA2Caption = "VANTOR Level Viewer v1.1 - A2.MNI";

TEST_F(ViewerWindow, StartsOnTheArgumentCaptionedWithTheLevelShowingTheRenderAtZoomOne) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  TPixmapPtr start = Render(demo + "/A1.MNI", {}, "start");
  ASSERT_TRUE(start);
  // A copy of the program in a folder of its own, started in another folder that holds the
  // demo game: a relative argument is taken from the folder the program was started in.
  const std::string program = CopyViewer(WorkDir() + "/program");
  ASSERT_FALSE(program.empty());
  const std::string startFolder = WorkDir() + "/start";
  std::filesystem::create_directories(startFolder);
  std::filesystem::copy(demo, startFolder + "/game");

  struct TCase {
    const char* name;
    std::vector<std::string> argv;
  };
  const TCase cases[] = {
      {"absolute path", {VANTOR_VIEWER_PATH, demo + "/A1.MNI"}},
      {"path relative to the start folder",
       {"/bin/sh", "-c", "cd '" + startFolder + "' && exec '" + program + "' game/A1.MNI"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto [viewer, window] = LaunchAndWait(c.argv, kLevelCaption);
    ASSERT_TRUE(window);
    const std::optional<TXDisplay::TGeometry> size = x_->Geometry(*window);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);
    EXPECT_TRUE(ScreenShows(*window, *start, "first frame"));

    Press(*window, "Escape");
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
  }
}

TEST_F(ViewerWindow, ScreenEqualsTheRenderAfterStartZoomAndScrolling) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  TPixmapPtr zoomed = Render(level, {"--zoom", "2"}, "zoom2");
  TPixmapPtr right = Render(level, {"--zoom", "2", "--view", "2,0"}, "zoom2_view2_0");
  TPixmapPtr down = Render(level, {"--zoom", "2", "--view", "2,2"}, "zoom2_view2_2");
  ASSERT_TRUE(start && zoomed && right && down);
  // Each step must change the picture, or the comparison would prove nothing.
  ASSERT_FALSE(*start == *zoomed);
  ASSERT_FALSE(*zoomed == *right);
  ASSERT_FALSE(*right == *down);

  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);

  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  Press(*window, "F6");
  ASSERT_TRUE(ScreenShows(*window, *zoomed, "F6"));
  ASSERT_TRUE(HoldUntilChanged(*window, "Right"));
  ASSERT_TRUE(ScreenShows(*window, *right, "Right"));
  ASSERT_TRUE(HoldUntilChanged(*window, "Down"));
  ASSERT_TRUE(ScreenShows(*window, *down, "Down"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

// At zoom 3 the horizontal scale is 640/213, and the window renderer's rasteriser may put a
// pixel on the other side of a cell edge than the software canvas does. Success when at
// most 0.5 % of the pixels differ and every one of them lies within one pixel of a cell
// edge: a column edge x = round(k * 8 * 640/213) or a row edge y = k * 24.
::testing::AssertionResult DiffersOnlyAlongZoomThreeCellEdges(const TPixmap& actual,
                                                              const TPixmap& expected) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return ::testing::AssertionFailure() << "the pictures differ in size";
  }
  auto nearEdge = [](int p, double edgeStep, int limit) {
    for (int k = 0; k * edgeStep <= limit + 1; ++k) {
      if (std::abs(p - static_cast<int>(std::lround(k * edgeStep))) <= 1) return true;
    }
    return false;
  };
  const double columnEdge = 8.0 * 640.0 / 213.0;
  int64_t differing = 0;
  std::string away;
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      if (actual.ReadPixel(x, y) == expected.ReadPixel(x, y)) continue;
      ++differing;
      if (away.empty() && !nearEdge(x, columnEdge, actual.Width()) &&
          !nearEdge(y, 24.0, actual.Height())) {
        away.append("(")
            .append(std::to_string(x))
            .append(",")
            .append(std::to_string(y))
            .append(")");
      }
    }
  }
  const int64_t allowed = int64_t{actual.Width()} * actual.Height() / 200;
  if (differing > allowed || !away.empty()) {
    return ::testing::AssertionFailure()
           << differing << " pixels differ (at most " << allowed << " may)"
           << (away.empty() ? "" : "; the first one away from the cell edges is at " + away);
  }
  return ::testing::AssertionSuccess() << differing << " pixels differ along cell edges";
}

TEST_F(ViewerWindow, ZoomKeysShowTheRenderAtEachZoom) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A2.MNI";
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);

  // F5 comes twice: at start-up the zoom is already 1, so only the second press shows it
  // acting.
  const struct {
    const char* key;
    int zoom;
  } steps[] = {{"F5", 1}, {"F6", 2}, {"F7", 3}, {"F8", 4}, {"F5", 1}};
  TPixmapPtr previous;
  for (const auto& step : steps) {
    const std::string name = std::string(step.key) + "_zoom" + std::to_string(step.zoom);
    SCOPED_TRACE(name);
    TPixmapPtr expected = Render(level, {"--zoom", std::to_string(step.zoom)}, name);
    ASSERT_TRUE(expected);
    if (previous) {
      ASSERT_FALSE(*previous == *expected) << "the key would change nothing";
    }
    Press(*window, step.key);
    if (step.zoom != 3) {
      ASSERT_TRUE(ScreenShows(*window, *expected, name));
    } else {
      TPixmapPtr shot;
      const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
      ::testing::AssertionResult close = ::testing::AssertionFailure() << "no screenshot";
      while (std::chrono::steady_clock::now() < deadline) {
        shot = x_->WaitSettled(*window, kScreenTimeout);
        if (shot) close = DiffersOnlyAlongZoomThreeCellEdges(*shot, *expected);
        if (close) break;
      }
      if (!close && shot) {
        SaveFailureImages(std::string(VANTOR_WINDOW_TEST_DIR) + "/failures",
                          "ViewerWindow.ZoomKeys_" + name, *shot, *expected);
      }
      ASSERT_TRUE(close);
    }
    previous = std::move(expected);
  }

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, TabCyclesNumbersPlaceholdersAndSprites) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A2.MNI";
  TPixmapPtr modes[3];
  for (int mode = 0; mode < 3; ++mode) {
    modes[mode] = Render(level, {"--mode", std::to_string(mode)}, "mode" + std::to_string(mode));
    ASSERT_TRUE(modes[mode]);
  }
  ASSERT_FALSE(*modes[0] == *modes[1]);
  ASSERT_FALSE(*modes[1] == *modes[2]);
  ASSERT_FALSE(*modes[2] == *modes[0]);

  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *modes[0], "start"));
  for (const int mode : {1, 2, 0}) {
    Press(*window, "Tab");
    ASSERT_TRUE(ScreenShows(*window, *modes[mode], "Tab_mode" + std::to_string(mode)));
  }

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, F1ShowsTheReportBoxAndKeysPressedMeanwhileAreDropped) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  // What the box says; its text cannot be read from its pixels.
  std::string report;
  ASSERT_EQ(RunTool({"info", level}, &report), 0) << report;
  EXPECT_NE(report.find("Map size:\t\t64 x 512\n\nBackdrop:\tBDBLANK.MNI\nMusic:\t\tMCAVES.MNI\n"
                        "Animation type:\t1\nRain:\t\tno\nX-scrolling BD:\tno\n"
                        "Y-scrolling BD:\tno\n"),
            std::string::npos)
      << report;
  TPixmapPtr start = Render(level, {}, "start");
  TPixmapPtr numbers = Render(level, {"--mode", "1"}, "numbers");
  TPixmapPtr placeholders = Render(level, {"--mode", "2"}, "placeholders");
  ASSERT_TRUE(start && numbers && placeholders);
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));

  // The box is a second window captioned with the level title, big enough for the eight
  // lines of the report and a row with its button; Return presses that button.
  Press(*window, "F1");
  const std::optional<TWindowId> box = WaitForBox(kLevelCaption, *viewer, {*window});
  ASSERT_TRUE(box);
  const std::optional<TXDisplay::TGeometry> size = x_->Geometry(*box);
  ASSERT_TRUE(size);
  EXPECT_GE(size->height, 8 * 12 + 30) << "the box is too small for the report";
  EXPECT_GE(size->width, 150);
  // F1 and F6 typed into the viewer while the box is open wait in its queue; the flush
  // after the box drops them. Tab afterwards shows that they are gone: the viewer takes the
  // keys in order, so a kept F6 would have zoomed the numbers, and a kept F1 would have opened
  // a second box before the numbers could be drawn.
  Press(*window, "F6");
  Press(*window, "F1");
  Press(*box, "Return");
  EXPECT_TRUE(x_->WaitUntilGone(*box, kWindowTimeout)) << "the report box did not close";
  ASSERT_TRUE(ScreenShows(*window, *start, "after the report"));
  Press(*window, "Tab");
  ASSERT_TRUE(ScreenShows(*window, *numbers, "Tab after the report"));
  EXPECT_EQ(x_->WindowsCaptioned(kLevelCaption).size(), 1u) << "a second report box appeared";

  // Escape on the box closes the box, not the viewer: a kept Escape would have ended it
  // before the Tab that follows.
  Press(*window, "F1");
  const std::optional<TWindowId> again = WaitForBox(kLevelCaption, *viewer, {*window});
  ASSERT_TRUE(again);
  Press(*again, "Escape");
  EXPECT_TRUE(x_->WaitUntilGone(*again, kWindowTimeout)) << "Escape did not close the box";
  Press(*window, "Tab");
  ASSERT_TRUE(ScreenShows(*window, *placeholders, "Tab after Escape on the box"));
  EXPECT_TRUE(viewer->Running()) << "Escape on the box ended the viewer";

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

// Without a window manager nobody gives the focus back when a box closes: the viewer takes it
// itself, so the next key reaches the viewer wherever the pointer is. A key typed the moment
// the viewer has the focus again comes after the box: the flush after the box keeps it.
TEST_F(ViewerWindow, AfterTheReportBoxTheKeysGoToTheViewerAgain) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr modes[3];
  for (int mode = 0; mode < 3; ++mode) {
    modes[mode] = Render(level, {"--mode", std::to_string(mode)}, "mode" + std::to_string(mode));
    ASSERT_TRUE(modes[mode]);
  }
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  // The new window has the focus from the start.
  EXPECT_TRUE(x_->WaitForFocus(*window, kScreenTimeout)) << "the window did not take the focus";
  ASSERT_TRUE(ScreenShows(*window, *modes[0], "start"));

  // Each round: the box, closed by Return with the pointer in a corner of the screen, away
  // from the viewer; then Tab, typed into whatever has the focus as soon as the viewer has
  // it, and no focus set by the harness. Three rounds step through the modes and back.
  for (int round = 1; round <= 3; ++round) {
    const std::string step = "Tab after box " + std::to_string(round);
    SCOPED_TRACE(step);
    Press(*window, "F1");
    const std::optional<TWindowId> box = WaitForBox(kLevelCaption, *viewer, {*window});
    ASSERT_TRUE(box);
    ASSERT_TRUE(x_->Focus(*box));
    ASSERT_TRUE(x_->MovePointer(1020, 760));
    ASSERT_TRUE(x_->PressKey("Return", kShortPress));
    ASSERT_TRUE(x_->WaitForFocus(*window, kScreenTimeout))
        << "the focus stayed on window " << x_->FocusedWindow();
    ASSERT_TRUE(x_->PressKey("Tab", kShortPress));
    EXPECT_TRUE(x_->WaitUntilGone(*box, kWindowTimeout)) << "the report box did not close";
    ASSERT_TRUE(ScreenShows(*window, *modes[round % 3], step));
  }

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, AWindowPassingOverTheViewerLeavesTheLevelShowing) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));

  // Another program's window over the idle viewer, then gone again: without a compositor
  // the viewer's pixels under it are lost and the viewer must paint them again, though
  // nothing it shows has changed.
  const std::optional<TXDisplay::TGeometry> place = x_->Geometry(*window);
  ASSERT_TRUE(place);
  TPixmap cover(place->x + place->width / 2, place->y + place->height / 2);
  FillPixmap(cover, Argb(255, 0, 160, 0));
  const std::optional<TWindowId> other = x_->ShowPicture("another program", cover);
  ASSERT_TRUE(other);
  ASSERT_TRUE(x_->WaitForWindow("another program", kWindowTimeout));
  // Only the screen shows the cover: a window's own screenshot does not take in what lies
  // over it.
  bool isCovered = false;
  for (const auto until = std::chrono::steady_clock::now() + kScreenTimeout;
       !isCovered && std::chrono::steady_clock::now() < until;) {
    TPixmapPtr screen = x_->Screenshot(x_->Root());
    isCovered = screen && screen->ReadPixel(place->x, place->y) == Argb(255, 0, 160, 0);
    SleepFor(TMs(20));
  }
  ASSERT_TRUE(isCovered) << "the other window is not over the viewer";
  ASSERT_TRUE(x_->DestroyPicture(*other));
  EXPECT_TRUE(ScreenShows(*window, *start, "uncovered"));

  // A frame drawn while another window covers part of the viewer is painted whole once that
  // window is gone. So it goes after a box: the box goes away over a connection of its own,
  // and the viewer may draw its next frame before the server has taken the box away.
  TPixmapPtr numbers = Render(level, {"--mode", "1"}, "numbers");
  ASSERT_TRUE(numbers);
  const int halfW = place->width / 2, halfH = place->height / 2;
  auto uncoveredQuarter = [&](const TPixmap& screen) {
    return PixmapWindow(screen, place->x + halfW, place->y + halfH, halfW, halfH);
  };
  const TPixmapPtr numbersQuarter = PixmapWindow(*numbers, halfW, halfH, halfW, halfH);
  ASSERT_FALSE(*PixmapWindow(*start, halfW, halfH, halfW, halfH) == *numbersQuarter)
      << "the part left uncovered would not show the new frame";
  const std::optional<TWindowId> again = x_->ShowPicture("another program", cover);
  ASSERT_TRUE(again);
  isCovered = false;
  for (const auto until = std::chrono::steady_clock::now() + kScreenTimeout;
       !isCovered && std::chrono::steady_clock::now() < until;) {
    TPixmapPtr screen = x_->Screenshot(x_->Root());
    isCovered = screen && screen->ReadPixel(place->x, place->y) == Argb(255, 0, 160, 0);
    SleepFor(TMs(20));
  }
  ASSERT_TRUE(isCovered) << "the other window is not over the viewer";
  // Tab into the viewer, which kept the focus; Press would raise it above the other window.
  ASSERT_TRUE(x_->WaitForFocus(*window, kScreenTimeout));
  ASSERT_TRUE(x_->PressKey("Tab", kShortPress));
  bool drawn = false;
  for (const auto until = std::chrono::steady_clock::now() + kScreenTimeout;
       !drawn && std::chrono::steady_clock::now() < until;) {
    TPixmapPtr screen = x_->Screenshot(x_->Root());
    drawn = screen && *uncoveredQuarter(*screen) == *numbersQuarter;
    if (!drawn) SleepFor(TMs(20));
  }
  ASSERT_TRUE(drawn) << "the part left uncovered does not show the new frame";
  ASSERT_TRUE(x_->DestroyPicture(*again));
  EXPECT_TRUE(ScreenShows(*window, *numbers, "uncovered after a frame drawn under it"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, EscapeAndTheCloseBoxEndTheViewerWithStatusZero) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  TPixmapPtr start = Render(demo + "/A1.MNI", {}, "start");
  ASSERT_TRUE(start);
  const struct {
    const char* name;
    bool closeBox;
  } cases[] = {{"Escape", false}, {"close box", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [viewer, window] = LaunchViewer(demo + "/A1.MNI");
    ASSERT_TRUE(window);
    // The main loop runs once the first frame is shown.
    ASSERT_TRUE(ScreenShows(*window, *start, "start"));
    if (c.closeBox) {
      ASSERT_TRUE(x_->RequestClose(*window)) << "the window takes no WM_DELETE_WINDOW";
    } else {
      Press(*window, "Escape");
    }
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
    EXPECT_TRUE(x_->WaitUntilGone(*window, kWindowTimeout));
  }
}

}  // namespace
}  // namespace vantor::wintest
