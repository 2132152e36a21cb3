#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_pacer.h"
#include "platform/key_repeat.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/scripted_input.h"

namespace vantor {
namespace {

TEST(ScriptedKeyboard, EachPassEndsAtTheCloseQuery) {
  TScriptedKeyboard k({
      {{kKeyLeft}, {kKeyF5, kKeyF5, kKeyTab}, false},
      {{}, {kKeyF5}, true},
  });
  EXPECT_TRUE(k.KeyDown(kKeyLeft));
  EXPECT_FALSE(k.KeyDown(kKeyRight));
  EXPECT_EQ(k.KeyHit(kKeyF5), 2);
  EXPECT_EQ(k.KeyHit(kKeyF5), 0);  // the query resets the count
  EXPECT_FALSE(k.CloseRequested());
  EXPECT_EQ(k.Pass(), 1);
  EXPECT_FALSE(k.KeyDown(kKeyLeft));
  EXPECT_EQ(k.KeyHit(kKeyTab), 0);  // hits of a pass do not carry over
  EXPECT_EQ(k.KeyHit(kKeyF5), 1);
  EXPECT_TRUE(k.CloseRequested());
  // After the script every pass asks to close and nothing is held.
  EXPECT_FALSE(k.KeyDown(kKeyLeft));
  EXPECT_TRUE(k.CloseRequested());
}

TEST(ScriptedKeyboard, TheEscapeQueryAfterTheCloseQueryEndsTheSamePass) {
  TScriptedKeyboard k({{}, {{kKeyUp}, {kKeyEscape}, false}, {{}, {kKeyEscape}, false}});
  EXPECT_FALSE(k.CloseRequested());
  EXPECT_EQ(k.KeyHit(kKeyEscape), 0);  // pass 0 has none, and pass 1's is not seen early
  EXPECT_EQ(k.Pass(), 1);
  EXPECT_TRUE(k.KeyDown(kKeyUp));
  EXPECT_FALSE(k.CloseRequested());
  EXPECT_EQ(k.Pass(), 2);
  EXPECT_EQ(k.KeyHit(kKeyEscape), 1);  // pass 1's own Escape, at the end of pass 1
  EXPECT_EQ(k.Pass(), 2);
  // An Escape query that does not follow a close query is one of the next pass's queries.
  EXPECT_EQ(k.KeyHit(kKeyEscape), 1);
  EXPECT_FALSE(k.CloseRequested());
  // So is any other query after the close query.
  EXPECT_FALSE(k.KeyDown(kKeyUp));
  EXPECT_TRUE(k.CloseRequested());  // after the script
  EXPECT_EQ(k.Pass(), 4);
}

TEST(ScriptedKeyboard, FlushDropsTheRestOfThePassUpToItsEscapeQuery) {
  TScriptedKeyboard k({{{kKeyUp}, {kKeyF1, kKeyEscape}, false}, {{kKeyUp}, {}, false}});
  EXPECT_EQ(k.KeyHit(kKeyF1), 1);
  k.FlushKeys();
  EXPECT_FALSE(k.KeyDown(kKeyUp));
  EXPECT_EQ(k.Flushes(), 1);
  EXPECT_FALSE(k.CloseRequested());
  EXPECT_EQ(k.KeyHit(kKeyEscape), 0);  // hit in the pass of the flush: discarded
  EXPECT_TRUE(k.KeyDown(kKeyUp));      // the next pass is seen again
}

TEST(KeyRepeat, ActsFirstThenAfterTheDelayThenEveryRate) {
  struct TCase {
    uint8_t delay, rate;
    std::vector<bool> acts;  // call by call while the key stays down
  };
  const TCase cases[] = {
      // The viewer's arrows: act, three idle calls, then every call.
      {4, 1, {true, false, false, false, true, true, true, true}},
      {3, 2, {true, false, false, true, false, true, false, true}},
      {1, 1, {true, true, true, true}},
      {0, 1, {true, true, true}},  // delay 0: the counter wraps back to 0 every call
  };
  for (const TCase& k : cases) {
    std::vector<TPassInput> passes(k.acts.size(), TPassInput{{kKeyRight}, {}, false});
    TScriptedKeyboard keyboard(passes);
    TKeyRepeat repeat;
    for (size_t call = 0; call < k.acts.size(); ++call) {
      EXPECT_EQ(repeat.KeyHitRepeat(keyboard, kKeyRight, k.delay, k.rate), k.acts[call])
          << "delay " << int{k.delay} << " rate " << int{k.rate} << " call " << call + 1;
      keyboard.CloseRequested();
    }
  }
}

TEST(KeyRepeat, ReleasingOrFlushingStartsAgain) {
  const TPassInput held{{kKeyLeft}, {}, false};
  const TPassInput up{};
  TScriptedKeyboard keyboard({held, held, up, held, held, held});
  TKeyRepeat repeat;
  std::vector<bool> acts;
  for (int pass = 0; pass < 6; ++pass) {
    acts.push_back(repeat.KeyHitRepeat(keyboard, kKeyLeft, 4, 1));
    keyboard.CloseRequested();
  }
  EXPECT_EQ(acts, (std::vector<bool>{true, false, false, true, false, false}));
  EXPECT_EQ(repeat.Counter(kKeyLeft), 3);
  repeat.FlushAllKeys(keyboard);
  EXPECT_EQ(repeat.Counter(kKeyLeft), 0);
  EXPECT_EQ(keyboard.Flushes(), 1);
}

TEST(FramePacer, SixtyTicksFillExactlyOneSecond) {
  TFakeClock clock;
  TFramePacer pacer(clock, 60);
  std::vector<double> times;
  for (int i = 0; i < 60; ++i) {
    pacer.WaitTick();
    times.push_back(clock.NowMs());
  }
  EXPECT_EQ(times[0], 16);
  EXPECT_EQ(times[1], 33);
  EXPECT_EQ(times[2], 50);
  EXPECT_EQ(times[3], 66);
  EXPECT_EQ(times[59], 1000);
  EXPECT_EQ(pacer.LastTick(), 60);
}

TEST(FramePacer, LateFrameIsShownAtOnceAndMissedTicksAreNotMadeUp) {
  TFakeClock clock;
  TFramePacer pacer(clock, 60);
  pacer.WaitTick();   // 16
  clock.Advance(50);  // an idle pass: ticks 2, 3 and 4 pass meanwhile
  const int sleeps = clock.Sleeps();
  pacer.WaitTick();
  EXPECT_EQ(clock.Sleeps(), sleeps);
  EXPECT_EQ(clock.NowMs(), 66);
  pacer.WaitTick();  // waits for tick 5, not a catch-up
  EXPECT_EQ(clock.NowMs(), 83);
  clock.Advance(1);
  pacer.WaitTick();
  EXPECT_EQ(clock.NowMs(), 100);
}

TEST(FramePacer, NoRateNeverWaits) {
  TFakeClock clock;
  TFramePacer pacer(clock, 0);
  pacer.WaitTick();
  pacer.WaitTick();
  EXPECT_EQ(clock.Sleeps(), 0);
  EXPECT_EQ(clock.NowMs(), 0);
}

TEST(ScriptedDialogs, AnswersInOrderAndLogsEveryText) {
  TScriptedDialogs d;
  d.fileAnswers = {"A1.MNI"};
  d.confirmAnswers = {true};
  d.Notify("Title", "one");
  EXPECT_EQ(d.RequestFile("Open File", "L:MNI", ""), "A1.MNI");
  EXPECT_EQ(d.RequestFile("Open File", "L:MNI", ""), "");
  EXPECT_TRUE(d.Confirm("Title - A1.MNI", "sure?"));
  EXPECT_FALSE(d.Confirm("Title - A1.MNI", "again?"));
  EXPECT_EQ(d.Notifications(), std::vector<std::string>{"one"});
  ASSERT_EQ(d.shown.size(), 5u);
  EXPECT_EQ(d.shown[0], (TShownText{"notify", "Title", "one"}));
  EXPECT_EQ(d.shown[3], (TShownText{"confirm", "Title - A1.MNI", "sure?"}));
}

TEST(HeadlessWindows, RecordWhatWasOpenedAndShareTheScript) {
  THeadlessWindowSystem windows({{{}, {kKeyEscape}, false}});
  auto w = windows.OpenWindow("Caption", 64, 48, 60);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Layer().Width(), 64);
  EXPECT_EQ(w->Keyboard().KeyHit(kKeyEscape), 1);
  EXPECT_EQ(w->DrawCallsLastFrame(), -1);
  ASSERT_EQ(windows.Opened().size(), 1u);
  EXPECT_EQ(windows.Opened()[0].caption, "Caption");
  EXPECT_EQ(windows.Opened()[0].hz, 60);
  w->Layer().Flip();
  EXPECT_EQ(windows.Opened()[0].canvas->Flips(), 1);
}

}  // namespace
}  // namespace vantor
