// Start-up to the first frame, headless, on the demo game's A1.MNI: the level, its graphics
// (with the actor image table), zoom 1 and one draw pass on a 640 x 480 software canvas; and
// the parts of it on their own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"
#include "graphics/actor_table.h"
#include "graphics/sheets.h"

namespace vantor::bench {
namespace {

// Measures the path from a level file to drawn pixels, first as a whole and then piece by piece.
// StartUp is that whole path: BM_StartupToFirstFrame times it, while BM_FirstDrawLevel runs it
// once untimed as preparation. The other benchmarks call the loaders directly with the paths main
// has put in the shared context. Results reach Figures only through the benchmark names, after all
// runs have ended.
struct TStartupContext {
  TBenchGame game;
  std::string level;
  std::string prefix;
};

// Everything the viewer builds before its first frame is shown.
struct TFirstFrame {
  std::unique_ptr<TVantorMap> level;
  std::unique_ptr<TLevelGraphics> graphics;
  std::unique_ptr<TSoftwareCanvas> canvas;
};

// Fills `out` in the order in which the steps need each other. On false the members loaded before
// the failure stay set and `canvas` is still null, so callers may use the canvas only after true.
bool StartUp(const TStartupContext& ctx, TFirstFrame& out) {
  out.level = LoadMap(ctx.level).value;
  if (!out.level) return false;
  out.graphics = LoadLevelGraphics(GraphicsFolder(ctx.level), ctx.game.Objects()).value;
  if (!out.graphics) return false;
  out.canvas = std::make_unique<TSoftwareCanvas>(kViewWidth, kViewHeight);
  TVirtualDraw draw(*out.canvas);
  const TViewport view(draw, kViewWidth, kViewHeight, TZoom{}, *out.level);
  draw.SetClsColorPacked(kViewerClsColor);
  DrawLevel(draw, *out.level, view, *out.graphics, kModeSprites);
  return true;
}

void BM_StartupToFirstFrame(benchmark::State& state, const TStartupContext& ctx) {
  for (auto _ : state) {
    TFirstFrame frame;
    if (!StartUp(ctx, frame)) {
      // SkipWithError does not leave the loop by itself, so the break is needed to keep the null
      // canvas from being used below.
      state.SkipWithError("the demo level did not load");
      break;
    }
    benchmark::DoNotOptimize(frame.canvas->Pixels().Data());
    // Tearing down is not part of start-up.
    state.PauseTiming();
    // Assigning an empty value frees all three members while the clock is stopped; the destructor
    // at the end of the pass then finds only null pointers.
    frame = {};
    state.ResumeTiming();
  }
}

void BM_LoadMap(benchmark::State& state, const TStartupContext& ctx) {
  for (auto _ : state) {
    std::unique_ptr<TVantorMap> level = LoadMap(ctx.level).value;
    if (!level) {
      state.SkipWithError("the demo level did not load");
      break;
    }
    benchmark::DoNotOptimize(level->TileMap.data());
  }
}

// Takes the ready-made prefix, so unlike StartUp it does not time deriving the folder from the
// level's path.
void BM_LoadLevelGraphics(benchmark::State& state, const TStartupContext& ctx) {
  for (auto _ : state) {
    std::unique_ptr<TLevelGraphics> graphics =
        LoadLevelGraphics(ctx.prefix, ctx.game.Objects()).value;
    if (!graphics) {
      state.SkipWithError("the demo graphics did not load");
      break;
    }
    benchmark::DoNotOptimize(graphics->actorImages.data());
    state.PauseTiming();
    graphics.reset();
    state.ResumeTiming();
  }
}

void BM_FillActorImageTable(benchmark::State& state, const TStartupContext& ctx) {
  const TPixmapPtr strip = LoadPlanarPixmap(ctx.prefix + "TILES.MNI", 0);
  const TPixmapPtr fontStrip = LoadPlanarPixmap(ctx.prefix + "FONTS.MNI", 1);
  // A missing font strip becomes a null font here, so the single check below covers both files.
  const TImagePtr font = fontStrip ? LoadImageFrames(*fontStrip, 8, 8, 0, 100) : nullptr;
  if (!strip || !font) {
    state.SkipWithError("the demo tiles or font did not load");
    return;
  }
  int filled = 0;
  for (auto _ : state) {
    auto table = std::make_unique<TActorImageTable>();
    // The composer gets a bare pointer; `font` and `strip` are owned outside the loop and outlive
    // every composer.
    auto composer = std::make_unique<TComposer>(font.get());
    FillActorImageTable(*table, *composer, ctx.prefix, strip.get());
    benchmark::DoNotOptimize(table->data());
    state.PauseTiming();
    // Reset on each pass, so the counter gives the non-null slots of one table and not a sum over
    // the iterations.
    filled = 0;
    for (const TImagePtr& slot : *table) filled += slot != nullptr;
    table.reset();
    composer.reset();
    state.ResumeTiming();
  }
  state.counters["filled_slots"] = filled;
}

// StartUp has already drawn the level once, so the timed passes are repeats onto the same canvas
// with everything loaded.
void BM_FirstDrawLevel(benchmark::State& state, const TStartupContext& ctx) {
  TFirstFrame frame;
  if (!StartUp(ctx, frame)) {
    state.SkipWithError("the demo level did not load");
    return;
  }
  TVirtualDraw draw(*frame.canvas);
  const TViewport view(draw, kViewWidth, kViewHeight, TZoom{}, *frame.level);
  draw.SetClsColorPacked(kViewerClsColor);
  for (auto _ : state) {
    DrawLevel(draw, *frame.level, view, *frame.graphics, kModeSprites);
    benchmark::DoNotOptimize(frame.canvas->Pixels().Data());
  }
}

// The keys must match the names registered in main; an unknown or failed one yields no value,
// which Ms shows as "-".
std::vector<TFigure> Figures(const TResults& r) {
  const auto startup = r.Seconds("BM_StartupToFirstFrame");
  const auto map = r.Seconds("BM_LoadMap");
  const auto graphics = r.Seconds("BM_LoadLevelGraphics");
  const auto fill = r.Seconds("BM_FillActorImageTable");
  const auto draw = r.Seconds("BM_FirstDrawLevel");
  std::vector<TFigure> figures;
  TFigure a{"start-up to first frame, headless (A1.MNI)", Ms(startup), "< 10 ms",
            "LoadMap " + Ms(map) + " + LoadLevelGraphics " + Ms(graphics) + " + draw " + Ms(draw),
            std::nullopt};
  // Seconds against 10e-3, which is 10 ms: 0.008 meets the goal, 0.010 does not. Without a
  // measurement `met` stays empty and no verdict is printed.
  if (startup) a.met = *startup < 10e-3;
  figures.push_back(a);
  TFigure f{"FillActorImageTable alone (A1.MNI's folder)", Ms(fill), "", "-", std::nullopt};
  // With a fill of 2 ms and a start-up of 8 ms this gives "25 % of start-up".
  if (fill && startup) f.reference = Format("%.0f %% of start-up", *fill / *startup * 100);
  figures.push_back(f);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TStartupContext ctx;
  if (!ctx.game.Error().empty()) {
    std::fprintf(stderr, "bench_startup: %s\n", ctx.game.Error().c_str());
    return 1;
  }
  ctx.level = ctx.game.File("A1.MNI");
  ctx.prefix = ctx.game.Prefix();
  const auto ms = benchmark::kMillisecond;
  // Registration keeps a reference to `ctx`, so both paths are set before the benchmarks run and
  // `ctx` lives until RunAndReport returns.
  Register("BM_StartupToFirstFrame", BM_StartupToFirstFrame, ctx)->Unit(ms);
  Register("BM_LoadMap", BM_LoadMap, ctx)->Unit(ms);
  Register("BM_LoadLevelGraphics", BM_LoadLevelGraphics, ctx)->Unit(ms);
  Register("BM_FillActorImageTable", BM_FillActorImageTable, ctx)->Unit(ms);
  Register("BM_FirstDrawLevel", BM_FirstDrawLevel, ctx)->Unit(ms);
  return RunAndReport(argc, argv, "bench_startup", Figures);
}
