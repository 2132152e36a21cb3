// The viewer laid out as an installation puts it: the program in usr/bin and its data
// (objects.png, icon.png) in usr/share/vantor, started on a level in another folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/png.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

namespace fs = std::filesystem;

using InstalledViewer = TWindowTest;

constexpr const char* kA2Caption = "VANTOR Level Viewer v1.1 - A2.MNI";

TEST_F(InstalledViewer, FindsItsDataBesideItOrInShareVantorAndShowsTheProgramIcon) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A2.MNI";
  // Without objects.png every display mode shows type numbers; with it, mode 2 differs.
  TPixmapPtr placeholders = Render(level, {"--mode", "2"}, "mode2");
  TPixmapPtr numbers = Render(level, {"--mode", "1"}, "mode1");
  ASSERT_TRUE(placeholders && numbers);
  ASSERT_FALSE(*placeholders == *numbers);

  const fs::path built = fs::path(VANTOR_VIEWER_PATH).parent_path();
  TPixmapPtr icon = LoadPng((built / "icon.png").string());
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->Width(), 48);

  const fs::path bin = fs::path(WorkDir()) / "usr/bin";
  const fs::path data = fs::path(WorkDir()) / "usr/share/vantor";
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::copy_file(VANTOR_VIEWER_PATH, bin / "vantor-viewer");
  fs::copy_file(built / "objects.png", data / "objects.png");
  fs::copy_file(built / "icon.png", data / "icon.png");

  const struct {
    const char* name;
    std::string program;
  } cases[] = {
      {"build tree", VANTOR_VIEWER_PATH},
      {"installed tree", (bin / "vantor-viewer").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [viewer, window] = LaunchViewer(level, {}, c.program);
    ASSERT_TRUE(window);
    TPixmapPtr shown = x_->Icon(*window);
    ASSERT_TRUE(shown) << "the window offers no icon";
    EXPECT_TRUE(*shown == *icon);

    Press(*window, "Tab");
    ASSERT_TRUE(ScreenShows(*window, *numbers, "Tab_mode1"));
    Press(*window, "Tab");
    EXPECT_TRUE(ScreenShows(*window, *placeholders, "Tab_mode2"));
    Press(*window, "Escape");
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
  }
}

// An icon.png beside the viewer that is larger than an icon can be (a 64 GiB file of zeros)
// is refused by its size, in one line on standard error: the window opens at once, with the
// desktop's default icon.
TEST_F(InstalledViewer, AnIconFileLargerThanAnIconCanBeIsLeftUnread) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string program = CopyViewer(WorkDir() + "/program");
  ASSERT_FALSE(program.empty());
  const std::string icon = WorkDir() + "/program/icon.png";
  { std::ofstream create(icon); }
  fs::resize_file(icon, std::uintmax_t{64} << 30);

  auto [viewer, window] = LaunchViewer(demo + "/A2.MNI", {}, program);
  ASSERT_TRUE(window);
  EXPECT_FALSE(x_->Icon(*window)) << "the window offers an icon";
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
  std::ifstream errors(WorkDir() + "/viewer.err");
  const std::string err((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  const std::string line =
      "'" + icon + "' is larger than an icon can be (1 MiB), so it is not read\n";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(icon), err.rfind(icon)) << "the icon is named more than once:\n" << err;
}

}  // namespace
}  // namespace vantor::wintest
