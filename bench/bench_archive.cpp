// Extraction of a 64 MiB archive (a few large entries and many small ones) into a folder,
// against cp of the same archive file in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "formats/archive.h"
#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor::bench {
namespace {

// Archives of 64 MiB: four entries of 15 MiB and many small ones.
struct TShape {
  int largeEntries;
  int64_t largeBytes;
  int smallEntries;
  int64_t smallBytes;
};
// Both shapes hold 60 MiB of large entries plus 4 MiB of small ones (256 x 16 KiB or 1024 x 4
// KiB), so they differ only in how many files share those bytes. The index here is the benchmark
// argument and the index into TArchiveContext::archives.
constexpr TShape kShapes[] = {
    {4, int64_t{15} << 20, 256, int64_t{16} << 10},
    {4, int64_t{15} << 20, 1024, int64_t{4} << 10},
};

struct TArchive {
  std::string path;
  // In bytes, of the whole archive as built rather than the sum of its entries.
  int64_t size = 0;
  // In archive order. Their count is what extraction has to reach, and BM_CreateFilesOnly makes
  // empty files under the same names.
  std::vector<std::string> names;
  std::string label;  // for example "4 x 15 MiB + 256 x 16 KiB"
};

struct TArchiveContext {
  TScratch scratch{"archive"};
  std::vector<TArchive> archives;  // one per shape
};

bool WriteBenchArchive(TArchiveContext& ctx, const TShape& shape, int index) {
  std::vector<TArchiveFile> files;
  files.reserve(static_cast<size_t>(shape.largeEntries) + static_cast<size_t>(shape.smallEntries));
  for (int i = 0; i < shape.largeEntries; ++i) {
    files.push_back({std::string("LARGE").append(std::to_string(i)).append(".DAT"),
                     Filler(shape.largeBytes, 100 + i)});
  }
  for (int i = 0; i < shape.smallEntries; ++i) {
    files.push_back({std::string("S").append(std::to_string(i)).append(".MNI"),
                     Filler(shape.smallBytes, 1000 + i)});
  }
  TArchive a;
  for (const TArchiveFile& f : files) a.names.push_back(f.name);
  const std::vector<uint8_t> bytes = WriteArchive(files, static_cast<int>(files.size()));
  a.size = static_cast<int64_t>(bytes.size());
  a.path = ctx.scratch.File("BIG" + std::to_string(index) + ".VOL");
  a.label = std::to_string(shape.largeEntries) + " x " + std::to_string(shape.largeBytes >> 20) +
            " MiB + " + std::to_string(shape.smallEntries) + " x " +
            std::to_string(shape.smallBytes >> 10) + " KiB";
  ctx.archives.push_back(a);
  return WriteWholeFile(a.path, bytes);
}

// An empty output folder for the next round, with the written data of the last one on disk
// so that no round pays for another's writeback.
bool FreshFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  // A folder that survived the removal makes create_directory return false, so the ignored removal
  // error still shows up here. A missing folder, as before the first round, is no error to
  // remove_all.
  if (!std::filesystem::create_directory(folder, ignored)) return false;
  // syncfs flushes the whole file system that holds this descriptor, so the folder serves only as
  // a handle to it. If it can't be opened, the round runs without the flush.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  return true;
}

// Argument: the shape.
void BM_ExtractEntries(benchmark::State& state, const TArchiveContext& ctx) {
  const TArchive& a = ctx.archives[static_cast<size_t>(state.range(0))];
  const std::string out = ctx.scratch.File("out");
  int written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!FreshFolder(out)) {
      state.SkipWithError("cannot make the output folder");
      // SkipWithError doesn't leave the loop by itself, hence the break.
      break;
    }
    state.ResumeTiming();
    // Opening the archive and reading its directory count towards the extraction time.
    TStreamPtr archive = OpenRead(a.path);
    if (!archive) {
      state.SkipWithError("cannot open the archive");
      break;
    }
    const std::vector<TVantorFileEntry> entries = ReadArchiveDirectory(*archive);
    written = ExtractEntries(*archive, entries, out).written;
  }
  if (written != static_cast<int>(a.names.size())) {
    state.SkipWithError("not every entry was written");
  }
  // The rate is taken over the archive's size, as in BM_CopyWithCp, so that the two compare
  // directly.
  state.SetBytesProcessed(state.iterations() * a.size);
  state.counters["files"] = written;
}

void BM_CopyWithCp(benchmark::State& state, const TArchiveContext& ctx) {
  const TArchive& a = ctx.archives[static_cast<size_t>(state.range(0))];
  const std::string out = ctx.scratch.File("out");
  for (auto _ : state) {
    state.PauseTiming();
    if (!FreshFolder(out)) {
      state.SkipWithError("cannot make the output folder");
      break;
    }
    state.ResumeTiming();
    // The measured time includes starting the cp process and waiting for it.
    if (RunChild({"/bin/cp", a.path, out + "/BIG.VOL"}).status != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * a.size);
}

// The floor under extraction: making the empty files, nothing written into them, each
// through a temporary file flushed to the disk and renamed as extraction does.
void BM_CreateFilesOnly(benchmark::State& state, const TArchiveContext& ctx) {
  const TArchive& a = ctx.archives[static_cast<size_t>(state.range(0))];
  const std::string out = ctx.scratch.File("out");
  for (auto _ : state) {
    state.PauseTiming();
    if (!FreshFolder(out)) {
      state.SkipWithError("cannot make the output folder");
      break;
    }
    state.ResumeTiming();
    for (const std::string& name : a.names) {
      const auto file = TFileReplacement::Open(out + "/" + name);
      if (!file || !file->Commit()) {
        state.SkipWithError("cannot create a file");
        break;
      }
    }
  }
}

std::vector<TFigure> Figures(const TResults& r, const TArchiveContext& ctx) {
  std::vector<TFigure> figures;
  for (size_t k = 0; k < ctx.archives.size(); ++k) {
    const TArchive& a = ctx.archives[k];
    // Results are looked up by name and argument: k = 1 gives "BM_ExtractEntries/1".
    const std::string arg = std::string("/").append(std::to_string(k));
    const auto extract = r.Seconds("BM_ExtractEntries" + arg);
    const auto cp = r.Seconds("BM_CopyWithCp" + arg);
    // Decimal megabytes: 64 MiB is about 67.1 MB, so a run of 0.5 s shows as 134 MB/s.
    const double mb = static_cast<double>(a.size) / 1e6;
    auto rate = [mb](std::optional<double> s) { return s ? Format("%.0f MB/s", mb / *s) : "-"; };
    TFigure f{"extraction, 64 MiB: " + a.label, rate(extract), k == 0 ? ">= 0.5 x cp" : "",
              "cp of the archive " + rate(cp), std::nullopt};
    if (extract && cp) {
      // The size cancels out, so the goal is met when extraction takes at most twice as long as
      // cp: 0.3 s against 0.2 s is 0.67 x cp and passes. Later shapes have no goal and leave met
      // unset.
      if (k == 0) f.met = mb / *extract >= 0.5 * (mb / *cp);
      f.reference += Format(" (extraction at %.2f x cp)", *cp / *extract);
    } else {
      f.reference += " (" + r.Error("BM_ExtractEntries" + arg) + ")";
    }
    f.reference += "; creating the " + std::to_string(a.names.size()) + " files alone " +
                   Ms(r.Seconds("BM_CreateFilesOnly" + arg));
    figures.push_back(f);
  }
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TArchiveContext ctx;
  bool ok = ctx.scratch.Ok();
  // Stops at the first failure; without a scratch folder no archive is attempted.
  for (size_t k = 0; ok && k < std::size(kShapes); ++k) {
    ok = WriteBenchArchive(ctx, kShapes[k], static_cast<int>(k));
  }
  if (!ok) {
    std::fprintf(stderr, "bench_archive: cannot write the benchmark archives\n");
    return 1;
  }
  // The first shape carries the goal; the second shows what many more small files cost.
  const auto ms = benchmark::kMillisecond;
  // Wall time, because cp works in a child process and waiting for the disk uses no CPU time here.
  // The ranges must stay within kShapes, since the argument indexes ctx.archives unchecked; a
  // third shape needs all three widened to be measured.
  Register("BM_ExtractEntries", BM_ExtractEntries, ctx)->DenseRange(0, 1)->Unit(ms)->UseRealTime();
  Register("BM_CopyWithCp", BM_CopyWithCp, ctx)->DenseRange(0, 1)->Unit(ms)->UseRealTime();
  Register("BM_CreateFilesOnly", BM_CreateFilesOnly, ctx)
      ->DenseRange(0, 1)
      ->Unit(ms)
      ->UseRealTime();
  // The lambda refers to ctx, which lives in main until the report is done.
  return RunAndReport(argc, argv, "bench_archive",
                      [&ctx](const TResults& r) { return Figures(r, ctx); });
}
