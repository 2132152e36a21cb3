// The viewer's start-up, on an X server of its own, side by side with an SDL2 program that
// opens a window with an OpenGL renderer and shows one frame (floor_window): the time from
// starting the process to its first frame on the screen, and the peak memory by then, at
// 640 x 480. Both are started in turns and watched the same way (the screen read until the
// window shows the frame), so the ratio holds what the programs do, not how they are watched.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/draw_pass.h"
#include "app/viewer_start.h"
#include "bench_game.h"
#include "bench_support.h"

constexpr const char* kStartFigure = "viewer start to first frame / SDL2 floor";
constexpr const char* kMemoryFigure = "viewer peak memory at 640 x 480 / SDL2 floor";

#if defined(VANTOR_WITH_WINDOW) && defined(VANTOR_WITH_XTEST)
#include "platform/png.h"
#include "x_harness.h"

namespace vantor::bench {
namespace {

using wintest::TMs;
using wintest::TProcess;
using wintest::TXDisplay;

constexpr int kRounds = 7;
constexpr const char* kFloorCaption = "floor window";

struct TStartContext {
  TBenchGame game;
  std::string level;
  std::unique_ptr<TXDisplay> x;
  TPixmapPtr viewerFrame;  // what the viewer shows first: the render of the level
  TPixmap floorFrame{640, 480};
};

struct TStart {
  double seconds = 0;
  long peakKiB = 0;
  std::string error;
};

// Starts `args`, reads the screen until a window captioned `caption` shows `frame`, takes the
// program's peak memory, then closes the window and waits for the program to end.
TStart StartAndShow(TXDisplay& x, const std::vector<std::string>& args, const std::string& caption,
                    const TPixmap& frame, const std::string& logs) {
  TStart result;
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<TProcess> program = TProcess::Start(args, x.ProgramEnv(), logs, result.error);
  if (!program) return result;
  const auto deadline = started + std::chrono::seconds(30);
  std::optional<wintest::TWindowId> shown;
  while (!shown && std::chrono::steady_clock::now() < deadline && program->Running()) {
    for (const wintest::TWindowId window : x.WindowsCaptioned(caption)) {
      const TPixmapPtr now = x.Screenshot(window);
      if (now && *now == frame) shown = window;
    }
    if (!shown) std::this_thread::sleep_for(TMs(1));
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!shown) {
    result.error = args[0] + " did not show its first frame: " + program->Output();
    return result;
  }
  result.peakKiB = StatusKiB(program->Pid(), "VmHWM");
  x.RequestClose(*shown);
  if (!program->WaitExit(TMs(10000))) result.error = args[0] + " did not end when closed";
  return result;
}

void BM_ViewerStartBesideFloor(benchmark::State& state, const TStartContext& ctx) {
  for (auto _ : state) {
    TSideBySide runs;
    const std::string logs = ctx.game.Scratch().File("start");
    for (int round = 0; round < kRounds && runs.error.empty(); ++round) {
      for (int turn = 0; turn < 2 && runs.error.empty(); ++turn) {
        const bool oursNow = (turn == 0) == (round % 2 == 0);
        const TStart start =
            oursNow ? StartAndShow(*ctx.x, {ProgramFolder() + "/vantor-viewer", ctx.level},
                                   LevelCaption(ctx.level), *ctx.viewerFrame, logs)
                    : StartAndShow(*ctx.x, {FloorPath("floor_window")}, kFloorCaption,
                                   ctx.floorFrame, logs);
        runs.error = start.error;
        (oursNow ? runs.ours : runs.peer).push_back(start.seconds);
        long& peak = oursNow ? runs.oursRssKiB : runs.peerRssKiB;
        peak = std::max(peak, start.peakKiB);
      }
    }
    ReportSideBySide(state, runs);
  }
}

std::vector<TFigure> Figures(const TResults& r) {
  const std::string key = "BM_ViewerStartBesideFloor";
  std::vector<TFigure> figures;
  figures.push_back(
      RatioFigure(r, key, kStartFigure, 1.15, "vantor-viewer A1.MNI", "floor_window"));
  TFigure memory{kMemoryFigure, "-", "<= 1.2", "", std::nullopt};
  const auto ours = r.Counter(key, "ours_MiB");
  const auto peer = r.Counter(key, "peer_MiB");
  if (ours && peer && *peer > 0) {
    memory.value = Format("%.3f", *ours / *peer);
    memory.met = *ours / *peer <= 1.2;
    memory.reference = Format("vantor-viewer %.1f MiB, ", *ours) +
                       Format("floor_window %.1f MiB (the largest peak of the runs)", *peer);
  } else {
    memory.reference = "not measured: " + r.Error(key);
  }
  figures.push_back(memory);
  return figures;
}

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
  using namespace vantor::bench;
  TStartContext ctx;
  if (!ctx.game.Error().empty()) {
    std::fprintf(stderr, "bench_viewer_start: %s\n", ctx.game.Error().c_str());
    return 1;
  }
  ctx.level = ctx.game.File("A1.MNI");
  std::string error;
  ctx.x = TXDisplay::Start(ctx.game.Scratch().Path(), TMs(30000), error);
  if (!ctx.x) {
    return ReportSkipped("bench_viewer_start", "no X server: " + error, kStartFigure, "<= 1.15");
  }
  const std::string frame = ctx.game.Scratch().File("first.png");
  if (RunChild({ToolPath(), "render", ctx.level, frame}).status != 0 ||
      !(ctx.viewerFrame = vantor::LoadPng(frame))) {
    std::fprintf(stderr, "bench_viewer_start: vantor-tool render failed\n");
    return 1;
  }
  // floor_window clears to the viewer's clear colour.
  vantor::FillPixmap(ctx.floorFrame, 0xFF000000u | vantor::kViewerClsColor);
  Register("BM_ViewerStartBesideFloor", BM_ViewerStartBesideFloor, ctx)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  return RunAndReport(argc, argv, "bench_viewer_start", Figures);
}

#else

int main() {
  return vantor::bench::ReportSkipped("bench_viewer_start",
                                      "built without the window or the X test libraries",
                                      kStartFigure, "<= 1.15");
}

#endif
