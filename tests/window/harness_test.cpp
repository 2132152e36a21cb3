// Checks of the harness itself, on a window it makes and on small programs, so that a
// failing window test points at the program under test rather than at the harness.
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

TPixmap Pattern(int width, int height) {
  TPixmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.WritePixel(x, y,
                         Argb(255, static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                              static_cast<uint8_t>((x ^ y) & 255)));
    }
  }
  return picture;
}

using XHarness = TWindowTest;

TEST_F(XHarness, FindsCapturesAndTypesIntoAWindow) {
  const TPixmap picture = Pattern(64, 40);
  const std::optional<TWindowId> shown = x_->ShowPicture("harness check", picture);
  ASSERT_TRUE(shown);

  EXPECT_EQ(x_->WaitForWindow("harness check", TMs(5000)), shown);
  EXPECT_FALSE(x_->WaitForWindow("harness check", TMs(100), {*shown}));
  EXPECT_FALSE(x_->WaitForWindow("harness", TMs(100)));
  EXPECT_TRUE(ScreenShows(*shown, picture, "pattern"));

  // A one-pixel change is found, counted and located.
  TPixmap changed = picture;
  changed.WritePixel(5, 7, Argb(255, 1, 2, 3));
  const TPixelDiff diff = ComparePixmaps(changed, picture);
  EXPECT_EQ(diff.count, 1);
  ASSERT_EQ(diff.samples.size(), 1u);
  EXPECT_EQ(diff.samples[0].rfind("(5,7) actual #FF010203", 0), 0u) << diff.samples[0];
  EXPECT_FALSE(ComparePixmaps(Pattern(64, 41), picture).sameSize);

  Press(*shown, "F6", TMs(20));
  Press(*shown, "Escape", TMs(20));
  std::vector<std::string> keys;
  for (int i = 0; i < 100 && keys.size() < 2; ++i) {
    for (const std::string& k : x_->ReceivedKeys(*shown)) keys.push_back(k);
    SleepFor(TMs(20));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"F6", "Escape"}));
}

// A key pressed again right after its release reaches the server no sooner than a person could
// press it: SDL's X11 back end takes a press less than 2 ms after the release of the same key
// for the server's key repetition and drops both as a hit. The harness once sent them 1 ms
// apart, and the viewer lost every such Tab press that found both in its queue.
TEST_F(XHarness, PressesAKeyAgainOnlyWellAfterItsRelease) {
  const std::optional<TWindowId> shown = x_->ShowPicture("harness repeat", Pattern(32, 32));
  ASSERT_TRUE(shown);
  ASSERT_TRUE(x_->WaitForWindow("harness repeat", TMs(5000)));
  ASSERT_TRUE(x_->Focus(*shown));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(x_->PressKey("Tab", TMs(1)));
  ASSERT_TRUE(x_->PressChord({"Tab", "a"}));
  std::vector<TXDisplay::TKeyEvent> events;
  for (int i = 0; i < 100 && events.size() < 12; ++i) {
    for (const TXDisplay::TKeyEvent& e : x_->ReceivedKeyEvents(*shown)) events.push_back(e);
    SleepFor(TMs(20));
  }
  ASSERT_EQ(events.size(), 12u);
  int repressed = 0;
  for (size_t i = 1; i < events.size(); ++i) {
    const TXDisplay::TKeyEvent& release = events[i - 1];
    const TXDisplay::TKeyEvent& press = events[i];
    if (release.press || !press.press || release.keysym != press.keysym) continue;
    ++repressed;
    EXPECT_GE(press.time - release.time, 10u) << "press " << i << " of " << press.keysym;
  }
  EXPECT_EQ(repressed, 4);
}

TEST_F(XHarness, TypesTextPlacesWindowsAndReadsTheScreen) {
  const TPixmap picture = Pattern(1100, 40);  // wider than the 1024 pixels of the screen
  const std::optional<TWindowId> shown = x_->ShowPicture("harness text", picture);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(x_->WaitForWindow("harness text", TMs(5000)));

  const std::optional<TXDisplay::TGeometry> place = x_->Geometry(*shown);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 0);
  EXPECT_EQ(place->y, 0);
  EXPECT_EQ(place->width, 1100);
  EXPECT_EQ(place->height, 40);
  // Only the part on the screen can be read, from the window or from the root.
  TPixmapPtr part = x_->Screenshot(*shown);
  ASSERT_TRUE(part);
  EXPECT_TRUE(*part == *PixmapWindow(picture, 0, 0, 1024, 40));
  TPixmapPtr screen = x_->Screenshot(x_->Root());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->ReadPixel(1000, 30), picture.ReadPixel(1000, 30));

  // Capitals take Shift; the window sees the unshifted keys.
  ASSERT_TRUE(x_->Focus(*shown));
  ASSERT_TRUE(x_->TypeText("a/B_"));
  ASSERT_TRUE(x_->PressChord({"Control_L", "l"}));
  EXPECT_FALSE(x_->TypeText("\t"));
  std::vector<std::string> keys;
  for (int i = 0; i < 100 && keys.size() < 8; ++i) {
    for (const std::string& k : x_->ReceivedKeys(*shown)) keys.push_back(k);
    SleepFor(TMs(20));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "slash", "Shift_L", "b", "Shift_L", "minus",
                                            "Control_L", "l"}));

  // The window takes no WM_DELETE_WINDOW, so no close request is sent to it.
  EXPECT_FALSE(x_->RequestClose(*shown));
  EXPECT_TRUE(x_->DestroyPicture(*shown));
  EXPECT_TRUE(x_->WaitUntilGone(*shown, TMs(5000)));
}

TEST_F(XHarness, ProgramsSeeTheDisplayAndEndWithTheirStatus) {
  auto shell = [&](const std::string& script, const std::string& log) {
    return Launch({"/bin/sh", "-c", script}, log);
  };
  auto display = shell("test \"$DISPLAY\" = \"" + x_->Name() + "\" || exit 7; exit 3", "display");
  ASSERT_TRUE(display);
  EXPECT_EQ(display->WaitExit(TMs(10000)), 3);

  // A busy program uses processor time; an ended one has none to tell.
  auto busy = shell("while :; do :; done", "busy");
  ASSERT_TRUE(busy);
  std::optional<double> used;
  for (int i = 0; i < 200 && !(used && *used > 0.05); ++i) {
    SleepFor(TMs(10));
    used = busy->CpuSeconds();
  }
  EXPECT_TRUE(used && *used > 0.05);
  EXPECT_EQ(busy->WaitExit(TMs(100)), std::nullopt);
  EXPECT_EQ(busy->CpuSeconds(), std::nullopt);

  auto endless = shell("exec sleep 60", "endless");
  ASSERT_TRUE(endless);
  EXPECT_EQ(endless->WaitExit(TMs(200)), std::nullopt);
  EXPECT_FALSE(endless->Running());

  std::string error;
  EXPECT_FALSE(TProcess::Start({WorkDir() + "/no such program"}, {}, WorkDir() + "/none", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantor::wintest
