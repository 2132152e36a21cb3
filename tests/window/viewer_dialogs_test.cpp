// The viewer's dialogs as a person meets them: the file chooser when no level is given,
// the confirmation before an archive is extracted, and the message box of a level whose
// graphics are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/version.h"
#include "formats/level_map.h"
#include "platform/stream.h"
#include "window_fixture.h"

namespace vantor::wintest {
namespace {

namespace fs = std::filesystem;

using ViewerDialogs = TWindowTest;

constexpr const char* kTitle = kAppTitle;
constexpr const char* kLevelCaption = "VANTOR Level Viewer v1.1 - A1.MNI";
constexpr const char* kChooserTitle = "Open File";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FolderEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// True when some visible window's caption starts with the application title and is not
// `except`: a viewer window or one of its boxes.
bool AnyViewerWindow(TXDisplay& x, const std::string& except) {
  for (const std::string& c : x.VisibleCaptions()) {
    if (c.rfind(kTitle, 0) == 0 && c != except) return true;
  }
  return false;
}

TEST_F(ViewerDialogs, WithoutALevelTheChooserOpensTheTypedPathOrEndsOnCancel) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";

  // No argument or a folder: the chooser asks; Escape or its close box cancels it and the
  // program ends without a window.
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool closeBox;
  } cancelled[] = {
      {"no argument", {}, false},
      {"a folder", {demo}, false},
      {"no argument, close box", {}, true},
  };
  for (const auto& c : cancelled) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{VANTOR_VIEWER_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto [viewer, chooser] = LaunchAndWait(argv, kChooserTitle);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(AnyViewerWindow(*x_, ""));
    if (c.closeBox) {
      ASSERT_TRUE(x_->RequestClose(*chooser));
    } else {
      Press(*chooser, "Escape");
    }
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    bool windowSeen = false;
    while (viewer->Running() && std::chrono::steady_clock::now() < deadline) {
      windowSeen = windowSeen || AnyViewerWindow(*x_, "");
      SleepFor(TMs(20));
    }
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
    EXPECT_FALSE(windowSeen) << "a window appeared after the chooser was cancelled";
  }

  // The path typed into the chooser's location field opens the level.
  auto [viewer, chooser] = LaunchAndWait({VANTOR_VIEWER_PATH}, kChooserTitle, "viewer_typed");
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ChooseInChooser(*chooser, level)) << viewer->Output();
  const std::optional<TWindowId> window = WaitForWindow(kLevelCaption, *viewer);
  ASSERT_TRUE(window) << "the typed level was not opened";
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  EXPECT_TRUE(ScreenShows(*window, *start, "opened from the chooser"));
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
}

// An option the viewer does not know or a second file is a usage error: one line on standard
// error that names it, status 2, and no chooser and no window.
TEST_F(ViewerDialogs, AnUnknownOptionOrASecondFileIsAUsageErrorWithoutTheChooser) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string level = demo + "/A1.MNI";
  const struct {
    std::vector<std::string> args;
    std::string named;  // the argument the line names
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x", level}, "-x"},
      {{level, level}, level},
      {{demo, level}, level},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.named);
    std::vector<std::string> argv{VANTOR_VIEWER_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string log = "viewer" + std::to_string(i);
    auto viewer = Launch(argv, log);
    ASSERT_TRUE(viewer);
    bool windowSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    while (viewer->Running() && std::chrono::steady_clock::now() < deadline) {
      windowSeen =
          windowSeen || AnyViewerWindow(*x_, "") || !x_->WindowsCaptioned(kChooserTitle).empty();
      SleepFor(TMs(20));
    }
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 2) << viewer->Output();
    EXPECT_FALSE(windowSeen) << "a chooser or a window appeared";
    std::ifstream err(WorkDir() + "/" + log + ".err");
    std::string line, more;
    ASSERT_TRUE(std::getline(err, line)) << viewer->Output();
    EXPECT_EQ(line.rfind("vantor-viewer: " + c.named + ": ", 0), 0u) << line;
    EXPECT_FALSE(std::getline(err, more)) << "a second line: " << more;
  }
}

TEST_F(ViewerDialogs, AnArchiveIsExtractedIntoTheProgramsFolderOnlyAfterOk) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string archive = demo + "/DEMO.VOL";
  std::string listing;
  ASSERT_EQ(RunTool({"list", archive}, &listing), 0) << listing;
  struct TEntry {
    std::string name;
    int64_t offset, size;
  };
  std::vector<TEntry> entries;
  {
    std::istringstream lines(listing.substr(listing.find('\n') + 1));
    std::string line;
    while (std::getline(lines, line) && line.rfind("---", 0) != 0) {
      TEntry e;
      std::istringstream fields(line);
      if (std::getline(fields, e.name, '\t') && fields >> e.offset >> e.size) entries.push_back(e);
    }
  }
  ASSERT_EQ(entries.size(), 3u) << listing;
  const std::vector<uint8_t> packed = ReadBytes(archive);

  const std::string folder = WorkDir() + "/program";
  const std::string program = CopyViewer(folder);
  ASSERT_FALSE(program.empty());
  const std::set<std::string> before = FolderEntries(folder);

  // Escape and the close box answer Cancel; Return presses the default button, OK.
  const struct {
    const char* name;
    const char* key;  // null: the close box
    bool written;
  } answers[] = {
      {"Escape", "Escape", false}, {"close box", nullptr, false}, {"OK", "Return", true}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.name);
    auto [viewer, box] = LaunchAndWait({program, archive}, kTitle);
    ASSERT_TRUE(box);
    // Nothing is written before the answer.
    EXPECT_EQ(FolderEntries(folder), before);
    if (answer.key) {
      Press(*box, answer.key);
    } else {
      ASSERT_TRUE(x_->RequestClose(*box));
    }
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
    if (!answer.written) {
      EXPECT_EQ(FolderEntries(folder), before);
      continue;
    }
    std::set<std::string> expected = before;
    for (const TEntry& e : entries) {
      expected.insert(e.name);
      ASSERT_LE(e.offset + e.size, static_cast<int64_t>(packed.size()));
      const std::vector<uint8_t> want(packed.begin() + e.offset,
                                      packed.begin() + e.offset + e.size);
      EXPECT_TRUE(ReadBytes(folder + "/" + e.name) == want) << e.name << " differs";
    }
    EXPECT_EQ(FolderEntries(folder), expected);
  }
}

// The box and the viewer's window carry the same caption; the window is the one of
// 640 x 480. Polls until a box has been up for `boxTime` (or the program ended), and tells
// whether any screenshot of the window showed anything but black or the clear colour
// outside the box.
struct TBoxWatch {
  std::optional<TWindowId> box;
  bool windowSeen = false;
  bool drawn = false;
};
TBoxWatch WatchForBox(TXDisplay& x, TProcess& program, const std::string& caption, TMs boxTime) {
  auto blank = [](const TPixmap& shot, const TXDisplay::TGeometry& window,
                  const std::optional<TXDisplay::TGeometry>& box) {
    for (int y = 0; y < shot.Height(); ++y) {
      for (int x = 0; x < shot.Width(); ++x) {
        const int sx = window.x + x, sy = window.y + y;
        if (box && sx >= box->x && sx < box->x + box->width && sy >= box->y &&
            sy < box->y + box->height) {
          continue;
        }
        const uint32_t p = shot.ReadPixel(x, y);
        if (p != Argb(255, 0, 0, 0) && p != Argb(255, 128, 0, 128)) return false;
      }
    }
    return true;
  };
  TBoxWatch watch;
  std::optional<TXDisplay::TGeometry> boxPlace;
  std::optional<std::chrono::steady_clock::time_point> boxSeen;
  const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
  while (std::chrono::steady_clock::now() < deadline &&
         (!boxSeen || std::chrono::steady_clock::now() - *boxSeen < boxTime)) {
    for (TWindowId w : x.WindowsCaptioned(caption)) {
      const std::optional<TXDisplay::TGeometry> place = x.Geometry(w);
      if (!place) continue;
      if (place->width == 640 && place->height == 480) {
        watch.windowSeen = true;
        if (TPixmapPtr shot = x.Screenshot(w)) {
          watch.drawn = watch.drawn || !blank(*shot, *place, boxPlace);
        }
      } else if (!watch.box) {
        watch.box = w;
        boxPlace = place;
        boxSeen = std::chrono::steady_clock::now();
      }
    }
    if (!program.Running()) break;
    SleepFor(TMs(20));
  }
  return watch;
}

TEST_F(ViewerDialogs, AMissingTileFileShowsTheMessageAndNeverTheLevel) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  for (const char* missing : {"TILES.MNI", "MASKTILE.MNI"}) {
    SCOPED_TRACE(missing);
    const std::string game = WorkDir() + "/without_" + missing;
    fs::copy(demo, game);
    fs::remove(game + "/" + missing);
    auto viewer = Launch({VANTOR_VIEWER_PATH, game + "/A1.MNI"}, "viewer");
    ASSERT_TRUE(viewer);
    const TBoxWatch watch = WatchForBox(*x_, *viewer, kLevelCaption, TMs(500));
    ASSERT_TRUE(watch.box) << "no message box appeared\n" << viewer->Output();
    EXPECT_FALSE(watch.drawn) << "the window showed something before the box was closed";
    Press(*watch.box, "Return");
    // The level could not be shown: a failure.
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 1) << viewer->Output();
    EXPECT_FALSE(AnyViewerWindow(*x_, "")) << "a window stayed after the program ended";
  }
}

TEST_F(ViewerDialogs, LevelMessagesComeBeforeTheWindowAndAFaultyCellEndsTheProgram) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  // Levels 64 cells wide with one actor: cell data cut short (a warning, the level still
  // opens), and a cell word that is not a multiple of 8 (no map).
  TVantorActorStruct actor;
  actor.ActorType = 1;
  actor.PosX = 2;
  actor.PosY = 2;
  std::vector<uint16_t> shortCells(kLevelCellWords - 100, 0);
  for (int x = 0; x < 64; ++x) shortCells[static_cast<size_t>(x)] = 20 * 8;
  std::vector<uint16_t> faultyCells(kLevelCellWords, 0);
  faultyCells[5] = 3;
  const struct {
    const char* name;
    std::vector<uint16_t> cells;
    bool opens;
  } levels[] = {{"SHORT.MNI", shortCells, true}, {"FAULTY.MNI", faultyCells, false}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.name);
    const std::string path = demo + "/" + l.name;
    ASSERT_TRUE(WriteWholeFile(path, WriteLevel(0, 0, 64, {actor}, l.cells)));
    const std::string caption = std::string(kTitle) + " - " + l.name;
    auto viewer = Launch({VANTOR_VIEWER_PATH, path}, "viewer");
    ASSERT_TRUE(viewer);
    // The message comes while the level is read, before the window is opened.
    const TBoxWatch watch = WatchForBox(*x_, *viewer, caption, TMs(300));
    ASSERT_TRUE(watch.box) << "no message box appeared\n" << viewer->Output();
    EXPECT_FALSE(watch.windowSeen) << "the window opened before the message was closed";
    Press(*watch.box, "Return");
    EXPECT_TRUE(x_->WaitUntilGone(*watch.box, kWindowTimeout)) << "the box did not close";
    if (!l.opens) {
      EXPECT_EQ(viewer->WaitExit(kExitTimeout), 1) << viewer->Output();
      EXPECT_FALSE(AnyViewerWindow(*x_, "")) << "a window appeared for a level without a map";
      continue;
    }
    const std::optional<TWindowId> window = WaitForBox(caption, *viewer, {*watch.box});
    ASSERT_TRUE(window);
    TPixmapPtr start = Render(path, {}, std::string("start_") + l.name);
    ASSERT_TRUE(start);
    EXPECT_TRUE(ScreenShows(*window, *start, "opened after the warning"));
    Press(*window, "Escape");
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
  }
}

}  // namespace
}  // namespace vantor::wintest
