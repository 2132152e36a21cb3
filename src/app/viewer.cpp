#include "app/viewer.h"

#include <memory>

#include "app/draw_pass.h"
#include "app/report.h"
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
  TKeyboard& keyboard;
  TClock& clock;
  TNotifier& notify;
  TViewState view;
  TKeyRepeat repeat{};
  uint8_t mode = kModeSprites;
  bool redraw = true;
};

constexpr int kZoomKeys[] = {kKeyF5, kKeyF6, kKeyF7, kKeyF8};

void RunMainLoop(TViewerLoop& v) {
  TKeyboard& kb = v.keyboard;
  for (;;) {
    if (v.redraw) {
      DrawLevel(v.draw, v.level, v.view, v.graphics, v.mode);
      v.redraw = false;
    } else {
      v.clock.Sleep(kIdleSleepMs);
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
    ClampView(v.view);
    // Escape is only asked for when no close was requested.
    if (kb.CloseRequested()) break;
    if (kb.KeyHit(kKeyEscape) > 0) break;
  }
}

}  // namespace

std::string ChooseFile(const std::vector<std::string>& args, TDialogs& dialogs) {
  if (args.size() == 2 && FileType(args[1]) == TFileType::File) return args[1];
  return dialogs.RequestFile(kOpenFileTitle, kOpenFileFilter, "");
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
  TDialogs& dialogs = platform.dialogs;
  dialogs.SetAppTitle(kAppTitle);

  const std::string path = ChooseFile(platform.args, dialogs);
  if (IsArchivePath(path)) {
    ExtractArchive(path, dialogs, platform.programFolder);
    return 0;
  }

  TStreamPtr stream = OpenRead(path);
  if (!stream) return 0;
  dialogs.SetAppTitle(dialogs.AppTitle() + " - " + ExtractFile(path));
  const std::unique_ptr<TVantorMap> level = LoadMap(*stream, dialogs);
  if (!level) return 0;
  stream.reset();

  const std::string folder = GraphicsFolder(path);
  const std::unique_ptr<TWindow> window =
      platform.windows.OpenWindow(dialogs.AppTitle(), kViewWidth, kViewHeight, kViewerHz);
  if (!window) {
    dialogs.Notify("The viewer window could not be opened.");
    return 1;
  }
  TVirtualDraw draw(window->Layer());
  TViewState view;
  SetZoom(draw, view, 1, *level);

  const std::unique_ptr<TLevelGraphics> graphics =
      LoadLevelGraphics(folder, PlaceholderSheetPath(platform.programFolder), dialogs);
  if (!graphics) return 0;
  draw.SetClsColorPacked(kViewerClsColor);

  TViewerLoop loop{*level, *graphics, draw, window->Keyboard(), platform.clock, dialogs, view};
  RunMainLoop(loop);
  return 0;
}

}  // namespace vantor
