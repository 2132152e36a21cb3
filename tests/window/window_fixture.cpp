/*
 * Drives real programs on a private X display, one per test, and judges them by their windows and
 * pixels. SetUp empties the work folder and starts the display in x_; launching, key presses and
 * screenshots all go through x_, so they need SetUp to have succeeded. Launch is the base of
 * LaunchAndWait, LaunchViewer, RunTool and, through RunTool, of Render and MakeDemo. Helpers that
 * return a value or a pointer record a non-fatal failure themselves and hand back something empty,
 * which callers must check; ChooseInChooser and ScreenShows return an AssertionResult for the test
 * to assert on.
 */
#include "window_fixture.h"

#include <chrono>
#include <filesystem>

#include "app/viewer_start.h"
#include "platform/desktop_modules.h"
#include "platform/png.h"

namespace vantor::wintest {

namespace fs = std::filesystem;

void TWindowTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A parameterized test has slashes in its name; they become nested folders below, which
  // create_directories makes in one go.
  testName_ = std::string(info->test_suite_name()) + "." + info->name();
  workDir_ = std::string(VANTOR_WINDOW_TEST_DIR) + "/work/" + testName_;
  // Leftovers of an earlier run go first, so an old picture or log cannot pass for one made by
  // this run.
  fs::remove_all(workDir_);
  fs::create_directories(workDir_);
  std::string error;
  x_ = TXDisplay::Start(workDir_, TMs(30000), error);
  // A fatal failure here keeps the test body from running, but TearDown still runs and then resets
  // a null pointer, which does nothing.
  ASSERT_TRUE(x_) << "cannot start Xvfb: " << error;
}

void TWindowTest::TearDown() {
  // The test body has returned by now, so programs held in its local variables were already killed
  // by ~TProcess while the server was still up.
  x_.reset();
}

std::unique_ptr<TProcess> TWindowTest::Launch(const std::vector<std::string>& argv,
                                              const std::string& logName) {
  // The file chooser reads and adds to the list of recently used files and reads the
  // bookmarks: keep the test's own, away from the user's.
  std::vector<std::string> env = x_->ProgramEnv();
  // TProcess::Start drops inherited variables that are named again here, so these folders replace
  // the user's.
  env.push_back("XDG_DATA_HOME=" + workDir_ + "/xdg/data");
  env.push_back("XDG_CONFIG_HOME=" + workDir_ + "/xdg/config");
  std::string error;
  auto process = TProcess::Start(argv, env, workDir_ + "/" + logName, error);
  // Does not leave the function: the caller gets the null pointer along with the recorded failure.
  EXPECT_TRUE(process) << error;
  return process;
}

TWindowTest::TLaunched TWindowTest::LaunchAndWait(const std::vector<std::string>& argv,
                                                  const std::string& caption,
                                                  const std::string& logName) {
  TLaunched launched;
  launched.process = Launch(argv, logName);
  // Without a process the window stays empty and no second failure is added, since Launch has
  // recorded one.
  if (launched.process) launched.window = WaitForWindow(caption, *launched.process);
  return launched;
}

TWindowTest::TLaunched TWindowTest::LaunchViewer(const std::string& level,
                                                 const std::vector<std::string>& options,
                                                 const std::string& program) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(level);
  return LaunchAndWait(argv, LevelCaption(level));
}

int TWindowTest::RunTool(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> argv{VANTOR_TOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  // The first argument names the log: {"render", ...} writes tool_render.out and tool_render.err.
  // A second render in the same test truncates them, so the output is fetched right after the
  // exit.
  auto tool = Launch(argv, "tool_" + (args.empty() ? std::string("none") : args[0]));
  if (!tool) return -1;
  // After a minute WaitExit kills the tool and returns nothing, which becomes -1 like a failed
  // start. A program's own exit status is never negative, so the two cannot be confused.
  const std::optional<int> status = tool->WaitExit(TMs(60000));
  if (output) *output = tool->Output();
  return status ? *status : -1;
}

TPixmapPtr TWindowTest::Render(const std::string& level, const std::vector<std::string>& extra,
                               const std::string& name) {
  const std::string out = workDir_ + "/" + name + ".png";
  std::vector<std::string> args{"render", level, out};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string output;
  const int status = RunTool(args, &output);
  EXPECT_EQ(status, 0) << "vantor-tool render failed:\n" << output;
  // EXPECT_EQ does not return, so this keeps LoadPng away from a picture that the tool failed to
  // write.
  if (status != 0) return nullptr;
  TPixmapPtr picture = LoadPng(out);
  EXPECT_TRUE(picture) << "cannot read " << out;
  return picture;
}

std::string TWindowTest::MakeDemo() {
  std::string dir = workDir_ + "/demo";
  std::string output;
  const int status = RunTool({"make-demo", dir}, &output);
  EXPECT_EQ(status, 0) << "vantor-tool make-demo failed:\n" << output;
  return dir;
}

std::string TWindowTest::ObjectsPng() {
  return (fs::path(VANTOR_VIEWER_PATH).parent_path() / "objects.png").string();
}

std::string TWindowTest::CopyViewer(const std::string& dir) {
  // One error code runs through all steps, and a later copy starts only while it is clear. The
  // result of create_directories is not looked at by itself: the copy that follows sets the same
  // code and fails if the folder is missing.
  std::error_code error;
  fs::create_directories(dir, error);
  const fs::path program = fs::path(dir) / fs::path(VANTOR_VIEWER_PATH).filename();
  fs::copy_file(VANTOR_VIEWER_PATH, program, fs::copy_options::overwrite_existing, error);
  if (!error) {
    fs::copy_file(ObjectsPng(), fs::path(dir) / "objects.png", fs::copy_options::overwrite_existing,
                  error);
  }
  // The dialogs are a module the viewer loads from beside it.
  if (!error) {
    const fs::path built = fs::path(VANTOR_VIEWER_PATH).parent_path();
    fs::copy_file(built / kDialogsModule, fs::path(dir) / kDialogsModule,
                  fs::copy_options::overwrite_existing, error);
  }
  if (error) {
    ADD_FAILURE() << "cannot copy the viewer into " << dir << ": " << error.message();
    return {};
  }
  return program.string();
}

std::optional<TWindowId> TWindowTest::WaitForWindow(const std::string& caption, TProcess& program) {
  // Nothing is excluded, so a matching window that was open before the call is accepted too.
  return WaitForBox(caption, program);
}

std::optional<TWindowId> TWindowTest::WaitForBox(const std::string& caption, TProcess& program,
                                                 const std::vector<TWindowId>& except) {
  std::optional<TWindowId> window = x_->WaitForWindow(caption, kWindowTimeout, except);
  if (!window) {
    // The captions on screen and the program's state are gathered only after the timeout, to tell
    // a wrong caption from a program that crashed or never got that far.
    std::string visible;
    for (const std::string& c : x_->VisibleCaptions()) visible += "\n  \"" + c + "\"";
    ADD_FAILURE() << "no window captioned \"" << caption
                  << "\" appeared; visible windows:" << (visible.empty() ? " none" : visible)
                  << "\nthe program " << (program.Running() ? "still runs" : "has ended") << "\n"
                  << program.Output();
  }
  return window;
}

void TWindowTest::Press(TWindowId window, const std::string& keysym, TMs hold) {
  // Key events go to whichever window has the focus, so it is set first. The check is non-fatal:
  // the key is still sent when focusing fails.
  EXPECT_TRUE(x_->Focus(window)) << "cannot focus the window for " << keysym;
  EXPECT_TRUE(x_->PressKey(keysym, hold)) << "no key " << keysym << " on the display";
}

bool TWindowTest::HoldUntilChanged(TWindowId window, const std::string& keysym) {
  // Taken before the key goes down; afterwards it might already contain the change, which would
  // then never be noticed. The window must have the focus already, as this method does not set it.
  const TPixmapPtr before = x_->Screenshot(window);
  if (!before || !x_->KeyDown(keysym)) return false;
  // Screenshots one after another: the key goes up within a few milliseconds of the change.
  bool changed = false;
  const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!changed && std::chrono::steady_clock::now() < deadline) {
    const TPixmapPtr shot = x_->Screenshot(window);
    // A failed capture counts as no change, so the loop simply tries again.
    changed = shot && !(*shot == *before);
  }
  // KeyUp stands left of && so that it runs in both cases; the other way round, a timeout would
  // leave the key held down on the server.
  return x_->KeyUp(keysym) && changed;
}

TPixmapPtr TWindowTest::WaitForChange(TWindowId window, const TPixmap& before) {
  const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    TPixmapPtr shot = x_->Screenshot(window);
    // Settling has a full kScreenTimeout of its own, so the call can take about 20 s. The settled
    // picture is not compared with `before` again, so a brief flicker may return an equal one.
    if (shot && !(*shot == before)) return x_->WaitSettled(window, kScreenTimeout);
    SleepFor(TMs(20));
  }
  return nullptr;
}

::testing::AssertionResult TWindowTest::ChooseInChooser(TWindowId chooser,
                                                        const std::string& path) {
  // (A typed "/" opens the field too, but the keys that follow it before the field is shown
  // are lost.)
  if (!x_->Focus(chooser)) return ::testing::AssertionFailure() << "the chooser takes no focus";
  // The chooser has to finish drawing first; otherwise its own late drawing would be taken for the
  // location field appearing.
  TPixmapPtr shown = x_->WaitSettled(chooser, kScreenTimeout);
  if (!shown) return ::testing::AssertionFailure() << "the chooser cannot be captured";
  if (!x_->PressChord({"Control_L", "l"}) || !(shown = WaitForChange(chooser, *shown))) {
    return ::testing::AssertionFailure() << "no location field";
  }
  if (!x_->TypeText(path)) return ::testing::AssertionFailure() << "cannot type " << path;
  const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    // Return is pressed only if Focus succeeds, so a chooser that has just closed does not pass
    // the key on to the window behind it. The 300 ms wait below paces the repeats.
    if (x_->Focus(chooser)) x_->PressKey("Return", kShortPress);
    gone = x_->WaitUntilGone(chooser, TMs(300));
  }
  if (!gone) return ::testing::AssertionFailure() << "the chooser stayed open";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TWindowTest::ScreenShows(TWindowId window, const TPixmap& expected,
                                                    const std::string& step) {
  // Holds the latest capture, and stays null only if none succeeded.
  TPixmapPtr last;
  if (x_->WaitForPicture(window, expected, kScreenTimeout, last)) {
    return ::testing::AssertionSuccess();
  }
  if (!last) {
    return ::testing::AssertionFailure() << step << ": the window could not be captured";
  }
  // The step is part of the file names, so steps of one test need different names or they
  // overwrite each other's pictures.
  const std::string saved = SaveFailureImages(std::string(VANTOR_WINDOW_TEST_DIR) + "/failures",
                                              testName_ + "_" + step, *last, expected);
  return ::testing::AssertionFailure()
         << step << ": the window does not show the expected "
         << "picture: " << ComparePixmaps(*last, expected).Describe() << "\nsaved " << saved;
}

}  // namespace vantor::wintest
