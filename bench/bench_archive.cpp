// Extraction of a 64 MiB archive (a few large entries and many small ones) into a folder,
// against cp of the same archive file in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "formats/archive.h"
#include "formats/writers.h"
#include "platform/stream.h"

namespace vantor::bench {
namespace {

constexpr int kLargeEntries = 4;
constexpr int64_t kLargeBytes = int64_t{15} << 20;  // 60 MiB together
constexpr int kSmallEntries = 1024;
constexpr int64_t kSmallBytes = 4096;  // 4 MiB together

struct TArchiveContext {
  TScratch scratch{"archive"};
  std::string archive;
  int64_t size = 0;
  int entries = 0;
};

// Any bytes will do; these are not all alike so that nothing could shortcut them.
std::vector<uint8_t> Filler(int64_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  uint32_t r = seed * 2654435761u + 1;
  for (uint8_t& b : bytes) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    b = static_cast<uint8_t>(r);
  }
  return bytes;
}

bool WriteBenchArchive(TArchiveContext& ctx) {
  std::vector<TArchiveFile> files;
  for (int i = 0; i < kLargeEntries; ++i) {
    files.push_back({"LARGE" + std::to_string(i) + ".DAT", Filler(kLargeBytes, 100 + i)});
  }
  for (int i = 0; i < kSmallEntries; ++i) {
    files.push_back({"S" + std::to_string(i) + ".MNI", Filler(kSmallBytes, 1000 + i)});
  }
  ctx.entries = static_cast<int>(files.size());
  const std::vector<uint8_t> bytes = WriteArchive(files, ctx.entries);
  ctx.size = static_cast<int64_t>(bytes.size());
  ctx.archive = ctx.scratch.File("BIG.VOL");
  return WriteWholeFile(ctx.archive, bytes);
}

// An empty output folder for the next round.
bool FreshFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return std::filesystem::create_directory(folder, ignored);
}

void BM_ExtractEntries(benchmark::State& state, const TArchiveContext& ctx) {
  const std::string out = ctx.scratch.File("out");
  int written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!FreshFolder(out)) {
      state.SkipWithError("cannot make the output folder");
      break;
    }
    state.ResumeTiming();
    TStreamPtr archive = OpenRead(ctx.archive);
    if (!archive) {
      state.SkipWithError("cannot open the archive");
      break;
    }
    const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
    written = ExtractEntries(*archive, entries, out).written;
  }
  if (written != ctx.entries) state.SkipWithError("not every entry was written");
  state.SetBytesProcessed(state.iterations() * ctx.size);
  state.counters["files"] = written;
}

void BM_CopyWithCp(benchmark::State& state, const TArchiveContext& ctx) {
  const std::string out = ctx.scratch.File("out");
  for (auto _ : state) {
    state.PauseTiming();
    if (!FreshFolder(out)) {
      state.SkipWithError("cannot make the output folder");
      break;
    }
    state.ResumeTiming();
    if (RunChild({"/bin/cp", ctx.archive, out + "/BIG.VOL"}).status != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * ctx.size);
}

std::vector<TFigure> Figures(const TResults& r, const TArchiveContext& ctx) {
  const auto extract = r.Seconds("BM_ExtractEntries");
  const auto cp = r.Seconds("BM_CopyWithCp");
  const double mb = static_cast<double>(ctx.size) / 1e6;
  auto rate = [mb](std::optional<double> s) { return s ? Format("%.0f MB/s", mb / *s) : "-"; };
  TFigure f{"extraction of a 64 MiB archive (" + std::to_string(ctx.entries) + " entries)",
            rate(extract), ">= 0.5 x cp", "cp of the archive " + rate(cp), std::nullopt};
  if (extract && cp) {
    f.met = mb / *extract >= 0.5 * (mb / *cp);
    f.reference += Format(" (extraction at %.2f x cp)", *cp / *extract);
  } else {
    f.reference += " (" + r.Error("BM_ExtractEntries") + ")";
  }
  return {f};
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TArchiveContext ctx;
  if (!ctx.scratch.Ok() || !WriteBenchArchive(ctx)) {
    std::fprintf(stderr, "bench_archive: cannot write the benchmark archive\n");
    return 1;
  }
  Register("BM_ExtractEntries", BM_ExtractEntries, ctx)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  Register("BM_CopyWithCp", BM_CopyWithCp, ctx)->Unit(benchmark::kMillisecond)->UseRealTime();
  return RunAndReport(argc, argv, "bench_archive",
                      [&ctx](const TResults& r) { return Figures(r, ctx); });
}
