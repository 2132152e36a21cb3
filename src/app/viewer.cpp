#include "app/viewer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/actions.h"
#include "app/attribute_view.h"
#include "app/backdrop_view.h"
#include "app/cell_query.h"
#include "app/draw_pass.h"
#include "app/extract.h"
#include "app/level_folder.h"
#include "app/load_issues.h"
#include "app/navigate.h"
#include "app/open_level.h"
#include "app/overlays.h"
#include "app/report.h"
#include "app/tile_cache.h"
#include "app/view.h"
#include "draw/virtual_draw.h"
#include "formats/archive.h"
#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/draw_recorder.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Everything the main loop reads and changes.
struct TViewerLoop {
  TShownLevel& shown;
  TVirtualDraw& draw;
  TWindow& window;
  TClock& clock;
  TDialogs& dialogs;
  const std::string& programFolder;
  const std::string& objectsPng;
  TViewport view;
  TKeyInput keys{};
  TNavigator navigator{};
  TTileCache tiles{};
  uint8_t mode = kModeSprites;
  TOverlays overlays{};
  // The backdrop view (B): on, and the shown level's backdrop once read.
  bool backdropOn = false;
  std::optional<TLevelBackdrop> backdrop{};
  // The attribute view (A): on, and the tile attributes of the folder they were read from.
  bool attributesOn = false;
  std::unique_ptr<TTileAttributes> attributes{};
  std::string attributesFolder{};
  TFolderEnd captionNotice = TFolderEnd::None;  // the notice the caption says
  bool redraw = true;
  bool prepared = false;  // the first frame's images made ready (PrepareFirstFrame)
  const TFrameObserver* observer = nullptr;

  const TVantorMap& Level() const { return *shown.level; }
  const TLevelGraphics& Graphics() const { return *shown.graphics; }
};

// What the pass is to do once the events of the pass are taken.
struct TPassRequests {
  int levelSteps = 0;       // PageDown +1, PageUp -1 each
  bool choose = false;      // Ctrl+O
  bool attributes = false;  // A: the attribute view on or off
  std::string dropped;      // the last file dropped on the window
};

// The window's centre, about which the keys zoom.
void ZoomAboutCentre(TViewerLoop& v, int steps) {
  v.view.ZoomAbout(v.draw, ZoomStepBy(v.view.Zoom(), steps), v.view.Width() / 2,
                   v.view.Height() / 2);
  v.redraw = true;
}

// The cell under the pointer, which the inspector describes.
TCellPos PointerCell(const TViewerLoop& v) {
  return v.view.CellAt(v.navigator.PointerX(), v.navigator.PointerY());
}

// The first frame is run once over a layer that draws nothing, and the images and fonts it
// draws with are made ready together: the window renderer then makes the texture they share
// once, at the size they need, instead of growing it (a new texture and a copy each time) as
// one image after another is first drawn.
void PrepareFirstFrame(TViewerLoop& v, const TSceneViews& views) {
  TDrawRecorder recorder(v.draw.Layer());
  TVirtualDraw dry(v.draw, recorder);
  DrawViewerFrame(dry, v.Level(), v.view, v.Graphics(), v.mode, v.overlays, &v.tiles, views);
  v.draw.Layer().Prepare(recorder.Images(), recorder.Fonts());
  v.prepared = true;
}

void DrawFrame(TViewerLoop& v) {
  if (v.overlays.inspector && !v.overlays.pointerAway) {
    const TCellPos cell = PointerCell(v);
    v.overlays.inspectCol = cell.col;
    v.overlays.inspectRow = cell.row;
  }
  TSceneViews views;
  if (v.backdropOn) {
    if (!v.backdrop) v.backdrop = LoadLevelBackdrop(v.shown.graphicsFolder, v.Level().Backdrop);
    views.backdrop = &*v.backdrop;
  }
  if (v.attributesOn) views.attributes = v.attributes.get();
  if (!v.prepared) PrepareFirstFrame(v, views);
  DrawViewerFrame(v.draw, v.Level(), v.view, v.Graphics(), v.mode, v.overlays, &v.tiles, views);
  if (v.observer && *v.observer) {
    (*v.observer)({v.shown.path, v.view, v.mode, v.overlays, v.backdropOn, v.attributesOn});
  }
}

// The attribute view's tile attributes, read from the shown level's folder unless they came
// from there; false after the box that says why there are none, and the view is off.
bool ReadAttributes(TViewerLoop& v) {
  if (v.attributes && v.attributesFolder == v.shown.graphicsFolder) return true;
  TGameAttributes loaded = LoadGameAttributes(v.shown.graphicsFolder);
  v.attributes = std::move(loaded.attributes);
  v.attributesFolder = v.shown.graphicsFolder;
  if (v.attributes) return true;
  v.attributesOn = false;
  v.dialogs.Notify(LevelCaption(v.shown.path), loaded.BoxText());
  v.keys.Repeat().FlushAllKeys(v.window.Events());
  v.keys.Forget();
  return false;
}

// A key was pressed: the end-of-folder notice, said until the next key, is over.
void KeyPressed(TViewerLoop& v) {
  if (v.overlays.folderEnd == TFolderEnd::None) return;
  v.overlays.folderEnd = TFolderEnd::None;
  if (BandShown(v.overlays)) v.redraw = true;
}

// The caption: the level's, and the end-of-folder notice while the band is off to say it.
void ShowCaption(TViewerLoop& v) {
  const TFolderEnd notice = BandShown(v.overlays) ? TFolderEnd::None : v.overlays.folderEnd;
  if (notice == v.captionNotice) return;
  std::string caption = LevelCaption(v.shown.path);
  if (notice != TFolderEnd::None) caption += " - " + std::string(FolderEndText(notice));
  v.window.SetCaption(caption);
  v.captionNotice = notice;
}

// H shows the help panel, then each next page of it, and closes it after the last.
void StepHelp(TViewerLoop& v) {
  TOverlays& o = v.overlays;
  const TDrawLayer& layer = v.draw.Layer();
  const auto pages =
      static_cast<int>(HelpPages(layer.Width(), layer.Height(), BuiltinFont()).size());
  if (!o.help) {
    o.help = true;
    o.helpPage = 0;
  } else if (o.helpPage + 1 < pages) {
    ++o.helpPage;
  } else {
    o.help = false;
  }
  v.redraw = true;
}

// A key-down event: it ends the end-of-folder notice, and a key whose row acts at each press
// acts (the system's repetition only where the row says so).
void TakeKey(TViewerLoop& v, const TEvent& e, TPassRequests& requests) {
  if (!e.repeat) KeyPressed(v);
  const TActionRow* row = FindAction(TGesture::Key, e.key, e.mods);
  if (!row || row->when != TWhen::EachPress || (e.repeat && !row->repeat.system)) return;
  switch (row->action) {
    case TAction::NextLevel:
      ++requests.levelSteps;
      break;
    case TAction::PreviousLevel:
      --requests.levelSteps;
      break;
    case TAction::OpenFile:
      requests.choose = true;
      break;
    case TAction::Inspector:
      v.overlays.inspector = !v.overlays.inspector;
      v.window.Events().SetMotionWakes(v.overlays.inspector);
      v.redraw = true;
      break;
    case TAction::Backdrop:
      v.backdropOn = !v.backdropOn;
      v.redraw = true;
      break;
    case TAction::Attributes:
      requests.attributes = !requests.attributes;
      break;
    case TAction::Grid:
      v.overlays.grid = !v.overlays.grid;
      v.redraw = true;
      break;
    case TAction::Help:
      StepHelp(v);
      break;
    default:
      break;
  }
}

// When the pointer has left the window, and whether the inspector's cell changed with an
// event that says where the pointer is (the navigator took it in; `before` is the cell under
// where the pointer was before it).
void TakePointer(TViewerLoop& v, const TEvent& e, TCellPos before) {
  switch (e.type) {
    case TEventType::Motion:
    case TEventType::ButtonDown:
    case TEventType::ButtonUp:
    case TEventType::Wheel: {
      const bool wasAway = v.overlays.pointerAway;
      v.overlays.pointerAway = false;
      if (v.overlays.inspector && (wasAway || !(PointerCell(v) == before))) v.redraw = true;
      break;
    }
    case TEventType::PointerLeft:
      if (v.overlays.inspector && !v.overlays.pointerAway) v.redraw = true;
      v.overlays.pointerAway = true;
      break;
    default:
      break;
  }
}

// A left click highlights the type of the actor drawn on top in the clicked cell; a click on
// a cell without one clears the highlight.
void TakeClick(TViewerLoop& v, const TClick& click) {
  const TActionRow* row = FindAction(TGesture::Click, click.button, 0);
  if (!row || row->action != TAction::Highlight) return;
  const TCellPos cell = v.view.CellAt(click.x, click.y);
  const std::optional<TCellContents> contents =
      CellContents(v.Level(), v.Graphics(), v.mode, cell.col, cell.row);
  std::optional<uint16_t> type;
  if (contents) {
    if (const std::optional<size_t> top = contents->Top()) type = v.Level().Actors[*top].ActorType;
  }
  if (type != v.overlays.highlight) v.redraw = true;
  v.overlays.highlight = type;
}

// A new level is shown: its caption, the origin at 0,0, the zoom's arithmetic for its size;
// zoom, display mode, window size, inspector and grid stay, the highlight goes.
void Shown(TViewerLoop& v) {
  v.window.SetCaption(LevelCaption(v.shown.path));
  v.captionNotice = TFolderEnd::None;
  v.view.Show(v.draw, v.Level());
  v.overlays.highlight.reset();
  v.backdrop.reset();
  if (v.attributesOn) ReadAttributes(v);
  v.redraw = true;
}

void Open(TViewerLoop& v, const std::string& path) {
  if (OpenWhileRunning(path, v.shown, v.dialogs, v.programFolder, v.objectsPng) ==
      TOpenOutcome::Opened) {
    Shown(v);
  }
}

void StepLevel(TViewerLoop& v, int steps) {
  while (steps != 0) {
    const int step = steps > 0 ? 1 : -1;
    steps -= step;
    std::optional<TFoundLevel> found = SiblingLevel(v.shown.path, step);
    if (!found) {
      // Nothing further on: said until the next key, in the band or else the caption.
      v.overlays.folderEnd = step > 0 ? TFolderEnd::Last : TFolderEnd::First;
      if (BandShown(v.overlays)) v.redraw = true;
      return;
    }
    // Same folder: the graphics stay, and nothing can fail.
    if (ShowLoadedLevel(found->path, std::move(found->level), v.shown, v.dialogs, v.objectsPng) ==
        TOpenOutcome::Opened) {
      Shown(v);
    }
  }
}

// The chooser and the boxes have the keyboard while they are open: what was held or pressed
// meanwhile counts no more afterwards, as after the report.
void TakeRequests(TViewerLoop& v, const TPassRequests& requests) {
  TEventSource& kb = v.window.Events();
  if (requests.attributes) {
    v.attributesOn = !v.attributesOn;
    if (v.attributesOn) ReadAttributes(v);
    v.redraw = true;
  }
  if (requests.levelSteps != 0) StepLevel(v, requests.levelSteps);
  if (requests.choose) {
    const std::string path =
        v.dialogs.RequestFile(kOpenFileTitle, kOpenFileFilter, ExtractDir(v.shown.path));
    v.keys.Repeat().FlushAllKeys(kb);
    v.keys.Forget();
    Open(v, path);
    v.redraw = true;
  }
  if (!requests.dropped.empty()) {
    Open(v, requests.dropped);
    v.keys.Repeat().FlushAllKeys(kb);
    v.keys.Forget();
    v.redraw = true;
  }
}

// The events of one pass, in the order they came.
class TPassEvents {
 public:
  explicit TPassEvents(TViewerLoop& v) : v_(v) {}
  // The next event: those already taken from the window first, then any that came since. The
  // keys take in every event as it is taken from the window.
  bool Next(TEvent& event) {
    if (next_ == taken_.size() && !Take()) return false;
    event = taken_[next_++];
    return true;
  }
  // Takes every event waiting now.
  void TakeAll() {
    while (Take()) {
    }
  }
  // A box had the keyboard: the key, button, wheel and motion events not yet handled count no
  // more, as the window's own queue drops them.
  void DropInput() {
    const auto from = taken_.begin() + static_cast<std::ptrdiff_t>(next_);
    taken_.erase(
        std::remove_if(from, taken_.end(), [](const TEvent& e) { return IsInputEvent(e.type); }),
        taken_.end());
  }

 private:
  bool Take() {
    TEvent event;
    if (!v_.window.Events().PollEvent(event)) return false;
    v_.keys.Take(event);
    taken_.push_back(std::move(event));
    return true;
  }
  TViewerLoop& v_;
  std::vector<TEvent> taken_;
  size_t next_ = 0;
};

// An action of a key that acts once a pass. The report ends the keys of the pass.
void ActOncePerPass(TViewerLoop& v, TAction action, TPassEvents& events) {
  switch (action) {
    case TAction::NextMode:
      v.mode = static_cast<uint8_t>((v.mode + 1) % kDisplayModeCount);
      v.redraw = true;
      break;
    case TAction::Report:
      ShowLevelReport(v.Level(), v.dialogs, LevelCaption(v.shown.path), v.keys.Repeat(),
                      v.window.Events());
      v.keys.Forget();
      events.DropInput();
      v.redraw = true;
      break;
    case TAction::Zoom1:
    case TAction::Zoom2:
    case TAction::Zoom3:
    case TAction::Zoom4:
      v.view.SetZoom(v.draw,
                     TZoom{static_cast<int>(action) - static_cast<int>(TAction::Zoom1) + 1, 1});
      v.redraw = true;
      break;
    case TAction::ZoomOut:
      ZoomAboutCentre(v, -1);
      break;
    case TAction::ZoomIn:
      ZoomAboutCentre(v, 1);
      break;
    case TAction::FullScreen:
      v.window.SetFullscreen(!v.window.Fullscreen());
      break;
    default:
      break;
  }
}

// The held keys, then the keys that act once a pass, each in the order of their actions.
void TakePassKeys(TViewerLoop& v, TPassEvents& events) {
  const std::vector<TActionRow>& table = ActionTable();
  if (ScrollHeld(v.view, v.keys)) {
    // Held keys end the notice as their key-down events do.
    KeyPressed(v);
    v.redraw = true;
  }
  for (size_t a = 0; a < kActionCount; ++a) {
    const auto action = static_cast<TAction>(a);
    const bool once = std::any_of(table.begin(), table.end(), [&](const TActionRow& row) {
      return row.action == action && row.when == TWhen::OncePerPass;
    });
    if (once && v.keys.TakePressed(action)) {
      KeyPressed(v);
      ActOncePerPass(v, action, events);
    }
  }
}

void RunMainLoop(TViewerLoop& v) {
  TEventSource& kb = v.window.Events();
  for (;;) {
    if (v.redraw) {
      DrawFrame(v);
      v.redraw = false;
    } else {
      // A new key press, button, wheel notch, drag, resize or expose ends the wait at once
      // (and plain motion too while the inspector follows the pointer).
      kb.WaitEvent(v.clock, kIdleSleepMs);
    }
    TPassEvents events(v);
    events.TakeAll();
    TakePassKeys(v, events);
    TPassRequests requests;
    TEvent event;
    while (events.Next(event)) {
      // The cell under the pointer before the event, in the view after it.
      const int x = v.navigator.PointerX();
      const int y = v.navigator.PointerY();
      if (v.navigator.Apply(v.draw, v.view, event)) v.redraw = true;
      TakePointer(v, event, v.view.CellAt(x, y));
      if (event.type == TEventType::KeyDown) TakeKey(v, event, requests);
      if (event.type == TEventType::Drop && FindAction(TGesture::Drop, 0, event.mods)) {
        requests.dropped = event.path;
      }
    }
    if (const std::optional<TClick> click = v.navigator.TakeClick()) TakeClick(v, *click);
    TakeRequests(v, requests);
    v.view.Clamp();
    ShowCaption(v);
    // Escape is only taken when no close was requested. It closes the help panel first.
    if (kb.CloseRequested()) break;
    if (v.keys.TakePressed(TAction::CloseOrQuit)) {
      if (!v.overlays.help) break;
      KeyPressed(v);
      v.overlays.help = false;
      v.redraw = true;
      ShowCaption(v);
    }
  }
}

// Dialogs that give the window the keyboard focus back each time one of them closes.
class TFocusReturningDialogs final : public TDialogs {
 public:
  TFocusReturningDialogs(TDialogs& dialogs, TWindow& window) : dialogs_(dialogs), window_(window) {}
  void Notify(const std::string& caption, const std::string& text) override {
    dialogs_.Notify(caption, text);
    window_.TakeFocus();
  }
  void NotifyIssue(const std::string& caption, const std::string& boxText, const std::string& file,
                   const std::string& words) override {
    dialogs_.NotifyIssue(caption, boxText, file, words);
    window_.TakeFocus();
  }
  void Report(const std::string& caption, const std::string& text) override {
    dialogs_.Report(caption, text);
    window_.TakeFocus();
  }
  bool Confirm(const std::string& caption, const std::string& text) override {
    const bool ok = dialogs_.Confirm(caption, text);
    window_.TakeFocus();
    return ok;
  }
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override {
    std::string chosen = dialogs_.RequestFile(title, filter, initialPath);
    window_.TakeFocus();
    return chosen;
  }

 private:
  TDialogs& dialogs_;
  TWindow& window_;
};

// LoadLevelGraphics(folder, objectsPng) on a thread of its own; here, when get() asks, if no
// thread can be started (and in the web page, which has no threads).
std::future<TLoaded<TLevelGraphics>> LoadInBackground(const std::string& folder,
                                                      const std::string& objectsPng) {
  const auto load = [folder, objectsPng] { return LoadLevelGraphics(folder, objectsPng); };
#ifndef __EMSCRIPTEN__
  try {
    return std::async(std::launch::async, load);
  } catch (const std::system_error&) {
  }
#endif
  return std::async(std::launch::deferred, load);
}

// One line on standard error; the status of a viewer that could not go on.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-viewer: %s\n", message.c_str());
  std::fflush(stderr);
  return 1;
}

}  // namespace

int RunViewer(TPlatform& platform, const TFrameObserver& observer) {
  // Without a display neither the dialogs nor the window can be shown: say so at once
  // instead of waiting for answers no one can give.
  if (const std::string why = platform.windows.Unavailable(); !why.empty()) {
    return Fail("cannot open a window: " + why);
  }
  TDialogs& dialogs = platform.dialogs;

  std::string path = ChooseFile(platform.args, dialogs);
  if (path.empty()) return 0;  // the chooser was cancelled
  // No level is shown yet: the boxes carry the bare title.
  std::unique_ptr<TVantorMap> level;
  if (IsArchivePath(path) && IsInstalledProgram(platform.programFolder)) {
    // An installed viewer never writes into its own folder: it shows the archive's levels.
    std::optional<TFoundLevel> found = OpenArchiveAsFolder(path, dialogs, kAppTitle);
    if (!found) return 1;
    path = std::move(found->path);
    level = std::move(found->level);
  } else if (IsArchivePath(path)) {
    switch (ExtractArchive(path, dialogs, kAppTitle, platform.programFolder)) {
      case TExtractOutcome::Cancelled:
      case TExtractOutcome::Extracted:
        return 0;
      case TExtractOutcome::Failed:
        return 1;
      case TExtractOutcome::NotOpened:
        break;
    }
    return Fail(path + ": " + FileOpenFailure(path));
  }

  // From here on the caption names the level: the window's and every box's.
  const std::string caption = LevelCaption(path);
  if (!level) {
    TStreamPtr stream = OpenGamePath(path);
    if (!stream) return Fail(path + ": " + GamePathProblem(path));
    TLoaded<TVantorMap> loaded = LoadMap(*stream);
    ShowIssues(dialogs, caption, loaded.issues);
    level = std::move(loaded.value);
    if (!level) return 1;
  }

  const std::string folder = GraphicsFolder(path);
  // The graphics are read while the window and its renderer start, which takes longer; what
  // reading them found is shown once the window is there, as before.
  const std::string objectsPng = PlaceholderSheetPath(platform.programFolder);
  std::future<TLoaded<TLevelGraphics>> loading = LoadInBackground(folder, objectsPng);
  const std::unique_ptr<TWindow> window =
      platform.windows.OpenWindow(caption, kViewWidth, kViewHeight, kViewerHz);
  if (!window) {
    const std::string why = platform.windows.OpenError();
    return Fail("cannot open a window: " + (why.empty() ? std::string("no reason given") : why));
  }
  window->SetResizable(kMinViewWidth, kMinViewHeight);
  // From here on every box or chooser hands the keyboard back to the window when it closes.
  TFocusReturningDialogs boxes(dialogs, *window);
  TVirtualDraw draw(window->Layer());
  const TViewport view(draw, window->Layer().Width(), window->Layer().Height(), TZoom{}, *level);

  TShownLevel shown;
  TLoaded<TLevelGraphics> graphics = loading.get();
  ShowIssues(boxes, caption, graphics.issues);
  shown.graphics = std::move(graphics.value);
  if (!shown.graphics) return 1;
  draw.SetClsColorPacked(kViewerClsColor);
  shown.path = path;
  shown.graphicsFolder = folder;
  shown.level = std::move(level);

  TViewerLoop loop{shown,      draw, *window, platform.clock, boxes, platform.programFolder,
                   objectsPng, view};
  loop.observer = &observer;
  RunMainLoop(loop);
  return 0;
}

}  // namespace vantor
