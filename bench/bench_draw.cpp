// One draw pass of a full view on the 640 x 480 software canvas: every one of the 80 x 60
// cells in view shows a solid or a masked tile, and 300 actors of types from all over the
// actor image table stand inside the view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"

namespace vantor::bench {
namespace {

constexpr int kActors = 300;

struct TDrawContext {
  TBenchGame game;
  TFullView fullView;
};

// Arguments: zoom, display mode.
void BM_DrawFullView(benchmark::State& state, const TDrawContext& ctx) {
  TSoftwareCanvas canvas(kViewWidth, kViewHeight);
  TVirtualDraw draw(canvas);
  const TViewport view(draw, kViewWidth, kViewHeight, TZoom{static_cast<int>(state.range(0)), 1},
                       *ctx.fullView.level);
  draw.SetClsColorPacked(kViewerClsColor);
  const auto mode = static_cast<uint8_t>(state.range(1));
  for (auto _ : state) {
    DrawLevel(draw, *ctx.fullView.level, view, *ctx.fullView.graphics, mode);
    benchmark::DoNotOptimize(canvas.Pixels().Data());
  }
  state.counters["cells"] = view.ViewCols() * view.ViewRows();
  state.counters["actors"] = static_cast<double>(ctx.fullView.level->Actors.size());
}

// The floor every pass pays: clearing the canvas.
void BM_ClearOnly(benchmark::State& state, const TDrawContext&) {
  TSoftwareCanvas canvas(kViewWidth, kViewHeight);
  for (auto _ : state) {
    canvas.Cls();
    benchmark::DoNotOptimize(canvas.Pixels().Data());
  }
}

std::vector<TFigure> Figures(const TResults& r) {
  const auto pass = r.Seconds("BM_DrawFullView/1/0");
  const auto cls = r.Seconds("BM_ClearOnly");
  TFigure f{"draw pass, 80 x 60 full view + 300 actors", Ms(pass), "< 1 ms",
            "clearing the canvas alone " + Ms(cls), std::nullopt};
  if (pass) {
    f.met = *pass < 1e-3;
    f.reference += Format("; %.0f ns per image drawn", *pass * 1e9 / (80 * 60 + kActors));
  }
  std::vector<TFigure> figures{f};
  std::string others;
  for (const char* key : {"BM_DrawFullView/2/0", "BM_DrawFullView/3/0", "BM_DrawFullView/4/0",
                          "BM_DrawFullView/1/2"}) {
    others += std::string(others.empty() ? "" : ", ") + (key + 16) + " " + Ms(r.Seconds(key));
  }
  figures.push_back({"draw pass at the other zooms (zoom/mode)", "-", "", others, std::nullopt});
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor;
  using namespace vantor::bench;
  TDrawContext ctx;
  if (!LoadFullView(ctx.game, kActors, ctx.fullView)) {
    std::fprintf(stderr, "bench_draw: the benchmark level did not load %s\n",
                 ctx.game.Error().c_str());
    return 1;
  }
  Register("BM_DrawFullView", BM_DrawFullView, ctx)
      ->Args({1, kModeSprites})
      ->Args({2, kModeSprites})
      ->Args({3, kModeSprites})
      ->Args({4, kModeSprites})
      ->Args({1, kModePlaceholders})
      ->Unit(benchmark::kMicrosecond);
  Register("BM_ClearOnly", BM_ClearOnly, ctx)->Unit(benchmark::kMicrosecond);
  return RunAndReport(argc, argv, "bench_draw", Figures);
}
