// The game folder as one file system: `vantor-tool archive put` of one level into a 64 MiB
// archive against cp of that archive, and `vantor-tool render` of a level inside an archive
// against the same level loose, each a whole run of the tool.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_support.h"
#include "formats/archive_edit.h"

namespace vantor::bench {
namespace {

struct TFolderContext {
  TBenchGame game;
  std::string tool;
  std::string bigArchive;  // 64 MiB: the demo's levels first, then four entries of 16 MiB
  std::string levels[2];   // two different levels both named A1.MNI, put in turn
  std::string packed;      // GAME.STN of every game file of the demo, alone in its folder
  mutable int turn = 0;    // which of `levels` the next put takes
};

// The written data of earlier rounds on the disk, so that no round pays for another's
// writeback.
void SyncScratch(const TFolderContext& ctx) {
  const int fd = ::open(ctx.game.Scratch().Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

bool Prepare(TFolderContext& ctx) {
  const TScratch& scratch = ctx.game.Scratch();
  std::error_code ignored;
  for (const char* folder : {"fill", "put0", "put1", "packed", "out"}) {
    std::filesystem::create_directories(scratch.File(folder), ignored);
  }
  std::vector<std::string> big = {ctx.game.File("A1.MNI"), ctx.game.File("A2.MNI"),
                                  ctx.game.File("A3.MNI")};
  for (int k = 0; k < 4; ++k) {
    const std::string part = scratch.File("fill/PART" + std::to_string(k) + ".DAT");
    if (!WriteWholeFile(part, Filler(int64_t{16} << 20, 7 + k))) return false;
    big.push_back(part);
  }
  ctx.bigArchive = scratch.File("BIG.STN");
  if (CreateArchiveFromFiles(ctx.bigArchive, big)) return false;
  // The first entry changes, so that every byte after it moves.
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ctx.game.File(k == 0 ? "A2.MNI" : "A3.MNI"), bytes)) return false;
    ctx.levels[k] = scratch.File("put" + std::to_string(k) + "/A1.MNI");
    if (!WriteWholeFile(ctx.levels[k], bytes)) return false;
  }
  std::vector<std::string> files;
  for (const std::string& name : FolderFileNames(ctx.game.File(""))) {
    if (UpperCase(ExtractExt(name)) == "MNI") files.push_back(ctx.game.File(name));
  }
  ctx.packed = scratch.File("packed/GAME.STN");
  return !CreateArchiveFromFiles(ctx.packed, files);
}

void RunTimed(benchmark::State& state, const TFolderContext& ctx,
              const std::vector<std::string>& args) {
  for (auto _ : state) {
    state.PauseTiming();
    SyncScratch(ctx);
    state.ResumeTiming();
    const TChildRun run = RunChild(args);
    if (run.status != 0) {
      state.SkipWithError(("exit status " + std::to_string(run.status)).c_str());
      break;
    }
  }
}

void BM_ArchivePut(benchmark::State& state, const TFolderContext& ctx) {
  for (auto _ : state) {
    state.PauseTiming();
    SyncScratch(ctx);
    const std::string& level = ctx.levels[ctx.turn++ % 2];
    state.ResumeTiming();
    if (RunChild({ctx.tool, "archive", "put", ctx.bigArchive, level}).status != 0) {
      state.SkipWithError("archive put failed");
      break;
    }
  }
}

void BM_CopyWithCp(benchmark::State& state, const TFolderContext& ctx) {
  RunTimed(state, ctx, {"/bin/cp", ctx.bigArchive, ctx.game.Scratch().File("out/BIG.STN")});
}

// cp followed by a flush of the copy to the disk, as the replacement flushes the new archive
// before it takes the old one's name.
void BM_CopyWithCpAndSync(benchmark::State& state, const TFolderContext& ctx) {
  const std::string copy = ctx.game.Scratch().File("out/BIG.STN");
  RunTimed(state, ctx, {"/bin/sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", ctx.bigArchive, copy});
}

void BM_RenderLoose(benchmark::State& state, const TFolderContext& ctx) {
  RunTimed(state, ctx,
           {ctx.tool, "render", ctx.game.File("A1.MNI"), ctx.game.Scratch().File("out/loose.png")});
}

void BM_RenderInArchive(benchmark::State& state, const TFolderContext& ctx) {
  RunTimed(state, ctx,
           {ctx.tool, "render", ctx.packed + "/A1.MNI", ctx.game.Scratch().File("out/packed.png")});
}

std::vector<TFigure> Figures(const TResults& r) {
  std::vector<TFigure> figures;
  const auto put = r.Seconds("BM_ArchivePut");
  const auto cp = r.Seconds("BM_CopyWithCp");
  const auto cpSync = r.Seconds("BM_CopyWithCpAndSync");
  TFigure p{"archive put, one level into 64 MiB (median)", Ms(put), "<= 2 x cp",
            "cp " + Ms(cp) + ", cp and a flush to the disk " + Ms(cpSync), std::nullopt};
  if (put && cp) {
    p.met = *put <= 2 * *cp;
    p.reference += Format(" (put at %.2f x cp", *put / *cp);
    if (cpSync) p.reference += Format(", %.2f x cp and flush", *put / *cpSync);
    p.reference += ")";
  } else {
    p.reference += " (" + r.Error("BM_ArchivePut") + ")";
  }
  figures.push_back(p);
  const auto loose = r.Seconds("BM_RenderLoose");
  const auto packed = r.Seconds("BM_RenderInArchive");
  TFigure d{"render of A1.MNI inside GAME.STN (median)", Ms(packed), "<= 1.2 x loose",
            "the level loose " + Ms(loose), std::nullopt};
  if (loose && packed) {
    d.met = *packed <= 1.2 * *loose;
    d.reference += Format(" (%.2f x loose)", *packed / *loose);
  } else {
    d.reference += " (" + r.Error("BM_RenderInArchive") + ")";
  }
  figures.push_back(d);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TFolderContext ctx;
  ctx.tool = ToolPath();
  if (!ctx.game.Error().empty() || vantor::FileType(ctx.tool) != vantor::TFileType::File ||
      !Prepare(ctx)) {
    std::fprintf(stderr, "bench_game_folder: no game folder, archives or %s %s\n", ctx.tool.c_str(),
                 ctx.game.Error().c_str());
    return 1;
  }
  const auto ms = benchmark::kMillisecond;
  // Whole runs of a program: one per repetition, the median of several.
  for (auto* b : {Register("BM_ArchivePut", BM_ArchivePut, ctx),
                  Register("BM_CopyWithCp", BM_CopyWithCp, ctx),
                  Register("BM_CopyWithCpAndSync", BM_CopyWithCpAndSync, ctx),
                  Register("BM_RenderLoose", BM_RenderLoose, ctx),
                  Register("BM_RenderInArchive", BM_RenderInArchive, ctx)}) {
    b->Unit(ms)->UseRealTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
  }
  return RunAndReport(argc, argv, "bench_game_folder", Figures);
}
