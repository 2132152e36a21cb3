#include "app/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/draw_pass.h"
#include "app/tool_commands.h"
#include "app/view.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "formats/tile_attributes.h"
#include "graphics/backdrop.h"
#include "graphics/level_graphics.h"
#include "graphics/planar.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "support/game_archive.h"
#include "support/headless_window.h"
#include "support/scripted_input.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using fixtures::FolderNames;
using fixtures::GameArchive;
using fixtures::TCurrentFolder;
using fixtures::TTempFolder;

constexpr int kSolidFrames = 2000;
constexpr int kMaskedFrames = 1000;

// Solid tile k shows its own number: pixels 0-1 in colour k % 16, 2-3 in (k / 16) % 16,
// 4-5 in (k / 256) % 16, 6-7 in colour 15, so every frame differs from every other.
std::vector<uint8_t> SolidTileFile() {
  TPixmap strip(8, 8 * kSolidFrames);
  const TPalette& palette = DefaultPalette();
  for (int k = 0; k < kSolidFrames; ++k) {
    const int digits[4] = {k % 16, (k / 16) % 16, (k / 256) % 16, 15};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) strip.WritePixel(x, 8 * k + y, palette[digits[x / 2]]);
    }
  }
  return EncodePlanar(strip, 0);
}

// Masked tile k: the left half transparent, the right half in colour 1 + k % 15.
std::vector<uint8_t> MaskedTileFile() {
  TPixmap strip(8, 8 * kMaskedFrames);
  const TPalette& palette = DefaultPalette();
  for (int k = 0; k < kMaskedFrames; ++k) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        strip.WritePixel(x, 8 * k + y, x < 4 ? 0 : palette[static_cast<size_t>(1 + k % 15)]);
      }
    }
  }
  return EncodePlanar(strip, kPlanarMask | kPlanarMaskInverted);
}

// A placeholder sheet of 304 cells, 16 across: cell t is a solid block of a colour made from t
// (and `blue`, which tells sheets apart).
void WriteObjectsPng(const std::string& path, uint8_t blue = 40) {
  TPixmap sheet(16 * 8, 19 * 8);
  for (int t = 0; t < kActorTypes; ++t) {
    const uint32_t argb = Argb(255, static_cast<uint8_t>(t), static_cast<uint8_t>(255 - t), blue);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) sheet.WritePixel((t % 16) * 8 + x, (t / 16) * 8 + y, argb);
    }
  }
  ASSERT_TRUE(SavePng(sheet, path));
}

// A well-formed level of the given width in which cell (x, y) holds solid tile
// 1 + x % 40 + 40 * (y % 40): any view origin below (40, 40) shows its own top-left tile.
std::vector<uint8_t> GridLevel(uint16_t width, const std::vector<TVantorActorStruct>& actors = {},
                               uint8_t backdrop = 0, uint8_t music = 0) {
  std::vector<uint16_t> cells(kLevelCellWords);
  for (int i = 0; i < kLevelCellWords; ++i) {
    const int x = i % width;
    const int y = i / width;
    cells[static_cast<size_t>(i)] = static_cast<uint16_t>(8 * (1 + x % 40 + 40 * (y % 40)));
  }
  return WriteLevel(backdrop, music, width, actors, cells);
}

// Type 1 has an image in every level (cut from the solid tiles); 5 and 40 have none; 300 has
// no slot at all.
const std::vector<TVantorActorStruct> kActors = {{5, 3, 2}, {40, 10, 4}, {1, 20, 5}, {300, 1, 1}};

// One scripted pass with keys held and keys hit.
TPassInput Pass(std::set<int> down = {}, std::vector<int> hits = {}) {
  TPassInput p;
  p.down = std::move(down);
  p.hits = std::move(hits);
  return p;
}

// `n` passes holding `key`.
std::vector<TPassInput> Hold(int key, int n) {
  return std::vector<TPassInput>(n, Pass({key}));
}

// One scripted pass whose events arrive at its start.
TPassInput Events(std::vector<TEvent> e) {
  return TPassInput({}, {}, false, std::move(e));
}
TEvent Press(int key, uint16_t mods = 0) {
  return TEvent::Key(TEventType::KeyDown, key, mods);
}
// A press and release of the left button at (x, y).
std::vector<TEvent> Click(int x, int y) {
  return {TEvent::Button(TEventType::ButtonDown, kButtonLeft, x, y),
          TEvent::Button(TEventType::ButtonUp, kButtonLeft, x, y)};
}

// The captions of the viewer showing each of the files `names`.
std::vector<std::string> Captions(const std::vector<std::string>& names) {
  std::vector<std::string> captions;
  captions.reserve(names.size());
  for (const std::string& name : names) captions.push_back(std::string(kAppTitle) + " - " + name);
  return captions;
}

std::vector<TPassInput> Join(std::initializer_list<std::vector<TPassInput>> parts) {
  std::vector<TPassInput> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The work folder holds objects.png (as the program's folder does) and the game folder
// "game" with the two tile files; it is the current folder for the length of a test.
class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() : cwd_(temp_.Path()) {}

  void SetUp() override {
    WriteObjectsPng(temp_.File("objects.png"));
    std::filesystem::create_directory(temp_.File("game"));
    temp_.Write("game/TILES.MNI", SolidTileFile());
    temp_.Write("game/MASKTILE.MNI", MaskedTileFile());
  }

  // Writes a level into the game folder; gives back its path relative to the work folder.
  std::string PutLevel(const std::string& name, const std::vector<uint8_t>& bytes) {
    temp_.Write("game/" + name, bytes);
    return "game/" + name;
  }

  struct TRun {
    explicit TRun(std::vector<TPassInput> script) : windows(std::move(script)) {}
    TScriptedDialogs dialogs;
    THeadlessWindowSystem windows;
    TFakeClock clock;
    int status = -1;

    bool Opened() const { return !windows.Opened().empty(); }
    const THeadlessWindowSystem::TOpened& Window() const { return windows.Opened().at(0); }
    const TSoftwareCanvas& Canvas() const { return *Window().canvas; }
    TScriptedKeyboard& Keyboard() const { return *Window().keyboard; }
  };

  // Runs the viewer as if its executable lay in `programFolder` (the work folder if empty).
  std::unique_ptr<TRun> Run(std::vector<std::string> args, std::vector<TPassInput> script = {},
                            const std::vector<std::string>& fileAnswers = {},
                            std::string programFolder = {}) {
    auto run = std::make_unique<TRun>(std::move(script));
    for (auto& answer : fileAnswers) run->dialogs.fileAnswers.push_back(answer);
    if (programFolder.empty()) programFolder = temp_.Path();
    args.insert(args.begin(), programFolder + "/vantor-viewer");
    TPlatform platform{run->dialogs, run->windows, run->clock, args, programFolder};
    run->status = RunViewer(platform);
    return run;
  }

  // `vantor-tool render LEVEL OUT.png options...` run from the work folder with the program in
  // `programFolder` (the work folder if empty), read back; null, with a failure, when it fails.
  TPixmapPtr Render(const std::string& level, const std::vector<std::string>& options = {},
                    const std::string& programFolder = {}) {
    const std::string out = temp_.File("out.png");
    std::vector<std::string> args = {level, out};
    args.insert(args.end(), options.begin(), options.end());
    const int status = CmdRender({args, programFolder.empty() ? temp_.Path() : programFolder, {}});
    EXPECT_EQ(status, 0) << "render " << ::testing::PrintToString(args);
    if (status != 0) return nullptr;
    TPixmapPtr png = LoadPng(out);
    EXPECT_TRUE(png) << out;
    return png;
  }

  struct TScriptCase {
    const char* what;
    std::vector<std::string> options;  // of `vantor-tool render`
    std::vector<TPassInput> script;    // what makes the viewer show the same frame
  };
  // For each case: the viewer on `level`, run through the script and one pass more, shows in
  // its resizable window what `vantor-tool render level OUT.png options...` draws.
  void ExpectScriptsShowTheRender(const std::string& level, const std::vector<TScriptCase>& cases) {
    for (const TScriptCase& c : cases) {
      SCOPED_TRACE(c.what);
      auto png = Render(level, c.options);
      ASSERT_TRUE(png);
      auto run = Run({level}, Join({c.script, {Pass()}}));
      EXPECT_TRUE(*run->Window().resizable);
      EXPECT_TRUE(*png == run->Canvas().Pixels());
    }
  }

  // The frame the draw pass makes for `path` at the given zoom, origin and mode.
  TPixmap Reference(const std::string& path, int zoom, int col, int row, uint8_t mode,
                    const std::string& sheet = "objects.png") {
    TStreamPtr stream = OpenRead(path);
    auto level = LoadMap(*stream).value;
    auto graphics = LoadLevelGraphics(GraphicsFolder(path), sheet).value;
    EXPECT_TRUE(level && graphics);
    TSoftwareCanvas canvas(kViewWidth, kViewHeight);
    TVirtualDraw draw(canvas);
    TViewport view(draw, kViewWidth, kViewHeight, TZoom{zoom, 1}, *level);
    view.ScrollBy(col, row);
    draw.SetClsColorPacked(kViewerClsColor);
    DrawLevel(draw, *level, view, *graphics, mode);
    return canvas.Pixels();
  }

  TTempFolder temp_;
  TCurrentFolder cwd_;
};

// ---- start-up -------------------------------------------------------------------------

TEST_F(ViewerTest, PathChoiceTakesOneRegularFileArgumentElseAsksWithTheDialog) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  PutLevel("A2.MNI", GridLevel(64));
  // The scripted dialog logs "filter|initial path". A folder, or a missing file in a folder
  // that exists, is where the dialog starts.
  const std::string openText = std::string(kOpenFileFilter) + "|";
  struct TCase {
    const char* what;
    std::vector<std::string> args;
    bool dialog;
    std::string start;
  };
  const TCase cases[] = {
      {"no argument", {}, true, ""},
      {"two arguments", {level, "game/A2.MNI"}, true, ""},
      {"a folder", {"game"}, true, "game"},
      {"a missing file", {"game/NONE.MNI"}, true, "game"},
      {"a missing file in a missing folder", {"none/NONE.MNI"}, true, ""},
      {"a missing bare name", {"NONE.MNI"}, true, ""},
      {"one regular file", {level}, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cancelling the dialog ends the program: no window, nothing shown but the dialog.
    auto run = Run(c.args);
    EXPECT_EQ(run->status, 0);
    if (c.dialog) {
      ASSERT_EQ(run->dialogs.shown.size(), 1u);
      EXPECT_EQ(run->dialogs.shown[0], (TShownText{"open", "Open File", openText + c.start}));
      EXPECT_FALSE(run->Opened());
    } else {
      for (const auto& s : run->dialogs.shown) EXPECT_NE(s.kind, "open");
      EXPECT_TRUE(run->Opened());
    }
  }
  // The dialog's answer is opened like an argument.
  auto chosen = Run({}, {}, {level});
  ASSERT_TRUE(chosen->Opened());
  EXPECT_EQ(chosen->Window().caption, std::string(kAppTitle) + " - A1.MNI");
}

TEST_F(ViewerTest, WindowIsTheTitledViewerWindowAndTheFirstPassDraws) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64, kActors));
  auto run = Run({level});
  ASSERT_TRUE(run->Opened());
  EXPECT_EQ(run->Window().caption, "VANTOR Level Viewer v1.1 - A1.MNI");
  EXPECT_EQ(run->Window().width, 640);
  EXPECT_EQ(run->Window().height, 480);
  EXPECT_EQ(run->Window().hz, 60);
  EXPECT_EQ(run->Canvas().Flips(), 1);
  // The first frame: origin (0, 0), zoom 1, sprites mode, clear colour (128, 0, 128).
  EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 0, 0, kModeSprites));
  EXPECT_EQ(run->Canvas().ClsColor(), (TColor{128, 0, 128}));
}

TEST_F(ViewerTest, ArchiveExtensionsInAnyCaseGoToExtractionWithoutAWindow) {
  const auto archive = WriteArchive({{"X.MNI", {1, 2, 3}}}, 4);
  for (const std::string name : {"pack.vol", "PACK2.Stn", "pack3.VOL"}) {
    SCOPED_TRACE(name);
    const std::string path = temp_.Write(name, archive);
    auto run = Run({path});
    EXPECT_FALSE(run->Opened());
    ASSERT_EQ(run->dialogs.shown.size(), 1u);
    const TShownText& confirm = run->dialogs.shown[0];
    EXPECT_EQ(confirm.kind, "confirm");
    // Before the level steps, the caption is the bare title; the folder named is the
    // program's folder.
    EXPECT_EQ(confirm.caption, kAppTitle);
    EXPECT_EQ(confirm.text, "Extract all files from " + name + " to folder " + temp_.Path() + "?");
  }
  // Cancelled: nothing was written.
  EXPECT_FALSE(std::filesystem::exists(temp_.File("X.MNI")));
}

TEST_F(ViewerTest, OtherExtensionsAreLevelsAndLoaderMessagesCarryTheFileName) {
  // A short level (size message, then loads) with no extension at all.
  std::vector<uint16_t> cells(100, 8);
  const std::string shortLevel = PutLevel("SHORT", WriteLevel(0, 0, 10, {}, cells));
  auto run = Run({shortLevel});
  EXPECT_TRUE(run->Opened());
  ASSERT_FALSE(run->dialogs.shown.empty());
  EXPECT_EQ(run->dialogs.shown[0], (TShownText{"notify", std::string(kAppTitle) + " - SHORT",
                                               " has unexpected size of MapData:: 100"}));

  // A level the loader rejects ends the program after its message, with no window.
  cells.assign(kLevelCellWords, 0);
  cells[5] = 3;
  const std::string bad = PutLevel("BAD.LVL", WriteLevel(0, 0, 64, {}, cells));
  auto rejected = Run({bad});
  EXPECT_FALSE(rejected->Opened());
  EXPECT_EQ(rejected->status, 1);
  ASSERT_EQ(rejected->dialogs.shown.size(), 1u);
  EXPECT_EQ(rejected->dialogs.shown[0], (TShownText{"notify", std::string(kAppTitle) + " - BAD.LVL",
                                                    "ERROR: Map element 5 is not 0 (mod 8)"}));
}

TEST_F(ViewerTest, AFileThatCannotBeReadEndsWithoutAWindowOrABox) {
  // The dialog hands back a path that is not there.
  ::testing::internal::CaptureStderr();
  auto run = Run({}, {}, {"game/GONE.MNI"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vantor-viewer: game/GONE.MNI: no such file\n");
  EXPECT_EQ(run->status, 1);
  EXPECT_FALSE(run->Opened());
  ASSERT_EQ(run->dialogs.shown.size(), 1u);  // only the dialog
  EXPECT_EQ(run->dialogs.shown[0].kind, "open");
}

// 0 when the user ended the viewer, 1 when it ended because something could not be used;
// the boxes come first, and an ending no box explains gets one line on standard error.
TEST_F(ViewerTest, EveryEndingHasItsExitStatus) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  const std::string empty = PutLevel("EMPTY.MNI", {});
  std::vector<uint16_t> faulty(kLevelCellWords, 0);
  faulty[5] = 3;
  const std::string noMap = PutLevel("FAULTY.MNI", WriteLevel(0, 0, 64, {}, faulty));
  std::filesystem::create_directory(temp_.File("bare"));
  const std::string noTiles = temp_.Write("bare/A1.MNI", GridLevel(64));
  const std::string archive = temp_.Write("GAME.STN", WriteArchive({{"X.MNI", {1}}}, 1));
  const std::string unsafe = temp_.Write("BAD.VOL", WriteArchive({{"../X.MNI", {1}}}, 1));
  TPassInput close;
  close.close = true;
  struct TCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<TPassInput> script;
    std::deque<std::string> fileAnswers;
    std::deque<bool> confirmAnswers;
    std::string unavailable;
    int status;
    size_t boxes;  // notifications and confirmations shown (a level's folder without actor
                   // info files shows "error" once the window is open)
    std::string err;
  };
  const std::vector<TCase> cases = {
      {"Escape", {level}, {Pass({}, {kKeyEscape})}, {}, {}, "", 0, 1, ""},
      {"the close box", {level}, {close}, {}, {}, "", 0, 1, ""},
      {"the chooser cancelled", {}, {}, {}, {}, "", 0, 0, ""},
      {"an archive extracted", {archive}, {}, {}, {true}, "", 0, 1, ""},
      {"the extraction cancelled", {archive}, {}, {}, {false}, "", 0, 1, ""},
      {"entries not written", {unsafe}, {}, {}, {true}, "", 1, 2, ""},
      {"an archive that cannot be opened",
       {},
       {},
       {"game/GONE.VOL"},
       {},
       "",
       1,
       0,
       "vantor-viewer: game/GONE.VOL: no such file\n"},
      {"a level that is a folder",
       {},
       {},
       {"game"},
       {},
       "",
       1,
       0,
       "vantor-viewer: game: is a folder, not a file\n"},
      {"a 0-byte level", {empty}, {}, {}, {}, "", 1, 2, ""},
      {"a level without a map", {noMap}, {}, {}, {}, "", 1, 1, ""},
      {"tile sheets missing", {noTiles}, {}, {}, {}, "", 1, 1, ""},
      {"no display",
       {level},
       {},
       {},
       {},
       "no display (DISPLAY is not set)",
       1,
       0,
       "vantor-viewer: cannot open a window: no display (DISPLAY is not set)\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScriptedDialogs dialogs;
    dialogs.fileAnswers = c.fileAnswers;
    dialogs.confirmAnswers = c.confirmAnswers;
    THeadlessWindowSystem windows(c.script);
    windows.unavailable = c.unavailable;
    TFakeClock clock;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), temp_.File("vantor-viewer"));
    TPlatform platform{dialogs, windows, clock, args, temp_.Path()};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunViewer(platform), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    size_t boxes = 0;
    for (const TShownText& shown : dialogs.shown) boxes += shown.kind != "open";
    EXPECT_EQ(boxes, c.boxes);
    // Without a display nothing at all is shown, not even the chooser.
    if (!c.unavailable.empty()) {
      EXPECT_TRUE(dialogs.shown.empty());
    }
  }
}

TEST_F(ViewerTest, TheWindowTakesTheKeyboardBackAfterEveryBox) {
  // The loader's message comes before the window and has no window to hand back to; every
  // box after it does.
  std::vector<uint16_t> cells(100, 8);
  const std::string level = PutLevel("SHORT.MNI", WriteLevel(0, 0, 10, {}, cells));
  auto run = Run({level}, {Pass({}, {kKeyF1}), Pass(), Pass({}, {kKeyF1}), Pass()});
  ASSERT_TRUE(run->Opened());
  // The game folder holds no actor info files: the image table's message comes once the
  // window is open.
  EXPECT_EQ(
      run->dialogs.Notifications(),
      (std::vector<std::string>{" has unexpected size of MapData:: 100", "error",
                                run->dialogs.Notifications()[2], run->dialogs.Notifications()[2]}));
  EXPECT_EQ(run->dialogs.Notifications()[2].rfind("Map size:", 0), 0u);
  EXPECT_EQ(*run->Window().focusTaken, 3);
  // The boxes after the window opened carry the level's caption too.
  EXPECT_EQ(run->dialogs.shown.back().caption, std::string(kAppTitle) + " - SHORT.MNI");
}

// ---- graphics edited as pictures --------------------------------------------------------

TEST_F(ViewerTest, AFrameThatGraphicsImportMadeLargerIsWhatTheViewerShows) {
  std::string error;
  ASSERT_TRUE(WriteDemoGame(temp_.File("game"), error)) << error;
  ASSERT_EQ(CmdGraphics({{"export", "game", "pictures"}, temp_.Path(), {}}), 0);
  // Actor type 31 shows frame 0 of row 0 with its bottom-left cell on the actor's cell.
  const uint32_t magenta = DefaultPalette()[13];
  TPixmap larger(32, 24);
  FillPixmap(larger, magenta);
  ASSERT_TRUE(SavePng(larger, temp_.File("pictures/actors/000-00.png")));
  ASSERT_EQ(CmdGraphics({{"import", "pictures", "game"}, temp_.Path(), {}}), 0);
  const std::string level = PutLevel("T1.MNI", GridLevel(64, {{31, 10, 20}}));
  auto png = Render(level);
  ASSERT_TRUE(png);
  auto run = Run({level}, {Pass()});
  const TPixmap& shown = run->Canvas().Pixels();
  EXPECT_TRUE(*png == shown);
  for (int y = 144; y < 168; ++y) {
    for (int x = 80; x < 112; ++x) ASSERT_EQ(shown.ReadPixel(x, y), magenta) << x << "," << y;
  }
}

TEST(ViewerArguments, RelativeArgumentsAreTakenFromTheStartFolder) {
  EXPECT_EQ(AbsoluteArguments({"/opt/v/vantor-viewer", "demo/A1.MNI"}, "/home/u"),
            (std::vector<std::string>{"/opt/v/vantor-viewer", "/home/u/demo/A1.MNI"}));
  EXPECT_EQ(AbsoluteArguments({"v", "/abs/A1.MNI", "", "../B.MNI"}, "/"),
            (std::vector<std::string>{"v", "/abs/A1.MNI", "", "/../B.MNI"}));
  // Without a known start folder the arguments stay as they are.
  EXPECT_EQ(AbsoluteArguments({"v", "A1.MNI"}, ""), (std::vector<std::string>{"v", "A1.MNI"}));
}

TEST(ViewerArguments, HelpAndVersionPrintAndEndWithoutAWindow) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ReadViewerCommandLine({"vantor-viewer", "--help"}).exitStatus, 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(help.rfind("usage: vantor-viewer [LEVEL | ARCHIVE]\n", 0), 0u) << help;
  for (const char* key : {"arrow keys", "Tab", "F1", "F5 to F8", "Escape", "wheel", "dragging",
                          "Ctrl+wheel", "- and +", "F11", "resized"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ReadViewerCommandLine({"vantor-viewer", "--version"}).exitStatus, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            std::string("vantor-viewer ") + kVersion + "\n");
}

// What the viewer goes on with, or the one line of a usage error.
TEST(ViewerArguments, AnUnknownOptionOrASecondFileIsAUsageError) {
  const std::string usage = " (usage: vantor-viewer [LEVEL | ARCHIVE])\n";
  const struct {
    std::vector<std::string> args;   // after the program's path
    std::vector<std::string> files;  // what the viewer goes on with, unless an error
    std::string error;               // the line on standard error, for status 2
  } cases[] = {
      {{}, {}, ""},
      {{"A1.MNI"}, {"A1.MNI"}, ""},
      {{"./-A1.MNI"}, {"./-A1.MNI"}, ""},
      {{"--", "-A1.MNI"}, {"-A1.MNI"}, ""},
      {{"--", "--help"}, {"--help"}, ""},
      {{"A1.MNI", "--"}, {"A1.MNI"}, ""},
      {{"--", "--"}, {"--"}, ""},
      {{"-"}, {"-"}, ""},
      {{"--bogus"}, {}, "vantor-viewer: --bogus: unknown option" + usage},
      {{"-x", "A1.MNI"}, {}, "vantor-viewer: -x: unknown option" + usage},
      {{"A1.MNI", "--bogus"}, {}, "vantor-viewer: --bogus: unknown option" + usage},
      {{"a", "b"}, {}, "vantor-viewer: b: only one file can be given" + usage},
      {{"a", "--", "-b"}, {}, "vantor-viewer: -b: only one file can be given" + usage},
      {{"--help", "A1.MNI"}, {}, "vantor-viewer: --help: takes no other argument" + usage},
      {{"A1.MNI", "--version"}, {}, "vantor-viewer: --version: takes no other argument" + usage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"vantor-viewer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(c.args));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const TViewerCommandLine line = ReadViewerCommandLine(args);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(line.exitStatus, 2);
      continue;
    }
    EXPECT_EQ(line.exitStatus, std::nullopt);
    std::vector<std::string> files{"vantor-viewer"};
    files.insert(files.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(line.args, files);
  }
}

TEST_F(ViewerTest, MissingTileFileIsReportedWithItsPathAndNothingIsDrawn) {
  std::filesystem::create_directory(temp_.File("bare"));
  temp_.Write("bare/A1.MNI", GridLevel(64));
  auto run = Run({"bare/A1.MNI"});
  ASSERT_TRUE(run->Opened());
  EXPECT_EQ(run->Canvas().Flips(), 0);
  const auto messages = run->dialogs.Notifications();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Error loading 'bare/TILES.MNI' as pixmap!");
}

TEST_F(ViewerTest, BareFileNameFindsItsGraphicsBesideIt) {
  // The level lies in the current folder and is named without a folder part: its graphics
  // are looked for in the current folder, not at the root.
  temp_.Write("TILES.MNI", SolidTileFile());
  temp_.Write("MASKTILE.MNI", MaskedTileFile());
  temp_.Write("B1.MNI", GridLevel(64));
  auto run = Run({"B1.MNI"});
  ASSERT_TRUE(run->Opened());
  for (const auto& text : run->dialogs.Notifications())
    EXPECT_EQ(text.find("TILES"), std::string::npos);
  EXPECT_EQ(run->Canvas().Flips(), 1);
  EXPECT_TRUE(run->Canvas().Pixels() == Reference("B1.MNI", 1, 0, 0, kModeSprites));
  EXPECT_EQ(GraphicsFolder("B1.MNI"), "");
  EXPECT_EQ(GraphicsFolder("game/B1.MNI"), "game/");
  EXPECT_EQ(GraphicsFolder("/B1.MNI"), "/");
  EXPECT_EQ(GraphicsFolder("C:\\GAME\\B1.MNI"), "C:/GAME/");
}

// ---- main loop ------------------------------------------------------------------------

TEST_F(ViewerTest, LoopEndsOnEscapeAndOnCloseWithoutAskingForEscapeAfterAClose) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  {
    // Escape in pass 1: two passes run, the rest of the script is never read.
    auto run = Run({level}, {Pass(), Pass({}, {kKeyEscape}), Pass(), Pass()});
    EXPECT_EQ(run->Keyboard().Pass(), 2);
  }
  {
    // A close in pass 1 ends the loop there; the Escape of the same pass is not taken.
    std::vector<TPassInput> script = {Pass(), Pass({}, {kKeyEscape}), Pass()};
    script[1].close = true;
    auto run = Run({level}, script);
    EXPECT_EQ(run->Keyboard().Pass(), 2);
    EXPECT_EQ(run->Keyboard().KeyHit(kKeyEscape), 1);
  }
}

TEST_F(ViewerTest, DrawsOnlyWhenAKeyActedAndSleepsOtherwise) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64, kActors));
  // Pass 0 draws; passes 1-4 sleep; the Tab of pass 4 makes pass 5 draw; passes 6, 7 and 8
  // (the one after the script, which ends on the close request) sleep.
  auto run =
      Run({level}, {Pass(), Pass(), Pass(), Pass(), Pass({}, {kKeyTab}), Pass(), Pass(), Pass()});
  EXPECT_EQ(run->Canvas().Flips(), 2);
  EXPECT_EQ(run->clock.Sleeps(), 7);
  EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 0, 0, kModeNumbers));
}

TEST_F(ViewerTest, TabCyclesTheDisplayModesAndEveryPressRedraws) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64, kActors));
  const TPixmap sprites = Reference(level, 1, 0, 0, kModeSprites);
  const TPixmap numbers = Reference(level, 1, 0, 0, kModeNumbers);
  const TPixmap cells = Reference(level, 1, 0, 0, kModePlaceholders);
  // The three modes look different with this level (type 1 has an image, 5 and 40 do not).
  ASSERT_FALSE(sprites == numbers);
  ASSERT_FALSE(numbers == cells);
  ASSERT_FALSE(sprites == cells);
  const TPixmap* expected[] = {&sprites, &numbers, &cells, &sprites};
  for (int presses = 0; presses <= 3; ++presses) {
    SCOPED_TRACE(presses);
    std::vector<TPassInput> script(static_cast<size_t>(presses), Pass({}, {kKeyTab}));
    auto run = Run({level}, script);
    EXPECT_EQ(run->Canvas().Flips(), 1 + presses);
    EXPECT_TRUE(run->Canvas().Pixels() == *expected[presses]);
  }
}

TEST_F(ViewerTest, HeldArrowActsOnFirstPassThenAfterThreeIdlePassesThenEveryPass) {
  const std::string level = PutLevel("A1.MNI", GridLevel(200));
  // Passes held -> steps of 2 columns: passes 0, 4, 5, 6, ... act.
  const int stepsAfter[] = {0, 1, 1, 1, 1, 2, 3, 4, 5};
  for (int held = 1; held <= 8; ++held) {
    SCOPED_TRACE(held);
    auto run = Run({level}, Join({Hold(kKeyRight, held), {Pass()}}));
    const int steps = stepsAfter[held];
    EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 2 * steps, 0, kModeSprites));
    // The first frame plus one per acting pass.
    EXPECT_EQ(run->Canvas().Flips(), 1 + steps);
  }
  // A release restarts the count: the next press acts at once.
  auto again = Run({level}, Join({Hold(kKeyRight, 2), {Pass()}, Hold(kKeyRight, 1), {Pass()}}));
  EXPECT_TRUE(again->Canvas().Pixels() == Reference(level, 1, 4, 0, kModeSprites));
}

TEST_F(ViewerTest, ScrollingIsClampedToTheMapInEveryDirection) {
  struct TCase {
    const char* what;
    uint16_t width;
    std::vector<TPassInput> script;
    int col, row;
  };
  const TCase cases[] = {
      // Width 90: maximum column 10, reached after 5 steps; further steps are pulled back.
      {"right edge", 90, Join({Hold(kKeyRight, 12), {Pass()}}), 10, 0},
      // Width 101: maximum 21 is odd: 10 steps reach 20, the next 22 is clamped to 21.
      {"odd maximum, one step before", 101, Join({Hold(kKeyRight, 13), {Pass()}}), 20, 0},
      {"odd maximum, at the edge", 101, Join({Hold(kKeyRight, 14), {Pass()}}), 21, 0},
      {"odd maximum, held on", 101, Join({Hold(kKeyRight, 20), {Pass()}}), 21, 0},
      {"left of 0", 200, Join({Hold(kKeyLeft, 6), {Pass()}}), 0, 0},
      // Width 64: 512 rows, maximum row 452.
      {"down then up", 64, Join({Hold(kKeyDown, 6), Hold(kKeyUp, 1), {Pass()}}), 0, 4},
      // Left and Right together cancel out.
      {"left and right", 200, Join({{Pass({kKeyLeft, kKeyRight})}, {Pass()}}), 0, 0},
      // A map narrower than the view never scrolls.
      {"narrow map", 40, Join({Hold(kKeyRight, 8), {Pass()}}), 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string level = PutLevel("A1.MNI", GridLevel(c.width));
    auto run = Run({level}, c.script);
    EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, c.col, c.row, kModeSprites));
  }
  // At the edge a held key still redraws, unchanged.
  const std::string level = PutLevel("A1.MNI", GridLevel(90));
  auto run = Run({level}, Join({Hold(kKeyRight, 12), {Pass()}}));
  EXPECT_EQ(run->Canvas().Flips(), 1 + 9);
}

TEST_F(ViewerTest, ZoomKeysSetTheViewAndZoomingOutClampsInTheSamePass) {
  // Width 512: 64 rows. Zoom 4 leaves 49 rows of room, zoom 1 only 4.
  const std::string level = PutLevel("A1.MNI", GridLevel(512));
  const auto toTenTen = Join({{Pass({}, {kKeyF8})}, Hold(kKeyRight, 8)});
  std::vector<TPassInput> down = Hold(kKeyDown, 8);
  {
    auto run = Run({level}, Join({toTenTen, down, {Pass()}}));
    EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 4, 10, 10, kModeSprites));
  }
  {
    auto run = Run({level}, Join({toTenTen, down, {Pass({}, {kKeyF5})}, {Pass()}}));
    EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 10, 4, kModeSprites));
  }
  // Every zoom key, and two presses between passes act once.
  for (int zoom = 1; zoom <= 4; ++zoom) {
    SCOPED_TRACE(zoom);
    const int key = kKeyF5 + zoom - 1;
    auto run = Run({level}, {Pass({}, {key, key}), Pass()});
    EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, zoom, 0, 0, kModeSprites));
    EXPECT_EQ(run->Canvas().Flips(), 2);
  }
}

TEST_F(ViewerTest, ReportShowsTheLevelAndKeysPressedMeanwhileAreDiscarded) {
  const std::string level = PutLevel("E1.MNI", GridLevel(64, {}, 0xE5, 0x1B));
  // F1 with F6 in the same pass: the report, then the zoom key is gone.
  auto run = Run({level}, {Pass({}, {kKeyF1, kKeyF6}), Pass()});
  const auto& shown = run->dialogs.shown;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().kind, "notify");
  EXPECT_EQ(shown.back().caption, std::string(kAppTitle) + " - E1.MNI");
  EXPECT_EQ(shown.back().text,
            "Map size:\t\t64 x 512\n\nBackdrop:\tBDCAVE.MNI\nMusic:\t\tMRUNAWAY.MNI\n"
            "Animation type:\t3\nRain:\t\tyes\nX-scrolling BD:\tyes\nY-scrolling BD:\tyes");
  EXPECT_EQ(run->Keyboard().Flushes(), 1);
  EXPECT_EQ(run->Canvas().Flips(), 2);  // the report sets the redraw flag
  EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 0, 0, kModeSprites));
}

TEST_F(ViewerTest, EscapePressedWhileTheReportWasOpenDoesNotEndTheViewer) {
  const std::string level = PutLevel("A1.MNI", GridLevel(200));
  // Pass 1: F1, then F7 and Escape (hit while the box was open) and Right held.
  auto run = Run({level}, {Pass(), Pass({kKeyRight}, {kKeyF1, kKeyF7, kKeyEscape}), Pass(), Pass(),
                           Pass({}, {kKeyEscape}), Pass(), Pass()});
  // The viewer went on until the Escape of pass 4.
  EXPECT_EQ(run->Keyboard().Pass(), 5);
  EXPECT_EQ(run->dialogs.Notifications().back().substr(0, 9), "Map size:");
  // Right acted in pass 1 (it is asked for before F1); F7 never did.
  EXPECT_TRUE(run->Canvas().Pixels() == Reference(level, 1, 2, 0, kModeSprites));
}

// An installed tree keeps objects.png in its data folder (share/vantor beside bin); the viewer
// (whose current folder is the program's) and the tool (from any folder) read it there, and
// a sheet beside the program comes first.
TEST_F(ViewerTest, PlaceholderSheetIsBesideTheProgramElseInTheInstalledDataFolder) {
  const std::string level = temp_.File(PutLevel("A1.MNI", GridLevel(64, kActors)));
  const std::string bin = temp_.Folder("usr/bin");
  const std::string data = InstalledDataFolder(bin);
  temp_.Folder(data.substr(temp_.Path().size() + 1));
  const std::string besideSheet = temp_.File("objects.png");  // the fixture's sheet
  const std::string installedSheet = temp_.File("installed.png");
  WriteObjectsPng(installedSheet, 200);
  struct TCase {
    const char* what;
    bool beside, installed;
    std::string shown;  // the sheet of the frame, "" for none
  };
  const TCase cases[] = {
      {"beside", true, false, besideSheet},
      {"installed", false, true, installedSheet},
      {"both", true, true, besideSheet},
      {"neither", false, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(bin + "/objects.png");
    std::filesystem::remove(data + "/objects.png");
    if (c.beside) std::filesystem::copy_file(besideSheet, bin + "/objects.png");
    if (c.installed) std::filesystem::copy_file(installedSheet, data + "/objects.png");
    const TPixmap expected =
        Reference(level, 1, 0, 0, kModePlaceholders, c.shown.empty() ? "none.png" : c.shown);

    // The tool runs from the work folder, whose own objects.png it must not take.
    auto png = Render(level, {"--mode", "2"}, bin);
    ASSERT_TRUE(png);
    EXPECT_TRUE(*png == expected);

    TCurrentFolder inProgramFolder(bin);
    auto run = Run({level}, {Pass({}, {kKeyTab}), Pass({}, {kKeyTab}), Pass()}, {}, bin);
    EXPECT_TRUE(run->Canvas().Pixels() == expected);
  }
}

// ---- vantor-tool render ---------------------------------------------------------------

TEST_F(ViewerTest, RenderMakesTheFrameTheViewerShows) {
  const std::string level = PutLevel("A1.MNI", GridLevel(101, kActors));
  struct TCase {
    std::vector<std::string> options;
    std::vector<TPassInput> keys;  // what makes the viewer show the same frame
  };
  const TCase cases[] = {
      {{}, {}},
      {{"--zoom", "2", "--mode", "1"}, {Pass({}, {kKeyF6, kKeyTab})}},
      {{"--view", "4,2"}, Join({Hold(kKeyRight, 1), {Pass({kKeyDown})}, {Pass({kKeyRight})}})},
      // Clamped as the viewer clamps: column 21 at most at zoom 1.
      {{"--view", "99,-3", "--mode", "2"},
       Join({{Pass({}, {kKeyTab, kKeyTab})}, Hold(kKeyRight, 20)})},
      {{"--zoom", "3"}, {Pass({}, {kKeyF7})}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    auto png = Render(level, c.options);
    ASSERT_TRUE(png);
    auto run = Run({level}, Join({c.keys, {Pass()}}));
    EXPECT_TRUE(*png == run->Canvas().Pixels());
  }
}

// Whoever watches the viewer is told of each frame once it is presented, with the state it
// was drawn from: the state vantor-tool render draws the same frame from.
TEST_F(ViewerTest, TheObserverIsToldTheStateOfEveryFramePresented) {
  const std::string level = PutLevel("A1.MNI", GridLevel(101, kActors));
  THeadlessWindowSystem windows(
      {Pass({}, {kKeyF6}), Pass({kKeyRight}), Pass(), Pass({}, {kKeyTab})});
  TScriptedDialogs dialogs;
  TFakeClock clock;
  TPlatform platform{
      dialogs, windows, clock, {temp_.Path() + "/vantor-viewer", level}, temp_.Path()};
  struct TSeen {
    std::string path, zoom;
    int32_t col;
    uint8_t mode;
    int flips;  // frames presented when it was told
  };
  std::vector<TSeen> seen;
  ASSERT_EQ(RunViewer(platform,
                      [&](const TViewerFrame& f) {
                        seen.push_back({f.path, ZoomText(f.view.Zoom()), f.view.ViewCol(), f.mode,
                                        windows.Opened().at(0).canvas->Flips()});
                      }),
            0);
  const TSoftwareCanvas& canvas = *windows.Opened().at(0).canvas;
  ASSERT_EQ(seen.size(), static_cast<size_t>(canvas.Flips()));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].flips, static_cast<int>(i) + 1);
  EXPECT_EQ(seen.front().zoom, "1");
  EXPECT_EQ(seen.back().path, level);
  EXPECT_EQ(seen.back().zoom, "2");
  EXPECT_EQ(seen.back().col, 2);
  EXPECT_EQ(seen.back().mode, 1);
  auto png = Render(level, {"--zoom", "2", "--view", "2,0", "--mode", "1"});
  ASSERT_TRUE(png);
  EXPECT_TRUE(*png == canvas.Pixels());
}

// Events scripted per pass, against the render of the state the view arithmetic gives.
TEST_F(ViewerTest, PointerWheelResizeAndZoomKeysGiveTheRendersFrame) {
  const std::string level = PutLevel("A1.MNI", GridLevel(101, kActors));  // 101 x 324 cells
  const int left = ButtonBit(kButtonLeft);
  const std::vector<TScriptCase> cases = {
      {"a resize", {"--size", "800,600"}, {Events({TEvent::Resize(800, 600)})}},
      {"two notches down", {"--view", "0,4"}, {Events({TEvent::Wheel(0, -2, 10, 10)})}},
      {"Shift and the horizontal wheel",
       {"--view", "4,0"},
       {Events({TEvent::Wheel(0, -1, 10, 10, kModShift), TEvent::Wheel(1, 0, 10, 10)})}},
      {"a drag over two passes",
       {"--view", "5,3"},
       {Events({TEvent::Button(TEventType::ButtonDown, kButtonLeft, 300, 200),
                TEvent::Motion(290, 190, left)}),
        Events({TEvent::Motion(260, 176, left),
                TEvent::Button(TEventType::ButtonUp, kButtonLeft, 260, 176)})}},
      // 1 to 2 about (200, 100): 0 + 25 - 12, 0 + 12 - 6.
      {"Ctrl and a notch up",
       {"--zoom", "2", "--view", "13,6"},
       {Events({TEvent::Wheel(0, 1, 200, 100, kModCtrl)})}},
      {"minus and keypad minus in two passes",
       {"--zoom", "1/4"},
       {Pass({}, {kKeyMinus}), Pass({}, {kKeyKeypadMinus})}},
      // Out to 1/2 (the origin clamps at 0, 0), then in about the centre: 0 + 80 - 40 clamped to
      // 21, 0 + 60 - 30.
      {"plus and minus in one pass: out, then in",
       {"--view", "21,30"},
       {Pass({}, {kKeyPlus, kKeyMinus})}},
      {"at 1/2 an arrow step is 4 cells",
       {"--zoom", "1/2", "--view", "0,4"},
       {Pass({}, {kKeyMinus}), Pass({kKeyDown})}},
      // The headless desktop is 1920 x 1080.
      {"F11", {"--size", "1920,1080"}, {Pass({}, {kKeyF11})}},
      {"F11 twice", {}, {Pass({}, {kKeyF11}), Pass({}, {kKeyF11})}},
      {"F11, then a notch down at 1920 x 1080",
       {"--size", "1920,1080", "--view", "0,2"},
       {Pass({}, {kKeyF11}), Events({TEvent::Wheel(0, -1, 10, 10)})}},
  };
  ExpectScriptsShowTheRender(level, cases);
}

// A pass whose events wake the loop does not sleep; held keys, hits and plain motion do not
// wake it, so the passes of key repetition stay as they are.
TEST_F(ViewerTest, EventsThatWakeEndTheIdleWaitAtOnce) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  // Pass 0 draws; pass 1 waits (plain motion); pass 2 a wheel notch at the top: wakes, moves
  // nothing; pass 3 waits; pass 4 a key press event: wakes; pass 5 draws; the pass after
  // the script waits.
  auto run =
      Run({level}, {Pass(), Events({TEvent::Motion(5, 5)}), Events({TEvent::Wheel(0, 1, 5, 5)}),
                    Pass(), Events({TEvent::Key(TEventType::KeyDown, kKeyTab)}), Pass()});
  EXPECT_EQ(run->clock.Sleeps(), 3);
  EXPECT_EQ(run->Canvas().Flips(), 2);
}

TEST_F(ViewerTest, RenderWholeDrawsEveryCellAt1x) {
  // Width 16: 2048 rows, a picture of 128 x 16384.
  std::vector<uint16_t> cells(16 * 20, 0);
  for (int x = 0; x < 16; ++x) cells[static_cast<size_t>(x) + 16 * 19] = 8 * (1 + x);
  cells[3] = 16000;  // masked tile 0: its left half shows the clear colour
  const std::string level =
      PutLevel("W.MNI", WriteLevel(0, 0, 16, {{2, 15, 19}}, cells));  // 20 rows + 4 words
  ASSERT_EQ(CmdRender({{level, temp_.File("whole.png"), "--whole"}, temp_.Path(), {}}), 0);
  auto png = LoadPng(temp_.File("whole.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), 16 * 8);
  EXPECT_EQ(png->Height(), (16 * 20 + 4) / 16 * 8);
  const TPalette& palette = DefaultPalette();
  // Row 19, column x: solid tile 1 + x, whose first two pixels are in colour (1 + x) % 16.
  for (int x = 0; x < 15; ++x) {
    EXPECT_EQ(png->ReadPixel(8 * x, 8 * 19 + 3), palette[static_cast<size_t>((1 + x) % 16)]);
  }
  // Column 15 of row 19 holds actor 2, drawn over the tile in its placeholder colour.
  EXPECT_EQ(png->ReadPixel(8 * 15 + 4, 8 * 19 + 4), Argb(255, 2, 253, 40));
  EXPECT_EQ(png->ReadPixel(8 * 3 + 1, 2), Argb(255, 128, 0, 128));
  EXPECT_EQ(png->ReadPixel(8 * 3 + 6, 2), palette[1]);
  EXPECT_EQ(png->ReadPixel(0, 0), Argb(255, 128, 0, 128));  // an empty cell
}

TEST_F(ViewerTest, RenderAndInfoRefuseWhatTheyCannotUse) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  cells[0] = 1;
  const std::string bad = PutLevel("BAD.MNI", WriteLevel(0, 0, 64, {}, cells));
  const std::string out = temp_.File("o.png");
  struct TCase {
    std::vector<std::string> args;
    int status;
  };
  const TCase render[] = {
      {{level}, 2},
      {{level, out, "--zoom", "5"}, 2},
      {{level, out, "--zoom", "1/3"}, 2},
      {{level, out, "--size", "159,480"}, 2},
      {{level, out, "--size", "640,4097"}, 2},
      {{level, out, "--size", "640"}, 2},
      {{level, out, "--whole", "--size", "640,480"}, 2},
      {{level, out, "--mode", "3"}, 2},
      {{level, out, "--view", "3"}, 2},
      {{level, out, "--whole", "--zoom", "2"}, 2},
      {{level, out, "--bogus"}, 2},
      {{"game/NONE.MNI", out}, 1},
      {{bad, out}, 1},
      {{level, temp_.File("no/such/folder/o.png")}, 1},
  };
  for (const TCase& c : render) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(CmdRender({c.args, temp_.Path(), {}}), c.status);
  }
  EXPECT_EQ(CmdInfo({{}, temp_.Path(), {}}), 2);
  EXPECT_EQ(CmdInfo({{bad}, temp_.Path(), {}}), 1);
  EXPECT_EQ(CmdInfo({{"game/NONE.MNI"}, temp_.Path(), {}}), 1);
}

TEST_F(ViewerTest, InfoPrintsTheReportAndOneLineFeed) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64, {}, 0x40, 0));
  ::testing::internal::CaptureStdout();
  const int status = CmdInfo({{level}, temp_.Path(), {}});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "Map size:\t\t64 x 512\n\nBackdrop:\tBDBLANK.MNI\nMusic:\t\tMCAVES.MNI\n"
            "Animation type:\t0\nRain:\t\tno\nX-scrolling BD:\tno\nY-scrolling BD:\tyes\n");
}

// ---- inspector, highlight, grid, help; other levels ---------------------------------------

// Each key and pointer action against `vantor-tool render` with the matching option.
TEST_F(ViewerTest, OverlayKeysAndClicksGiveTheRendersFrame) {
  // Actors: 5 and 40 have placeholder cells at (3, 2) and (10, 4); type 1's image stands on
  // (20, 5); two more of type 40, one on (3, 2) above 5.
  std::vector<TVantorActorStruct> actors = kActors;
  actors.push_back({40, 3, 2});
  actors.push_back({40, 30, 30});
  const std::string level = PutLevel("A1.MNI", GridLevel(101, actors));
  const int left = ButtonBit(kButtonLeft);
  const std::vector<TScriptCase> cases = {
      {"I: the cell under the pointer",
       {"--inspect", "12,6"},
       {Events({TEvent::Motion(100, 50), Press('I')})}},
      {"I twice", {}, {Events({TEvent::Motion(100, 50), Press('I')}), Events({Press('I')})}},
      {"I, then the pointer moves",
       {"--inspect", "79,59"},
       {Events({Press('I')}), Events({TEvent::Motion(639, 479)})}},
      // At zoom 3 the cells are 24.04 pixels wide: pixel 600 lies in cell 24, not 25.
      {"I at zoom 3",
       {"--zoom", "3", "--inspect", "24,0"},
       {Pass({}, {kKeyF7}), Events({TEvent::Motion(600, 10), Press('I')})}},
      {"I, then the view scrolls under the pointer",
       {"--inspect", "2,0", "--view", "2,0"},
       {Events({TEvent::Motion(5, 5), Press('I')}), Pass({kKeyRight})}},
      {"Tab, then I",
       {"--mode", "1", "--inspect", "0,0"},
       {Pass({}, {kKeyTab}), Events({Press('I')})}},
      {"Ctrl+I is not the inspector", {}, {Events({Press('I', kModCtrl)})}},
      {"G", {"--grid"}, {Events({Press('G')})}},
      {"G twice", {}, {Events({Press('G')}), Events({Press('G')})}},
      {"G at zoom 2", {"--zoom", "2", "--grid"}, {Pass({}, {kKeyF6}), Events({Press('G')})}},
      {"H", {"--keys"}, {Events({Press('H')})}},
      {"H twice", {}, {Events({Press('H')}), Events({Press('H')})}},
      // At 320 x 240 the panel has 6 pages: H steps through them and closes it after the last.
      {"H twice at 320 x 240: the second page",
       {"--size", "320,240", "--keys-page", "2"},
       {Events({TEvent::Resize(320, 240)}), Events({Press('H')}), Events({Press('H')})}},
      {"H seven times at 320 x 240: closed",
       {"--size", "320,240"},
       {Events({TEvent::Resize(320, 240)}), Events({Press('H'), Press('H'), Press('H'), Press('H'),
                                                    Press('H'), Press('H'), Press('H')})}},
      {"the window shrinks under the panel: it is laid out again, from its first page",
       {"--size", "320,240", "--keys"},
       {Events({Press('H')}), Events({TEvent::Resize(320, 240)})}},
      {"I, then the pointer leaves the window",
       {"--inspect", "none"},
       {Events({TEvent::Motion(100, 50), Press('I')}),
        Events({TEvent::Of(TEventType::PointerLeft)})}},
      {"I, the pointer leaves and comes back",
       {"--inspect", "37,25"},
       {Events({TEvent::Motion(100, 50), Press('I')}),
        Events({TEvent::Of(TEventType::PointerLeft)}), Events({TEvent::Motion(300, 200)})}},
      {"the pointer leaves, then I",
       {"--inspect", "none"},
       {Events({TEvent::Motion(100, 50), TEvent::Of(TEventType::PointerLeft)}),
        Events({Press('I')})}},
      {"the pointer leaves without the inspector",
       {},
       {Events({TEvent::Motion(100, 50), TEvent::Of(TEventType::PointerLeft)})}},
      {"a click on an actor", {"--highlight", "40"}, {Events(Click(84, 36))}},
      // (3, 2) holds 5, then 40: the later one is drawn on top.
      {"a click on two actors", {"--highlight", "40"}, {Events(Click(26, 20))}},
      {"a click on an empty cell clears it", {}, {Events(Click(84, 36)), Events(Click(300, 300))}},
      {"a click on a cell outside the map clears it",
       {"--size", "900,600"},
       {Events({TEvent::Resize(900, 600)}), Events(Click(84, 36)), Events(Click(890, 10))}},
      {"a drag is no click",
       {"--view", "2,0"},
       {Events({TEvent::Button(TEventType::ButtonDown, kButtonLeft, 100, 36),
                TEvent::Motion(84, 36, left),
                TEvent::Button(TEventType::ButtonUp, kButtonLeft, 84, 36)})}},
      {"the highlight follows the display mode",
       {"--highlight", "40", "--mode", "1"},
       {Events(Click(84, 36)), Pass({}, {kKeyTab})}},
      {"everything at once",
       {"--inspect", "10,4", "--highlight", "40", "--grid", "--keys"},
       {Events(Click(84, 36)), Events({Press('I'), Press('G'), Press('H')})}},
  };
  ExpectScriptsShowTheRender(level, cases);
}

// B and A against `vantor-tool render --backdrop` and `--attributes`, with the game folder's
// BDCAVE.MNI and TILEATTR.MNI; off again, the frame is the plain one.
TEST_F(ViewerTest, BackdropAndAttributeKeysGiveTheRendersFrame) {
  TPixmap picture(kBackdropWidth, kBackdropHeight);
  for (int y = 0; y < kBackdropHeight; ++y) {
    for (int x = 0; x < kBackdropWidth; ++x) {
      picture.WritePixel(x, y, DefaultPalette()[static_cast<size_t>((x / 3 + y / 5) % 16)]);
    }
  }
  temp_.Write("game/BDCAVE.MNI", WriteBackdrop(picture));
  TTileAttributes attributes;
  for (size_t i = 0; i < attributes.bytes.size(); ++i) {
    attributes.bytes[i] = static_cast<uint8_t>(i * 37);
  }
  temp_.Write("game/TILEATTR.MNI", WriteTileAttributes(attributes));
  // Backdrop 5 scrolling across, and actors over the cells.
  const std::string level = PutLevel("A1.MNI", GridLevel(101, kActors, 0x45));
  const std::vector<TScriptCase> cases = {
      {"B", {"--backdrop"}, {Events({Press('B')})}},
      {"B twice", {}, {Events({Press('B')}), Events({Press('B')})}},
      // Two steps of 2 cells: the backdrop moves 16 pixels.
      {"B, then the view scrolls",
       {"--backdrop", "--view", "4,0"},
       {Events({Press('B')}), Pass({kKeyRight}), Pass({}), Pass({kKeyRight})}},
      {"B at zoom 1/8 from the tile blocks",
       {"--backdrop", "--zoom", "1/8"},
       {Events({Press('B')}), Pass({}, {kKeyMinus}), Pass({}, {kKeyMinus}), Pass({}, {kKeyMinus})}},
      {"A", {"--attributes"}, {Events({Press('A')})}},
      {"A twice", {}, {Events({Press('A')}), Events({Press('A')})}},
      {"A and B at zoom 2, with the inspector",
       {"--zoom", "2", "--backdrop", "--attributes", "--inspect", "3,2"},
       {Pass({}, {kKeyF6}), Events({TEvent::Motion(50, 40), Press('A'), Press('B'), Press('I')})}},
  };
  ExpectScriptsShowTheRender(level, cases);
}

// Without TILEATTR.MNI, A shows one box that says so and the view stays off; render refuses.
TEST_F(ViewerTest, AttributesWithoutTheirFileAreOneBoxAndStayOff) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  auto png = Render(level);
  ASSERT_TRUE(png);
  auto run = Run({level}, {Events({Press('A')}), Pass(), Pass()});
  // After the start-up's box about the players' picture this fixture lacks.
  const std::vector<std::string> boxes = run->dialogs.Notifications();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), boxes.back()), 1);
  EXPECT_EQ(boxes.back(), "TILEATTR.MNI: no such file in the game folder");
  EXPECT_TRUE(*png == run->Canvas().Pixels());

  ::testing::internal::CaptureStderr();
  const std::string out = temp_.File("refused.png");
  const int status = CmdRender({{level, out, "--attributes"}, temp_.Path(), {}});
  EXPECT_EQ(status, 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("vantor-tool: game/TILEATTR.MNI: no such file in the game folder\n"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// While the inspector is on, plain pointer motion wakes the idle loop, so the line follows
// the pointer at once; without it motion waits for the next pass.
TEST_F(ViewerTest, TheInspectorIsWokenByMotion) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64));
  // Pass 0 draws; 1 motion: waits; 2 I: wakes; 3 draws; 4 motion in another cell: wakes;
  // 5 draws; 6 motion in the same cell: wakes, draws nothing; the pass after the script
  // waits.
  auto run =
      Run({level}, {Pass(), Events({TEvent::Motion(5, 5)}), Events({Press('I')}), Pass(),
                    Events({TEvent::Motion(50, 5)}), Pass(), Events({TEvent::Motion(51, 6)})});
  EXPECT_EQ(run->clock.Sleeps(), 2);
  EXPECT_EQ(run->Canvas().Flips(), 3);
}

TEST_F(ViewerTest, PageDownAndPageUpStepThroughTheFoldersLevels) {
  // The folder in name order, without regard to case: A1.MNI, a2.mni, BAD.MNI (refused),
  // MASKTILE.MNI and TILES.MNI (graphics), SHORT.MNI (a size message), z3.Mni.
  const std::string a1 = PutLevel("A1.MNI", GridLevel(64, kActors));
  const std::string a2 = PutLevel("a2.mni", GridLevel(128, {{7, 1, 1}}));
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  cells[5] = 3;
  PutLevel("BAD.MNI", WriteLevel(0, 0, 64, {}, cells));
  PutLevel("SHORT.MNI", WriteLevel(0, 0, 64, {}, {8, 8}));
  const std::string z3 = PutLevel("z3.Mni", GridLevel(100, {{9, 2, 2}}));
  const TPassInput down = Events({Press(kKeyPageDown)});
  const TPassInput up = Events({Press(kKeyPageUp)});
  struct TCase {
    const char* what;
    std::vector<TPassInput> script;
    std::vector<std::string> captions;  // set after opening
    std::string shows;
    std::vector<std::string> options;
  };
  const TCase cases[] = {
      // With the band off, the caption says that no level lies further on, until the next key.
      {"PageUp at the first level", {up}, {"A1.MNI - first level of the folder"}, a1, {}},
      {"PageDown", {down}, {"a2.mni"}, a2, {}},
      {"PageDown skips what gives a message", {down, down}, {"a2.mni", "z3.Mni"}, z3, {}},
      {"PageDown at the last level",
       {down, down, down},
       {"a2.mni", "z3.Mni", "z3.Mni - last level of the folder"},
       z3,
       {}},
      {"PageDown at the last level twice",
       {down, down, down, down},
       {"a2.mni", "z3.Mni", "z3.Mni - last level of the folder"},
       z3,
       {}},
      {"the next key ends the notice",
       {up, Events({Press('G')})},
       {"A1.MNI - first level of the folder", "A1.MNI"},
       a1,
       {"--grid"}},
      {"a key asked for by its state ends it too",
       {up, Pass({}, {kKeyTab})},
       {"A1.MNI - first level of the folder", "A1.MNI"},
       a1,
       {"--mode", "1"}},
      {"PageUp after the last level",
       {down, down, down, up},
       {"a2.mni", "z3.Mni", "z3.Mni - last level of the folder", "a2.mni"},
       a2,
       {}},
      // With the band on, the band says it.
      {"the inspector's band says it",
       {Events({TEvent::Motion(5, 5), Press('I')}), up},
       {},
       a1,
       {"--inspect", "0,0", "--folder-end", "first"}},
      {"a click that highlights moves it into the band",
       {up, Events(Click(26, 20))},
       {"A1.MNI - first level of the folder", "A1.MNI"},
       a1,
       {"--highlight", "5", "--folder-end", "first"}},
      {"two in one pass, then back",
       {Events({Press(kKeyPageDown), Press(kKeyPageDown)}), up},
       {"a2.mni", "z3.Mni", "a2.mni"},
       a2,
       {}},
      {"the system's repetition steps on",
       {Events({Press(kKeyPageDown), TEvent::Key(TEventType::KeyDown, kKeyPageDown, 0, true)})},
       {"a2.mni", "z3.Mni"},
       z3,
       {}},
      // Zoom, display mode and grid stay; the origin goes back to 0,0; the highlight goes.
      {"with a zoom, a mode, the grid, a highlight and the view moved",
       {Pass({}, {kKeyF6, kKeyTab}), Events({Press('G')}), Pass({kKeyDown}), Events(Click(50, 50)),
        down},
       {"a2.mni"},
       a2,
       {"--zoom", "2", "--mode", "1", "--grid"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto png = Render(c.shows, c.options);
    ASSERT_TRUE(png);
    auto run = Run({a1}, Join({c.script, {Pass()}}));
    EXPECT_TRUE(*png == run->Canvas().Pixels());
    EXPECT_EQ(*run->Window().captions, Captions(c.captions));
    // No box: the files that give a message are passed over silently. (The folder has no actor
    // info files, so loading the first level's graphics gave its one message.)
    EXPECT_EQ(run->dialogs.Notifications(), std::vector<std::string>{"error"});
  }
}

TEST_F(ViewerTest, EscapeClosesTheHelpPanelBeforeItQuits) {
  const std::string level = PutLevel("A1.MNI", GridLevel(64, kActors));
  const auto plain = Render(level);
  ASSERT_TRUE(plain);
  {
    // H, Escape: the panel closes and the viewer goes on; the Escape of pass 3 ends it there.
    auto run = Run({level}, {Events({Press('H')}), Pass({}, {kKeyEscape}), Pass(),
                             Pass({}, {kKeyEscape}), Pass(), Pass()});
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->Keyboard().Pass(), 4);
    EXPECT_TRUE(*plain == run->Canvas().Pixels());
  }
  {
    // On a later page of the panel too.
    auto run = Run({level}, {Events({TEvent::Resize(320, 240)}), Events({Press('H'), Press('H')}),
                             Pass({}, {kKeyEscape}), Pass()});
    EXPECT_EQ(run->Keyboard().Pass(), 5);
    const auto small = Render(level, {"--size", "320,240"});
    ASSERT_TRUE(small);
    EXPECT_TRUE(*small == run->Canvas().Pixels());
  }
  {
    // With the inspector and the grid but no panel, Escape quits at once.
    auto run =
        Run({level}, {Events({Press('I'), Press('G')}), Pass({}, {kKeyEscape}), Pass(), Pass()});
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->Keyboard().Pass(), 2);
  }
}

TEST_F(ViewerTest, CtrlOAndADroppedFileOpenALevelWhileTheViewerRuns) {
  const std::string a1 = PutLevel("A1.MNI", GridLevel(64, kActors));
  const std::string other = PutLevel("B7.MNI", GridLevel(128, {{7, 1, 1}}));
  std::vector<uint16_t> cells(kLevelCellWords, 0);
  cells[5] = 3;
  const std::string bad = PutLevel("BAD.MNI", WriteLevel(0, 0, 64, {}, cells));
  const std::string archive = temp_.Write("game/PACK.VOL", WriteArchive({{"X.MNI", {1, 2}}}, 1));
  const TPassInput ctrlO = Events({Press('O', kModCtrl)});
  const std::string chooser = std::string(kOpenFileFilter) + "|game";
  struct TCase {
    const char* what;
    std::vector<TPassInput> script;
    std::vector<std::string> answers;  // of the chooser
    std::vector<TShownText> shown;     // after the start-up's
    std::vector<std::string> captions;
    std::string shows;
    std::vector<std::string> options;
  };
  const std::string a1Caption = std::string(kAppTitle) + " - A1.MNI";
  const TCase cases[] = {
      {"Ctrl+O", {ctrlO}, {other}, {{"open", "Open File", chooser}}, {"B7.MNI"}, other, {}},
      {"Ctrl+O cancelled", {ctrlO}, {}, {{"open", "Open File", chooser}}, {}, a1, {}},
      {"Ctrl+O keeps zoom, mode and inspector",
       {Pass({}, {kKeyF6, kKeyTab}), Events({TEvent::Motion(20, 20), Press('I')}), ctrlO},
       {other},
       {{"open", "Open File", chooser}},
       {"B7.MNI"},
       other,
       {"--zoom", "2", "--mode", "1", "--inspect", "1,1"}},
      // The loader's message under the new file's caption; the level shown stays.
      {"Ctrl+O on a level that does not load",
       {ctrlO},
       {bad},
       {{"open", "Open File", chooser},
        {"notify", std::string(kAppTitle) + " - BAD.MNI", "ERROR: Map element 5 is not 0 (mod 8)"}},
       {},
       a1,
       {}},
      {"a dropped level", {Events({TEvent::Drop(other)})}, {}, {}, {"B7.MNI"}, other, {}},
      {"a dropped level that does not load, then Escape still ends the viewer",
       {Events({TEvent::Drop(bad)}), Pass({}, {kKeyEscape}), Pass({}, {kKeyTab})},
       {},
       {{"notify", std::string(kAppTitle) + " - BAD.MNI", "ERROR: Map element 5 is not 0 (mod 8)"}},
       {},
       a1,
       {}},
      // An archive is confirmed (cancelled here) and the viewer goes on.
      {"a dropped archive",
       {Events({TEvent::Drop(archive)})},
       {},
       {{"confirm", a1Caption, "Extract all files from PACK.VOL to folder " + temp_.Path() + "?"}},
       {},
       a1,
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto png = Render(c.shows, c.options);
    ASSERT_TRUE(png);
    auto run = Run({a1}, Join({c.script, {Pass()}}), c.answers);
    EXPECT_TRUE(*png == run->Canvas().Pixels());
    EXPECT_EQ(*run->Window().captions, Captions(c.captions));
    // The start-up's one message: the folder has no actor info files.
    ASSERT_GE(run->dialogs.shown.size(), 1u);
    EXPECT_EQ(std::vector<TShownText>(run->dialogs.shown.begin() + 1, run->dialogs.shown.end()),
              c.shown);
  }
}

// ---- archives as folders ---------------------------------------------------------------

// The archive "packed/GAME.STN" holds the tile files and, in name order ignoring case, the
// levels A1.MNI, a2.mni, BAD.MNI (refused), NOTE.TXT, SHORT.MNI (a size message) and z3.Mni;
// no loose game file lies beside it.
class ViewerArchiveTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    std::vector<uint16_t> cells(kLevelCellWords, 0);
    cells[5] = 3;
    temp_.Folder("packed");
    temp_.Write("packed/GAME.STN", GameArchive({{"z3.Mni", GridLevel(100, {{9, 2, 2}})},
                                                {"TILES.MNI", SolidTileFile()},
                                                {"BAD.MNI", WriteLevel(0, 0, 64, {}, cells)},
                                                {"a2.mni", GridLevel(128, {{7, 1, 1}})},
                                                {"NOTE.TXT", {'h', 'i'}},
                                                {"SHORT.MNI", WriteLevel(0, 0, 64, {}, {8, 8})},
                                                {"MASKTILE.MNI", MaskedTileFile()},
                                                {"A1.MNI", GridLevel(64, kActors)}}));
  }
  const std::string archive_ = "packed/GAME.STN";
};

TEST_F(ViewerArchiveTest, ALevelInsideAnArchiveShowsAndPageDownStepsThroughTheArchive) {
  const TPassInput down = Events({Press(kKeyPageDown)});
  const TPassInput up = Events({Press(kKeyPageUp)});
  const struct {
    const char* what;
    std::vector<TPassInput> script;
    std::vector<std::string> captions;  // set after opening
    std::string shows;                  // the entry
  } cases[] = {
      {"the level", {}, {}, "A1.MNI"},
      {"PageDown", {down}, {"a2.mni"}, "a2.mni"},
      {"PageDown passes over what is no level or gives a message",
       {down, down},
       {"a2.mni", "z3.Mni"},
       "z3.Mni"},
      {"PageDown at the last",
       {down, down, down},
       {"a2.mni", "z3.Mni", "z3.Mni - last level of the folder"},
       "z3.Mni"},
      {"PageUp at the first", {up}, {"A1.MNI - first level of the folder"}, "A1.MNI"},
      {"PageDown, then PageUp", {down, down, up}, {"a2.mni", "z3.Mni", "a2.mni"}, "a2.mni"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto png = Render(archive_ + "/" + c.shows);
    ASSERT_TRUE(png);
    auto run = Run({archive_ + "/A1.MNI"}, Join({c.script, {Pass()}}));
    ASSERT_TRUE(run->Opened());
    EXPECT_EQ(run->Window().caption, std::string(kAppTitle) + " - A1.MNI");
    EXPECT_TRUE(*png == run->Canvas().Pixels());
    EXPECT_EQ(*run->Window().captions, Captions(c.captions));
    // Only the start-up's message: the archive has no actor info files.
    EXPECT_EQ(run->dialogs.Notifications(), std::vector<std::string>{"error"});
  }
}

TEST_F(ViewerArchiveTest, AnInstalledViewerShowsAnArchivesFirstLevelAndWritesNothing) {
  const std::string bin = temp_.Folder("usr/bin");
  const std::string data = InstalledDataFolder(bin);
  temp_.Folder(data.substr(temp_.Path().size() + 1));
  std::filesystem::copy_file(temp_.File("objects.png"), data + "/objects.png");
  const std::string empty =
      temp_.Write("packed/EMPTY.VOL", GameArchive({{"TILES.MNI", SolidTileFile()}}, 3));
  const std::string level = temp_.File(PutLevel("B7.MNI", GridLevel(128, {{7, 1, 1}})));
  const std::string chooser = std::string(kOpenFileFilter) + "|" + temp_.File("game");

  // At start-up: the first level in name order, under its own caption.
  auto png = Render(temp_.File(archive_ + "/A1.MNI"), {}, bin);
  ASSERT_TRUE(png);
  {
    TCurrentFolder inProgramFolder(bin);
    auto run = Run({temp_.File(archive_)}, {Pass()}, {}, bin);
    EXPECT_EQ(run->status, 0);
    ASSERT_TRUE(run->Opened());
    EXPECT_EQ(run->Window().caption, std::string(kAppTitle) + " - A1.MNI");
    EXPECT_TRUE(*png == run->Canvas().Pixels());
  }
  // An archive without a level: one box, and no window.
  {
    TCurrentFolder inProgramFolder(bin);
    auto run = Run({empty}, {}, {}, bin);
    EXPECT_EQ(run->status, 1);
    EXPECT_FALSE(run->Opened());
    EXPECT_EQ(run->dialogs.Notifications(), std::vector<std::string>{empty + ": holds no level"});
  }
  // Opened by Ctrl+O and by a drop while it runs; PageDown then steps inside the archive.
  const std::string packed = temp_.File(archive_);
  auto a2 = Render(packed + "/a2.mni", {}, bin);
  ASSERT_TRUE(a2);
  const struct {
    const char* what;
    std::vector<TPassInput> script;
    std::vector<std::string> answers;
  } cases[] = {
      {"Ctrl+O", {Events({Press('O', kModCtrl)}), Events({Press(kKeyPageDown)})}, {packed}},
      {"a drop", {Events({TEvent::Drop(packed)}), Events({Press(kKeyPageDown)})}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCurrentFolder inProgramFolder(bin);
    auto run = Run({level}, Join({c.script, {Pass()}}), c.answers, bin);
    EXPECT_EQ(*run->Window().captions, Captions({"A1.MNI", "a2.mni"}));
    EXPECT_TRUE(*a2 == run->Canvas().Pixels());
    // The graphics of both folders lack the actor info files: one message each.
    EXPECT_EQ(run->dialogs.Notifications(), (std::vector<std::string>{"error", "error"}));
  }
  EXPECT_TRUE(FolderNames(bin).empty());
}

}  // namespace
}  // namespace vantor
