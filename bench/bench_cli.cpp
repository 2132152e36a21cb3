// Whole vantor-tool commands, each run as its own process: `render --whole` of a
// 128 x 256-cell level (1024 x 2048 pixels) with the parts of it measured in this process,
// and the peak memory of `render` on the demo level; and, side by side with their floors in
// the same run, `render` of one view against a C program that writes the same frame as a
// palette PNG with libpng, and `--version` against a plain C++ program printing one line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/draw_pass.h"
#include "app/view.h"
#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"
#include "platform/indexed_canvas.h"
#include "platform/parallel.h"
#include "platform/png.h"

namespace vantor::bench {
namespace {

constexpr int kWholeCols = 128;
constexpr int kWholeRows = 256;

struct TCliContext {
  TBenchGame game;
  std::string tool;
  std::string wholeLevel;  // 128 x 256 cells, every cell a tile, 300 actors
  std::string demoLevel;   // the demo's A1.MNI
  std::string demoFrame;   // its first view as palette indices and the palette, for floor_png
};

constexpr int kRounds = 15;

// The first view of A1.MNI as floor_png reads it: 640 x 480 indices, then the palette's red,
// green and blue bytes. False when it cannot be drawn or written.
bool WriteFrameForFloor(const TCliContext& ctx, const std::string& path) {
  const auto level = LoadMap(ctx.demoLevel).value;
  const auto graphics =
      level ? LoadLevelGraphics(GraphicsFolder(ctx.demoLevel), ctx.game.Objects()).value : nullptr;
  if (!graphics) return false;
  TIndexedCanvas canvas(kViewWidth, kViewHeight);
  TVirtualDraw draw(canvas);
  const TViewport view(draw, kViewWidth, kViewHeight, TZoom{}, *level);
  draw.SetClsColorPacked(kViewerClsColor);
  DrawLevel(draw, *level, view, *graphics, kModeSprites);
  if (canvas.Overflowed()) return false;
  std::vector<uint8_t> bytes = canvas.Indices();
  for (const uint32_t colour : canvas.Palette().Colours()) {
    const auto* rgba = reinterpret_cast<const uint8_t*>(&colour);
    bytes.insert(bytes.end(), rgba, rgba + 3);
  }
  return WriteWholeFile(path, bytes);
}

void BM_RenderViewBesideFloor(benchmark::State& state, const TCliContext& ctx) {
  for (auto _ : state) {
    ReportSideBySide(
        state, RunSideBySide(
                   {{ctx.tool, "render", ctx.demoLevel, ctx.game.Scratch().File("view.png")}},
                   {{FloorPath("floor_png"), ctx.demoFrame, ctx.game.Scratch().File("floor.png")}},
                   kRounds));
  }
}

void BM_VersionBesideFloor(benchmark::State& state, const TCliContext& ctx) {
  for (auto _ : state) {
    ReportSideBySide(
        state, RunSideBySide({{ctx.tool, "--version"}}, {{FloorPath("floor_hello")}}, kRounds));
  }
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& args) {
  long rss = 0;
  for (auto _ : state) {
    const TChildRun run = RunChild(args);
    if (run.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
      break;
    }
    rss = run.maxRssKiB;
  }
  state.counters["max_rss_MiB"] = static_cast<double>(rss) / 1024;
}

void BM_RenderWholeCommand(benchmark::State& state, const TCliContext& ctx) {
  RunCommand(state,
             {ctx.tool, "render", ctx.wholeLevel, ctx.game.Scratch().File("whole.png"), "--whole"});
}

void BM_RenderCommandMemory(benchmark::State& state, const TCliContext& ctx) {
  RunCommand(state, {ctx.tool, "render", ctx.demoLevel, ctx.game.Scratch().File("frame.png")});
}

// The smallest a run of the tool can be: the floor under the render's figure.
void BM_ToolVersionMemory(benchmark::State& state, const TCliContext& ctx) {
  RunCommand(state, {ctx.tool, "--version"});
}

// The parts of `render --whole` in this process: loading, drawing the whole map straight into
// palette indices on one thread, and writing those as the command writes them.
struct TWholeRender {
  std::unique_ptr<TVantorMap> level;
  std::unique_ptr<TLevelGraphics> graphics;
  std::unique_ptr<TIndexedCanvas> canvas;
};

bool LoadWhole(const TCliContext& ctx, TWholeRender& out) {
  out.level = LoadMap(ctx.wholeLevel).value;
  if (!out.level) return false;
  out.graphics = LoadLevelGraphics(GraphicsFolder(ctx.wholeLevel), ctx.game.Objects()).value;
  return out.graphics != nullptr;
}

void DrawWhole(TWholeRender& r) {
  const int w = r.level->MapWidth * kCellPixels;
  const int h = r.level->MapHeight * kCellPixels;
  if (!r.canvas) r.canvas = std::make_unique<TIndexedCanvas>(w, h);
  TVirtualDraw draw(*r.canvas);
  draw.SetClsColorPacked(kViewerClsColor);
  const TViewport view = TViewport::Cells(draw, 0, 0, r.level->MapWidth, r.level->MapHeight);
  DrawLevel(draw, *r.level, view, *r.graphics, kModeSprites);
}

void BM_WholeLoad(benchmark::State& state, const TCliContext& ctx) {
  for (auto _ : state) {
    TWholeRender r;
    if (!LoadWhole(ctx, r)) {
      state.SkipWithError("the level did not load");
      break;
    }
    benchmark::DoNotOptimize(r.graphics.get());
  }
}

void BM_WholeDraw(benchmark::State& state, const TCliContext& ctx) {
  TWholeRender r;
  if (!LoadWhole(ctx, r)) {
    state.SkipWithError("the level did not load");
    return;
  }
  for (auto _ : state) {
    DrawWhole(r);
    benchmark::DoNotOptimize(r.canvas->Indices().data());
  }
}

void BM_WholePngEncode(benchmark::State& state, const TCliContext& ctx) {
  TWholeRender r;
  if (!LoadWhole(ctx, r)) {
    state.SkipWithError("the level did not load");
    return;
  }
  DrawWhole(r);
  const std::string out = ctx.game.Scratch().File("encoded.png");
  for (auto _ : state) {
    const TIndexedCanvas& c = *r.canvas;
    if (!SaveIndexedPixels(out, c.Width(), c.Height(), c.Indices(), c.Palette(),
                           DefaultWorkThreads())) {
      state.SkipWithError("SaveIndexedPixels failed");
      break;
    }
  }
  state.counters["png_KiB"] = static_cast<double>(std::filesystem::file_size(out)) / 1024;
}

std::string MiB(std::optional<double> v) {
  return v ? Format("%.1f MiB", *v) : "-";
}

std::vector<TFigure> Figures(const TResults& r) {
  std::vector<TFigure> figures;
  figures.push_back(RatioFigure(r, "BM_RenderViewBesideFloor",
                                "render of one view / C libpng floor", 1.5, "render A1.MNI",
                                "floor_png of the same frame"));
  figures.push_back(RatioFigure(r, "BM_VersionBesideFloor", "--version / plain C++ floor", 2,
                                "vantor-tool --version", "floor_hello"));
  const auto whole = r.Seconds("BM_RenderWholeCommand");
  TFigure d{"render --whole, 128 x 256 cells (median)", Ms(whole), "< 100 ms",
            "PNG encode alone " + Ms(r.Seconds("BM_WholePngEncode")) + ", load " +
                Ms(r.Seconds("BM_WholeLoad")) + ", draw " + Ms(r.Seconds("BM_WholeDraw")),
            std::nullopt};
  if (whole) {
    d.met = *whole < 0.1;
  } else {
    d.reference += " (" + r.Error("BM_RenderWholeCommand") + ")";
  }
  figures.push_back(d);
  const auto rss = r.Counter("BM_RenderCommandMemory", "max_rss_MiB");
  TFigure e{"peak memory of render on A1.MNI", MiB(rss), "< 32 MiB",
            "vantor-tool --version " + MiB(r.Counter("BM_ToolVersionMemory", "max_rss_MiB")) +
                "; render --whole " + MiB(r.Counter("BM_RenderWholeCommand", "max_rss_MiB")),
            std::nullopt};
  if (rss) e.met = *rss < 32;
  figures.push_back(e);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TCliContext ctx;
  ctx.tool = ToolPath();
  if (ctx.game.Error().empty()) {
    ctx.wholeLevel =
        ctx.game.AddLevel("WHOLE.MNI", BuildDenseLevel(kWholeCols, 300, kWholeCols, kWholeRows));
    ctx.demoLevel = ctx.game.File("A1.MNI");
    ctx.demoFrame = ctx.game.Scratch().File("frame.indices");
    if (!WriteFrameForFloor(ctx, ctx.demoFrame)) {
      std::fprintf(stderr, "bench_cli: cannot draw A1.MNI for the floor\n");
      return 1;
    }
  }
  if (!ctx.game.Error().empty() || vantor::FileType(ctx.tool) != vantor::TFileType::File) {
    std::fprintf(stderr, "bench_cli: no game folder or no %s %s\n", ctx.tool.c_str(),
                 ctx.game.Error().c_str());
    return 1;
  }
  const auto ms = benchmark::kMillisecond;
  // Whole commands: one run per repetition, the median of several.
  for (auto* b : {Register("BM_RenderWholeCommand", BM_RenderWholeCommand, ctx),
                  Register("BM_RenderCommandMemory", BM_RenderCommandMemory, ctx),
                  Register("BM_ToolVersionMemory", BM_ToolVersionMemory, ctx)}) {
    b->Unit(ms)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
  }
  for (auto* b : {Register("BM_RenderViewBesideFloor", BM_RenderViewBesideFloor, ctx),
                  Register("BM_VersionBesideFloor", BM_VersionBesideFloor, ctx)}) {
    b->Unit(ms)->UseManualTime()->Iterations(1);
  }
  Register("BM_WholeLoad", BM_WholeLoad, ctx)->Unit(ms);
  Register("BM_WholeDraw", BM_WholeDraw, ctx)->Unit(ms);
  Register("BM_WholePngEncode", BM_WholePngEncode, ctx)->Unit(ms);
  return RunAndReport(argc, argv, "bench_cli", Figures);
}
