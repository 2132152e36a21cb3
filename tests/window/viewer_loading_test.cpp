// The viewer loads GTK when it is to show its first dialog, not before: a viewer that only
// shows a level has none of GTK in its memory; the chooser, once asked for, is GTK's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using ViewerLoading = TWindowTest;

// Whether a file whose name holds `part` is mapped into the process.
bool Maps(pid_t pid, const std::string& part) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(ViewerLoading, GtkIsLoadedWhenTheFirstDialogIsShown) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  auto [viewer, window] = LaunchViewer(demo + "/A1.MNI");
  ASSERT_TRUE(window);
  const TPixmapPtr start = Render(demo + "/A1.MNI", {}, "start");
  ASSERT_TRUE(start);
  ASSERT_TRUE(ScreenShows(*window, *start, "the level"));
  EXPECT_TRUE(Maps(viewer->Pid(), "libSDL2"));
  EXPECT_FALSE(Maps(viewer->Pid(), "libgtk-3"));
  EXPECT_FALSE(Maps(viewer->Pid(), "vantor-dialogs-gtk"));

  ASSERT_TRUE(x_->Focus(*window));
  ASSERT_TRUE(x_->PressChord({"Control_L", "o"}));
  const std::optional<TWindowId> chooser = WaitForWindow("Open File", *viewer);
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(Maps(viewer->Pid(), "libgtk-3"));
  Press(*chooser, "Escape");
  ASSERT_TRUE(x_->WaitUntilGone(*chooser, kExitTimeout));
  EXPECT_TRUE(ScreenShows(*window, *start, "the level after the chooser"));
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

}  // namespace
}  // namespace vantor::wintest
