// The game's start-up time: runs the built game as a child (`--frames 60`,
// LUNCHBOX_STARTUP=1) and reads the time it logs for its first whole picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Bench.h"
#include "Child.h"

namespace {

struct StartupFigures {
  std::vector<double> childMs, seenMs, wallMs;  // one entry per run
  std::string lastLine;
  std::string error;
};
StartupFigures gStartup;

// ---------------------------------------------------------------------------------------------
// Start-up of the game

constexpr const char* kFirstFrame = "[App] first picture presented after ";

struct StartupRun {
  bool ok = false;
  double childMs = 0;  // the child's own figure, from its static initialisation
  double seenMs = 0;   // from spawn until the line reached us
  double wallMs = 0;   // spawn to exit
  std::string line, error;
};

// Runs `lunchbox --frames 60` with LUNCHBOX_STARTUP=1, reading its stderr.
StartupRun RunGameOnce() {
  StartupRun run;
  // Enough frames for the first screen's pages to arrive: its first whole picture is timed.
  bench::ChildRun child =
      bench::RunChild({LUNCHBOX_BIN, "--frames", "60"}, "LUNCHBOX_STARTUP=1", bench::ChildStream::Err,
                      [&run](std::string_view line, double seconds) {
                        size_t at = line.find(kFirstFrame);
                        if (!run.line.empty() || at == std::string_view::npos) return;
                        run.line = line.substr(at);
                        run.seenMs = seconds * 1000;
                        run.childMs = std::strtod(run.line.c_str() + std::strlen(kFirstFrame), nullptr);
                      });
  run.wallMs = child.seconds * 1000;
  if (!child.error.empty()) {
    run.error = child.error;
    return run;
  }
  if (!child.ExitedWell() || run.line.empty()) {
    std::string tail = child.Tail();
    run.error = std::string(LUNCHBOX_BIN) +
                (!child.ExitedWell() ? " failed (status " + std::to_string(child.status) + ")"
                                     : " logged no first frame") +
                (tail.empty() ? "" : ": " + tail);
    return run;
  }
  run.ok = true;
  return run;
}

void GameStartup(benchmark::State& state) {
  gStartup = {};
  for (auto _ : state) {
    StartupRun run = RunGameOnce();
    if (!run.ok) {
      gStartup.error = run.error;
      state.SkipWithError(run.error.c_str());
      break;
    }
    gStartup.childMs.push_back(run.childMs);
    gStartup.seenMs.push_back(run.seenMs);
    gStartup.wallMs.push_back(run.wallMs);
    gStartup.lastLine = run.line;
  }
  if (gStartup.childMs.empty()) return;
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
  };
  state.counters["first_frame_ms"] = mean(gStartup.childMs);
  state.counters["seen_ms"] = mean(gStartup.seenMs);
}

BENCHMARK(GameStartup)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintStartupSummary() {
  if (!gStartup.error.empty()) {
    std::printf("Start-up: %s\n", gStartup.error.c_str());
  } else if (!gStartup.childMs.empty()) {
    std::printf("Start-up (median of %zu runs of lunchbox --frames 60):\n", gStartup.childMs.size());
    std::printf("  first picture presented after %.1f ms by the game's clock (last line: \"%s\")\n",
                Median(gStartup.childMs), gStartup.lastLine.c_str());
    std::printf("  %.1f ms from spawn until the line arrived; %.1f ms for the whole run\n",
                Median(gStartup.seenMs), Median(gStartup.wallMs));
  }
}

const bool kHooked = bench::OnSummary(PrintStartupSummary);

}  // namespace
