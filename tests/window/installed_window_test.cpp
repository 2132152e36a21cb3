// The viewer laid out as an installation puts it: the program in usr/bin and its data
// (objects.png, icon.png) in usr/share/vantor, started on a level in another folder.
#include <gtest/gtest.h>

#include <filesystem>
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
    auto viewer = Launch({c.program, level}, "viewer");
    ASSERT_TRUE(viewer);
    const std::optional<TWindowId> window = WaitForWindow(kA2Caption, *viewer);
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

}  // namespace
}  // namespace vantor::wintest
