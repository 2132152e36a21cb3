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

TEST_F(XHarness, ProgramsSeeTheDisplayAndEndWithTheirStatus) {
  auto shell = [&](const std::string& script, const std::string& log) {
    return Launch({"/bin/sh", "-c", script}, log);
  };
  auto display = shell("test \"$DISPLAY\" = \"" + x_->Name() + "\" || exit 7; exit 3", "display");
  ASSERT_TRUE(display);
  EXPECT_EQ(display->WaitExit(TMs(10000)), 3);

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
