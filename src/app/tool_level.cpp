// vantor-tool render and info: the viewer's frame or the whole map as PNG, and the level
// report, made by the viewer's own code.
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "app/attribute_view.h"
#include "app/backdrop_view.h"
#include "app/draw_pass.h"
#include "app/overlays.h"
#include "app/report.h"
#include "app/tool_commands.h"
#include "app/view.h"
#include "app/viewer_start.h"
#include "app/whole_render.h"
#include "draw/virtual_draw.h"
#include "formats/game_folder.h"
#include "formats/level_map.h"
#include "graphics/level_graphics.h"
#include "platform/draw_layer.h"
#include "platform/indexed_canvas.h"
#include "platform/parallel.h"
#include "platform/path.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace vantor {

// The level is read from an open stream, as the viewer reads it.
std::unique_ptr<TVantorMap> LoadToolLevel(const std::string& path) {
  // OpenGamePath gives a null stream when the level cannot be opened, and only then is
  // GamePathProblem asked for the reason.
  TStreamPtr stream = OpenGamePath(path);
  if (!stream) {
    InputError(path, GamePathProblem(path));
    return nullptr;
  }
  TLoaded<TVantorMap> level = LoadMap(*stream);
  // Issues are printed whether or not a map came out, so a refused level shows its details before
  // the closing error. Null means that the message is already out: callers just return 1.
  PrintIssues(level.issues, path);
  if (!level.value) InputError(path, "is not a usable level map");
  return std::move(level.value);
}

// Unlike LoadToolLevel, this adds no closing error when the result is null. The caller must test
// the pointer and word its own message, as CmdRender and TmxExport do. `wanted` limits which actor
// images are built.
std::unique_ptr<TLevelGraphics> LoadToolGraphics(const std::string& levelPath,
                                                 const std::string& objectsPng,
                                                 const TActorTypes* wanted) {
  TLoaded<TLevelGraphics> graphics =
      LoadLevelGraphics(GraphicsFolder(levelPath), objectsPng, wanted);
  PrintIssues(graphics.issues, levelPath);
  return std::move(graphics.value);
}

namespace {

// The range is tested on the 64-bit value before it is narrowed, so 4294967297 is refused and does
// not wrap to 1. `out` is left alone on failure.
bool ParseRange(const std::string& text, long long low, long long high, int& out) {
  long long value = 0;
  if (!ParseInt(text, value) || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// The defaults stand for a command line of two paths and no options: one frame of kViewWidth x
// kViewHeight from cell 0,0 in sprite mode. `width`, `height`, `zoom`, `col` and `row` play no
// part when `whole` is set.
struct TRenderOptions {
  std::string level;
  std::string out;
  TZoom zoom;
  int width = kViewWidth;
  int height = kViewHeight;
  int mode = kModeSprites;
  // The first cell of the view. It is not checked against the map while parsing, because the level
  // has not been read yet.
  int col = 0;
  int row = 0;
  bool whole = false;
  bool backdrop = false;
  bool attributes = false;
  TOverlays overlays;
};

// The largest --size across and down (a 4096 x 4096 picture is the largest allowed).
constexpr int kMaxRenderSide = 4096;

// "A,B" as two numbers of int32 range.
bool ParsePair(const std::string& text, int& a, int& b) {
  constexpr long long kIntMin = std::numeric_limits<int32_t>::min();
  constexpr long long kIntMax = std::numeric_limits<int32_t>::max();
  // The split is at the first comma, so "1,2,3" leaves "2,3" as the second text. `a` may already
  // be stored when `b` fails, so callers must drop both on false, as ParseRenderArgs does by
  // returning nullopt.
  const size_t comma = text.find(',');
  return comma != std::string::npos && ParseRange(text.substr(0, comma), kIntMin, kIntMax, a) &&
         ParseRange(text.substr(comma + 1), kIntMin, kIntMax, b);
}

// Parses the arguments of `render`; a message and nullopt on a usage error.
std::optional<TRenderOptions> ParseRenderArgs(const std::vector<std::string>& args,
                                              std::string& error) {
  TRenderOptions o;
  std::vector<std::string> positional;
  // These record that an option was given, which its value cannot tell: `--view 0,0` equals the
  // default, yet must still be refused beside --whole.
  bool zoomGiven = false;
  bool viewGiven = false;
  bool sizeGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Each option that takes a value tests this before `args[++i]`, so the index cannot run past
    // the end. The increment also consumes the value: with `--mode 2 A B`, i goes from 0 to 1 and
    // the loop goes on at A.
    const bool hasValue = i + 1 < args.size();
    if (a == "--whole") {
      o.whole = true;
    } else if (a == "--backdrop") {
      o.backdrop = true;
    } else if (a == "--attributes") {
      o.attributes = true;
    } else if (a == "--zoom") {
      const std::optional<TZoom> zoom = hasValue ? ParseZoom(args[++i]) : std::nullopt;
      if (!zoom) {
        error = "--zoom takes 1, 2, 3, 4, 1/2, 1/4 or 1/8";
        return std::nullopt;
      }
      o.zoom = *zoom;
      zoomGiven = true;
    } else if (a == "--size") {
      // The order matters: the limits are compared only after ParsePair has stored both numbers.
      if (!hasValue || !ParsePair(args[++i], o.width, o.height) || o.width < kMinViewWidth ||
          o.height < kMinViewHeight || o.width > kMaxRenderSide || o.height > kMaxRenderSide) {
        error = "--size takes W,H in pixels, from 160,120 to 4096,4096";
        return std::nullopt;
      }
      sizeGiven = true;
    } else if (a == "--mode") {
      // The upper limit of 2 also keeps the later cast to uint8_t in CmdRender exact.
      if (!hasValue || !ParseRange(args[++i], 0, 2, o.mode)) {
        error = "--mode takes a value from 0 to 2";
        return std::nullopt;
      }
    } else if (a == "--view") {
      if (!hasValue || !ParsePair(args[++i], o.col, o.row)) {
        error = "--view takes COL,ROW";
        return std::nullopt;
      }
      viewGiven = true;
    } else if (a == "--inspect") {
      o.overlays.inspector = true;
      // "none": the pointer is outside the window.
      if (hasValue && args[i + 1] == "none") {
        o.overlays.pointerAway = true;
        ++i;
      } else if (!hasValue || !ParsePair(args[++i], o.overlays.inspectCol, o.overlays.inspectRow)) {
        error = "--inspect takes X,Y (a map cell) or none";
        return std::nullopt;
      }
    } else if (a == "--highlight") {
      int type = 0;
      if (!hasValue || !ParseRange(args[++i], 0, 65535, type)) {
        error = "--highlight takes an actor type from 0 to 65535";
        return std::nullopt;
      }
      // ParseRange has already held the type to 16 bits, so the cast loses nothing.
      o.overlays.highlight = static_cast<uint16_t>(type);
    } else if (a == "--grid") {
      o.overlays.grid = true;
    } else if (a == "--keys") {
      o.overlays.help = true;
    } else if (a == "--keys-page") {
      int page = 0;
      if (!hasValue || !ParseRange(args[++i], 1, 1000, page)) {
        error = "--keys-page takes a page number from 1 to 1000";
        return std::nullopt;
      }
      // Asking for a page also turns the help on, so --keys is not needed as well. Pages count
      // from 1 on the command line and from 0 in the overlays: `--keys-page 3` stores 2.
      o.overlays.help = true;
      o.overlays.helpPage = page - 1;
    } else if (a == "--folder-end") {
      // A missing value becomes an empty text, which fails the same test as a wrong word.
      const std::string end = hasValue ? args[++i] : "";
      if (end != "first" && end != "last") {
        error = "--folder-end takes first or last";
        return std::nullopt;
      }
      o.overlays.folderEnd = end == "first" ? TFolderEnd::First : TFolderEnd::Last;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    } else {
      // Paths may stand anywhere among the options; only their own order counts, the level first
      // and the picture second.
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    error = "takes LEVEL OUT.png";
    return std::nullopt;
  }
  // Tested after the loop, so the conflict is found whichever option comes first.
  if (o.whole && (zoomGiven || viewGiven || sizeGiven)) {
    error = "--whole draws the whole map at 1x: no --zoom, --view or --size";
    return std::nullopt;
  }
  o.level = positional[0];
  o.out = positional[1];
  return o;
}

// Draws a frame of `width` x `height` with `drawFrame` straight into palette indices and
// writes it as an indexed PNG; a frame of more than 256 colours is drawn once more in RGBA and
// written as such. False when the file cannot be written.
bool SaveFrame(int width, int height, const std::string& path, const TWriteCalls& writes,
               const std::function<void(TDrawLayer&)>& drawFrame) {
  {
    // The inner block frees this canvas before the RGBA one is made, so a large map never needs
    // both at once.
    TIndexedCanvas canvas(width, height);
    drawFrame(canvas);
    // On overflow the indices are dropped and `drawFrame` runs a second time on another canvas. It
    // must therefore draw the same picture on each call and keep no state from the first.
    if (!canvas.Overflowed()) {
      return SaveIndexedPixels(path, width, height, canvas.Indices(), canvas.Palette(),
                               DefaultWorkThreads(), writes);
    }
  }
  TSoftwareCanvas canvas(width, height);
  drawFrame(canvas);
  return SavePng(canvas.Pixels(), path, TPngOptions{.allowPalette = true, .fast = true}, writes);
}

}  // namespace

int CmdRender(const TToolContext& ctx) {
  std::string error;
  const std::optional<TRenderOptions> options = ParseRenderArgs(ctx.args, error);
  if (!options) return UsageError(ctx, error);
  const TRenderOptions& o = *options;
  // The picture may be none of the files the frame is drawn from.
  std::vector<std::string> inputs = {GameFileHost(o.level),
                                     FindProgramData(ctx.programFolder, kObjectsPng)};
  for (const char* name : {"TILES.MNI", "MASKTILE.MNI", "FONTS.MNI", "ACTORS.MNI", "ACTRINFO.MNI",
                           "PLAYERS.MNI", "PLYRINFO.MNI"}) {
    // GameFileHost turns a path inside an archive into the archive itself, which is the file that
    // must not be overwritten. Names that do not exist do no harm here, since RefuseInputAsOutput
    // passes over inputs it cannot look up.
    inputs.push_back(GameFileHost(ResolveGameFile(GraphicsFolder(o.level) + name)));
  }
  if (o.attributes) {
    inputs.push_back(GameFileHost(ResolveGameFile(GraphicsFolder(o.level) + kTileAttributesFile)));
  }
  if (const int refused = RefuseInputAsOutput({o.out}, inputs)) return refused;

  const std::unique_ptr<TVantorMap> level = LoadToolLevel(o.level);
  if (!level) return 1;

  // The views asked for. A backdrop that is not there leaves the clear colour; tile
  // attributes that are not there are an error.
  TSceneViews views;
  // Declared outside the `if`, like the attributes below, because `views` keeps bare pointers to
  // them. Both must live until the frame is drawn.
  TLevelBackdrop backdrop;
  if (o.backdrop) {
    backdrop = LoadLevelBackdrop(GraphicsFolder(o.level), level->Backdrop);
    // The backdrop's file name comes from the level, so it could not join the first check. It is
    // compared here, still before anything is written.
    if (backdrop.state == TBackdropState::Shown) {
      const std::string file =
          GameFileHost(ResolveGameFile(GraphicsFolder(o.level) + backdrop.name));
      if (const int refused = RefuseInputAsOutput({o.out}, {file})) return refused;
    }
    views.backdrop = &backdrop;
  }
  TGameAttributes attributes;
  if (o.attributes) {
    attributes = LoadGameAttributes(GraphicsFolder(o.level));
    if (!attributes.attributes) {
      return InputError(GraphicsFolder(o.level) + kTileAttributesFile, attributes.problem);
    }
    views.attributes = attributes.attributes.get();
  }

  // Multiplied in 64 bits so that a large map cannot overflow. The casts to int further down are
  // reached only after PixmapSizeAllowed has accepted the size.
  const int64_t wholeWidth = int64_t{level->MapWidth} * kCellPixels;
  const int64_t wholeHeight = int64_t{level->MapHeight} * kCellPixels;
  if (o.whole) {
    // Only a whole picture needs a size from the map. A framed render takes its size from the
    // options and passes this by.
    if (wholeWidth == 0 || wholeHeight == 0) {
      return InputError(o.level, "has no rows to draw");
    }
    if (!PixmapSizeAllowed(wholeWidth, wholeHeight)) {
      return InputError(o.level, "is too large to draw whole");
    }
  }

  const std::string objects = FindProgramData(ctx.programFolder, kObjectsPng);
  // The frame shows the level's own actors and no others: only their images are built.
  const TActorTypes shown = ActorTypesOf(*level);
  const std::unique_ptr<TLevelGraphics> graphics = LoadToolGraphics(o.level, objects, &shown);
  if (!graphics) return InputError(o.level, "the graphics of its folder could not be loaded");

  const auto mode = static_cast<uint8_t>(o.mode);
  bool saved = false;
  // Comparing with a fresh TOverlays tells whether an overlay option changed anything. Without
  // overlays the map goes to SaveWholeLevel; with them it has to be drawn as one viewer frame.
  if (o.whole && o.overlays == TOverlays{}) {
    saved = SaveWholeLevel(*level, *graphics, mode, o.out, 0, views);
  } else if (o.whole) {
    // Overlays are drawn over the finished frame of the whole map.
    const auto w = static_cast<int>(wholeWidth);
    const auto h = static_cast<int>(wholeHeight);
    saved = SaveFrame(w, h, o.out, *ctx.writes, [&](TDrawLayer& canvas) {
      // Made inside the lambda because SaveFrame may call it for two different canvases, and each
      // needs its own clear colour and viewport.
      TVirtualDraw draw(canvas);
      draw.SetClsColorPacked(kViewerClsColor);
      // This viewport spans all cells from 0,0, so neither zoom nor a starting cell enters into
      // it.
      const TViewport view = TViewport::Cells(draw, 0, 0, level->MapWidth, level->MapHeight);
      DrawViewerFrame(draw, *level, view, *graphics, mode, o.overlays, nullptr, views);
    });
  } else {
    saved = SaveFrame(o.width, o.height, o.out, *ctx.writes, [&](TDrawLayer& canvas) {
      TVirtualDraw draw(canvas);
      TViewport view(draw, o.width, o.height, o.zoom, *level);
      draw.SetClsColorPacked(kViewerClsColor);
      // The view must be moved before the frame is drawn, since DrawViewerFrame takes its position
      // from `view`.
      view.MoveTo(o.col, o.row);
      DrawViewerFrame(draw, *level, view, *graphics, mode, o.overlays, nullptr, views);
    });
  }
  if (!saved) return CannotWrite(o.out);
  return 0;
}

int CmdInfo(const TToolContext& ctx) {
  if (ctx.args.size() != 1) return UsageError(ctx, "takes LEVEL");
  const std::unique_ptr<TVantorMap> level = LoadToolLevel(ctx.args[0]);
  if (!level) return 1;
  // The report is built as one text, and the result of PrintOut becomes the command's exit code.
  return PrintOut(LevelReport(*level) + "\n");
}

}  // namespace vantor
