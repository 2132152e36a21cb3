// The draw pass in a real window (the SDL renderer): draw calls per frame for the full view of
// 80 x 60 non-empty cells and 300 actors, and the time of a frame. Needs a display; without
// one it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"
#ifdef VANTOR_WITH_WINDOW
#include "platform/desktop.h"

namespace vantor::bench {
namespace {

constexpr int kActors = 300;

struct TWindowContext {
  TBenchGame game;
  TFullView fullView;
  TWindow* window = nullptr;
};

// Arguments: zoom, display mode. Presentation is not paced (the clock is a fake one), so the
// time is that of building and submitting the frame.
void BM_WindowDrawPass(benchmark::State& state, const TWindowContext& ctx) {
  TVirtualDraw draw(ctx.window->Layer());
  TViewState view;
  SetZoom(draw, view, static_cast<uint8_t>(state.range(0)), *ctx.fullView.level);
  draw.SetClsColorPacked(kViewerClsColor);
  const auto mode = static_cast<uint8_t>(state.range(1));
  // The first frame makes the texture atlases.
  DrawLevel(draw, *ctx.fullView.level, view, *ctx.fullView.graphics, mode);
  for (auto _ : state) DrawLevel(draw, *ctx.fullView.level, view, *ctx.fullView.graphics, mode);
  state.counters["draw_calls"] = ctx.window->DrawCallsLastFrame();
  // Batching must not change a pixel: the frame left in the window's back buffer against the
  // same pass on the software canvas.
  TSoftwareCanvas canvas(kViewWidth, kViewHeight);
  TVirtualDraw canvasDraw(canvas);
  TViewState canvasView;
  SetZoom(canvasDraw, canvasView, static_cast<uint8_t>(state.range(0)), *ctx.fullView.level);
  canvasDraw.SetClsColorPacked(kViewerClsColor);
  DrawLevel(canvasDraw, *ctx.fullView.level, canvasView, *ctx.fullView.graphics, mode);
  const TPixmapPtr shown = ctx.window->Layer().Grab(0, 0, kViewWidth, kViewHeight);
  int differ = -1;
  if (shown) {
    differ = 0;
    for (int y = 0; y < kViewHeight; ++y) {
      for (int x = 0; x < kViewWidth; ++x) {
        differ += shown->ReadPixel(x, y) != canvas.Pixels().ReadPixel(x, y);
      }
    }
  }
  state.counters["pixels_differing"] = differ;
  state.counters["image_draws"] = view.ViewCols * view.ViewRows + kActors;
}

std::vector<TFigure> Figures(const TResults& r) {
  const char* main = "BM_WindowDrawPass/1/0";
  const auto calls = r.Counter(main, "draw_calls");
  const auto draws = r.Counter(main, "image_draws");
  TFigure f{"window renderer: draw calls per frame", calls ? Format("%.0f", *calls) : "-", "<= 4",
            "", std::nullopt};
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
    std::printf("bench_window: skipped: no window could be opened (no display?)\n");
    PrintFigures("bench_window", {{"window renderer: draw calls per frame", "-", "<= 4",
                                   "skipped: no window could be opened", std::nullopt}});
    return 0;
  }
  TWindowContext ctx;
  ctx.window = window.get();
  TQuietNotifier notify;
  if (!LoadFullView(ctx.game, kActors, notify, ctx.fullView)) {
    std::fprintf(stderr, "bench_window: the benchmark level did not load %s\n",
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
  return RunAndReport(argc, argv, "bench_window", Figures);
}

#else

int main() {
  std::printf("bench_window: skipped: this build has no window renderer\n");
  vantor::bench::PrintFigures("bench_window",
                              {{"window renderer: draw calls per frame", "-", "<= 4",
                                "skipped: no window renderer in this build", std::nullopt}});
  return 0;
}

#endif
