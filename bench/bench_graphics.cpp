// Graphics as pictures: `graphics export` of every graphics file of a full game folder (the
// demo game's tiles, masked tiles, font, actor and player frames, with 24 backdrops drawn
// from its tiles) into an
// empty folder and beside an earlier export, and `graphics import` of the pictures back, each
// as its own process, against `render --whole` of one level of 128 x 256 cells measured in the
// same run; and the conversion alone in this process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "bench_game.h"
#include "bench_support.h"
#include "codec/graphics_pictures.h"
#include "platform/png.h"

namespace vantor::bench {
namespace {

constexpr int kBackdrops = 24;

struct TGraphicsContext {
  TBenchGame game;
  std::string tool;
  std::string level;     // 128 x 256 cells, every cell a tile, 300 actors
  std::string pictures;  // an export of the game, made once
};

void RunCommand(benchmark::State& state, const std::vector<std::string>& args,
                const std::function<void()>& before = {}) {
  for (auto _ : state) {
    if (before) {
      state.PauseTiming();
      before();
      state.ResumeTiming();
    }
    const TChildRun run = RunChild(args);
    if (run.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
      break;
    }
  }
}

// Into a folder emptied before every run, so every picture is written.
void BM_GraphicsExportCommand(benchmark::State& state, const TGraphicsContext& ctx) {
  const std::string folder = ctx.game.Scratch().File("fresh");
  RunCommand(state, {ctx.tool, "graphics", "export", ctx.game.Prefix(), folder}, [&folder] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

// Beside an export of the same game: every picture is kept.
void BM_GraphicsExportAgainCommand(benchmark::State& state, const TGraphicsContext& ctx) {
  RunCommand(state, {ctx.tool, "graphics", "export", ctx.game.Prefix(), ctx.pictures});
}

// Every picture read and converted back; the game's files hold those bytes, so none is written.
void BM_GraphicsImportCommand(benchmark::State& state, const TGraphicsContext& ctx) {
  RunCommand(state, {ctx.tool, "graphics", "import", ctx.pictures, ctx.game.Prefix()});
}

void BM_RenderWholeCommand(benchmark::State& state, const TGraphicsContext& ctx) {
  RunCommand(state, {ctx.tool, "render", ctx.level, ctx.game.Scratch().File("whole.png"), "--whole",
                     "--mode", "0"});
}

// The game's graphics files as export reads them.
TGraphicsSource Source(const TGraphicsContext& ctx) {
  TGraphicsSource source;
  std::string problem;
  const auto game = OpenGameFiles(ctx.game.Prefix(), problem);
  if (!game) return source;
  for (const std::string& name : game->Names()) {
    TGameFile file{name, {}};
    if (!game->Read(game->Resolve(name), kMaxGameFileBytes, file.bytes, problem)) continue;
    if (const auto sheet = SheetOfFile(name, static_cast<int64_t>(file.bytes.size()))) {
      source.sheets.emplace_back(*sheet, std::move(file));
    }
  }
  for (const TActorSetKind& kind : kActorSets) {
    TActorSetFiles set{
        {std::string(kind.info), {}}, {std::string(kind.graphics), {}}, std::string(kind.folder)};
    if (game->Read(game->Resolve(set.info.name), kMaxGameFileBytes, set.info.bytes, problem) &&
        game->Read(game->Resolve(set.graphics.name), kMaxGameFileBytes, set.graphics.bytes,
                   problem)) {
      source.actorSets.push_back(std::move(set));
    }
  }
  return source;
}

void BM_ExportConvert(benchmark::State& state, const TGraphicsContext& ctx) {
  const TGraphicsSource source = Source(ctx);
  size_t files = 0;
  for (auto _ : state) {
    const TGraphicsExport out = ExportGraphics(source);
    files = out.files.size();
    benchmark::DoNotOptimize(out.files.data());
  }
  state.counters["files"] = static_cast<double>(files);
}

std::vector<TFigure> Figures(const TResults& r) {
  std::vector<TFigure> figures;
  const auto render = r.Seconds("BM_RenderWholeCommand");
  const std::string reference = "render --whole of one level " + Ms(render);
  auto ratio = [&](const std::string& what, const std::string& key, const std::string& extra) {
    const auto seconds = r.Seconds(key);
    TFigure f{what, Ms(seconds), "<= 2x render", reference + extra, std::nullopt};
    if (seconds && render && *render > 0) {
      f.value += Format(" (%.2fx)", *seconds / *render);
      f.met = *seconds <= 2 * *render;
    }
    figures.push_back(f);
  };
  const auto files = r.Counter("BM_ExportConvert", "files");
  ratio("graphics export, full game (median)", "BM_GraphicsExportCommand",
        "; " + (files ? Format("%.0f", *files) : std::string("-")) + " files; again beside it " +
            Ms(r.Seconds("BM_GraphicsExportAgainCommand")) + "; conversion in process " +
            Ms(r.Seconds("BM_ExportConvert")));
  ratio("graphics import, full game (median)", "BM_GraphicsImportCommand", "");
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TGraphicsContext ctx;
  ctx.tool = ToolPath();
  if (ctx.game.Error().empty()) {
    ctx.level = ctx.game.AddLevel("WHOLE.MNI", BuildDenseLevel(128, 300, 128, 256));
    // A full game's backdrops: 720 cells of 32 bytes each, pictures made of the tiles' cells.
    std::vector<uint8_t> tiles;
    vantor::ReadWholeFile(ctx.game.File("TILES.MNI"), tiles);
    for (int i = 0; i < kBackdrops && tiles.size() >= 2000 * 32; ++i) {
      std::vector<uint8_t> bytes;
      for (int k = 0; k < 720; ++k) {
        const size_t cell = static_cast<size_t>((k * 7 + i * 131) % 2000) * 32;
        bytes.insert(bytes.end(), tiles.begin() + static_cast<long>(cell),
                     tiles.begin() + static_cast<long>(cell + 32));
      }
      ctx.game.AddLevel("BD" + std::to_string(i) + ".MNI", bytes);
    }
    ctx.pictures = ctx.game.Scratch().File("kept");
  }
  if (!ctx.game.Error().empty() || vantor::FileType(ctx.tool) != vantor::TFileType::File ||
      RunChild({ctx.tool, "graphics", "export", ctx.game.Prefix(), ctx.pictures}).status != 0) {
    std::fprintf(stderr, "bench_graphics: no game folder, no %s, or no export %s\n",
                 ctx.tool.c_str(), ctx.game.Error().c_str());
    return 1;
  }
  const auto ms = benchmark::kMillisecond;
  for (auto* b : {Register("BM_GraphicsExportCommand", BM_GraphicsExportCommand, ctx),
                  Register("BM_GraphicsExportAgainCommand", BM_GraphicsExportAgainCommand, ctx),
                  Register("BM_GraphicsImportCommand", BM_GraphicsImportCommand, ctx),
                  Register("BM_RenderWholeCommand", BM_RenderWholeCommand, ctx)}) {
    b->Unit(ms)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
  }
  Register("BM_ExportConvert", BM_ExportConvert, ctx)->Unit(ms);
  return RunAndReport(argc, argv, "bench_graphics", Figures);
}
