// The viewer's memory under input that makes and drops pictures: zooming to and fro makes new
// tile blocks and textures at every step, and a huge window a huge frame. What the viewer
// holds afterwards is what its view needs: at most 1.5 x its memory at start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using ViewerMemory = TWindowTest;

constexpr const char* kLevelCaption = "VANTOR Level Viewer v1.1 - A1.MNI";
constexpr double kMostGrowth = 1.5;

// The resident memory of a running program in KiB (VmRSS); empty once it has ended.
std::optional<long> ResidentKiB(TProcess& program) {
  std::ifstream status("/proc/" + std::to_string(program.Pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    long kib = 0;
    if (fields >> kib) return kib;
  }
  return std::nullopt;
}

TEST_F(ViewerMemory, ZoomingAndScrollingToAndFroHoldsTheStartUpMemory) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  ASSERT_TRUE(x_->Focus(*window));
  const std::optional<long> before = ResidentKiB(*viewer);
  ASSERT_TRUE(before);

  // Each round zooms out to 1/8 and back to 1 (every step a picture of its own, the tile
  // blocks made again) and scrolls down and up; each key is seen before the next is pressed.
  TPixmapPtr shown = x_->WaitSettled(*window, kScreenTimeout);
  ASSERT_TRUE(shown);
  long most = *before;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const char* key : {"minus", "minus", "minus", "equal", "equal", "equal"}) {
      ASSERT_TRUE(x_->PressKey(key, TMs(10)));
      shown = WaitForChange(*window, *shown);
      ASSERT_TRUE(shown) << key << " changed nothing";
    }
    for (const char* key : {"Down", "Up"}) {
      ASSERT_TRUE(HoldUntilChanged(*window, key)) << key << " changed nothing";
      shown = x_->WaitSettled(*window, kScreenTimeout);
      ASSERT_TRUE(shown);
    }
    const std::optional<long> now = ResidentKiB(*viewer);
    ASSERT_TRUE(now) << viewer->Output();
    most = std::max(most, *now);
  }
  EXPECT_LE(static_cast<double>(most), kMostGrowth * static_cast<double>(*before))
      << "at start-up " << *before << " KiB, after a round as much as " << most << " KiB";
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerMemory, AHugeWindowGivesItsFrameBackWhenItShrinks) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  TPixmapPtr numbers = Render(level, {"--mode", "1"}, "numbers");
  ASSERT_TRUE(start && numbers);
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  const std::optional<long> before = ResidentKiB(*viewer);
  ASSERT_TRUE(before);

  // An 8000 x 8000 frame takes 250 MiB on its own: the viewer has drawn one once its memory
  // has grown by that much.
  ASSERT_TRUE(x_->ResizeWindow(*window, 8000, 8000));
  constexpr long kFrameKiB = 8000L * 8000 * 4 / 1024;
  std::optional<long> big;
  const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    big = ResidentKiB(*viewer);
    if (!big || *big > *before + kFrameKiB) break;
    SleepFor(TMs(20));
  }
  ASSERT_TRUE(big) << viewer->Output();
  ASSERT_GT(*big, *before + kFrameKiB) << "the huge frame was never drawn";

  // Back at 640 x 480 the viewer shows the start-up frame again, and from the frame after
  // it (the window system keeps the window's buffers of the frame before) about the memory it
  // had at start-up.
  ASSERT_TRUE(x_->ResizeWindow(*window, 640, 480));
  ASSERT_TRUE(ScreenShows(*window, *start, "shrunk again"));
  Press(*window, "Tab");
  ASSERT_TRUE(ScreenShows(*window, *numbers, "the frame after"));
  const std::optional<long> after = ResidentKiB(*viewer);
  ASSERT_TRUE(after);
  EXPECT_LE(static_cast<double>(*after), kMostGrowth * static_cast<double>(*before))
      << "at start-up " << *before << " KiB, at 8000 x 8000 " << *big << " KiB, shrunk again "
      << *after << " KiB";
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

}  // namespace
}  // namespace vantor::wintest
