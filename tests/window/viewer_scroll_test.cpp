// Holding an arrow key in the real viewer: the view steps once, pauses, then steps on every
// pass, stops at the edge of the map, and is drawn at no more than 60 frames a second; with
// nothing pressed the viewer sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "level_frames.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using TClockPoint = std::chrono::steady_clock::time_point;

double MsBetween(TClockPoint from, TClockPoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One screenshot taken while a key was held: when it was taken and which view column it
// showed (empty when it showed none of the candidates).
struct TSample {
  TClockPoint start, end;
  std::optional<int> col;
};

std::string Timeline(const std::vector<TSample>& samples, TClockPoint origin) {
  std::ostringstream text;
  for (const TSample& s : samples) {
    text << "  " << static_cast<int>(MsBetween(origin, s.start))
         << " ms: " << (s.col ? std::to_string(*s.col) : std::string("?")) << "\n";
  }
  return text.str();
}

class ViewerScroll : public TWindowTest {
 protected:
  // The level the view moves across, 256 columns wide: at zoom 1 the origin can go to 176.
  static constexpr const char* kLevel = "A3.MNI";
  static constexpr const char* kCaption = "VANTOR Level Viewer v1.1 - A3.MNI";

  // Every view of row 0 at `zoom`, from column 0 to the largest, indexed by picture. False
  // (with a failure) when two of them look the same, which would make a screenshot ambiguous.
  bool IndexColumns(const TLevelFrames& frames, int zoom, TPictureIndex& index, int& maxCol) {
    maxCol = frames.View(zoom).MaxViewCol();
    for (int col = 0; col <= maxCol; ++col) {
      TPixmapPtr frame = frames.Frame(zoom, 0, col, 0);
      if (!index.Add(*frame, col)) {
        ADD_FAILURE() << "the view at column " << col << " looks like an earlier one";
        return false;
      }
    }
    return true;
  }

  // Holds `keysym` for `hold`, taking screenshots all the while.
  std::vector<TSample> HoldAndWatch(TWindowId window, const std::string& keysym, TMs hold,
                                    const TPictureIndex& index, TClockPoint& down,
                                    TClockPoint& up) {
    std::vector<TSample> samples;
    EXPECT_TRUE(x_->Focus(window));
    down = std::chrono::steady_clock::now();
    EXPECT_TRUE(x_->KeyDown(keysym));
    while (std::chrono::steady_clock::now() - down < hold) {
      TSample s;
      s.start = std::chrono::steady_clock::now();
      TPixmapPtr shot = x_->Screenshot(window);
      s.end = std::chrono::steady_clock::now();
      if (shot) s.col = index.Find(*shot);
      samples.push_back(s);
    }
    EXPECT_TRUE(x_->KeyUp(keysym));
    up = std::chrono::steady_clock::now();
    return samples;
  }

  // The column the settled screen shows; empty (with a failure) when it shows none.
  std::optional<int> SettledColumn(TWindowId window, const TPictureIndex& index) {
    TPixmapPtr settled = x_->WaitSettled(window, kScreenTimeout);
    if (!settled) {
      ADD_FAILURE() << "the screen did not settle";
      return std::nullopt;
    }
    std::optional<int> col = index.Find(*settled);
    if (!col) ADD_FAILURE() << "the settled screen shows no view of row 0";
    return col;
  }
};

TEST_F(ViewerScroll, HeldRightStepsPausesThenStepsEveryPassAndStopsAtTheEdge) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/" + kLevel;
  const std::unique_ptr<TLevelFrames> frames = TLevelFrames::Load(level, ObjectsPng());
  ASSERT_TRUE(frames);
  TPictureIndex columns;
  int maxCol = 0;
  ASSERT_TRUE(IndexColumns(*frames, 1, columns, maxCol));
  ASSERT_EQ(maxCol, 176);

  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));

  TClockPoint down, up;
  const std::vector<TSample> samples = HoldAndWatch(*window, "Right", TMs(1000), columns, down, up);
  const std::optional<int> reached = SettledColumn(*window, columns);
  ASSERT_TRUE(reached);
  const std::string timeline = Timeline(samples, down);
  SCOPED_TRACE("columns seen while Right was held:\n" + timeline);

  // The screen after the release is the tool's render at the column reached.
  TPixmapPtr atReached = Render(level, {"--view", std::to_string(*reached) + ",0"},
                                "reached_" + std::to_string(*reached));
  ASSERT_TRUE(atReached);
  EXPECT_TRUE(ScreenShows(*window, *atReached, "reached"));

  // Every view seen lies on the way: even columns, never going back.
  int previous = 0;
  for (const TSample& s : samples) {
    if (!s.col) continue;
    EXPECT_EQ(*s.col % 2, 0);
    EXPECT_GE(*s.col, previous);
    previous = *s.col;
  }
  EXPECT_GE(*reached, previous);

  // The first step is 2 columns. Between the last screen still at 0 and the first one past
  // 2 lie at least the three idle passes of 50 ms of the repeat delay; 100 ms of them must
  // show, whatever the timing of the screenshots. The viewer may step before the first
  // screenshot is taken (the press ends its wait at once): then the step came after the
  // press.
  const TSample* lastAtZero = nullptr;
  const TSample* firstStep = nullptr;
  const TSample* firstRepeat = nullptr;
  for (const TSample& s : samples) {
    if (!s.col) continue;
    if (*s.col == 0) lastAtZero = &s;
    if (*s.col > 0 && !firstStep) firstStep = &s;
    if (*s.col > 2 && !firstRepeat) firstRepeat = &s;
  }
  ASSERT_TRUE(firstStep && firstRepeat);
  EXPECT_EQ(*firstStep->col, 2) << "the first step of a held key moves 2 columns";
  const TClockPoint beforeStep = lastAtZero ? lastAtZero->start : down;
  EXPECT_GE(MsBetween(beforeStep, firstRepeat->end), 100.0)
      << "the held key repeated without the pause";

  // After the pause the view steps on every pass, at up to 60 a second: well above the one
  // step per delay (about six a second) that a repeat waiting out the delay each time gives.
  const TSample* lastBeforeRepeat = nullptr;
  for (const TSample& s : samples) {
    if (s.col && *s.col <= 2) lastBeforeRepeat = &s;
  }
  ASSERT_TRUE(lastBeforeRepeat);
  const double repeatingMs = MsBetween(lastBeforeRepeat->start, up) + 100.0;
  const int repeatedSteps = (*reached - 2) / 2;
  const double stepsPerSecond = repeatedSteps / (repeatingMs / 1000.0);
  EXPECT_GE(stepsPerSecond, 20.0) << "column " << *reached << " after " << repeatingMs
                                  << " ms of repetition";

  // Holding on reaches the right edge, MaxViewCol, and holding at the edge leaves it there.
  TPixmapPtr edge = Render(level, {"--view", "999,0"}, "edge");
  ASSERT_TRUE(edge);
  ASSERT_TRUE(*edge == *frames->Frame(1, 0, maxCol, 0));
  ASSERT_TRUE(x_->Focus(*window));
  ASSERT_TRUE(x_->KeyDown("Right"));
  TPixmapPtr last;
  const bool atEdge = x_->WaitForPicture(*window, *edge, kScreenTimeout, last);
  // Some more steps past the edge, each clamped back before the view is drawn.
  int offEdge = 0;
  for (const TClockPoint held = std::chrono::steady_clock::now();
       atEdge && std::chrono::steady_clock::now() - held < TMs(300);) {
    TPixmapPtr shot = x_->Screenshot(*window);
    if (shot && !(*shot == *edge)) ++offEdge;
  }
  ASSERT_TRUE(x_->KeyUp("Right"));
  ASSERT_TRUE(atEdge) << "the held key did not reach the right edge";
  EXPECT_EQ(offEdge, 0) << "screens other than the edge while Right was held there";
  EXPECT_TRUE(ScreenShows(*window, *edge, "edge"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerScroll, IdleViewerSleepsAndAHeldKeyDrawsAtMostSixtyFramesASecond) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/" + kLevel;
  const std::unique_ptr<TLevelFrames> frames = TLevelFrames::Load(level, ObjectsPng());
  ASSERT_TRUE(frames);
  TPictureIndex columns;
  int maxCol = 0;
  ASSERT_TRUE(IndexColumns(*frames, 4, columns, maxCol));
  ASSERT_EQ(maxCol, 236);

  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);
  TPixmapPtr zoom4 = Render(level, {"--zoom", "4"}, "zoom4");
  ASSERT_TRUE(zoom4);
  Press(*window, "F8");
  ASSERT_TRUE(ScreenShows(*window, *zoom4, "F8"));

  // Nothing pressed for 5 s: the loop sleeps 50 ms a pass and draws nothing, so it takes
  // well under 2 % of one core. The processor time covers every thread of the process.
  const std::optional<double> before = viewer->CpuSeconds();
  const auto idleFrom = std::chrono::steady_clock::now();
  SleepFor(TMs(5000));
  const std::optional<double> after = viewer->CpuSeconds();
  const double idleSeconds = MsBetween(idleFrom, std::chrono::steady_clock::now()) / 1000.0;
  ASSERT_TRUE(before && after) << viewer->Output();
  EXPECT_LT((*after - *before) / idleSeconds, 0.02)
      << (*after - *before) << " s of processor time in " << idleSeconds << " s of idling";

  // While Right is held every pass steps the view 2 columns and presents one frame, so the
  // columns the screen moves through count the frames presented. Between a screen at column
  // a and a later one at column b, (b - a) / 2 frames were presented; the time between them
  // is at most the span from the screenshot before the one that showed a to the end of the
  // one that showed b.
  TClockPoint down, up;
  const std::vector<TSample> samples = HoldAndWatch(*window, "Right", TMs(1500), columns, down, up);
  SCOPED_TRACE("columns seen while Right was held:\n" + Timeline(samples, down));
  size_t a = samples.size();
  for (size_t i = 1; i < samples.size() && a == samples.size(); ++i) {
    if (samples[i].col && *samples[i].col > 2) a = i;
  }
  size_t b = samples.size();
  for (size_t i = samples.size(); i-- > 0 && b == samples.size();) {
    if (samples[i].col) b = i;
  }
  ASSERT_LT(a, samples.size()) << "the view never repeated";
  ASSERT_LT(b, samples.size());
  const int presented = (*samples[b].col - *samples[a].col) / 2;
  const double spanMs = MsBetween(samples[a - 1].start, samples[b].end);
  ASSERT_GE(presented, 10) << "too few frames to measure the rate";
  EXPECT_LE(presented, 61.0 * spanMs / 1000.0 + 1.0)
      << presented << " frames presented in " << spanMs << " ms";
  EXPECT_LT(*samples[b].col, maxCol) << "the edge was reached: the count is cut short";

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

TEST_F(ViewerScroll, EachArrowKeyStepsTwoCellsItsWayAndZoomingOutPullsTheOriginBack) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/" + kLevel;
  auto [viewer, window] = LaunchViewer(level);
  ASSERT_TRUE(window);

  // One step per press. An arrow acts for a pass that finds it down, and a press is a new one
  // only for a pass that has seen the key up since the last: two steps of other keys come
  // between two presses of one arrow, so that each is taken afresh. A moving arrow is held
  // until the screen changes; Left and Up at the edge change nothing (they are clamped back
  // to 0), so they get a short press.
  enum class THow { Tap, HoldUntilMoved, AtTheEdge };
  const struct {
    const char* key;
    THow how;
    int zoom, col, row;
  } steps[] = {
      {"Down", THow::HoldUntilMoved, 1, 0, 2},
      {"Right", THow::HoldUntilMoved, 1, 2, 2},
      {"Left", THow::HoldUntilMoved, 1, 0, 2},
      {"Up", THow::HoldUntilMoved, 1, 0, 0},
      {"F8", THow::Tap, 4, 0, 0},
      {"Left", THow::AtTheEdge, 4, 0, 0},
      {"Right", THow::HoldUntilMoved, 4, 2, 0},
      {"Up", THow::AtTheEdge, 4, 2, 0},
      {"Down", THow::HoldUntilMoved, 4, 2, 2},
  };
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  for (const auto& step : steps) {
    const std::string name = std::string(step.key) + "_zoom" + std::to_string(step.zoom) + "_view" +
                             std::to_string(step.col) + "_" + std::to_string(step.row);
    SCOPED_TRACE(name);
    TPixmapPtr expected = Render(level,
                                 {"--zoom", std::to_string(step.zoom), "--view",
                                  std::to_string(step.col) + "," + std::to_string(step.row)},
                                 name);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(x_->Focus(*window));
    switch (step.how) {
      case THow::Tap:
      case THow::AtTheEdge:
        ASSERT_TRUE(x_->PressKey(step.key, kShortPress));
        break;
      case THow::HoldUntilMoved:
        ASSERT_TRUE(HoldUntilChanged(*window, step.key)) << "the view did not move";
        break;
    }
    ASSERT_TRUE(ScreenShows(*window, *expected, name));
  }

  // Held at zoom 4 until the bottom edge, row 113 of the 128; back at zoom 1 the largest row
  // is 68, and F5 pulls the origin there in the same pass.
  const std::unique_ptr<TLevelFrames> frames = TLevelFrames::Load(level, ObjectsPng());
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->View(4).MaxViewRow(), 113);
  ASSERT_EQ(frames->View(1).MaxViewRow(), 68);
  TPixmapPtr bottom = Render(level, {"--zoom", "4", "--view", "2,113"}, "zoom4_bottom");
  TPixmapPtr pulledBack = Render(level, {"--view", "2,68"}, "zoom1_row68");
  ASSERT_TRUE(bottom && pulledBack);
  ASSERT_TRUE(x_->Focus(*window));
  ASSERT_TRUE(x_->KeyDown("Down"));
  TPixmapPtr last;
  const bool atBottom = x_->WaitForPicture(*window, *bottom, kScreenTimeout, last);
  ASSERT_TRUE(x_->KeyUp("Down"));
  ASSERT_TRUE(atBottom) << "the held key did not reach the bottom edge";
  Press(*window, "F5");
  EXPECT_TRUE(ScreenShows(*window, *pulledBack, "F5_at_the_bottom"));

  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

}  // namespace
}  // namespace vantor::wintest
