// The draw pass in a real window (the SDL renderer): draw calls per frame for the full view of
// 80 x 60 non-empty cells and 300 actors, and the time of a frame; and a whole level of 32768
// cells with its actors in a 1920 x 1080 window at zoom 1/8 (and 1/4, 1/2 for reference), also
// with the backdrop view on.
// And the viewer itself, on an X server of its own: its memory after 2,000 zoom and scroll
// keys as a ratio to its memory at start-up.
// Needs a display; without one it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/backdrop_view.h"
#include "app/draw_pass.h"
#include "app/tile_cache.h"
#include "app/view.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"
#include "support/scripted_input.h"

constexpr const char* kDrawCalls = "window renderer: draw calls per frame";

#ifdef VANTOR_WITH_WINDOW
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/desktop.h"
#ifdef VANTOR_WITH_XTEST
#include "platform/png.h"
#include "x_harness.h"
#endif

namespace vantor::bench {
namespace {

constexpr int kActors = 300;

constexpr int kWideW = 1920;
constexpr int kWideH = 1080;

struct TWindowContext {
  TBenchGame game;
  TFullView fullView;
  TFullView wholeLevel;
  TLevelBackdrop backdrop;  // the whole level's
  TWindow* window = nullptr;
  TWindow* wide = nullptr;
};

// The zoom of an argument: 1 to 4, or -k for 1/k.
TZoom ZoomOf(int64_t code) {
  return code < 0 ? TZoom{1, static_cast<int>(-code)} : TZoom{static_cast<int>(code), 1};
}

// Pixels of the window's last frame that differ from the same pass on the software canvas;
// -1 when the frame cannot be read back.
int PixelsDiffering(TWindow& window, const TFullView& level, TZoom zoom, uint8_t mode,
                    const TSceneViews& views) {
  TDrawLayer& layer = window.Layer();
  const int w = layer.Width(), h = layer.Height();
  TSoftwareCanvas canvas(w, h);
  TVirtualDraw canvasDraw(canvas);
  const TViewport canvasView(canvasDraw, w, h, zoom, *level.level);
  canvasDraw.SetClsColorPacked(kViewerClsColor);
  DrawLevel(canvasDraw, *level.level, canvasView, *level.graphics, mode, nullptr, views);
  const TPixmapPtr shown = layer.Grab(0, 0, w, h);
  if (!shown) return -1;
  int differ = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) differ += shown->ReadPixel(x, y) != canvas.Pixels().ReadPixel(x, y);
  }
  return differ;
}

// Frames of `level` in `window` at a zoom and display mode. Presentation is not paced (the
// clock is a fake one), so the time is that of building, submitting and showing the frame.
void MeasureFrames(benchmark::State& state, TWindow& window, const TFullView& level, TZoom zoom,
                   uint8_t mode, const TSceneViews& views = {}) {
  TVirtualDraw draw(window.Layer());
  const TViewport view(draw, window.Layer().Width(), window.Layer().Height(), zoom, *level.level);
  draw.SetClsColorPacked(kViewerClsColor);
  // The viewer's tile blocks; the first frame makes them and the texture atlases.
  TTileCache tiles;
  DrawLevel(draw, *level.level, view, *level.graphics, mode, &tiles, views);
  for (auto _ : state) DrawLevel(draw, *level.level, view, *level.graphics, mode, &tiles, views);
  state.counters["draw_calls"] = window.DrawCallsLastFrame();
  // Batching must not change a pixel.
  state.counters["pixels_differing"] = PixelsDiffering(window, level, zoom, mode, views);
  const int64_t cells = view.VisibleCells(level.level->MapWidth, level.level->MapHeight).Count();
  state.counters["image_draws"] =
      static_cast<double>(cells + static_cast<int64_t>(level.level->Actors.size()));
}

// ---- the viewer's memory ---------------------------------------------------------------

constexpr const char* kMemoryFigure = "viewer memory after 2,000 zoom and scroll keys";

#ifdef VANTOR_WITH_XTEST
using wintest::TMs;
using wintest::TProcess;
using wintest::TXDisplay;

constexpr int kFloodKeys = 2000;

struct TMemoryRun {
  long startKiB = 0, afterKiB = 0, peakKiB = 0;
  std::string error;
};

// Runs vantor-viewer on `level` on a display of its own and types `keys` keys into it, in
// rounds of -, -, -, +, +, + (zoom 1 to 1/8 and back) and Down, Up; each key is held until the
// window shows something else, so that every one is a frame of its own (and the flood goes as
// fast as the viewer draws).
TMemoryRun FloodViewer(const std::string& level, const std::string& scratch, int keys) {
  TMemoryRun run;
  std::unique_ptr<TXDisplay> x = TXDisplay::Start(scratch, TMs(30000), run.error);
  if (!x) return run;
  const std::string startPng = scratch + "/viewer_start.png";
  if (RunChild({ToolPath(), "render", level, startPng}).status != 0) {
    run.error = "vantor-tool render failed";
    return run;
  }
  const TPixmapPtr start = LoadPng(startPng);
  std::unique_ptr<TProcess> viewer = TProcess::Start(
      {ProgramFolder() + "/vantor-viewer", level}, x->ProgramEnv(), scratch + "/viewer", run.error);
  if (!viewer) return run;
  const std::optional<wintest::TWindowId> window =
      x->WaitForWindow(LevelCaption(level), TMs(20000));
  TPixmapPtr shown;
  if (!start || !window || !x->WaitForPicture(*window, *start, TMs(10000), shown) ||
      !x->Focus(*window)) {
    run.error = "the viewer's first frame did not appear";
    return run;
  }
  run.startKiB = StatusKiB(viewer->Pid(), "VmRSS");
  const char* round[] = {"minus", "minus", "minus", "equal", "equal", "equal", "Down", "Up"};
  for (int i = 0; i < keys; ++i) {
    const char* key = round[i % std::size(round)];
    if (!x->KeyDown(key)) {
      run.error = std::string("no key ") + key;
      return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TPixmapPtr now;
    while (std::chrono::steady_clock::now() < deadline) {
      now = x->Screenshot(*window);
      if (now && !(*now == *shown)) break;
    }
    x->KeyUp(key);
    if (!now || *now == *shown) {
      run.error = "key " + std::to_string(i) + " (" + key + ") changed nothing";
      return run;
    }
    // The server shows a frame whole: the one seen is the key's.
    shown = std::move(now);
  }
  run.afterKiB = StatusKiB(viewer->Pid(), "VmRSS");
  run.peakKiB = StatusKiB(viewer->Pid(), "VmHWM");
  x->PressKey("Escape", TMs(60));
  viewer->WaitExit(TMs(10000));
  return run;
}

void BM_ViewerMemory(benchmark::State& state, const TWindowContext& ctx) {
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const TMemoryRun run =
        FloodViewer(ctx.game.File("A1.MNI"), ctx.game.Scratch().Path(), kFloodKeys);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.counters["start_kib"] = static_cast<double>(run.startKiB);
    state.counters["after_kib"] = static_cast<double>(run.afterKiB);
    state.counters["peak_kib"] = static_cast<double>(run.peakKiB);
  }
}

#endif

TFigure MemoryFigure(const TResults& r) {
  const char* key = "BM_ViewerMemory";
  TFigure f{kMemoryFigure, "-", "<= 1.5 x", "", std::nullopt};
  const auto start = r.Counter(key, "start_kib");
  const auto after = r.Counter(key, "after_kib");
  const auto peak = r.Counter(key, "peak_kib");
  if (!start || !after || !peak || *start <= 0) {
    f.reference = r.Error(key);
    return f;
  }
  const double ratio = *after / *start;
  f.value = Format("%.2f x", ratio);
  f.met = ratio <= 1.5;
  f.reference = Format("%.0f MiB at start-up, ", *start / 1024) +
                Format("%.0f MiB after, ", *after / 1024) + Format("peak %.0f MiB", *peak / 1024);
  return f;
}

// Arguments: zoom, display mode; the 640 x 480 window.
void BM_WindowDrawPass(benchmark::State& state, const TWindowContext& ctx) {
  MeasureFrames(state, *ctx.window, ctx.fullView, ZoomOf(state.range(0)),
                static_cast<uint8_t>(state.range(1)));
}

// Argument: zoom (-8, -4, -2 for 1/8, 1/4, 1/2); the whole level in the 1920 x 1080 window.
void BM_WindowWholeLevel(benchmark::State& state, const TWindowContext& ctx) {
  MeasureFrames(state, *ctx.wide, ctx.wholeLevel, ZoomOf(state.range(0)), kModeSprites);
}

// Argument: zoom; the whole level with its backdrop behind it, in the 1920 x 1080 window.
void BM_WindowWholeLevelBackdrop(benchmark::State& state, const TWindowContext& ctx) {
  TSceneViews views;
  views.backdrop = &ctx.backdrop;
  MeasureFrames(state, *ctx.wide, ctx.wholeLevel, ZoomOf(state.range(0)), kModeSprites, views);
}

std::vector<TFigure> Figures(const TResults& r) {
  const char* main = "BM_WindowDrawPass/1/0";
  const auto calls = r.Counter(main, "draw_calls");
  const auto draws = r.Counter(main, "image_draws");
  TFigure f{kDrawCalls, calls ? Format("%.0f", *calls) : "-", "<= 4", "", std::nullopt};
  f.reference = draws ? Format("%.0f image draws in the pass", *draws) : r.Error(main);
  double worst = calls.value_or(0);
  std::string others;
  for (const char* key : {"BM_WindowDrawPass/2/0", "BM_WindowDrawPass/3/0", "BM_WindowDrawPass/4/0",
                          "BM_WindowDrawPass/1/1", "BM_WindowDrawPass/1/2"}) {
    const auto c = r.Counter(key, "draw_calls");
    if (!c) continue;
    worst = std::max(worst, *c);
    others += Format(", %.0f", *c) + " at " + (key + 18);
  }
  if (calls) f.met = worst <= 4;
  f.reference += others;
  if (const auto differ = r.Counter(main, "pixels_differing")) {
    f.reference += Format("; %.0f pixels differ from the software canvas", *differ);
  }
  std::vector<TFigure> figures{f};
  figures.push_back(
      {"window renderer: one frame (unpaced)", Ms(r.Seconds(main)), "", "-", std::nullopt});

  // The whole level at 1920 x 1080, zoom 1/8.
  const char* whole = "BM_WindowWholeLevel/-8";
  const auto seconds = r.Seconds(whole);
  const auto wholeCalls = r.Counter(whole, "draw_calls");
  const auto wholeDraws = r.Counter(whole, "image_draws");
  const auto wholeDiffer = r.Counter(whole, "pixels_differing");
  TFigure t{"whole level (32768 cells, 300 actors) at 1920 x 1080, zoom 1/8: one frame",
            Ms(seconds), "<= 8 ms", "", std::nullopt};
  if (seconds) t.met = *seconds <= 0.008;
  for (const char* key : {"BM_WindowWholeLevel/-4", "BM_WindowWholeLevel/-2"}) {
    if (const auto s = r.Seconds(key)) t.reference += Ms(s) + " at 1/" + (key + 21) + "; ";
  }
  t.reference +=
      wholeDraws
          ? Format("%.0f cells and actors (an image draw each, drawn cell by cell)", *wholeDraws)
          : r.Error(whole);
  TFigure c{"whole level at 1920 x 1080, zoom 1/8: draw calls per frame",
            wholeCalls ? Format("%.0f", *wholeCalls) : "-", "<= 4", "", std::nullopt};
  if (wholeCalls) c.met = *wholeCalls <= 4;
  if (wholeDiffer) {
    c.reference = Format("%.0f pixels differ from the software canvas", *wholeDiffer);
    for (const char* key : {"BM_WindowWholeLevel/-4", "BM_WindowWholeLevel/-2"}) {
      if (const auto d = r.Counter(key, "pixels_differing")) {
        c.reference += Format(", %.0f", *d) + " at 1/" + (key + 21);
      }
    }
  }
  figures.push_back(t);
  figures.push_back(c);

  // The same with the backdrop view on.
  const char* backdrop = "BM_WindowWholeLevelBackdrop/-8";
  const auto bSeconds = r.Seconds(backdrop);
  const auto bCalls = r.Counter(backdrop, "draw_calls");
  TFigure bt{"whole level at 1920 x 1080, zoom 1/8, backdrop on: one frame", Ms(bSeconds),
             "<= 8 ms", "", std::nullopt};
  if (bSeconds) bt.met = *bSeconds <= 0.008;
  if (seconds) bt.reference = Ms(seconds) + " with the backdrop off";
  TFigure bc{"whole level at 1920 x 1080, zoom 1/8, backdrop on: draw calls per frame",
             bCalls ? Format("%.0f", *bCalls) : "-", "<= 4", "", std::nullopt};
  if (bCalls) bc.met = *bCalls <= 4;
  if (const auto d = r.Counter(backdrop, "pixels_differing")) {
    bc.reference = Format("%.0f pixels differ from the software canvas", *d);
  } else {
    bc.reference = r.Error(backdrop);
  }
  figures.push_back(bt);
  figures.push_back(bc);
  figures.push_back(MemoryFigure(r));
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor;
  using namespace vantor::bench;
  TFakeClock clock;
  const std::unique_ptr<TWindowSystem> system = CreateSdlWindowSystem(clock);
  const std::unique_ptr<TWindow> window =
      system->OpenWindow("bench_window", kViewWidth, kViewHeight, kViewerHz);
  if (!window) {
    return ReportSkipped("bench_window", "no window could be opened (no display?)", kDrawCalls,
                         "<= 4", "skipped: no window could be opened");
  }
  const std::unique_ptr<TWindow> wide =
      system->OpenWindow("bench_window 1920 x 1080", kWideW, kWideH, kViewerHz);
  TWindowContext ctx;
  ctx.window = window.get();
  ctx.wide = wide.get();
  if (!LoadFullView(ctx.game, kActors, ctx.fullView) ||
      !LoadWholeLevel(ctx.game, kActors, ctx.wholeLevel)) {
    std::fprintf(stderr, "bench_window: the benchmark levels did not load %s\n",
                 ctx.game.Error().c_str());
    return 1;
  }
  Register("BM_WindowDrawPass", BM_WindowDrawPass, ctx)
      ->Args({1, kModeSprites})
      ->Args({2, kModeSprites})
      ->Args({3, kModeSprites})
      ->Args({4, kModeSprites})
      ->Args({1, kModeNumbers})
      ->Args({1, kModePlaceholders})
      ->Unit(benchmark::kMicrosecond);
  if (ctx.wide) {
    Register("BM_WindowWholeLevel", BM_WindowWholeLevel, ctx)
        ->Arg(-8)
        ->Arg(-4)
        ->Arg(-2)
        ->Unit(benchmark::kMicrosecond);
    ctx.backdrop = LoadLevelBackdrop(ctx.game.Prefix(), ctx.wholeLevel.level->Backdrop);
    Register("BM_WindowWholeLevelBackdrop", BM_WindowWholeLevelBackdrop, ctx)
        ->Arg(-8)
        ->Unit(benchmark::kMicrosecond);
  }
#ifdef VANTOR_WITH_XTEST
  Register("BM_ViewerMemory", BM_ViewerMemory, ctx)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#endif
  return RunAndReport(argc, argv, "bench_window", Figures);
}

#else

int main() {
  return vantor::bench::ReportSkipped("bench_window", "this build has no window renderer",
                                      kDrawCalls, "<= 4",
                                      "skipped: no window renderer in this build");
}

#endif
