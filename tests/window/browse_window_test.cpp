// vantor-tool browse on the demo game's actor graphics, driven by real key events; the
// expected screens come from the same browser on a headless window with the same keys.
#include <gtest/gtest.h>

#include "app/sprite_browser.h"
#include "formats/actor_info.h"
#include "graphics/sheets.h"
#include "platform/image.h"
#include "platform/key_repeat.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

using BrowseWindow = TWindowTest;

// The browser's last screen after the passes of `script` (each pass one TPassInput).
TPixmapPtr HeadlessScreen(const std::string& graphics, const std::string& info,
                          std::vector<TPassInput> script) {
  // The scripts used here hold no Escape and no close, so the browser ends when the keyboard
  // requests a close after the last pass.
  THeadlessWindowSystem windows(std::move(script));
  TFakeClock clock;
  TKeyRepeat repeat;
  const std::unique_ptr<TImageInfo> table = LoadImageInfo(info).value;
  const TStreamPtr data = OpenRead(graphics);
  // A table or stream that did not load is caught before it is dereferenced. Each failure gives
  // null, which the tests assert against before comparing screens.
  if (!table || !data ||
      BrowseSprites(windows, clock, repeat, *table, *data) != TSpriteStatus::Done ||
      windows.Opened().empty()) {
    return nullptr;
  }
  // The pixels are copied because the canvas goes away with `windows` on return.
  return std::make_unique<TPixmap>(windows.Opened()[0].canvas->Pixels());
}

TEST_F(BrowseWindow, DownThenRightShowsRowOneFrameOne) {
  const std::string demo = MakeDemo();
  // MakeDemo gives back only a path, so a failure recorded while it ran is looked for here.
  ASSERT_FALSE(HasFailure());
  const std::string graphics = demo + "/ACTORS.MNI";
  const std::string info = demo + "/ACTRINFO.MNI";
  auto table = LoadImageInfo(info).value;
  ASSERT_TRUE(table);
  // This check comes first because the next line indexes row 1, frame 1 directly.
  ASSERT_TRUE(table->Valid(1, 1)) << "the demo's actor info needs a row 1 with two frames";
  const TVantorImageEntry entry = table->FImageEntries[1][1];
  ASSERT_GT(entry.FWidth, 0);
  ASSERT_GT(entry.FHeight, 0);

  // The idle pass between two keys releases the first one. In {idle, down, idle, right, idle},
  // Down is pressed in pass 1 and released in pass 2, then Right is pressed in pass 3.
  const TPassInput idle;
  const TPassInput down{{kKeyDown}, {}, false};
  const TPassInput right{{kKeyRight}, {}, false};
  TPixmapPtr start = HeadlessScreen(graphics, info, {idle});
  TPixmapPtr row1 = HeadlessScreen(graphics, info, {idle, down, idle});
  TPixmapPtr frame1 = HeadlessScreen(graphics, info, {idle, down, idle, right, idle});
  ASSERT_TRUE(start && row1 && frame1);
  // If a key left the screen as it was, the real window would have no change to wait for below.
  ASSERT_FALSE(*start == *row1);
  ASSERT_FALSE(*row1 == *frame1);

  // The last screen is the text and the picture of row 1, frame 1.
  TSoftwareCanvas expected(kSpriteBrowserWidth, kSpriteBrowserHeight);
  // Drawn here without BrowseSprites, so a mistake shared by the headless and the real browser
  // would still show. The picture goes 16 pixels down, under the line of text.
  expected.Cls();
  expected.DrawText("Sprite: 1, Frame: 1, Width: " + std::to_string(entry.FWidth) +
                        ", Height: " + std::to_string(entry.FHeight),
                    0, 0);
  TStreamPtr stream = OpenRead(graphics);
  ASSERT_TRUE(stream);
  TPixmapPtr picture = ReadFramePixmap(stream.get(), entry.FWidth, entry.FHeight, entry.FOffset);
  ASSERT_TRUE(picture);
  expected.DrawImage(*ImageFromPixmap(*picture), 0, 16, 0);
  ASSERT_TRUE(*frame1 == expected.Pixels());

  auto browser = Launch({VANTOR_TOOL_PATH, "browse", graphics, info}, "browse");
  ASSERT_TRUE(browser);
  const std::optional<TWindowId> window = WaitForWindow(kSpriteBrowserCaption, *browser);
  ASSERT_TRUE(window);

  // The browser looks at the arrows once a pass: each is held until the screen changes.
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  // The start screen has been seen by now, so the change awaited next is not the window's first
  // drawing.
  ASSERT_TRUE(x_->Focus(*window));
  ASSERT_TRUE(HoldUntilChanged(*window, "Down"));
  // A change alone could lead to any row, so the screen is also compared with the expected one.
  ASSERT_TRUE(ScreenShows(*window, *row1, "Down"));
  ASSERT_TRUE(HoldUntilChanged(*window, "Right"));
  ASSERT_TRUE(ScreenShows(*window, *frame1, "Right"));

  Press(*window, "Escape");
  EXPECT_EQ(browser->WaitExit(kExitTimeout), 0) << browser->Output();
}

TEST_F(BrowseWindow, UpAndLeftWrapToTheLastRowAndFrameAndTheCloseBoxEndsIt) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string graphics = demo + "/ACTORS.MNI";
  const std::string info = demo + "/ACTRINFO.MNI";
  const TPassInput idle;
  const TPassInput up{{kKeyUp}, {}, false};
  const TPassInput left{{kKeyLeft}, {}, false};
  // Down leads from the start to row 1, so the start is row 0, frame 0, and Up and Left each have
  // to step back past zero.
  TPixmapPtr start = HeadlessScreen(graphics, info, {idle});
  TPixmapPtr lastRow = HeadlessScreen(graphics, info, {idle, up, idle});
  TPixmapPtr lastFrame = HeadlessScreen(graphics, info, {idle, up, idle, left, idle});
  ASSERT_TRUE(start && lastRow && lastFrame);
  ASSERT_FALSE(*start == *lastRow);
  // In a row with a single frame, Left would wrap from frame 0 to frame 0 and change nothing.
  ASSERT_FALSE(*lastRow == *lastFrame) << "the last row needs more than one frame";

  auto browser = Launch({VANTOR_TOOL_PATH, "browse", graphics, info}, "browse");
  ASSERT_TRUE(browser);
  const std::optional<TWindowId> window = WaitForWindow(kSpriteBrowserCaption, *browser);
  ASSERT_TRUE(window);
  ASSERT_TRUE(ScreenShows(*window, *start, "start"));
  ASSERT_TRUE(x_->Focus(*window));
  ASSERT_TRUE(HoldUntilChanged(*window, "Up"));
  ASSERT_TRUE(ScreenShows(*window, *lastRow, "Up"));
  ASSERT_TRUE(HoldUntilChanged(*window, "Left"));
  ASSERT_TRUE(ScreenShows(*window, *lastFrame, "Left"));

  // The other test leaves with Escape; this one asks the window to close. The request is false for
  // a window that does not take WM_DELETE_WINDOW, so that fails here rather than as a timeout.
  ASSERT_TRUE(x_->RequestClose(*window));
  EXPECT_EQ(browser->WaitExit(kExitTimeout), 0) << browser->Output();
}

}  // namespace
}  // namespace vantor::wintest
