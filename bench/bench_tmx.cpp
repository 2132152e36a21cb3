// Tiled maps: `tmx export` of a 128 x 256-cell level (32768 cells) with its tilesets into an
// empty folder and `tmx import` of that map, each as its own process, with their parts in
// this process; and `render --whole` of the level against Tiled's tmxrasterizer of its
// export, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/tiled_run.h"
#include "app/tmx.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"
#include "formats/level_tiled.h"
#include "graphics/level_graphics.h"

namespace vantor::bench {
namespace {

constexpr int kCols = 128;
constexpr int kRows = 256;

struct TTmxContext {
  TBenchGame game;
  std::string tool;
  std::string level;  // 128 x 256 cells, every cell a tile, 300 actors
  std::string map;    // its export, made once
  std::string rasterizer;
  std::vector<std::string> tiledEnv;  // headless: Qt's offscreen platform, a home of its own
};

void RunCommand(benchmark::State& state, const std::vector<std::string>& args,
                const std::function<void()>& before = {},
                const std::vector<std::string>* env = nullptr) {
  for (auto _ : state) {
    if (before) {
      state.PauseTiming();
      before();
      state.ResumeTiming();
    }
    const TChildRun run = RunChild(args, env);
    if (run.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
      break;
    }
  }
}

// Into a folder emptied before every run, so every tileset file is written.
void BM_TmxExportCommand(benchmark::State& state, const TTmxContext& ctx) {
  const std::string folder = ctx.game.Scratch().File("fresh");
  RunCommand(state, {ctx.tool, "tmx", "export", ctx.level, folder + "/WHOLE.tmx"}, [&folder] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directory(folder, ignored);
  });
}

// Beside an export of the same game: the tileset files are kept.
void BM_TmxExportAgainCommand(benchmark::State& state, const TTmxContext& ctx) {
  RunCommand(state, {ctx.tool, "tmx", "export", ctx.level, ctx.map});
}

void BM_TmxImportCommand(benchmark::State& state, const TTmxContext& ctx) {
  RunCommand(state, {ctx.tool, "tmx", "import", ctx.map, ctx.game.Scratch().File("BACK.MNI")});
}

void BM_RenderWholeCommand(benchmark::State& state, const TTmxContext& ctx) {
  RunCommand(state, {ctx.tool, "render", ctx.level, ctx.game.Scratch().File("whole.png"), "--whole",
                     "--mode", "0"});
}

void BM_TmxRasterizer(benchmark::State& state, const TTmxContext& ctx) {
  if (ctx.rasterizer.empty()) {
    state.SkipWithError("tmxrasterizer is not installed (scripts/install-deps)");
    return;
  }
  RunCommand(state,
             {ctx.rasterizer, "--no-smoothing", ctx.map, ctx.game.Scratch().File("tiled.png")}, {},
             &ctx.tiledEnv);
}

// What the export reads: the level and its graphics. False, and the run an error, when
// either does not load.
bool LoadLevel(benchmark::State& state, const TTmxContext& ctx, TLevelFile& level,
               std::unique_ptr<TLevelGraphics>& graphics) {
  TQuietNotifier notify;
  std::string problem;
  graphics = LoadLevelGraphics(GraphicsFolder(ctx.level), ctx.game.Objects(), notify);
  if (ReadLevelFile(ctx.level, notify, level, problem) && graphics) return true;
  state.SkipWithError("the level did not load");
  return false;
}

// The parts of the export and the import, in this process.
void BM_ExportLoad(benchmark::State& state, const TTmxContext& ctx) {
  for (auto _ : state) {
    TLevelFile level;
    std::unique_ptr<TLevelGraphics> graphics;
    if (!LoadLevel(state, ctx, level, graphics)) break;
  }
}

void BM_ExportBuild(benchmark::State& state, const TTmxContext& ctx) {
  TLevelFile level;
  std::unique_ptr<TLevelGraphics> graphics;
  if (!LoadLevel(state, ctx, level, graphics)) return;
  std::string problem;
  size_t files = 0;
  for (auto _ : state) {
    TTmxExport out;
    if (!BuildTmxExport(level, *graphics, "WHOLE.tmx", out, problem)) {
      state.SkipWithError(problem.c_str());
      break;
    }
    files = out.tilesets.size() + 1;
  }
  state.counters["files"] = static_cast<double>(files);
}

void BM_ImportRead(benchmark::State& state, const TTmxContext& ctx) {
  for (auto _ : state) {
    TLevelFile level;
    std::string problem;
    if (!ReadTmxLevel(ctx.map, level, problem)) {
      state.SkipWithError(problem.c_str());
      break;
    }
    benchmark::DoNotOptimize(level.map.TileMap.data());
  }
}

std::vector<TFigure> Figures(const TResults& r) {
  std::vector<TFigure> figures;
  const auto exported = r.Seconds("BM_TmxExportCommand");
  TFigure e{"tmx export, 32768 cells, tilesets (median)", Ms(exported), "<= 50 ms",
            "again beside its tilesets " + Ms(r.Seconds("BM_TmxExportAgainCommand")) +
                "; in process: load " + Ms(r.Seconds("BM_ExportLoad")) + ", build " +
                Ms(r.Seconds("BM_ExportBuild")),
            std::nullopt};
  if (exported) e.met = *exported <= 0.05;
  figures.push_back(e);
  const auto imported = r.Seconds("BM_TmxImportCommand");
  TFigure i{"tmx import, 32768 cells (median)", Ms(imported), "<= 20 ms",
            "in process " + Ms(r.Seconds("BM_ImportRead")), std::nullopt};
  if (imported) i.met = *imported <= 0.02;
  figures.push_back(i);
  const auto render = r.Seconds("BM_RenderWholeCommand");
  const auto raster = r.Seconds("BM_TmxRasterizer");
  TFigure w{"tmxrasterizer / render --whole (medians)", "-", ">= 10x",
            "render --whole " + Ms(render) + ", tmxrasterizer " + Ms(raster), std::nullopt};
  if (render && raster && *render > 0) {
    w.value = Format("%.1fx", *raster / *render);
    w.met = *raster / *render >= 10;
  } else if (!raster) {
    w.reference += " (" + r.Error("BM_TmxRasterizer") + ")";
  }
  figures.push_back(w);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TTmxContext ctx;
  ctx.tool = ToolPath();
  if (ctx.game.Error().empty()) {
    ctx.level = ctx.game.AddLevel("WHOLE.MNI", BuildDenseLevel(kCols, 300, kCols, kRows));
    ctx.map = ctx.game.Scratch().File("kept/WHOLE.tmx");
    std::filesystem::create_directory(ctx.game.Scratch().File("kept"));
  }
  // Headless, as the tests run Tiled's tools.
  ctx.tiledEnv = vantor::fixtures::TTiledRunner(ctx.game.Scratch().File("tiled")).Environment();
  ctx.rasterizer = vantor::fixtures::FindProgram("tmxrasterizer");
  if (!ctx.game.Error().empty() || vantor::FileType(ctx.tool) != vantor::TFileType::File ||
      RunChild({ctx.tool, "tmx", "export", ctx.level, ctx.map}).status != 0) {
    std::fprintf(stderr, "bench_tmx: no game folder, no %s, or no export %s\n", ctx.tool.c_str(),
                 ctx.game.Error().c_str());
    return 1;
  }
  const auto ms = benchmark::kMillisecond;
  // Whole commands: one run per repetition, the median of several.
  for (auto* b : {Register("BM_TmxExportCommand", BM_TmxExportCommand, ctx),
                  Register("BM_TmxExportAgainCommand", BM_TmxExportAgainCommand, ctx),
                  Register("BM_TmxImportCommand", BM_TmxImportCommand, ctx),
                  Register("BM_RenderWholeCommand", BM_RenderWholeCommand, ctx),
                  Register("BM_TmxRasterizer", BM_TmxRasterizer, ctx)}) {
    b->Unit(ms)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
  }
  Register("BM_ExportLoad", BM_ExportLoad, ctx)->Unit(ms);
  Register("BM_ExportBuild", BM_ExportBuild, ctx)->Unit(ms);
  Register("BM_ImportRead", BM_ImportRead, ctx)->Unit(ms);
  return RunAndReport(argc, argv, "bench_tmx", Figures);
}
