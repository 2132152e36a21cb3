#include "graphics/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/frame_fixture.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"
#include "platform/image.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "platform/window.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// A frame picture of w x h cells: palette colours that change from pixel to pixel (so a
// misplaced cell shows) and a transparent diagonal band (so lost alpha shows).
TPixmap FramePicture(int widthInCells, int heightInCells, int seed) {
  TPixmap pixmap(widthInCells * 8, heightInCells * 8);
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int x = 0; x < pixmap.Width(); ++x) {
      if ((x + y + seed) % 7 == 0) {
        pixmap.WritePixel(x, y, 0);
      } else {
        pixmap.WritePixel(x, y, palette[static_cast<size_t>((x / 3 + y * 5 + seed) % 16)]);
      }
    }
  }
  return pixmap;
}

// A frame of the fixture: size in cells; a size of 0 has no picture; `outside` places the
// frame's offset past the end of the graphics file.
struct TFramePlan {
  int width = 1;
  int height = 1;
  bool outside = false;
};

// A frame data file and its actor info, written into a fresh folder.
class TSpriteFixture {
 public:
  explicit TSpriteFixture(const std::vector<std::vector<TFramePlan>>& rows) {
    std::vector<uint8_t> graphics;
    std::vector<std::vector<TVantorImageEntry>> entries;
    int seed = 0;
    for (const auto& row : rows) {
      entries.emplace_back();
      pictures.emplace_back();
      for (const TFramePlan& plan : row) {
        TVantorImageEntry entry;
        entry.FWidth = static_cast<uint16_t>(plan.width);
        entry.FHeight = static_cast<uint16_t>(plan.height);
        entry.FOffset = plan.outside ? 1000000 : static_cast<int32_t>(graphics.size());
        entries.back().push_back(entry);
        if (plan.width > 0 && plan.height > 0) {
          TPixmap picture = FramePicture(plan.width, plan.height, seed++);
          if (!plan.outside) {
            const std::vector<uint8_t> bytes = fixtures::FrameBytes(picture);
            graphics.insert(graphics.end(), bytes.begin(), bytes.end());
          }
          pictures.back().push_back(std::make_unique<TPixmap>(std::move(picture)));
        } else {
          pictures.back().push_back(nullptr);
        }
      }
    }
    graphicsBytes = graphics;
    graphicsPath = dir + "/ACTORS.MNI";
    infoPath = dir + "/ACTRINFO.MNI";
    EXPECT_TRUE(WriteWholeFile(graphicsPath, graphics));
    EXPECT_TRUE(WriteWholeFile(infoPath, WriteActorInfo(entries)));
  }
  fixtures::TTempFolder temp;
  const std::string& dir = temp.Path();
  std::string graphicsPath, infoPath;
  std::vector<uint8_t> graphicsBytes;
  std::vector<std::vector<TPixmapPtr>> pictures;  // null for frames without a picture
};

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- export ------------------------------------------------------------------------------

TEST(ExportSprites, WritesEveryFrameWithAPictureInRowOrderAsReadFromTheFile) {
  // Rows of 2, 0 and 1 frames, plus a row whose frames have no picture or lie outside.
  TSpriteFixture fx({{{2, 3}, {1, 1}}, {}, {{3, 2}}, {{0, 2}, {1, 0}, {1, 1, true}}});
  const std::string out = fx.dir + "/out";
  fs::create_directories(out);
  TScriptedDialogs dialogs;

  const TSpriteExportResult result = ExportSprites(fx.graphicsPath, fx.infoPath, out, dialogs);

  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, (std::vector<std::string>{out + "/Pix_0_0.png", out + "/Pix_0_1.png",
                                                      out + "/Pix_2_0.png"}));
  EXPECT_EQ(result.unreadable, std::vector<std::string>{"Pix_3_2.png"});
  EXPECT_TRUE(result.unwritten.empty());
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Pix_0_0.png", "Pix_0_1.png", "Pix_2_0.png"}));
  EXPECT_TRUE(dialogs.shown.empty());

  auto info = LoadImageInfo(fx.infoPath, dialogs);
  ASSERT_TRUE(info);
  TMemoryStream graphics(fx.graphicsBytes);
  const std::pair<int, int> frames[] = {{0, 0}, {0, 1}, {2, 0}};
  for (auto [row, frame] : frames) {
    SCOPED_TRACE(SpriteFileName(row, frame));
    const TVantorImageEntry& e =
        info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(frame)];
    TPixmapPtr expected = ReadFramePixmap(&graphics, e.FWidth, e.FHeight, e.FOffset);
    TPixmapPtr saved = LoadPng(out + "/" + SpriteFileName(row, frame));
    ASSERT_TRUE(expected);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved == *expected);
    // The transparent band of the fixture comes back with alpha 0, the rest opaque.
    const TPixmap& picture = *fx.pictures[static_cast<size_t>(row)][static_cast<size_t>(frame)];
    ASSERT_EQ(saved->Width(), picture.Width());
    ASSERT_EQ(saved->Height(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        ASSERT_EQ(saved->ReadPixel(x, y) >> 24, picture.ReadPixel(x, y) >> 24) << x << "," << y;
      }
    }
  }
}

TEST(ExportSprites, StreamSourceAndWorkingFolderNames) {
  TSpriteFixture fx({{{1, 1}}});
  TMemoryStream graphics(fx.graphicsBytes);
  TScriptedDialogs dialogs;
  TSpriteExportResult result;
  {
    const fixtures::TCurrentFolder inFixture(fx.dir);
    result = ExportSprites(graphics, fx.infoPath, "", dialogs);
  }
  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, std::vector<std::string>{"Pix_0_0.png"});
  EXPECT_TRUE(fs::exists(fx.dir + "/Pix_0_0.png"));
}

TEST(ExportSprites, UnusableSourcesWriteNothing) {
  TSpriteFixture fx({{{1, 1}}});
  const std::string out = fx.dir + "/out";
  fs::create_directories(out);
  // An actor info of odd length is not an actor info.
  const std::string oddInfo = fx.dir + "/ODD.MNI";
  ASSERT_TRUE(WriteWholeFile(oddInfo, std::vector<uint8_t>{1, 0, 0}));
  struct TCase {
    std::string graphics, info;
    TSpriteStatus status;
  } cases[] = {
      {fx.graphicsPath, fx.dir + "/MISSING.MNI", TSpriteStatus::InfoUnreadable},
      {fx.graphicsPath, oddInfo, TSpriteStatus::InfoUnreadable},
      {fx.dir + "/MISSING.MNI", fx.infoPath, TSpriteStatus::GraphicsUnreadable},
      {fx.dir, fx.infoPath, TSpriteStatus::GraphicsUnreadable},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.graphics + " " + c.info);
    TScriptedDialogs dialogs;
    const TSpriteExportResult result = ExportSprites(c.graphics, c.info, out, dialogs);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(FilesIn(out).empty());
  }
}

TEST(ExportSprites, AFileThatCannotBeCreatedDoesNotStopTheRest) {
  TSpriteFixture fx({{{1, 1}, {1, 1}, {1, 1}}});
  const std::string out = fx.dir + "/out";
  // A folder in the way of the second file.
  fs::create_directories(out + "/Pix_0_1.png");
  TScriptedDialogs dialogs;
  const TSpriteExportResult result = ExportSprites(fx.graphicsPath, fx.infoPath, out, dialogs);
  EXPECT_EQ(result.status, TSpriteStatus::Done);
  EXPECT_EQ(result.written, (std::vector<std::string>{out + "/Pix_0_0.png", out + "/Pix_0_2.png"}));
  EXPECT_EQ(result.unwritten, std::vector<std::string>{out + "/Pix_0_1.png"});
}

// ---- browser -----------------------------------------------------------------------------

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

  template <typename TGraphics>
  TSpriteStatus Browse(TGraphics& graphics, const std::string& info) {
    return BrowseSprites(windows, clock, repeat, graphics, info, dialogs);
  }
  const TPixmap& Screen() const { return windows.Opened().at(0).canvas->Pixels(); }

  THeadlessWindowSystem windows;
  TFakeClock clock;
  TKeyRepeat repeat;
  TScriptedDialogs dialogs;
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
  EXPECT_EQ(opened.caption, "VANTOR Level Viewer v1.1");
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

TEST(BrowseSprites, UnusableSourcesOpenNoWindow) {
  TSpriteFixture fx(BrowserRows());
  struct TCase {
    std::string graphics, info;
    TSpriteStatus status;
  } cases[] = {
      {fx.graphicsPath, fx.dir + "/MISSING.MNI", TSpriteStatus::InfoUnreadable},
      {fx.dir + "/MISSING.MNI", fx.infoPath, TSpriteStatus::GraphicsUnreadable},
  };
  for (const TCase& c : cases) {
    TBrowserRun run(Script({}));
    EXPECT_EQ(run.Browse(c.graphics, c.info), c.status);
    EXPECT_TRUE(run.windows.Opened().empty());
    EXPECT_TRUE(run.dialogs.shown.empty());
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
