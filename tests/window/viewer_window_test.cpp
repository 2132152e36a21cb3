// The real viewer on the demo game, driven by real key events under Xvfb.
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using ViewerWindow = TWindowTest;

constexpr const char* kLevelCaption = "VANTOR Level Viewer v1.1 - A1.MNI";

TEST_F(ViewerWindow, OpensCaptionedWithTheLevelAndEndsOnEscape) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  auto viewer = Launch({VANTOR_VIEWER_PATH, demo + "/A1.MNI"}, "viewer");
  ASSERT_TRUE(viewer);
  const std::optional<TWindowId> window = WaitForWindow(kLevelCaption, *viewer);
  ASSERT_TRUE(window);
  EXPECT_TRUE(x_->WaitSettled(*window, kScreenTimeout)) << "the screen did not settle";

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, ScreenEqualsTheRenderAfterStartZoomAndScrolling) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  TPixmapPtr zoomed = Render(level, {"--zoom", "2"}, "zoom2");
  TPixmapPtr right1 = Render(level, {"--zoom", "2", "--view", "2,0"}, "zoom2_view2");
  TPixmapPtr right2 = Render(level, {"--zoom", "2", "--view", "4,0"}, "zoom2_view4");
  ASSERT_TRUE(start && zoomed && right1 && right2);
  // Each step must change the picture, or the comparison would prove nothing.
  ASSERT_FALSE(*start == *zoomed);
  ASSERT_FALSE(*zoomed == *right1);
  ASSERT_FALSE(*right1 == *right2);

  auto viewer = Launch({VANTOR_VIEWER_PATH, level}, "viewer");
  ASSERT_TRUE(viewer);
  const std::optional<TWindowId> window = WaitForWindow(kLevelCaption, *viewer);
  ASSERT_TRUE(window);

  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  Press(*window, "F6");
  ASSERT_TRUE(ScreenShows(*window, *zoomed, "F6"));
  Press(*window, "Right");
  ASSERT_TRUE(ScreenShows(*window, *right1, "Right1"));
  SleepFor(TMs(200));  // a few passes see the key up, so the next press starts afresh
  Press(*window, "Right");
  ASSERT_TRUE(ScreenShows(*window, *right2, "Right2"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerWindow, F1ShowsTheReportBoxAndTheViewerGoesOnAfterIt) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  auto viewer = Launch({VANTOR_VIEWER_PATH, level}, "viewer");
  ASSERT_TRUE(viewer);
  const std::optional<TWindowId> window = WaitForWindow(kLevelCaption, *viewer);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));

  // The box's text cannot be read from its pixels: a second window captioned with the level
  // title is the sign that the report is shown.
  Press(*window, "F1");
  const std::optional<TWindowId> box = x_->WaitForWindow(kLevelCaption, kWindowTimeout, {*window});
  ASSERT_TRUE(box) << viewer->Output();
  Press(*box, "Return");
  EXPECT_TRUE(x_->WaitUntilGone(*box, kWindowTimeout)) << "the report box did not close";
  ASSERT_TRUE(ScreenShows(*window, *start, "after the report"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

}  // namespace
}  // namespace vantor::wintest
