// The viewer as a person uses it, on an X server of its own: the viewer's main loop runs in
// this process on the real window system, and a second thread drives it through the server
// as a mouse and a keyboard do (XTest). Measured: 3 s of dragging at 1920 x 1080 (a frame at
// every 60 Hz tick, none missed), 3 s of the inspector line following the pointer there, the
// time from PageDown to the next level shown, the time from a key press to the changed frame
// (median of 50), and the processor time of the idle viewer.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/viewer.h"
#include "bench_game.h"
#include "bench_support.h"

// The figure that stands for all of them when nothing can be measured.
constexpr const char* kSkippedFigure = "3 s of dragging: 60 Hz ticks missed";

#ifdef VANTOR_WITH_WINDOW
#include "platform/desktop.h"
#include "x_harness.h"

namespace vantor::bench {
namespace {

using wintest::TMs;
using wintest::TXDisplay;

double NowMs() {
  return TSteadyClock().NowMs();
}

// The frames the viewer shows, as its window reports them.
class TFrames {
 public:
  void Add(const TPresent& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back(p);
  }
  std::vector<TPresent> All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }
  // Waits for a frame shown after `sinceMs`; empty after `timeoutMs`.
  std::optional<TPresent> WaitAfter(double sinceMs, double timeoutMs) const {
    const double until = NowMs() + timeoutMs;
    while (NowMs() < until) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
          if (it->shownMs < sinceMs) break;
          if (it->startMs >= sinceMs) return *it;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<TPresent> frames_;
};

// The real window system, each window it opens reporting its frames to `frames`.
class TObservedWindows final : public TWindowSystem {
 public:
  TObservedWindows(TWindowSystem& inner, TFrames& frames) : inner_(inner), frames_(frames) {}
  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override {
    std::unique_ptr<TWindow> window = inner_.OpenWindow(caption, width, height, hz);
    if (window) window->SetPresentObserver([this](const TPresent& p) { frames_.Add(p); });
    return window;
  }
  std::string Unavailable() override { return inner_.Unavailable(); }
  std::string OpenError() const override { return inner_.OpenError(); }

 private:
  TWindowSystem& inner_;
  TFrames& frames_;
};

struct TContext {
  std::unique_ptr<TXDisplay> x;
  TBenchGame game;
  std::string wideLevel;  // 1024 x 32 cells, 300 actors
  std::string demoLevel;  // the demo's A1.MNI
  std::string error;
};

// Runs the viewer on `level` in this thread while `drive` runs in another with the display;
// `drive` ends the viewer (Escape) when it is done. False when no window appeared.
bool RunSession(const TContext& ctx, const std::string& level, TFrames& frames,
                const std::function<void(TXDisplay&, wintest::TWindowId)>& drive) {
  const std::string caption = LevelCaption(level);
  std::atomic<bool> found{false};
  std::thread driver([&] {
    const std::optional<wintest::TWindowId> window = ctx.x->WaitForWindow(caption, TMs(20000));
    if (!window) return;
    found = true;
    // The first frame is up.
    const double until = NowMs() + 10000;
    while (frames.Count() == 0 && NowMs() < until) std::this_thread::sleep_for(TMs(5));
    ctx.x->Focus(*window);
    drive(*ctx.x, *window);
    ctx.x->Focus(*window);
    ctx.x->PressKey("Escape", TMs(60));
  });
  TSteadyClock clock;
  TConsoleDialogs dialogs;
  const std::unique_ptr<TWindowSystem> real = CreateSdlWindowSystem(clock);
  TObservedWindows windows(*real, frames);
  TPlatform platform{dialogs, windows, clock, {"vantor-viewer", level}, ProgramFolder()};
  RunViewer(platform);
  driver.join();
  return found;
}

// The time a frame took to draw: building and submitting it, and showing it after its tick.
double DrawMs(const TPresent& p) {
  return (p.waitMs - p.startMs) + (p.shownMs - p.tickMs);
}

// The counters of a stretch in which a frame was due at every 60 Hz tick: the frames shown
// from `fromMs` to `toMs`, the ticks they span, the ticks missed and the slowest draw. False,
// with the benchmark failed, when the session had no window (`ran` false) or fewer than two
// frames were shown then (`noFrames` says so).
bool ReportSteadyFrames(benchmark::State& state, bool ran, const TFrames& frames, double fromMs,
                        double toMs, const char* noFrames) {
  if (!ran) {
    state.SkipWithError("no viewer window appeared");
    return false;
  }
  std::vector<TPresent> during;
  for (const TPresent& p : frames.All()) {
    if (p.shownMs >= fromMs && p.shownMs <= toMs) during.push_back(p);
  }
  if (during.size() < 2) {
    state.SkipWithError(noFrames);
    return false;
  }
  int64_t missed = 0;
  double worstDraw = 0;
  for (size_t i = 1; i < during.size(); ++i) {
    missed += std::max<int64_t>(during[i].tick - during[i - 1].tick - 1, 0);
  }
  for (const TPresent& p : during) worstDraw = std::max(worstDraw, DrawMs(p));
  state.SetIterationTime((toMs - fromMs) / 1000.0);
  state.counters["frames"] = static_cast<double>(during.size());
  state.counters["ticks"] = static_cast<double>(during.back().tick - during.front().tick + 1);
  state.counters["missed"] = static_cast<double>(missed);
  state.counters["worst_draw_ms"] = worstDraw;
  return true;
}

// A key press after an idle spell of 60 to 109 ms (the `i`-th of a series, so that the
// presses fall anywhere in the viewer's 50 ms wait), held until a frame is shown: when it was
// pressed, and the first frame begun after it (none within 2 s).
struct TPressed {
  double pressedMs = 0;
  std::optional<TPresent> frame;
};
TPressed PressAfterIdle(TXDisplay& x, const TFrames& frames, const char* key, int i) {
  std::this_thread::sleep_for(TMs(60 + (i * 37) % 50));
  TPressed p;
  p.pressedMs = NowMs();
  x.KeyDown(key);
  p.frame = frames.WaitAfter(p.pressedMs, 2000);
  x.KeyUp(key);
  return p;
}

// 3 s of dragging with the left button across a 1920 x 1080 window at zoom 1/2, two cells and
// more a tick: a frame is due at every tick.
void BM_Drag(benchmark::State& state, const TContext& ctx) {
  for (auto _ : state) {
    TFrames frames;
    double dragFrom = 0, dragTo = 0;
    const bool ran = RunSession(ctx, ctx.wideLevel, frames, [&](TXDisplay& x, auto window) {
      // The whole window on the screen, so that the pointer can reach every pixel of it.
      x.PlaceWindow(window, 0, 0, 1920, 1080);
      x.PressKey("minus", TMs(60));
      std::this_thread::sleep_for(TMs(300));
      x.MovePointer(window, 1800, 540);
      x.ButtonDown(1);
      const double start = NowMs();
      dragFrom = start + 100;  // the first frames of the drag may still wait for the press
      for (double t = 0; t < 3000; t = NowMs() - start) {
        x.MovePointer(window, 1800 - static_cast<int>(t / 2), 540);
        std::this_thread::sleep_for(TMs(2));
      }
      dragTo = NowMs();
      x.ButtonUp(1);
    });
    if (!ReportSteadyFrames(state, ran, frames, dragFrom, dragTo, "no frames while dragging")) {
      return;
    }
  }
}

// 3 s of the inspector line following the pointer across a 1920 x 1080 window at zoom 1,
// about a cell and a quarter a tick: a frame is due at every tick.
void BM_Inspector(benchmark::State& state, const TContext& ctx) {
  for (auto _ : state) {
    TFrames frames;
    double from = 0, to = 0;
    const bool ran = RunSession(ctx, ctx.wideLevel, frames, [&](TXDisplay& x, auto window) {
      x.PlaceWindow(window, 0, 0, 1920, 1080);
      x.MovePointer(window, 40, 100);
      x.PressKey("i", TMs(60));
      std::this_thread::sleep_for(TMs(300));
      const double start = NowMs();
      from = start + 100;
      for (double t = 0; t < 3000; t = NowMs() - start) {
        x.MovePointer(window, 40 + static_cast<int>(t * 0.6), 100);
        std::this_thread::sleep_for(TMs(2));
      }
      to = NowMs();
    });
    if (!ReportSteadyFrames(state, ran, frames, from, to, "no frames while the pointer moved")) {
      return;
    }
  }
}

// PageDown through the levels of the game's folder and PageUp back, the graphics kept: the
// time from each press to the end of showing the next level's first frame. The folder holds
// the demo's levels, its graphics files (passed over between A3 and B1, and between B9 and
// WIDE) and ten dense levels B1 to B10.
void BM_PageDown(benchmark::State& state, const TContext& ctx) {
  for (auto _ : state) {
    TFrames frames;
    std::vector<double> shown, handed;
    const bool ran = RunSession(ctx, ctx.demoLevel, frames, [&](TXDisplay& x, auto) {
      for (const char* key : {"Next", "Prior"}) {
        for (int i = 0; i < 13; ++i) {
          const TPressed p = PressAfterIdle(x, frames, key, i);
          if (!p.frame) continue;
          shown.push_back(p.frame->shownMs - p.pressedMs);
          handed.push_back(p.frame->waitMs - p.pressedMs);
        }
      }
    });
    if (!ran || shown.empty()) {
      state.SkipWithError("no viewer window or no frames");
      return;
    }
    std::sort(shown.begin(), shown.end());
    std::sort(handed.begin(), handed.end());
    state.SetIterationTime(TResults::Median(shown) / 1000.0);
    state.counters["steps"] = static_cast<double>(shown.size());
    state.counters["median_ms"] = TResults::Median(shown);
    state.counters["worst_ms"] = shown.back();
    state.counters["handed_median_ms"] = TResults::Median(handed);
    state.counters["handed_worst_ms"] = handed.back();
  }
}

// 50 presses of Tab, each at another moment of the idle viewer's wait: the time from the press
// (sent and taken by the server) to the end of showing the frame it changed.
void BM_KeyToFrame(benchmark::State& state, const TContext& ctx) {
  for (auto _ : state) {
    TFrames frames;
    std::vector<double> latencies, draws;
    const bool ran = RunSession(ctx, ctx.demoLevel, frames, [&](TXDisplay& x, auto) {
      for (int i = 0; i < 50; ++i) {
        const TPressed p = PressAfterIdle(x, frames, "Tab", i);
        if (!p.frame) continue;
        latencies.push_back(p.frame->shownMs - p.pressedMs);
        draws.push_back(DrawMs(*p.frame));
      }
    });
    if (!ran || latencies.empty()) {
      state.SkipWithError("no viewer window or no frames");
      return;
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = TResults::Median(latencies);
    state.SetIterationTime(median / 1000.0);
    state.counters["presses"] = static_cast<double>(latencies.size());
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = latencies.back();
    state.counters["draw_ms"] = TResults::Median(draws);
  }
}

// The viewer left alone for 5 s: the processor time of this process meanwhile (the driving
// thread only sleeps), as a share of one core.
void BM_IdleCpu(benchmark::State& state, const TContext& ctx) {
  for (auto _ : state) {
    TFrames frames;
    double share = -1;
    const bool ran = RunSession(ctx, ctx.demoLevel, frames, [&](TXDisplay&, auto) {
      std::this_thread::sleep_for(TMs(500));
      auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
      };
      const double cpu0 = cpu();
      const double t0 = NowMs();
      std::this_thread::sleep_for(TMs(5000));
      share = (cpu() - cpu0) / ((NowMs() - t0) / 1000.0);
    });
    if (!ran || share < 0) {
      state.SkipWithError("no viewer window appeared");
      return;
    }
    state.SetIterationTime(5.0);
    state.counters["cpu_percent"] = share * 100;
  }
}

// The figure of a ReportSteadyFrames benchmark: the ticks missed (goal 0), the frames in
// how many ticks and the slowest draw.
TFigure TicksMissed(const TResults& r, const char* name, const std::string& what) {
  const auto missed = r.Counter(name, "missed");
  const auto frames = r.Counter(name, "frames");
  const auto ticks = r.Counter(name, "ticks");
  TFigure f{what, missed ? Format("%.0f", *missed) : "-", "0", "", std::nullopt};
  if (missed) f.met = *missed == 0;
  f.reference = frames && ticks ? Format("%.0f frames", *frames) + Format(" in %.0f ticks", *ticks)
                                : r.Error(name);
  if (const auto w = r.Counter(name, "worst_draw_ms")) {
    f.reference += Format("; the slowest frame drawn in %.1f ms", *w);
  }
  return f;
}

std::vector<TFigure> Figures(const TResults& r) {
  std::vector<TFigure> figures;
  figures.push_back(
      TicksMissed(r, "BM_Drag", "3 s of dragging at 1920 x 1080 (zoom 1/2): 60 Hz ticks missed"));
  figures.push_back(
      TicksMissed(r, "BM_Inspector",
                  "3 s of the inspector following the pointer at 1920 x 1080: 60 Hz ticks missed"));

  const char* page = "BM_PageDown";
  const auto pMedian = r.Counter(page, "median_ms");
  const auto pWorst = r.Counter(page, "worst_ms");
  TFigure g{"PageDown / PageUp to the next level of the folder, shown (median, worst)",
            pMedian && pWorst ? Format("%.1f ms", *pMedian) + Format(", %.1f ms", *pWorst) : "-",
            "<= 20 ms", "", std::nullopt};
  if (pWorst) g.met = *pWorst <= 20.0;
  const auto hMedian = r.Counter(page, "handed_median_ms");
  const auto hWorst = r.Counter(page, "handed_worst_ms");
  const auto steps = r.Counter(page, "steps");
  g.reference = hMedian && hWorst && steps
                    ? Format("%.0f steps, the graphics kept; ", *steps) +
                          Format("handed to the 60 Hz timer after %.1f ms", *hMedian) +
                          Format(" (worst %.1f ms)", *hWorst)
                    : r.Error(page);
  figures.push_back(g);

  const char* key = "BM_KeyToFrame";
  const auto median = r.Counter(key, "median_ms");
  const auto draw = r.Counter(key, "draw_ms");
  TFigure k{"key press to changed frame, median of 50", median ? Format("%.1f ms", *median) : "-",
            "<= one frame (16.7 ms) + the draw", "", std::nullopt};
  if (median && draw) {
    k.met = *median <= 1000.0 / 60 + *draw;
    k.reference = Format("the draw %.1f ms", *draw);
    if (const auto worst = r.Counter(key, "worst_ms"))
      k.reference += Format("; worst %.1f ms", *worst);
  } else {
    k.reference = r.Error(key);
  }
  figures.push_back(k);

  const char* idle = "BM_IdleCpu";
  const auto cpu = r.Counter(idle, "cpu_percent");
  TFigure c{"idle viewer: processor time", cpu ? Format("%.2f %% of a core", *cpu) : "-", "< 1 %",
            cpu ? "5 s with nothing pressed" : r.Error(idle), std::nullopt};
  if (cpu) c.met = *cpu < 1.0;
  figures.push_back(c);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor;
  using namespace vantor::bench;
  TContext ctx;
  std::string error;
  ctx.x = TXDisplay::Start(ctx.game.Scratch().Path(), TMs(30000), error, "1920x1080x24");
  if (!ctx.x) {
    return ReportSkipped("bench_interactive", "no X server of its own (" + error + ")",
                         kSkippedFigure, "0", "skipped: no Xvfb");
  }
  setenv("DISPLAY", ctx.x->Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (!ctx.game.Error().empty()) {
    std::fprintf(stderr, "bench_interactive: %s\n", ctx.game.Error().c_str());
    return 1;
  }
  ctx.wideLevel = ctx.game.AddLevel("WIDE.MNI", BuildDenseLevel(1024, 300, 1024, 32));
  ctx.demoLevel = ctx.game.File("A1.MNI");
  // Dense levels for PageDown, of three widths so that neighbours differ.
  for (int k = 1; k <= 10; ++k) {
    const uint16_t width = k % 3 == 0 ? 64 : k % 3 == 1 ? 128 : 256;
    ctx.game.AddLevel("B" + std::to_string(k) + ".MNI",
                      BuildDenseLevel(width, 300, width, kLevelCellWords / width));
  }
  // objects.png is looked for in the current folder, the program's.
  if (chdir(ProgramFolder().c_str()) != 0) return 1;
  // Each one session of the viewer, timed by the session itself.
  using TSession = void (*)(benchmark::State&, const TContext&);
  const std::pair<const char*, TSession> sessions[] = {{"BM_Drag", BM_Drag},
                                                       {"BM_Inspector", BM_Inspector},
                                                       {"BM_PageDown", BM_PageDown},
                                                       {"BM_KeyToFrame", BM_KeyToFrame},
                                                       {"BM_IdleCpu", BM_IdleCpu}};
  for (const auto& [name, fn] : sessions) {
    Register(name, fn, ctx)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  return RunAndReport(argc, argv, "bench_interactive", Figures);
}

#else

int main() {
  return vantor::bench::ReportSkipped("bench_interactive", "this build has no window renderer",
                                      kSkippedFigure, "0",
                                      "skipped: no window renderer in this build");
}

#endif
