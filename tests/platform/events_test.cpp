/*
 * Exercises the event queue and the scripted keyboard and headless window that deliver events from
 * a prepared script. A pushed event feeds an ordered list, emptied by Take, and also the key
 * state, hit counts and close flag, which are asked for separately, so taking a hit leaves its
 * event in the list. A script is played in passes: CloseRequested ends the current pass and moves
 * to the next, so a pass's keys and events have to be read before that call.
 */
#include "platform/events.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/scripted_input.h"

namespace vantor {
namespace {

std::vector<TEventType> TakeAll(TEventQueue& q) {
  std::vector<TEventType> types;
  TEvent e;
  while (q.Take(e)) types.push_back(e.type);
  return types;
}

TEST(EventQueue, KeyPressesHoldAndCountButTheSystemsRepetitionDoesNot) {
  TEventQueue q;
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyRight));
  // The last argument marks a repetition made by the system: the key stays down, but the hit count
  // stays at the one real press.
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyRight, 0, true));
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyRight, 0, true));
  EXPECT_TRUE(q.KeyDown(kKeyRight));
  EXPECT_EQ(q.TakeHits(kKeyRight), 1);
  // Reading the count resets it, so the same press is not reported twice.
  EXPECT_EQ(q.TakeHits(kKeyRight), 0);
  q.Push(TEvent::Key(TEventType::KeyUp, kKeyRight));
  EXPECT_FALSE(q.KeyDown(kKeyRight));
  // Two presses between two queries count twice; codes outside 0..255 are kept as events only.
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyTab));
  q.Push(TEvent::Key(TEventType::KeyUp, kKeyTab));
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyTab));
  q.Push(TEvent::Key(TEventType::KeyDown, 300));
  EXPECT_EQ(q.TakeHits(kKeyTab), 2);
  EXPECT_FALSE(q.KeyDown(300));
  EXPECT_EQ(q.TakeHits(300), 0);
  // Eight pushes give eight events: the repeats and code 300 are in the list although they added
  // no hit, and TakeHits took nothing out of it.
  EXPECT_EQ(TakeAll(q).size(), 8u);
}

TEST(EventQueue, LostFocusReleasesEveryKeyAndACloseIsTakenOnce) {
  TEventQueue q;
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyLeft));
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyUp));
  // The key-up of a key let go while another window has the focus does not arrive here, so the
  // loss of focus itself has to clear the held keys, or they would stay down.
  q.Push(TEvent::Of(TEventType::FocusLost));
  EXPECT_FALSE(q.KeyDown(kKeyLeft));
  EXPECT_FALSE(q.KeyDown(kKeyUp));
  EXPECT_EQ(q.TakeHits(kKeyLeft), 1);  // the press itself was seen
  EXPECT_FALSE(q.TakeClose());
  q.Push(TEvent::Of(TEventType::Close));
  EXPECT_TRUE(q.TakeClose());
  EXPECT_FALSE(q.TakeClose());
}

TEST(EventQueue, FlushDropsInputButKeepsWhatHappenedToTheWindow) {
  TEventQueue q;
  q.Push(TEvent::Key(TEventType::KeyDown, kKeyLeft));
  q.Push(TEvent::Button(TEventType::ButtonDown, kButtonLeft, 5, 5));
  q.Push(TEvent::Resize(800, 600));
  q.Push(TEvent::Wheel(0, 1, 5, 5));
  q.Push(TEvent::Drop("/tmp/A1.MNI"));
  q.Push(TEvent::Motion(6, 6, ButtonBit(kButtonLeft)));
  q.Push(TEvent::Of(TEventType::Close));
  // Key, button, wheel and motion events go, together with the held keys and the hits. Resize,
  // drop and close keep their order, since they are not input that has gone stale: a dropped
  // resize would leave the program with the wrong size.
  q.FlushInput();
  EXPECT_FALSE(q.KeyDown(kKeyLeft));
  EXPECT_EQ(q.TakeHits(kKeyLeft), 0);
  EXPECT_TRUE(q.TakeClose());
  EXPECT_EQ(TakeAll(q),
            (std::vector<TEventType>{TEventType::Resize, TEventType::Drop, TEventType::Close}));
}

// Six events go in and four come out: 2 replaces 1 and 4 replaces 3. The change of buttons between
// 2 and 3, and the button-up between 4 and 5, stop the merging, so a drag still begins and ends
// where it did.
TEST(EventQueue, MotionRightAfterMotionWithTheSameButtonsReplacesIt) {
  TEventQueue q;
  const int left = ButtonBit(kButtonLeft);
  q.Push(TEvent::Motion(1, 1));
  q.Push(TEvent::Motion(2, 2));
  q.Push(TEvent::Motion(3, 3, left));  // other buttons: kept apart
  q.Push(TEvent::Motion(4, 4, left));
  q.Push(TEvent::Button(TEventType::ButtonUp, kButtonLeft, 4, 4));
  q.Push(TEvent::Motion(5, 5));
  std::vector<int> xs;
  TEvent e;
  while (q.Take(e)) xs.push_back(e.x);
  EXPECT_EQ(xs, (std::vector<int>{2, 4, 4, 5}));
}

TEST(EventQueue, TheOldestEventsGiveWayWhenItIsFull) {
  TEventQueue q;
  // The wheel step carries the number of the push, so the first event left tells how many were
  // dropped: with ten pushes too many, numbers 0 to 9 are gone and 10 is the oldest.
  for (size_t i = 0; i < TEventQueue::kCapacity + 10; ++i) {
    q.Push(TEvent::Wheel(0, static_cast<int>(i), 0, 0));
  }
  TEvent e;
  ASSERT_TRUE(q.Take(e));
  EXPECT_EQ(e.wheelY, 10);
  // Starts at 1 for the event already taken above.
  size_t n = 1;
  while (q.Take(e)) ++n;
  EXPECT_EQ(n, TEventQueue::kCapacity);
}

TEST(Events, WhatWakesAnIdleLoop) {
  struct TCase {
    TEvent event;
    bool wakes = false;
  };
  // Motion with a button held is a drag and wakes, while plain motion does not. A button release
  // wakes too, but a key release does not.
  const TCase cases[] = {
      {TEvent::Key(TEventType::KeyDown, kKeyRight), true},
      {TEvent::Key(TEventType::KeyDown, kKeyRight, 0, true), false},
      {TEvent::Key(TEventType::KeyUp, kKeyRight), false},
      {TEvent::Motion(3, 4), false},
      {TEvent::Motion(3, 4, ButtonBit(kButtonMiddle)), true},
      {TEvent::Button(TEventType::ButtonDown, kButtonRight, 0, 0), true},
      {TEvent::Button(TEventType::ButtonUp, kButtonLeft, 0, 0), true},
      {TEvent::Wheel(0, -1, 0, 0), true},
      {TEvent::Resize(200, 150), true},
      {TEvent::Of(TEventType::Expose), true},
      {TEvent::Drop("x"), true},
      {TEvent::Of(TEventType::Close), true},
      {TEvent::Of(TEventType::FocusLost), false},
      {TEvent::Of(TEventType::FocusGained), false},
      {TEvent::Of(TEventType::PointerLeft), false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Wakes(c.event), c.wakes) << static_cast<int>(c.event.type);
    // A view that follows the pointer is woken by plain motion and the pointer leaving too,
    // and by nothing else more.
    const bool motion =
        c.event.type == TEventType::Motion || c.event.type == TEventType::PointerLeft;
    EXPECT_EQ(Wakes(c.event, true), c.wakes || motion) << static_cast<int>(c.event.type);
  }
  TEventQueue q;
  q.Push(TEvent::Motion(5, 6));
  EXPECT_FALSE(q.HasWaking());
  // The setting also applies to events already queued: the same motion starts and stops counting
  // as it is switched.
  q.SetMotionWakes(true);
  EXPECT_TRUE(q.HasWaking());
  q.SetMotionWakes(false);
  EXPECT_FALSE(q.HasWaking());
}

// ---- scripted events -------------------------------------------------------------------

TEST(ScriptedEvents, EachPassDeliversItsEventsInOrderOnTopOfItsKeys) {
  // A pass lists its held keys, then its hits, and last its own events. Up is held here, yet the
  // key-up among the events lets it go before the first query.
  const TPassInput first({kKeyUp}, {kKeyF5}, false,
                         {TEvent::Key(TEventType::KeyDown, kKeyTab),
                          TEvent::Button(TEventType::ButtonDown, kButtonLeft, 10, 20),
                          TEvent::Key(TEventType::KeyUp, kKeyUp)});
  TScriptedKeyboard k({first, TPassInput({}, {}, false, {TEvent::Wheel(0, 1, 1, 2)})});
  k.SetKeyEvents(false);            // the pass's own events alone
  EXPECT_FALSE(k.KeyDown(kKeyUp));  // released by the pass's own event
  EXPECT_EQ(k.KeyHit(kKeyF5), 1);
  EXPECT_EQ(k.KeyHit(kKeyTab), 1);
  EXPECT_TRUE(k.KeyDown(kKeyTab));
  TEvent e;
  ASSERT_TRUE(k.PollEvent(e));
  EXPECT_EQ(e.type, TEventType::KeyDown);
  ASSERT_TRUE(k.PollEvent(e));
  EXPECT_EQ(e.type, TEventType::ButtonDown);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
  EXPECT_FALSE(k.CloseRequested());
  // The next pass: the release left untaken is gone, the key state is the pass's own.
  ASSERT_TRUE(k.PollEvent(e));
  EXPECT_EQ(e.type, TEventType::Wheel);
  EXPECT_FALSE(k.KeyDown(kKeyTab));
  EXPECT_FALSE(k.PollEvent(e));
  // Ends the second and last pass, which still answers false; only the next call finds no pass
  // left.
  EXPECT_FALSE(k.CloseRequested());
  EXPECT_TRUE(k.CloseRequested());  // after the script
}

// A script's held keys and hits come as key events ahead of the pass's own, relative to what
// the last pass left held, so a loop that reads events alone sees what the queries see.
TEST(ScriptedEvents, HeldKeysAndHitsAlsoArriveAsKeyEvents) {
  using E = TEventType;
  TScriptedKeyboard keyboard({
      TPassInput({kKeyRight}, {kKeyTab}),
      TPassInput({kKeyRight, kKeyUp}, {}, false, {TEvent::Key(E::KeyUp, kKeyUp)}),
      TPassInput({kKeyUp}),
  });
  // Plays one pass as a program's loop would: it drains the events, then calls CloseRequested to
  // move the script on. Without that call the next use would not start on a fresh pass of its own.
  const auto pass = [&] {
    std::vector<std::pair<E, int>> got;
    TEvent e;
    while (keyboard.PollEvent(e)) got.emplace_back(e.type, e.key);
    keyboard.CloseRequested();
    return got;
  };
  using P = std::vector<std::pair<E, int>>;
  // Right is newly held and gets a key-down alone; Tab is a hit that is not held, so it is pressed
  // and released within the pass.
  EXPECT_EQ(pass(), (P{{E::KeyDown, kKeyRight}, {E::KeyDown, kKeyTab}, {E::KeyUp, kKeyTab}}));
  // Right is still held from the last pass and yields nothing. Up is pressed because the pass
  // holds it, then released by the pass's own event, which comes after.
  EXPECT_EQ(pass(), (P{{E::KeyDown, kKeyUp}, {E::KeyUp, kKeyUp}}));
  // Up was let go by the last pass's own event: it is pressed again; Right is no longer held.
  EXPECT_EQ(pass(), (P{{E::KeyUp, kKeyRight}, {E::KeyDown, kKeyUp}}));
}

TEST(ScriptedEvents, WaitSleepsOnTheClockUnlessThePassHasAnEventThatWakes) {
  TFakeClock clock;
  TScriptedKeyboard k({
      TPassInput({kKeyRight}, {kKeyTab}),  // held keys and hits alone do not wake
      TPassInput({}, {}, false, {TEvent::Key(TEventType::KeyDown, kKeyRight, 0, true)}),
      TPassInput({}, {}, false, {TEvent::Wheel(0, 1, 0, 0)}),
  });
  std::vector<double> after;
  for (int pass = 0; pass < 3; ++pass) {
    // The first pass sleeps the full 50 ms. The second has only a repeated key, which does not
    // wake, and sleeps on to 100. The third has a wheel event and returns at once, so the clock
    // stays at 100.
    k.WaitEvent(clock, 50);
    after.push_back(clock.NowMs());
    k.CloseRequested();
  }
  EXPECT_EQ(after, (std::vector<double>{50, 100, 100}));
}

TEST(ScriptedEvents, CloseEventEndsTheLoopAndAFlushKeepsIt) {
  TScriptedKeyboard k({TPassInput({}, {kKeyF1}, false, {TEvent::Of(TEventType::Close)})});
  // Takes away the pass's F1 hit but not its close, so the loop still ends in the first pass.
  k.FlushKeys();
  EXPECT_EQ(k.KeyHit(kKeyF1), 0);
  EXPECT_TRUE(k.CloseRequested());
  EXPECT_EQ(k.Pass(), 1);
}

TEST(HeadlessWindows, AScriptedResizeResizesTheCanvasWhenItArrives) {
  THeadlessWindowSystem windows(
      {TPassInput(), TPassInput({}, {}, false, {TEvent::Resize(320, 200)})});
  auto w = windows.OpenWindow("Caption", 640, 480, 60);
  ASSERT_TRUE(w);
  // Ends the empty first pass, which makes the resize due; the layer is still 640 wide until that
  // event is polled.
  EXPECT_FALSE(w->Events().CloseRequested());
  EXPECT_EQ(w->Layer().Width(), 640);
  TEvent e;
  // The canvas changes as the event is handed out, so a program that sees the resize already finds
  // a layer of the new size.
  ASSERT_TRUE(w->Events().PollEvent(e));
  EXPECT_EQ(e.type, TEventType::Resize);
  EXPECT_EQ(w->Layer().Width(), 320);
  EXPECT_EQ(w->Layer().Height(), 200);
}

}  // namespace
}  // namespace vantor
