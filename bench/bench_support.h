// What every benchmark program shares: scratch folders, a quiet notifier, running a child
// process with its time and peak memory, and the figures table printed after the runs (each
// figure with its goal and the reference measured in the same run).
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/stream.h"

extern char** environ;

namespace vantor::bench {

// A folder of its own under the system's temporary folder, removed with its contents.
class TScratch {
 public:
  explicit TScratch(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantor-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// ---- child processes ------------------------------------------------------------------

struct TChildRun {
  int status = -1;     // exit status, -1 when it could not be started or did not exit
  double seconds = 0;  // wall time from spawn to exit
  long maxRssKiB = 0;  // the child's own peak resident set
};

// Runs `args` (args[0] a path) with standard output sent to /dev/null; standard error stays.
// `env`, when given, is the whole environment of the child.
inline TChildRun RunChild(const std::vector<std::string>& args,
                          const std::vector<std::string>* env = nullptr) {
  TChildRun result;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.maxRssKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Bytes for a benchmark's files: any will do; these are not all alike so that nothing
// could shortcut them.
inline std::vector<uint8_t> Filler(int64_t count, uint32_t seed) {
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

// A line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(field.size() + 1));
    long kib = 0;
    if (fields >> kib) return kib;
  }
  return 0;
}
// vantor-tool beside this program.
inline std::string ToolPath() {
  return ProgramFolder() + "/vantor-tool";
}

// A floor program built beside this one (bench/floors).
inline std::string FloorPath(const std::string& name) {
  return ProgramFolder() + "/" + name;
}

// ---- side by side ---------------------------------------------------------------------

// A command and its floor or peer, run in turns in the same run.
struct TSideBySide {
  std::vector<double> ours, peer;       // wall seconds of every run
  long oursRssKiB = 0, peerRssKiB = 0;  // the largest peak resident set of each
  std::string error;                    // why the runs stopped; empty when all ran
};

struct TCommand {
  std::vector<std::string> args;
  const std::vector<std::string>* env = nullptr;  // the child's whole environment, if given
  std::function<void()> before = {};              // untimed, before every run
  int status = 0;                                 // the exit status it must end with
};

// Runs `ours` and `peer` `rounds` times each in turns, the first of each pair swapping from
// round to round, so that both meet the same load on a shared machine.
inline TSideBySide RunSideBySide(const TCommand& ours, const TCommand& peer, int rounds) {
  TSideBySide result;
  for (int round = 0; round < rounds && result.error.empty(); ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool oursNow = (turn == 0) == (round % 2 == 0);
      const TCommand& c = oursNow ? ours : peer;
      if (c.before) c.before();
      const TChildRun run = RunChild(c.args, c.env);
      if (run.status != c.status) {
        result.error = c.args[0] + " ended with status " + std::to_string(run.status);
        break;
      }
      (oursNow ? result.ours : result.peer).push_back(run.seconds);
      long& rss = oursNow ? result.oursRssKiB : result.peerRssKiB;
      rss = std::max(rss, run.maxRssKiB);
    }
  }
  return result;
}

// The counters a side-by-side benchmark reports: the medians in milliseconds, their ratio
// (ours over the peer's) and the peaks in MiB; the run's error otherwise.
inline void ReportSideBySide(benchmark::State& state, const TSideBySide& runs);

// ---- results and figures --------------------------------------------------------------

// The results of the runs, by benchmark name (function name and arguments, without the
// repetition and aggregate suffixes): the median over repetitions when there were several.
class TResults {
 public:
  struct TEntry {
    std::vector<double> seconds;  // real time per iteration, one per run
    std::map<std::string, std::vector<double>> counters;
    std::optional<double> medianSeconds;  // from the median aggregate, when reported
    std::map<std::string, double> medianCounters;
    std::string error;
  };

  void Add(const benchmark::BenchmarkReporter::Run& run) {
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
    TEntry& e = entries_[key];
    if (run.error_occurred) {
      e.error = run.error_message;
      return;
    }
    const double seconds = run.GetAdjustedRealTime() / UnitsPerSecond(run.time_unit);
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) {
      if (run.aggregate_name != "median") return;
      e.medianSeconds = seconds;
      for (const auto& [name, c] : run.counters) e.medianCounters[name] = c.value;
      return;
    }
    e.seconds.push_back(seconds);
    for (const auto& [name, c] : run.counters) e.counters[name].push_back(c.value);
  }

  // Seconds per iteration; nullopt when the benchmark did not run or failed.
  std::optional<double> Seconds(const std::string& key) const {
    const TEntry* e = Find(key);
    if (!e || !e->error.empty()) return std::nullopt;
    if (e->medianSeconds) return e->medianSeconds;
    if (e->seconds.empty()) return std::nullopt;
    return Median(e->seconds);
  }
  std::optional<double> Counter(const std::string& key, const std::string& name) const {
    const TEntry* e = Find(key);
    if (!e || !e->error.empty()) return std::nullopt;
    if (auto it = e->medianCounters.find(name); it != e->medianCounters.end()) return it->second;
    if (auto it = e->counters.find(name); it != e->counters.end() && !it->second.empty()) {
      return Median(it->second);
    }
    return std::nullopt;
  }
  std::string Error(const std::string& key) const {
    const TEntry* e = Find(key);
    return e ? e->error : "did not run";
  }

  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

 private:
  static double UnitsPerSecond(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e9;
      case benchmark::kMicrosecond:
        return 1e6;
      case benchmark::kMillisecond:
        return 1e3;
      default:
        return 1;
    }
  }
  const TEntry* Find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::map<std::string, TEntry> entries_;
};

// One line of the figures table.
struct TFigure {
  std::string what;
  std::string value;        // measured, with its unit; "-" when it could not be measured
  std::string goal;         // for example "< 10 ms"
  std::string reference;    // what it is compared with, measured in the same run
  std::optional<bool> met;  // nullopt: no goal, or not measured
};

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
inline std::string Ms(std::optional<double> seconds) {
  return seconds ? Format("%.3f ms", *seconds * 1e3) : "-";
}

inline void ReportSideBySide(benchmark::State& state, const TSideBySide& runs) {
  if (!runs.error.empty() || runs.ours.empty() || runs.peer.empty()) {
    state.SkipWithError(runs.error.empty() ? "nothing ran" : runs.error.c_str());
    return;
  }
  const double ours = TResults::Median(runs.ours);
  const double peer = TResults::Median(runs.peer);
  state.SetIterationTime(ours);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["peer_ms"] = peer * 1e3;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
  state.counters["runs"] = static_cast<double>(runs.ours.size());
  state.counters["ours_MiB"] = static_cast<double>(runs.oursRssKiB) / 1024;
  state.counters["peer_MiB"] = static_cast<double>(runs.peerRssKiB) / 1024;
}

// The figure of a side-by-side benchmark: the ratio of the medians against `most`, with both
// medians named in the reference.
inline TFigure RatioFigure(const TResults& r, const std::string& key, const std::string& what,
                           double most, const std::string& ours, const std::string& peer) {
  TFigure f{what, "-", Format("<= %g", most), "", std::nullopt};
  const auto ratio = r.Counter(key, "ratio");
  const auto oursMs = r.Counter(key, "ours_ms");
  const auto peerMs = r.Counter(key, "peer_ms");
  const auto runs = r.Counter(key, "runs");
  if (!ratio || !oursMs || !peerMs) {
    f.reference = ours + " against " + peer + ": " + r.Error(key);
    return f;
  }
  f.value = Format("%.3f", *ratio);
  f.met = *ratio <= most;
  f.reference = ours + Format(" %.1f ms, ", *oursMs) + peer + Format(" %.1f ms", *peerMs) +
                Format(" (medians of %.0f runs each, in turns)", runs.value_or(0));
  return f;
}

// Prints the figures, and appends them to the file named by VANTOR_BENCH_FIGURES when it is
// set (make bench prints that file as the summary of the whole run).
inline void PrintFigures(const std::string& program, const std::vector<TFigure>& figures) {
  std::vector<std::string> lines;
  for (const TFigure& f : figures) {
    const char* verdict = !f.met ? "" : *f.met ? "met" : "MISSED";
    char line[512];
    std::snprintf(line, sizeof line, "%-44s %14s   goal %-12s %-7s reference: %s", f.what.c_str(),
                  f.value.c_str(), f.goal.empty() ? "-" : f.goal.c_str(), verdict,
                  f.reference.c_str());
    lines.push_back(line);
  }
  std::printf("\n== %s: figures ==\n", program.c_str());
  for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  std::fflush(stdout);
  if (const char* path = std::getenv("VANTOR_BENCH_FIGURES"); path && *path) {
    if (FILE* out = std::fopen(path, "a")) {
      for (const std::string& l : lines) std::fprintf(out, "%s\n", l.c_str());
      std::fclose(out);
    }
  }
}

// For a program that cannot measure in this build or on this machine: says why, then prints
// its main figure `what` (with its goal) as not measured; `reference` says why in the table
// ("skipped: " and the reason when empty). The exit status: 0, nothing failed.
inline int ReportSkipped(const std::string& program, const std::string& why,
                         const std::string& what, const std::string& goal,
                         std::string reference = {}) {
  std::printf("%s: skipped: %s\n", program.c_str(), why.c_str());
  if (reference.empty()) reference = "skipped: " + why;
  PrintFigures(program, {{what, "-", goal, reference, std::nullopt}});
  return 0;
}

// Shows every run on the console as usual and keeps it for the figures.
class TCapturingReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) results.Add(run);
    ConsoleReporter::ReportRuns(runs);
  }
  TResults results;
};

// Registers `fn(state, context)`; the context is held by reference and must outlive the run.
template <typename Context>
benchmark::internal::Benchmark* Register(const std::string& name,
                                         void (*fn)(benchmark::State&, const Context&),
                                         const Context& context) {
  return benchmark::RegisterBenchmark(
      name.c_str(), [fn, &context](benchmark::State& state) { fn(state, context); });
}

// Runs the registered benchmarks (command-line flags as usual), then prints the figures that
// `figures` makes of the results.
inline int RunAndReport(int argc, char** argv, const std::string& program,
                        const std::function<std::vector<TFigure>(const TResults&)>& figures) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TCapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintFigures(program, figures(reporter.results));
  return 0;
}

}  // namespace vantor::bench
