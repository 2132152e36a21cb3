#include "app/sprite_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/tool_commands.h"
#include "app/version.h"
#include "graphics/sprite_fixture.h"
#include "platform/image.h"
#include "support/headless_window.h"

namespace vantor {
namespace {

using fixtures::TFramePlan;
using fixtures::TSpriteFixture;

// A key held down for `passes` loop passes, then released for one pass.
struct TPress {
  int key;
  int passes = 1;
};

std::vector<TPassInput> Script(const std::vector<TPress>& presses) {
  std::vector<TPassInput> script(1);  // the first pass only draws
  for (const TPress& press : presses) {
    for (int i = 0; i < press.passes; ++i) script.push_back({{press.key}, {}, false});
    script.push_back({});
  }
  return script;
}

// What the browser should show: the text at (0, 0) and, when given, the picture at (0, 16).
std::unique_ptr<TSoftwareCanvas> Expected(const std::string& text, const TPixmap* picture) {
  auto canvas = std::make_unique<TSoftwareCanvas>(640, 480);
  canvas->Cls();
  if (!text.empty()) canvas->DrawText(text, 0, 0);
  if (picture) canvas->DrawImage(*ImageFromPixmap(*picture), 0, 16, 0);
  return canvas;
}

// One run of the browser on a headless window, with the parts it was given.
struct TBrowserRun {
  explicit TBrowserRun(std::vector<TPassInput> script) : windows(std::move(script)) {}

  TSpriteStatus Browse(TStream& graphics, const std::string& infoPath) {
    const std::unique_ptr<TImageInfo> info = LoadImageInfo(infoPath).value;
    EXPECT_TRUE(info);
    return info ? BrowseSprites(windows, clock, repeat, *info, graphics) : TSpriteStatus::Done;
  }
  TSpriteStatus Browse(const std::string& graphicsPath, const std::string& infoPath) {
    const TStreamPtr graphics = OpenRead(graphicsPath);
    EXPECT_TRUE(graphics);
    return graphics ? Browse(*graphics, infoPath) : TSpriteStatus::Done;
  }
  const TPixmap& Screen() const { return windows.Opened().at(0).canvas->Pixels(); }

  THeadlessWindowSystem windows;
  TFakeClock clock;
  TKeyRepeat repeat;
};

// Rows: 0 has 5 frames, 1 has 2, 2 none, 3 one frame of width 0, 4 has 8 (frame 4 of it 2 x 3
// cells).
std::vector<std::vector<TFramePlan>> BrowserRows() {
  return {std::vector<TFramePlan>(5),
          std::vector<TFramePlan>(2),
          {},
          {{0, 1}},
          {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 3}, {1, 1}, {1, 1}, {1, 1}}};
}

TEST(BrowseSprites, ArrowKeysStepAndWrapRowsAndFrames) {
  TSpriteFixture fx(BrowserRows());
  struct TCase {
    const char* name;
    std::vector<TPress> presses;
    int row, frame;  // where the browser ends; frame -1 is shown as such
  } cases[] = {
      {"start", {}, 0, 0},
      {"Right", {{kKeyRight}}, 0, 1},
      {"Up at row 0 goes to the last row", {{kKeyUp}}, 4, 0},
      {"Down at the last row goes to row 0", {{kKeyUp}, {kKeyDown}}, 0, 0},
      {"Left at frame 0 goes to the last frame", {{kKeyLeft}}, 0, 4},
      {"Right at the last frame goes to frame 0", {{kKeyLeft}, {kKeyRight}}, 0, 0},
      {"a row without frames shows frame 0", {{kKeyDown}, {kKeyDown}}, 2, 0},
      {"Left in a row without frames shows frame -1", {{kKeyDown}, {kKeyDown}, {kKeyLeft}}, 2, -1},
      {"Right from frame -1 gives frame 0",
       {{kKeyDown}, {kKeyDown}, {kKeyLeft}, {kKeyRight}},
       2,
       0},
      {"5 frames at frame 4 to 2 frames gives frame 0", {{kKeyLeft}, {kKeyDown}}, 1, 0},
      {"5 frames at frame 4 to 8 frames keeps frame 4", {{kKeyLeft}, {kKeyUp}}, 4, 4},
      {"a frame of width 0 shows the short text", {{kKeyUp}, {kKeyUp}}, 3, 0},
      {"a held key acts on the 1st, 5th and every later pass", {{kKeyRight, 6}}, 0, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBrowserRun run(Script(c.presses));
    ASSERT_EQ(run.Browse(fx.graphicsPath, fx.infoPath), TSpriteStatus::Done);
    ASSERT_EQ(run.windows.Opened().size(), 1u);

    std::string text = "Sprite: " + std::to_string(c.row) + ", Frame: " + std::to_string(c.frame);
    const TPixmap* picture = nullptr;
    const auto& row = fx.pictures[static_cast<size_t>(c.row)];
    if (c.frame >= 0 && c.frame < static_cast<int>(row.size()) &&
        row[static_cast<size_t>(c.frame)]) {
      picture = row[static_cast<size_t>(c.frame)].get();
      text += ", Width: " + std::to_string(picture->Width() / 8) +
              ", Height: " + std::to_string(picture->Height() / 8);
    }
    EXPECT_TRUE(run.Screen() == Expected(text, picture)->Pixels())
        << "expected the screen of \"" << text << "\"";
  }
}

TEST(BrowseSprites, OpensItsWindowRedrawsOnDemandAndEndsOnEscape) {
  TSpriteFixture fx(BrowserRows());
  // Pass 0 draws; pass 1 holds Down (row 1); pass 2 draws; pass 3 is idle, and its Escape
  // ends the loop before pass 4's Right could act.
  std::vector<TPassInput> script(5);
  script[1].down = {kKeyDown};
  script[3].hits = {kKeyEscape};
  script[4].down = {kKeyRight};
  TBrowserRun run(script);
  ASSERT_EQ(run.Browse(fx.graphicsPath, fx.infoPath), TSpriteStatus::Done);

  ASSERT_EQ(run.windows.Opened().size(), 1u);
  const auto& opened = run.windows.Opened()[0];
  EXPECT_EQ(opened.caption, kAppTitle);
  EXPECT_EQ(opened.width, 640);
  EXPECT_EQ(opened.height, 480);
  EXPECT_EQ(opened.hz, 60);
  // Passes 0 to 3 ran: two redraws (start, after Down) and two idle passes of 50 ms.
  EXPECT_EQ(opened.keyboard->Pass(), 4);
  EXPECT_EQ(opened.canvas->Flips(), 2);
  EXPECT_EQ(run.clock.Sleeps(), 2);
  EXPECT_EQ(run.clock.NowMs(), 100);
  EXPECT_TRUE(
      opened.canvas->Pixels() ==
      Expected("Sprite: 1, Frame: 0, Width: 1, Height: 1", fx.pictures[1][0].get())->Pixels());
}

TEST(BrowseSprites, WithoutRowsTheScreenStaysEmpty) {
  TSpriteFixture fx({});
  TBrowserRun run(Script({{kKeyUp}, {kKeyLeft}, {kKeyDown}, {kKeyRight}}));
  ASSERT_EQ(run.Browse(fx.graphicsPath, fx.infoPath), TSpriteStatus::Done);
  ASSERT_EQ(run.windows.Opened().size(), 1u);
  EXPECT_TRUE(run.Screen() == Expected("", nullptr)->Pixels());
  EXPECT_GT(run.windows.Opened()[0].canvas->Flips(), 1);
}

// A window system that opens its windows in another one, which outlives it.
class TWindowsOf final : public TWindowSystem {
 public:
  explicit TWindowsOf(TWindowSystem& windows) : windows_(windows) {}
  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override {
    return windows_.OpenWindow(caption, width, height, hz);
  }
  std::string Unavailable() override { return windows_.Unavailable(); }
  std::string OpenError() const override { return windows_.OpenError(); }

 private:
  TWindowSystem& windows_;
};

// `vantor-tool browse` reads both sources before its window opens: an unusable one is one
// line, and no window.
TEST(BrowseSprites, TheToolOpensNoWindowForUnusableSources) {
  TSpriteFixture fx(BrowserRows());
  struct TCase {
    std::string graphics, info, line;
  } cases[] = {
      {fx.graphicsPath, fx.dir + "/MISSING.MNI", "vantor-tool: " + fx.dir + "/MISSING.MNI: "},
      {fx.dir + "/MISSING.MNI", fx.infoPath, "vantor-tool: " + fx.dir + "/MISSING.MNI: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.graphics + " " + c.info);
    // The command owns the window system it makes and ends it before it returns, so it
    // gets one that opens its windows in a system the test keeps.
    THeadlessWindowSystem headless;
    bool made = false;
    TToolContext ctx;
    ctx.command = "browse";
    ctx.args = {c.graphics, c.info};
    ctx.makeWindows = [&made, &headless](TClock&) -> std::unique_ptr<TWindowSystem> {
      made = true;
      return std::make_unique<TWindowsOf>(headless);
    };
    ::testing::internal::CaptureStderr();
    const int status = CmdBrowse(ctx);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_TRUE(made);
    EXPECT_TRUE(headless.Opened().empty());
  }
}

TEST(BrowseSprites, AFrameOutsideTheFileShowsTheLongTextWithoutAPicture) {
  TSpriteFixture fx({{{2, 2, true}}});
  TMemoryStream graphics(fx.graphicsBytes);
  TBrowserRun run(Script({}));
  ASSERT_EQ(run.Browse(graphics, fx.infoPath), TSpriteStatus::Done);
  ASSERT_EQ(run.windows.Opened().size(), 1u);
  EXPECT_TRUE(run.Screen() ==
              Expected("Sprite: 0, Frame: 0, Width: 2, Height: 2", nullptr)->Pixels());
}

}  // namespace
}  // namespace vantor
