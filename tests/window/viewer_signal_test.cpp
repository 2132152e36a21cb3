// The viewer ended by a signal, as a session that logs out (SIGTERM) or Ctrl+C in a
// terminal (SIGINT) ends it: whatever it shows, a box, a chooser or the level, it ends, with
// 128 + the signal as its status, and writes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "app/version.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

namespace fs = std::filesystem;

using ViewerSignals = TWindowTest;

constexpr const char* kTitle = kAppTitle;
constexpr const char* kLevelCaption = "VANTOR Level Viewer v1.1 - A1.MNI";
constexpr const char* kChooserTitle = "Open File";

std::set<std::string> FolderEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST_F(ViewerSignals, TermAndIntEndTheViewerWhateverIsOpen) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  // Archives are extracted into the program's folder: a copy of the viewer's own, watched
  // for anything written.
  const std::string folder = WorkDir() + "/program";
  const std::string program = CopyViewer(folder);
  ASSERT_FALSE(program.empty());
  const std::set<std::string> before = FolderEntries(folder);

  // What each case opens before the signal, from the viewer's window when it has one.
  using TOpen = std::function<void(TProcess&, std::optional<TWindowId>)>;
  const TOpen viewing = [](TProcess&, std::optional<TWindowId>) {};
  const TOpen report = [&](TProcess& viewer, std::optional<TWindowId> window) {
    Press(*window, "F1");
    EXPECT_TRUE(WaitForBox(kLevelCaption, viewer, {*window})) << "no report box";
  };
  const TOpen chooser = [&](TProcess& viewer, std::optional<TWindowId> window) {
    ASSERT_TRUE(x_->Focus(*window));
    ASSERT_TRUE(x_->PressChord({"Control_L", "o"}));
    EXPECT_TRUE(WaitForWindow(kChooserTitle, viewer)) << "no chooser";
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* waitFor;  // the caption of what the viewer shows first
    TOpen open;
    int signal;
  } cases[] = {
      {"viewing the level, SIGTERM", {level}, kLevelCaption, viewing, SIGTERM},
      {"viewing the level, SIGINT", {level}, kLevelCaption, viewing, SIGINT},
      {"the report box, SIGTERM", {level}, kLevelCaption, report, SIGTERM},
      {"the report box, SIGINT", {level}, kLevelCaption, report, SIGINT},
      {"the chooser of Ctrl+O, SIGTERM", {level}, kLevelCaption, chooser, SIGTERM},
      {"the chooser at start-up, SIGINT", {}, kChooserTitle, viewing, SIGINT},
      {"the archive's confirmation, SIGTERM", {demo + "/DEMO.VOL"}, kTitle, viewing, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto [viewer, first] = LaunchAndWait(argv, c.waitFor);
    ASSERT_TRUE(first);
    if (std::string(c.waitFor) == kLevelCaption) {
      ASSERT_TRUE(ScreenShows(*first, *start, "before the signal"));
    }
    c.open(*viewer, first);
    ASSERT_FALSE(HasFatalFailure());

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(viewer->Pid(), c.signal), 0);
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 128 + c.signal) << viewer->Output();
    const auto ms = std::chrono::duration_cast<TMs>(std::chrono::steady_clock::now() - sent);
    std::printf("%s: ended %lld ms after the signal\n", c.name, static_cast<long long>(ms.count()));
    EXPECT_EQ(FolderEntries(folder), before) << "the viewer wrote into its folder";
  }
}

}  // namespace
}  // namespace vantor::wintest
