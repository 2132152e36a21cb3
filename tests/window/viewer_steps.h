// Scenarios on one real viewer window: a list of steps, each an action sent through the X
// server and the `vantor-tool render` options of the state it leads to; after each step the
// screen and the caption are those of that render, and no box is open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer_start.h"
#include "platform/path.h"
#include "window_fixture.h"

namespace vantor::wintest {

class TViewerStepsTest : public TWindowTest {
 protected:
  struct TStep {
    std::string what;
    std::function<void()> act;  // none for the state at start-up
    // The render options of the state the step leads to.
    std::vector<std::string> expect;
    // The file the viewer then shows, in the folder of the one it started on; "" for that one.
    std::string level = {};
    // What the caption says after the file's name ("last level of the folder"); "" for nothing.
    std::string notice = {};
  };

  static std::string Caption(const std::string& file) { return LevelCaption(file); }

  // Starts the viewer with `options` on the level `start`, then runs the steps and compares
  // the screen and the caption after each. Every step's picture is rendered first; the
  // pictures of consecutive steps must differ, or a step that did nothing would pass, unless
  // a step is meant to change nothing (its options and level equal the step before's).
  void RunSteps(const std::vector<std::string>& options, const std::string& start,
                const std::vector<TStep>& steps) {
    const auto levelOf = [&](const TStep& step) {
      return step.level.empty() ? start : JoinPath(ExtractDir(start), step.level);
    };
    std::vector<TPixmapPtr> expected;
    for (size_t i = 0; i < steps.size(); ++i) {
      expected.push_back(Render(levelOf(steps[i]), steps[i].expect, "step" + std::to_string(i)));
      ASSERT_TRUE(expected.back()) << steps[i].what;
      const bool same = i > 0 && levelOf(steps[i]) == levelOf(steps[i - 1]) &&
                        steps[i].expect == steps[i - 1].expect;
      if (i > 0 && !same) {
        ASSERT_FALSE(*expected[i] == *expected[i - 1])
            << steps[i].what << " shows what the step before shows";
      }
    }
    TLaunched launched = LaunchViewer(start, options);
    viewer_ = std::move(launched.process);
    ASSERT_TRUE(launched.window);
    window_ = *launched.window;
    ASSERT_TRUE(x_->Focus(window_));
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].what);
      if (steps[i].act) steps[i].act();
      ASSERT_TRUE(ScreenShows(window_, *expected[i], "step" + std::to_string(i))) << steps[i].what;
      const std::string notice = steps[i].notice.empty() ? "" : " - " + steps[i].notice;
      EXPECT_TRUE(WaitForCaption(Caption(levelOf(steps[i])) + notice));
      EXPECT_EQ(ViewerWindows(), 1u) << "a box is open";
    }
    Press(window_, "Escape");
    EXPECT_EQ(viewer_->WaitExit(kExitTimeout), 0) << viewer_->Output();
  }

  bool WaitForCaption(const std::string& caption) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (x_->Caption(window_) == caption) return true;
      SleepFor(TMs(20));
    }
    ADD_FAILURE() << "the caption is '" << x_->Caption(window_) << "', not '" << caption << "'";
    return false;
  }

  // The visible windows whose captions begin with the title: the viewer's and its boxes.
  size_t ViewerWindows() {
    size_t n = 0;
    for (const std::string& c : x_->VisibleCaptions()) n += c.rfind(kAppTitle, 0) == 0;
    return n;
  }

  // Moves the pointer to (x, y) of the viewer's window.
  void Move(int x, int y) { EXPECT_TRUE(x_->MovePointer(window_, x, y)); }

  std::unique_ptr<TProcess> viewer_;
  TWindowId window_ = 0;
};

}  // namespace vantor::wintest
