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

#include "window_fixture.h"

namespace vantor::wintest {
namespace {

namespace fs = std::filesystem;

using ViewerDialogs = TWindowTest;

constexpr const char* kTitle = "VANTOR Level Viewer v1.1";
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

  // No argument, a folder, or two arguments: the chooser asks; Escape cancels it and the
  // program ends without a window.
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cancelled[] = {
      {"no argument", {}},
      {"a folder", {demo}},
      {"two arguments", {level, level}},
  };
  for (const auto& c : cancelled) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{VANTOR_VIEWER_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto viewer = Launch(argv, "viewer");
    ASSERT_TRUE(viewer);
    const std::optional<TWindowId> chooser = WaitForWindow(kChooserTitle, *viewer);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(AnyViewerWindow(*x_, ""));
    Press(*chooser, "Escape");
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    bool windowSeen = false;
    while (viewer->Running() && std::chrono::steady_clock::now() < deadline) {
      windowSeen = windowSeen || AnyViewerWindow(*x_, "");
      SleepFor(TMs(20));
    }
    EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
    EXPECT_FALSE(windowSeen) << "a window appeared after the chooser was cancelled";
  }

  // Ctrl+L opens the chooser's location field; the typed path and Return open the level.
  // (A typed "/" opens the field too, but the keys that follow it before the field is
  // shown are lost.)
  auto viewer = Launch({VANTOR_VIEWER_PATH}, "viewer_typed");
  ASSERT_TRUE(viewer);
  const std::optional<TWindowId> chooser = WaitForWindow(kChooserTitle, *viewer);
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(x_->Focus(*chooser));
  TPixmapPtr shown = x_->WaitSettled(*chooser, kScreenTimeout);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(x_->PressChord({"Control_L", "l"}));
  ASSERT_TRUE(shown = WaitForChange(*chooser, *shown)) << "no location field";
  ASSERT_TRUE(x_->TypeText(level));
  // The field looks the typed folder up in the background, and a Return that comes before
  // that is done is taken by the field and opens nothing; so Return is pressed again, as a
  // person would, while the chooser stays open.
  std::optional<TWindowId> window;
  const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
  while (!window && std::chrono::steady_clock::now() < deadline) {
    if (!x_->WindowsCaptioned(kChooserTitle).empty() && x_->Focus(*chooser)) {
      x_->PressKey("Return", kShortPress);
    }
    window = x_->WaitForWindow(kLevelCaption, TMs(1000));
  }
  ASSERT_TRUE(window) << "the typed level was not opened\n" << viewer->Output();
  TPixmapPtr start = Render(level, {}, "start");
  ASSERT_TRUE(start);
  EXPECT_TRUE(ScreenShows(*window, *start, "opened from the chooser"));
  Press(*window, "Escape");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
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

  const struct {
    const char* name;
    const char* key;
    bool written;
  } answers[] = {{"Cancel", "Escape", false}, {"OK", "Return", true}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.name);
    auto viewer = Launch({program, archive}, "viewer");
    ASSERT_TRUE(viewer);
    const std::optional<TWindowId> box = WaitForWindow(kTitle, *viewer);
    ASSERT_TRUE(box);
    // Nothing is written before the answer.
    EXPECT_EQ(FolderEntries(folder), before);
    Press(*box, answer.key);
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

TEST_F(ViewerDialogs, AMissingTileFileShowsTheMessageAndNeverTheLevel) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  fs::remove(demo + "/TILES.MNI");
  auto viewer = Launch({VANTOR_VIEWER_PATH, demo + "/A1.MNI"}, "viewer");
  ASSERT_TRUE(viewer);

  // The box and the viewer's window carry the same caption; the window is the one of
  // 640 x 480. Until the box is closed, every screenshot of the window outside the box
  // shows nothing but black or the clear colour.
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
  std::optional<TWindowId> box;
  std::optional<TXDisplay::TGeometry> boxPlace;
  int shots = 0;
  bool drawn = false;
  const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
  std::optional<std::chrono::steady_clock::time_point> boxSeen;
  while (std::chrono::steady_clock::now() < deadline &&
         (!boxSeen || std::chrono::steady_clock::now() - *boxSeen < TMs(500))) {
    for (TWindowId w : x_->WindowsCaptioned(kLevelCaption)) {
      const std::optional<TXDisplay::TGeometry> place = x_->Geometry(w);
      if (!place) continue;
      if (place->width == 640 && place->height == 480) {
        if (TPixmapPtr shot = x_->Screenshot(w)) {
          ++shots;
          drawn = drawn || !blank(*shot, *place, boxPlace);
        }
      } else if (!box) {
        box = w;
        boxPlace = place;
        boxSeen = std::chrono::steady_clock::now();
      }
    }
    if (!viewer->Running()) break;
    SleepFor(TMs(20));
  }
  ASSERT_TRUE(box) << "no message box appeared\n" << viewer->Output();
  EXPECT_FALSE(drawn) << "the window showed something before the box was closed";
  Press(*box, "Return");
  EXPECT_EQ(viewer->WaitExit(kExitTimeout), 0) << viewer->Output();
  EXPECT_FALSE(AnyViewerWindow(*x_, "")) << "a window stayed after the program ended";
}

}  // namespace
}  // namespace vantor::wintest
