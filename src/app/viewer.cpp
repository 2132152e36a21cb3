#include "app/viewer.h"

#include <cstdio>
#include <memory>

#include "app/draw_pass.h"
#include "app/navigate.h"
#include "app/report.h"
#include "app/tile_cache.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/archive.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/key_repeat.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Everything the main loop reads and changes.
struct TViewerLoop {
  const TVantorMap& level;
  const TLevelGraphics& graphics;
  TVirtualDraw& draw;
  TWindow& window;
  TClock& clock;
  TNotifier& notify;
  TViewState view;
  TKeyRepeat repeat{};
  TNavigator navigator{};
  TTileCache tiles{};
  uint8_t mode = kModeSprites;
  bool redraw = true;
};

constexpr int kZoomKeys[] = {kKeyF5, kKeyF6, kKeyF7, kKeyF8};

// The window's centre, about which the keys zoom.
void ZoomAboutCentre(TViewerLoop& v, int steps) {
  ZoomAbout(v.draw, v.view, ZoomStepBy(v.view.Zoom, steps), v.view.Width / 2, v.view.Height / 2,
            v.level);
  v.redraw = true;
}

void RunMainLoop(TViewerLoop& v) {
  TEventSource& kb = v.window.Events();
  for (;;) {
    if (v.redraw) {
      DrawLevel(v.draw, v.level, v.view, v.graphics, v.mode, &v.tiles);
      v.redraw = false;
    } else {
      // A new key press, button, wheel notch, drag, resize or expose ends the wait at once.
      kb.WaitEvent(v.clock, kIdleSleepMs);
    }
    if (ScrollView(v.view, v.repeat, kb)) v.redraw = true;
    if (kb.KeyHit(kKeyTab) > 0) {
      v.mode = static_cast<uint8_t>((v.mode + 1) % kDisplayModeCount);
      v.redraw = true;
    }
    if (kb.KeyHit(kKeyF1) > 0) {
      ShowLevelReport(v.level, v.notify, v.repeat, kb);
      v.redraw = true;
    }
    for (int i = 0; i < 4; ++i) {
      if (kb.KeyHit(kZoomKeys[i]) > 0) {
        SetZoom(v.draw, v.view, static_cast<uint8_t>(i + 1), v.level);
        v.redraw = true;
      }
    }
    if (kb.KeyHit(kKeyMinus) + kb.KeyHit(kKeyKeypadMinus) > 0) ZoomAboutCentre(v, -1);
    if (kb.KeyHit(kKeyPlus) + kb.KeyHit(kKeyKeypadPlus) > 0) ZoomAboutCentre(v, 1);
    if (kb.KeyHit(kKeyF11) > 0) v.window.SetFullscreen(!v.window.Fullscreen());
    TEvent event;
    while (kb.PollEvent(event)) {
      if (v.navigator.Apply(v.draw, v.view, v.level, event)) v.redraw = true;
    }
    ClampView(v.view);
    // Escape is only asked for when no close was requested.
    if (kb.CloseRequested()) break;
    if (kb.KeyHit(kKeyEscape) > 0) break;
  }
}

// Dialogs that give the window the keyboard focus back each time one of them closes. The
// caption is the title of this object, as for any TDialogs.
class TFocusReturningDialogs final : public TDialogs {
 public:
  TFocusReturningDialogs(TDialogs& dialogs, TWindow& window) : dialogs_(dialogs), window_(window) {
    SetAppTitle(dialogs.AppTitle());
  }
  void Notify(const std::string& text) override {
    dialogs_.SetAppTitle(AppTitle());
    dialogs_.Notify(text);
    window_.TakeFocus();
  }
  bool Confirm(const std::string& text) override {
    dialogs_.SetAppTitle(AppTitle());
    const bool ok = dialogs_.Confirm(text);
    window_.TakeFocus();
    return ok;
  }
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override {
    dialogs_.SetAppTitle(AppTitle());
    std::string chosen = dialogs_.RequestFile(title, filter, initialPath);
    window_.TakeFocus();
    return chosen;
  }

 private:
  TDialogs& dialogs_;
  TWindow& window_;
};

// One line on standard error; the status of a viewer that could not go on.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-viewer: %s\n", message.c_str());
  std::fflush(stderr);
  return 1;
}

}  // namespace

std::string ChooserStart(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[1].empty()) return {};
  if (FileType(args[1]) == TFileType::Folder) return args[1];
  const std::string folder = ExtractDir(args[1]);
  return !folder.empty() && FileType(folder) == TFileType::Folder ? folder : std::string();
}

std::string ChooseFile(const std::vector<std::string>& args, TDialogs& dialogs) {
  if (args.size() == 2 && FileType(args[1]) == TFileType::File) return args[1];
  return dialogs.RequestFile(kOpenFileTitle, kOpenFileFilter, ChooserStart(args));
}

std::optional<int> ViewerOption(const std::vector<std::string>& args) {
  if (args.size() != 2) return std::nullopt;
  const std::string& option = args[1];
  std::string text;
  if (option == "--help" || option == "-h") {
    text =
        "usage: vantor-viewer [LEVEL | ARCHIVE]\n"
        "\n"
        "Shows the level map LEVEL (a .MNI file; its graphics files are read from its\n"
        "folder) in a window of 640 x 480 pixels that can be resized: the arrow keys and\n"
        "the wheel scroll by 2 cells (Shift+wheel: columns), dragging with the left or\n"
        "middle button pans, Ctrl+wheel zooms about the pointer, - and + zoom out and in\n"
        "(1/8, 1/4, 1/2, 1, 2, 3, 4), F5 to F8 zoom 1 to 4, F11 toggles full screen, Tab\n"
        "cycles how actors are shown (sprites, type numbers, placeholder cells), F1 shows\n"
        "the level's report, Escape or the close box ends it.\n"
        "Given a packed archive ARCHIVE (.STN or .VOL), it asks once and extracts every\n"
        "file into the program's folder. Without an argument, or given a folder or a\n"
        "missing file, a file chooser asks for the file.\n"
        "\n"
        "Exit status: 0 when the user ends it, 1 when something could not be used.\n"
        "vantor-tool renders the same frames to PNG files without a window.\n";
  } else if (option == "--version") {
    text = std::string("vantor-viewer ") + VANTOR_VERSION + "\n";
  } else {
    return std::nullopt;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::vector<std::string> AbsoluteArguments(std::vector<std::string> args,
                                           const std::string& startFolder) {
  for (size_t i = 1; i < args.size(); ++i) {
    std::string& a = args[i];
    if (a.empty() || a.front() == '/' || startFolder.empty()) continue;
    std::string absolute = startFolder;
    if (absolute.back() != '/') absolute += '/';
    a = absolute += a;
  }
  return args;
}

bool IsArchivePath(const std::string& path) {
  const std::string ext = UpperCase(ExtractExt(path));
  return ext == "VOL" || ext == "STN";
}

std::string GraphicsFolder(const std::string& levelPath) {
  std::string folder = ExtractDir(levelPath);
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

std::string PlaceholderSheetPath(const std::string& programFolder) {
  if (FileType(kObjectsPng) == TFileType::File || programFolder.empty()) return kObjectsPng;
  const std::string installed = InstalledDataFolder(programFolder) + "/" + kObjectsPng;
  return FileType(installed) == TFileType::File ? installed : kObjectsPng;
}

int RunViewer(TPlatform& platform) {
  // Without a display neither the dialogs nor the window can be shown: say so at once
  // instead of waiting for answers no one can give.
  if (const std::string why = platform.windows.Unavailable(); !why.empty()) {
    return Fail("cannot open a window: " + why);
  }
  TDialogs& dialogs = platform.dialogs;
  dialogs.SetAppTitle(kAppTitle);

  const std::string path = ChooseFile(platform.args, dialogs);
  if (path.empty()) return 0;  // the chooser was cancelled
  if (IsArchivePath(path)) {
    switch (ExtractArchive(path, dialogs, platform.programFolder)) {
      case TExtractOutcome::Cancelled:
      case TExtractOutcome::Extracted:
        return 0;
      case TExtractOutcome::Failed:
        return 1;
      case TExtractOutcome::NotOpened:
        break;
    }
    const std::string problem = FileReadProblem(path);
    return Fail(path + ": " + (problem.empty() ? "cannot be opened" : problem));
  }

  TStreamPtr stream = OpenRead(path);
  if (!stream) {
    const std::string problem = FileReadProblem(path);
    return Fail(path + ": " + (problem.empty() ? "cannot be opened" : problem));
  }
  dialogs.SetAppTitle(dialogs.AppTitle() + " - " + ExtractFile(path));
  const std::unique_ptr<TVantorMap> level = LoadMap(*stream, dialogs);
  if (!level) return 1;
  stream.reset();

  const std::string folder = GraphicsFolder(path);
  const std::unique_ptr<TWindow> window =
      platform.windows.OpenWindow(dialogs.AppTitle(), kViewWidth, kViewHeight, kViewerHz);
  if (!window) {
    const std::string why = platform.windows.OpenError();
    return Fail("cannot open a window: " + (why.empty() ? std::string("no reason given") : why));
  }
  window->SetResizable(kMinViewWidth, kMinViewHeight);
  // From here on every box or chooser hands the keyboard back to the window when it closes.
  TFocusReturningDialogs boxes(dialogs, *window);
  TVirtualDraw draw(window->Layer());
  TViewState view;
  view.Width = window->Layer().Width();
  view.Height = window->Layer().Height();
  SetZoom(draw, view, 1, *level);

  const std::unique_ptr<TLevelGraphics> graphics =
      LoadLevelGraphics(folder, PlaceholderSheetPath(platform.programFolder), boxes);
  if (!graphics) return 1;
  draw.SetClsColorPacked(kViewerClsColor);

  TViewerLoop loop{*level, *graphics, draw, *window, platform.clock, boxes, view};
  RunMainLoop(loop);
  return 0;
}

}  // namespace vantor
