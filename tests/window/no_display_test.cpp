// The viewer and the sprite browser on a machine without a display: one line that names the
// display as the cause, exit status 1, and no waiting for a window no one can see.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "x_harness.h"

namespace vantor::wintest {
namespace {

TEST(NoDisplay, TheViewerAndTheBrowserSayWhyAndEndAtOnce) {
  const std::string work = std::string(VANTOR_WINDOW_TEST_DIR) + "/work/NoDisplay";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  // No display of either kind, and no choice of SDL back end that could stand in for one.
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::string error;
  const std::string demo = work + "/demo";
  auto make =
      TProcess::Start({VANTOR_TOOL_PATH, "make-demo", demo}, noDisplay, work + "/make", error);
  ASSERT_TRUE(make) << error;
  ASSERT_EQ(make->WaitExit(TMs(60000)), 0) << make->Output();

  const std::string viewerLine =
      "vantor-viewer: cannot open a window: no display (DISPLAY is not set)\n";
  const std::string toolLine =
      "vantor-tool: cannot open a window: no display (DISPLAY is not set)\n";
  struct TCase {
    const char* what;
    std::vector<std::string> argv;
    std::string err;
  };
  const std::vector<TCase> cases = {
      {"a level", {VANTOR_VIEWER_PATH, demo + "/A1.MNI"}, viewerLine},
      {"no argument: no chooser", {VANTOR_VIEWER_PATH}, viewerLine},
      {"a folder: no chooser", {VANTOR_VIEWER_PATH, demo}, viewerLine},
      {"an archive: no confirmation", {VANTOR_VIEWER_PATH, demo + "/DEMO.VOL"}, viewerLine},
      {"the sprite browser",
       {VANTOR_TOOL_PATH, "browse", demo + "/ACTORS.MNI", demo + "/ACTRINFO.MNI"},
       toolLine},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = work + "/run" + std::to_string(n++);
    auto program = TProcess::Start(c.argv, noDisplay, log, error);
    ASSERT_TRUE(program) << error;
    // It ends by itself within a second; WaitExit kills it otherwise.
    EXPECT_EQ(program->WaitExit(TMs(1000)), 1) << program->Output();
    EXPECT_EQ(program->Output(), "--- standard output ---\n--- standard error ---\n" + c.err);
  }
}

}  // namespace
}  // namespace vantor::wintest
