// Tiled maps: `tmx export` of a 128 x 256-cell level (32768 cells) with its tilesets into an
// empty folder and `tmx import` of that map, each as its own process, with their parts in
// this process; side by side in the same run, `render --whole` of the level against Tiled's
// tmxrasterizer of its export, and `tmx export` beside its tilesets and `tmx import` against
// `tiled --export-map` of that map; and the peak memory of `tmx import` on the largest map
// export writes (every cell and the most actors a level holds) and on hostile maps of 64 MiB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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
  std::string level;    // 128 x 256 cells, every cell a tile, 300 actors
  std::string map;      // its export, made once
  std::string fullMap;  // the export of a level with every cell and 21845 actors
  std::string rasterizer;
  std::string tiled;
  std::vector<std::string> tiledEnv;  // headless: Qt's offscreen platform, a home of its own
};

constexpr int kRounds = 9;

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

// Side by side with Tiled's own tools, on the same map.
void BM_RenderWholeBesideRasterizer(benchmark::State& state, const TTmxContext& ctx) {
  if (ctx.rasterizer.empty()) {
    state.SkipWithError("tmxrasterizer is not installed (scripts/install-deps)");
    return;
  }
  for (auto _ : state) {
    ReportSideBySide(
        state, RunSideBySide({{ctx.tool, "render", ctx.level, ctx.game.Scratch().File("whole.png"),
                               "--whole", "--mode", "0"}},
                             {{ctx.rasterizer, "--no-smoothing", ctx.map,
                               ctx.game.Scratch().File("tiled.png")},
                              &ctx.tiledEnv},
                             kRounds));
  }
}

// `ours` against `tiled --export-map` of the exported map into a map file of its own.
void RunBesideTiledExport(benchmark::State& state, const TTmxContext& ctx, const TCommand& ours) {
  if (ctx.tiled.empty()) {
    state.SkipWithError("tiled is not installed (scripts/install-deps)");
    return;
  }
  for (auto _ : state) {
    ReportSideBySide(state, RunSideBySide(ours,
                                          {{ctx.tiled, "--export-map", ctx.map,
                                            ctx.game.Scratch().File("tiled-export.tmx")},
                                           &ctx.tiledEnv},
                                          kRounds));
  }
}

void BM_TmxExportKeptBesideTiled(benchmark::State& state, const TTmxContext& ctx) {
  RunBesideTiledExport(state, ctx, {{ctx.tool, "tmx", "export", ctx.level, ctx.map}});
}

void BM_TmxImportBesideTiled(benchmark::State& state, const TTmxContext& ctx) {
  RunBesideTiledExport(state, ctx,
                       {{ctx.tool, "tmx", "import", ctx.map, ctx.game.Scratch().File("BACK.MNI")}});
}

// What the export reads: the level and its graphics. False, and the run an error, when
// either does not load.
bool LoadLevel(benchmark::State& state, const TTmxContext& ctx, TLevelFile& level,
               std::unique_ptr<TLevelGraphics>& graphics) {
  std::string problem;
  TLoadIssues issues;
  graphics = LoadLevelGraphics(GraphicsFolder(ctx.level), ctx.game.Objects()).value;
  if (ReadLevelFile(ctx.level, level, issues, problem) && graphics) return true;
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

// ---- peak memory -----------------------------------------------------------------------

// The child's peak resident set and its input's size; `refused` when the import is meant
// to refuse the map (exit status 1).
void RunImportMemory(benchmark::State& state, const std::string& tool, const std::string& map,
                     const std::string& out, bool refused) {
  std::error_code ignored;
  const auto size = static_cast<double>(std::filesystem::file_size(map, ignored));
  long rss = 0;
  for (auto _ : state) {
    const TChildRun run = RunChild({tool, "tmx", "import", map, out});
    if (run.status != (refused ? 1 : 0)) {
      state.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
      break;
    }
    rss = run.maxRssKiB;
  }
  state.counters["peak_MiB"] = static_cast<double>(rss) / 1024;
  state.counters["input_MiB"] = size / (1 << 20);
}

void BM_TmxImportLargestMemory(benchmark::State& state, const TTmxContext& ctx) {
  RunImportMemory(state, ctx.tool, ctx.fullMap, ctx.game.Scratch().File("FULL.MNI"), false);
}

// The floor under every figure of memory: the smallest a run of the tool can be.
void BM_ToolVersionMemory(benchmark::State& state, const TTmxContext& ctx) {
  long rss = 0;
  for (auto _ : state) rss = RunChild({ctx.tool, "--version"}).maxRssKiB;
  state.counters["peak_MiB"] = static_cast<double>(rss) / 1024;
}

// Hostile maps just within the 64 MiB the import reads: what the XML and JSON libraries
// would build of them takes from 4 to 80 times their size.
struct THostileMap {
  const char* name;
  std::string head, item, tail;  // the text: head, items up to 64 MiB, tail
};
const std::vector<THostileMap>& HostileMaps() {
  static const std::vector<THostileMap> maps = {
      {"unclosed-lists", "{\"layers\":", "[", ""},
      {"empty-objects", "{\"type\":\"map\",\"layers\":[", "{},", "{}]}"},
      {"empty-strings", "{\"type\":\"map\",\"properties\":[", "\"\",", "\"\"]}"},
      {"empty-elements", "<map>", "<a/>", "</map>"},
      {"attributes", "<map", " a=\"\"", "/>"},
      {"elements-and-text", "<map>", "<a/>x", "</map>"},
  };
  return maps;
}

// Writes the hostile map of that name beside the game, as large as the import reads.
std::string WriteHostileMap(const TTmxContext& ctx, const THostileMap& m) {
  const std::string path =
      ctx.game.Scratch().File(std::string(m.name) + (m.head[0] == '<' ? ".tmx" : ".json"));
  std::ofstream out(path, std::ios::binary);
  out << m.head;
  const int64_t room = kTiledMaxFileBytes - static_cast<int64_t>(m.head.size() + m.tail.size());
  std::string block;
  while (block.size() + m.item.size() <= (size_t{1} << 20)) block += m.item;
  const int64_t items = room / static_cast<int64_t>(m.item.size());
  const int64_t perBlock = static_cast<int64_t>(block.size() / m.item.size());
  for (int64_t done = 0; done < items;) {
    const int64_t n = std::min(perBlock, items - done);
    out.write(block.data(), static_cast<std::streamsize>(n * static_cast<int64_t>(m.item.size())));
    done += n;
  }
  out << m.tail;
  return out ? path : std::string();
}

void BM_TmxImportHostileMemory(benchmark::State& state, const TTmxContext& ctx) {
  const THostileMap& m = HostileMaps().at(static_cast<size_t>(state.range(0)));
  state.SetLabel(m.name);
  const std::string path = WriteHostileMap(ctx, m);
  if (path.empty()) {
    state.SkipWithError("cannot write the hostile map");
    for (auto _ : state) {
    }
    return;
  }
  RunImportMemory(state, ctx.tool, path, ctx.game.Scratch().File("HOSTILE.MNI"), true);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

std::string MiBText(std::optional<double> v) {
  return v ? Format("%.1f MiB", *v) : "-";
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
  figures.push_back(RatioFigure(r, "BM_RenderWholeBesideRasterizer",
                                "render --whole / tmxrasterizer", 0.035, "render --whole",
                                "tmxrasterizer of its export"));
  figures.push_back(RatioFigure(r, "BM_TmxExportKeptBesideTiled",
                                "tmx export beside its tilesets / tiled", 0.12, "tmx export",
                                "tiled --export-map"));
  figures.push_back(RatioFigure(r, "BM_TmxImportBesideTiled", "tmx import / tiled", 0.08,
                                "tmx import", "tiled --export-map"));

  // Peak memory against the input's size.
  const auto floor = r.Counter("BM_ToolVersionMemory", "peak_MiB");
  auto memory = [&](const std::string& what, const std::string& key, std::string reference) {
    const auto peak = r.Counter(key, "peak_MiB");
    const auto input = r.Counter(key, "input_MiB");
    TFigure f{what, MiBText(peak), "< 512 MiB, < 24x", std::move(reference), std::nullopt};
    if (peak && input && *input > 0) {
      f.value += Format(" (%.1fx", *peak / *input) + " of " + MiBText(input) + ")";
      f.met = *peak < 512 && *peak < 24 * *input;
    } else {
      f.reference += " (" + r.Error(key) + ")";
    }
    return f;
  };
  figures.push_back(memory("peak memory of tmx import, largest export", "BM_TmxImportLargestMemory",
                           "32768 cells, 21845 actors; vantor-tool --version " + MiBText(floor)));
  // The hostile shapes: the figure is the worst of them, the reference every one.
  std::string worstKey;
  std::string each;
  double worst = -1;
  for (size_t k = 0; k < HostileMaps().size(); ++k) {
    const std::string key = "BM_TmxImportHostileMemory/" + std::to_string(k);
    const auto peak = r.Counter(key, "peak_MiB");
    each += std::string(each.empty() ? "" : ", ") + HostileMaps()[k].name + " " + MiBText(peak);
    if (peak && *peak > worst) {
      worst = *peak;
      worstKey = key;
    }
  }
  figures.push_back(memory("peak memory of tmx import, 64 MiB hostile",
                           worstKey.empty() ? "BM_TmxImportHostileMemory/0" : worstKey,
                           "the worst of: " + each));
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
  ctx.tiled = vantor::fixtures::FindProgram("tiled");
  std::string fullLevel;
  if (ctx.game.Error().empty()) {
    // The most actors a level holds: its actor list of 3 words an actor fills 65535 words.
    fullLevel = ctx.game.AddLevel("FULL.MNI", BuildDenseLevel(kCols, 21845, kCols, kRows));
    std::filesystem::create_directory(ctx.game.Scratch().File("full"));
    ctx.fullMap = ctx.game.Scratch().File("full/FULL.tmx");
  }
  if (!ctx.game.Error().empty() || vantor::FileType(ctx.tool) != vantor::TFileType::File ||
      RunChild({ctx.tool, "tmx", "export", ctx.level, ctx.map}).status != 0 ||
      RunChild({ctx.tool, "tmx", "export", fullLevel, ctx.fullMap}).status != 0) {
    std::fprintf(stderr, "bench_tmx: no game folder, no %s, or no export %s\n", ctx.tool.c_str(),
                 ctx.game.Error().c_str());
    return 1;
  }
  const auto ms = benchmark::kMillisecond;
  // Whole commands: one run per repetition, the median of several.
  for (auto* b : {
           Register("BM_TmxExportCommand", BM_TmxExportCommand, ctx),
           Register("BM_TmxExportAgainCommand", BM_TmxExportAgainCommand, ctx),
           Register("BM_TmxImportCommand", BM_TmxImportCommand, ctx),
       }) {
    b->Unit(ms)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
  }
  for (auto* b : {Register("BM_RenderWholeBesideRasterizer", BM_RenderWholeBesideRasterizer, ctx),
                  Register("BM_TmxExportKeptBesideTiled", BM_TmxExportKeptBesideTiled, ctx),
                  Register("BM_TmxImportBesideTiled", BM_TmxImportBesideTiled, ctx)}) {
    b->Unit(ms)->UseManualTime()->Iterations(1);
  }
  // Peak memory: one run each.
  for (auto* b : {Register("BM_TmxImportLargestMemory", BM_TmxImportLargestMemory, ctx),
                  Register("BM_ToolVersionMemory", BM_ToolVersionMemory, ctx)}) {
    b->Unit(ms)->UseRealTime()->Iterations(1);
  }
  Register("BM_TmxImportHostileMemory", BM_TmxImportHostileMemory, ctx)
      ->DenseRange(0, static_cast<int64_t>(HostileMaps().size()) - 1)
      ->Unit(ms)
      ->UseRealTime()
      ->Iterations(1);
  Register("BM_ExportLoad", BM_ExportLoad, ctx)->Unit(ms);
  Register("BM_ExportBuild", BM_ExportBuild, ctx)->Unit(ms);
  Register("BM_ImportRead", BM_ImportRead, ctx)->Unit(ms);
  return RunAndReport(argc, argv, "bench_tmx", Figures);
}
