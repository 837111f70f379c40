// One frame of the level screen on a 1080 x 2400 phone while a conveyor belt runs: level 13,
// whose second tray carries five pieces on the belt, the most of any level. The first tray is
// played by the bot with the pointer; then the belt's frames are timed, the pieces riding and
// one of them picked, held over the halted belt and let go every few seconds, as a player
// would. A summary prints the CPU time per frame against the goal of under 1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Bench.h"
#include "LevelWorld.h"
#include "Mechanics/ConveyorTray.h"

namespace {

using bench::FrameFigures;
using bench::LevelWorld;
using bench::TimedFrame;

constexpr int kLevel = 13;
constexpr int kCycle = 240;  // frames of one round: 3 s riding, then 1 s with a piece held
constexpr int kHeld = 60;
constexpr double kGoalMs = 1.0;

struct Figures {
  long long frames = 0;
  double updateCpu = 0, renderCpu = 0, worst = 0, draws = 0;
  int pieces = 0;
  bool ran = false;

  void Add(const FrameFigures& f) {
    frames++;
    updateCpu += f.updateCpu;
    renderCpu += f.renderCpu;
    worst = std::max(worst, f.updateCpu + f.renderCpu);
    draws += f.draws;
  }
  double Ms(double total) const { return frames ? total * 1000 / double(frames) : 0; }
};

Figures gBelt;

void ConveyorBelt(benchmark::State& state) {
  LevelWorld world;
  auto* belt = LevelWorld::OpenAtStep<ConveyorTray>(state, kLevel, "the bot did not reach the conveyor tray");
  if (!belt) return;
  LevelWorld::Seconds(1);                      // slid in and running
  for (int i = 0; i < 30; i++) world.Drawn();  // uploads every texture once

  Figures f;
  f.pieces = int(belt->belt.size());
  int frame = 0;
  for (auto _ : state) {
    // The last second of each round a piece near the middle is held, halting the belt.
    int phase = frame++ % kCycle;
    if (phase == kCycle - kHeld) {
      for (const Ref<Food>& r : belt->belt)
        if (Food* p = Food::Live(r); p && !p->placed && std::abs(belt->Home(p).x) < 3) {
          Pointer::BotSet(p->node->Position(), true);
          break;
        }
    } else if (phase == kCycle - kHeld + 1) {
      Pointer::BotSet(Pointer::Pos() + Vec3{0, 2, 0}, true);  // lifted above the belt
    } else if (phase == 0) {
      Pointer::BotSet(Pointer::Pos(), false);
    }
    FrameFigures ff = TimedFrame(*world.cam);
    state.SetIterationTime(ff.updateWall + ff.renderWall);
    f.Add(ff);
  }
  Pointer::BotSet(Pointer::Pos(), false);
  state.counters["update_ms"] = f.Ms(f.updateCpu);
  state.counters["render_ms"] = f.Ms(f.renderCpu);
  state.counters["frame_ms"] = f.Ms(f.updateCpu + f.renderCpu);
  state.counters["draws"] = f.frames ? f.draws / double(f.frames) : 0;
  state.SetLabel("level 13, " + std::to_string(f.pieces) + " pieces on the belt");
  f.ran = true;
  gBelt = f;
}

BENCHMARK(ConveyorBelt)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

void PrintConveyorSummary() {
  if (!gBelt.ran) return;
  double ms = gBelt.Ms(gBelt.updateCpu + gBelt.renderCpu);
  std::printf("\nConveyor belt, level %d, %d pieces, %lld frames at %d x %d (CPU time, mean per frame):\n",
              kLevel, gBelt.pieces, gBelt.frames, bench::kRes.x, bench::kRes.y);
  std::printf("  update %.3f ms, render %.3f ms, frame %.3f ms, worst %.3f ms, %.1f draws\n",
              gBelt.Ms(gBelt.updateCpu), gBelt.Ms(gBelt.renderCpu), ms, gBelt.worst * 1000,
              gBelt.frames ? gBelt.draws / double(gBelt.frames) : 0);
  std::printf("  Goal, under %.0f ms of CPU per frame: %s\n", kGoalMs, ms < kGoalMs ? "met" : "NOT met");
}

const bool kHooked = bench::OnSummary(PrintConveyorSummary);

}  // namespace
