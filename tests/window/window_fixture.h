// The fixture of the real-window tests: a private X server per test, a fresh work folder
// under the build folder, the programs under test, and screen comparisons that save the
// pictures when they fail.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "x_harness.h"

namespace vantor::wintest {

inline constexpr TMs kWindowTimeout{20000};  // a program's window appears
inline constexpr TMs kScreenTimeout{10000};  // the screen shows what it should
inline constexpr TMs kExitTimeout{10000};    // a program ends after Escape
inline constexpr TMs kShortPress{120};       // held across one idle pass, released before a repeat

class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh folder of this test's own under the build folder.
  const std::string& WorkDir() const { return workDir_; }

  // Starts a program on the test's display; its output goes to the work folder as
  // <logName>.out and <logName>.err.
  std::unique_ptr<TProcess> Launch(const std::vector<std::string>& argv,
                                   const std::string& logName);
  // A program started and its window.
  struct TLaunched {
    std::unique_ptr<TProcess> process;
    std::optional<TWindowId> window;  // empty when none appeared
  };
  // Starts `argv` as Launch does and waits for its window captioned `caption`; a failure as
  // WaitForWindow's when it does not start or no such window appears.
  TLaunched LaunchAndWait(const std::vector<std::string>& argv, const std::string& caption,
                          const std::string& logName = "viewer");
  // Starts vantor-viewer (or `program`, a copy of it) with `options` and then `level`, and
  // waits for its window, captioned as the viewer captions that level.
  TLaunched LaunchViewer(const std::string& level, const std::vector<std::string>& options = {},
                         const std::string& program = VANTOR_VIEWER_PATH);
  // Runs vantor-tool to its end; the exit status, or -1 when it had to be killed.
  int RunTool(const std::vector<std::string>& args, std::string* output = nullptr);
  // `vantor-tool render LEVEL OUT.png extra...` read back; null (with a failure) when it fails.
  TPixmapPtr Render(const std::string& level, const std::vector<std::string>& extra,
                    const std::string& name);
  // The demo game folder, written by `vantor-tool make-demo` into the work folder.
  std::string MakeDemo();
  // The placeholder sheet the build puts beside the programs.
  static std::string ObjectsPng();
  // A copy of vantor-viewer, its dialogs module and objects.png in the folder `dir` (made when
  // missing), for scenarios that look at what the program writes into its own folder; the
  // copy's path, or empty (with a failure) when it cannot be made.
  std::string CopyViewer(const std::string& dir);

  // Waits for a window captioned `caption`; a failure naming the visible windows and the
  // program's output when none appears.
  std::optional<TWindowId> WaitForWindow(const std::string& caption, TProcess& program);
  // Waits for a window captioned `caption` that is not `except`: the program's message box
  // beside its main window. A failure like WaitForWindow's when none appears.
  std::optional<TWindowId> WaitForBox(const std::string& caption, TProcess& program,
                                      const std::vector<TWindowId>& except = {});
  // Gives the window the focus and presses a key briefly.
  void Press(TWindowId window, const std::string& keysym, TMs hold = kShortPress);
  // Holds a key down until the window shows something else, then releases it, into whatever
  // has the focus. For the keys a program looks at once a pass (the arrows): a press is seen
  // only by a pass that finds the key down, and a key held for long starts repeating. False
  // (the key released) when nothing changed within kScreenTimeout.
  bool HoldUntilChanged(TWindowId window, const std::string& keysym);
  // Polls until the window shows something other than `before`, then until it settles;
  // the settled screen, or null on timeout.
  TPixmapPtr WaitForChange(TWindowId window, const TPixmap& before);
  // Opens `path` through the open-file chooser `chooser`, as a person types it: Ctrl+L opens
  // its location field, the path is typed, and Return is pressed (again while the chooser
  // stays open, as the field may take a Return before it has looked the folder up). Success
  // once the chooser has closed.
  ::testing::AssertionResult ChooseInChooser(TWindowId chooser, const std::string& path);
  // Success once the window shows `expected`; otherwise a failure with the differing pixels,
  // after saving the screenshot, the expected picture and a diff under the build folder.
  ::testing::AssertionResult ScreenShows(TWindowId window, const TPixmap& expected,
                                         const std::string& step);

  std::unique_ptr<TXDisplay> x_;

 private:
  std::string workDir_;
  std::string testName_;
};

}  // namespace vantor::wintest
