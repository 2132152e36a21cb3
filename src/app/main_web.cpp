// The viewer in a web page: the desktop viewer's own loop (RunViewer) on the page's platform
// (platform/web.h), and the functions the page's script calls: the game's files in, the
// levels found, a level to show, the page's events, and the state of the frame shown.
//
// The game's files live in the module's in-memory file system under kGameRoot, which is the
// current folder, so that every path the viewer names is the one the page lists; the game
// folder's lookup (formats/game_folder.h) finds a level's files, and the levels inside
// archives, as on the desktop.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/actions.h"
#include "app/level_folder.h"
#include "app/viewer.h"
#include "app/viewer_start.h"
#include "formats/archive.h"
#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "graphics/placeholder_sheet.h"
#include "platform/events.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "platform/web.h"

namespace fs = std::filesystem;

namespace vantor {

namespace {

constexpr const char* kGameRoot = "/game";
// The program's folder; its data (the placeholder sheet) lies in the installed data folder
// beside it, as on the desktop.
constexpr const char* kProgramFolder = "/vantor/bin";

// A level the page lists: its name (the path in the game, through an archive as through a
// folder) and the path the viewer opens.
struct TListedLevel {
  std::string name;
  std::string path;
};

struct TPage {
  TWebClock clock;
  TWebDialogs dialogs;
  TWebWindowSystem windows{clock};
  std::vector<TListedLevel> levels{};
  bool running = false;
  std::string state = "null";  // the last frame's state, as JSON
  std::string text;            // what the last call that gives text gave
};

TPage& Page() {
  static TPage page;
  return page;
}

bool IsExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && UpperCase(name.substr(name.size() - ext.size())) == ext;
}

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Whether the game file at `path` (loose, or an entry of an archive) has a level's size.
bool IsLevelFile(const std::string& path) {
  TStreamPtr stream = OpenGamePath(path);
  return stream && LevelSizeIsExact(*stream);
}

// The levels of the game and the lines about files that are none of the game's. A level in an
// archive is listed by its path through the archive, which the viewer opens as it is.
std::vector<std::string> ReadGame(std::vector<TListedLevel>& levels) {
  std::vector<std::string> problems;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(kGameRoot, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (!it->is_regular_file(error)) continue;
    const fs::path& path = it->path();
    const std::string name = path.lexically_relative(kGameRoot).generic_string();
    if (HasArchiveExtension(name)) {
      TStreamPtr stream = OpenRead(name);
      if (!stream || !IsPlausibleArchive(*stream)) {
        problems.push_back(name + ": is not an archive");
        continue;
      }
      for (const std::string& entry : ArchiveLevelCandidates(name)) {
        const std::string inside = JoinPath(name, entry);
        if (IsExtension(entry, ".MNI") && IsLevelFile(inside)) levels.push_back({inside, inside});
      }
    } else if (IsExtension(name, ".MNI")) {
      if (IsLevelFile(name)) levels.push_back({name, name});
    } else if (!CaseBlindEqual(path.filename().string(), kObjectsPng)) {
      problems.push_back(name +
                         ": is not a file of the game (a level, its graphics or an archive)");
    }
  }
  std::sort(levels.begin(), levels.end(), [](const TListedLevel& a, const TListedLevel& b) {
    return LevelNameLess(a.name, b.name);
  });
  return problems;
}

std::string StateJson(const TViewerFrame& frame) {
  const TViewport& v = frame.view;
  const TOverlays& o = frame.overlays;
  std::string inspect = "null";
  if (o.inspector) {
    inspect = o.pointerAway
                  ? "\"none\""
                  : "[" + std::to_string(o.inspectCol) + "," + std::to_string(o.inspectRow) + "]";
  }
  std::string level = frame.path;
  for (const TListedLevel& l : Page().levels) {
    if (l.path == frame.path) level = l.name;
  }
  const char* folderEnd = o.folderEnd == TFolderEnd::First  ? "\"first\""
                          : o.folderEnd == TFolderEnd::Last ? "\"last\""
                                                            : "null";
  return "{\"col\":" + std::to_string(v.ViewCol()) + ",\"row\":" + std::to_string(v.ViewRow()) +
         ",\"zoom\":" + JsonText(ZoomText(v.Zoom())) + ",\"mode\":" + std::to_string(frame.mode) +
         ",\"width\":" + std::to_string(v.Width()) + ",\"height\":" + std::to_string(v.Height()) +
         ",\"level\":" + JsonText(level) + ",\"path\":" + JsonText(frame.path) +
         ",\"grid\":" + (o.grid ? "true" : "false") +
         ",\"highlight\":" + (o.highlight ? std::to_string(*o.highlight) : "null") +
         ",\"inspect\":" + inspect +
         ",\"help\":" + (o.help ? std::to_string(o.helpPage + 1) : "null") +
         ",\"folderEnd\":" + folderEnd + (frame.backdrop ? ",\"backdrop\":true" : "") +
         (frame.attributes ? ",\"attributes\":true" : "") + "}";
}

}  // namespace

}  // namespace vantor

using vantor::Page;

extern "C" {

// Makes the folders and the program's data; once, before anything else.
EMSCRIPTEN_KEEPALIVE void vantor_setup() {
  // The module's file system starts with a umask that leaves new files unreadable; files are
  // made as on a desktop instead.
  ::umask(022);
  std::error_code error;
  fs::create_directories(vantor::kGameRoot, error);
  fs::create_directories(vantor::kProgramFolder, error);
  const std::string data = vantor::InstalledDataFolder(vantor::kProgramFolder);
  fs::create_directories(data, error);
  if (const vantor::TPixmapPtr sheet = vantor::BuildPlaceholderSheet()) {
    vantor::SavePng(*sheet, data + "/" + vantor::kObjectsPng);
  }
  vantor::ChangeDir(vantor::kGameRoot);
}

// Empties the game: every file the page gave.
EMSCRIPTEN_KEEPALIVE void vantor_clear_game() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(vantor::kGameRoot, error)) {
    fs::remove_all(entry, error);
  }
  Page().levels.clear();
}

// Reads the game the page has written under the game's folder; returns the lines about files
// that are none of the game's, one a line.
EMSCRIPTEN_KEEPALIVE const char* vantor_read_game() {
  Page().levels.clear();
  const std::vector<std::string> problems = vantor::ReadGame(Page().levels);
  std::string& text = Page().text;
  text.clear();
  for (const std::string& p : problems) text += p + "\n";
  return text.c_str();
}

// The names of the levels, one a line.
EMSCRIPTEN_KEEPALIVE const char* vantor_levels() {
  std::string& text = Page().text;
  text.clear();
  for (const vantor::TListedLevel& l : Page().levels) text += l.name + "\n";
  return text.c_str();
}

// The path the viewer opens for a name the page lists, or for any file of the game by its
// path; "" (after the line that says so) when there is no such file.
EMSCRIPTEN_KEEPALIVE const char* vantor_level_path(const char* name) {
  std::string& text = Page().text;
  text = name;
  for (const vantor::TListedLevel& l : Page().levels) {
    if (l.name == name) text = l.path;
  }
  if (!vantor::IsGameFile(text)) {
    Page().dialogs.Notify(vantor::kAppTitle,
                          std::string(name) + ": " + vantor::GamePathProblem(text));
    text.clear();
  }
  return text.c_str();
}

// Runs the viewer on the file at `path` (from vantor_level_path) at the page's size; returns
// its exit status when it ends (the page ends it to take another game, Escape ends it, or the
// level could not be shown).
EMSCRIPTEN_KEEPALIVE int vantor_run(const char* path, int width, int height) {
  vantor::TPage& page = Page();
  page.windows.SetPageSize(width, height);
  vantor::TPlatform platform{
      page.dialogs, page.windows, page.clock, {"vantor-viewer", path}, vantor::kProgramFolder};
  page.running = true;
  const int status = vantor::RunViewer(
      platform, [](const vantor::TViewerFrame& frame) { Page().state = vantor::StateJson(frame); });
  page.running = false;
  return status;
}

EMSCRIPTEN_KEEPALIVE int vantor_running() {
  return Page().running ? 1 : 0;
}

// One event of the page into the running viewer (the fields of TEvent); true when the
// viewer's wait is to end for it. Nothing while no viewer runs.
EMSCRIPTEN_KEEPALIVE int vantor_push(int type, int key, int repeat, int mods, int x, int y,
                                     int button, int buttons, int wheelX, int wheelY, int width,
                                     int height) {
  vantor::TWebEvents* events = Page().windows.Events();
  if (!events) return 0;
  vantor::TEvent e;
  e.type = static_cast<vantor::TEventType>(type);
  e.key = key;
  e.repeat = repeat != 0;
  e.mods = static_cast<uint16_t>(mods);
  e.x = x;
  e.y = y;
  e.button = button;
  e.buttons = buttons;
  e.wheelX = wheelX;
  e.wheelY = wheelY;
  e.width = width;
  e.height = height;
  return events->Push(e) ? 1 : 0;
}

// A file of the game dropped on the running viewer: the viewer opens it as a dropped file.
EMSCRIPTEN_KEEPALIVE int vantor_push_drop(const char* path) {
  vantor::TWebEvents* events = Page().windows.Events();
  if (!events) return 0;
  return events->Push(vantor::TEvent::Drop(path)) ? 1 : 0;
}

// The keys and the wheel of the viewer's table of actions, which the page keeps from the
// browser while the canvas has the focus: a line "key CODE NEED REFUSE" or "wheel 0 NEED
// REFUSE" per row (the kMod* bits that must and must not be held).
EMSCRIPTEN_KEEPALIVE const char* vantor_bindings() {
  std::string& text = Page().text;
  text.clear();
  for (const vantor::TActionRow& row : vantor::ActionTable()) {
    const char* gesture = row.gesture == vantor::TGesture::Key     ? "key"
                          : row.gesture == vantor::TGesture::Wheel ? "wheel"
                                                                   : nullptr;
    if (!gesture) continue;
    text += std::string(gesture) + " " + std::to_string(row.code) + " " + std::to_string(row.need) +
            " " + std::to_string(row.refuse) + "\n";
  }
  return text.c_str();
}

// The state of the last frame shown, as JSON: {col, row, zoom, mode, width, height, level,
// path, grid, highlight, inspect, help, folderEnd}; null before the first.
EMSCRIPTEN_KEEPALIVE const char* vantor_state() {
  return Page().state.c_str();
}

}  // extern "C"
