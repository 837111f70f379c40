// One frame of level 7 on a 1080 x 2400 phone while a strawberry is being washed: the first
// wash tray is out, the finger holds a dusty piece under the tap and rubs around the stream
// the way the autoplay bot does, the bar fills, and water drops and foam fly. Each frame's
// update and render submission are timed in CPU time of the calling thread.
//
// The level is reached by the bot's actions performed with the pointer. So that every timed
// frame washes, the held piece's progress is set back (between frames, untimed) before it
// would come clean. A summary gives the figure against the goal of under 1 ms per frame.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/Fx.h"
#include "LevelWorld.h"
#include "Mechanics/WashTray.h"
#include "engine/Graphics.h"

namespace {

using bench::LevelWorld;
using bench::ThreadCpuSeconds;

constexpr int kLevel = 7;
constexpr double kGoalMs = 1.0;

struct WashFigures {
  long long frames = 0;
  double updateCpu = 0, renderCpu = 0, worst = 0;
  double particles = 0, draws = 0;
  int peakParticles = 0;
  bool done = false;

  double Ms(double total) const { return frames ? total * 1000 / double(frames) : 0; }
} gWash;

// Holds the first dusty piece of `tray` under the stream, as the bot's drag-and-hold does.
// Returns the piece, or null when there is none.
Food* HoldUnderTap(WashTray& tray) {
  Food* f = nullptr;
  for (auto& r : tray.items)
    if (Food* p = Food::Live(r); p && !p->ready && !p->placed) {
      f = p;
      break;
    }
  if (!f) return nullptr;
  Vec3 a = f->node->Position(), b = tray.Stream();
  Pointer::BotSet(a, true);
  LevelWorld::Step(2);
  for (int i = 1; i <= 27; i++) {
    Pointer::BotSet(eng::Lerp(a, b, i / 27.0f), true);
    LevelWorld::Step(1);
  }
  return LevelScreen::Dragging.Get() == f ? f : nullptr;
}

void WashFrame(benchmark::State& state) {
  LevelWorld world;
  auto* tray = LevelWorld::OpenAtStep<WashTray>(state, kLevel, "the bot did not reach the wash tray");
  if (!tray) return;
  LevelWorld::Seconds(1);  // slid in
  Food* piece = HoldUnderTap(*tray);
  if (!piece) {
    state.SkipWithError("no dusty piece could be held under the tap");
    return;
  }
  Vec3 b = tray->Stream();
  for (int i = 0; i < 30; i++) world.Drawn();  // uploads every texture once

  WashFigures w;
  float s = 0;
  for (auto _ : state) {
    // Untimed: the finger rubs around the stream, and the piece never quite comes clean.
    s += LevelWorld::Dt;
    Pointer::BotSet({b.x + 0.45f * std::sin(12 * s), b.y + 0.2f * std::cos(9 * s), b.z}, true);
    if (piece->progress > 0.9f) piece->progress = 0;

    eng::Input::BeginFrame();
    Time::Advance(LevelWorld::Dt);
    double c0 = ThreadCpuSeconds();
    eng::Scene::UpdateComponents();
    eng::Scene::ResumeSequences();
    eng::Scene::FlushDestroyed();
    double c1 = ThreadCpuSeconds();
    eng::Graphics::Render(*world.cam);
    double c2 = ThreadCpuSeconds();
    eng::Scene::ResumeEndOfFrame();
    glFinish();
    state.SetIterationTime(c2 - c0);

    w.frames++;
    w.updateCpu += c1 - c0;
    w.renderCpu += c2 - c1;
    w.worst = std::max(w.worst, c2 - c0);
    int live = int(Fx::Live().size());
    w.particles += live;
    w.peakParticles = std::max(w.peakParticles, live);
    w.draws += eng::Graphics::Stats().drawCalls;
  }
  if (!tray->Washing()) {
    state.SkipWithError("the piece left the stream");
    return;
  }
  state.counters["update_ms"] = w.Ms(w.updateCpu);
  state.counters["render_ms"] = w.Ms(w.renderCpu);
  state.counters["frame_ms"] = w.Ms(w.updateCpu + w.renderCpu);
  state.counters["particles"] = w.particles / double(w.frames);
  state.SetLabel("one piece under the tap, up to " + std::to_string(w.peakParticles) +
                 " drops and foam in flight");
  w.done = true;
  gWash = w;
}

BENCHMARK(WashFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

void PrintWashSummary() {
  if (!gWash.done) return;
  double ms = gWash.Ms(gWash.updateCpu + gWash.renderCpu);
  std::printf("\nWash tray frame, level 7 at %d x %d (CPU time of the calling thread, mean per frame)\n",
              LevelWorld::Res.x, LevelWorld::Res.y);
  std::printf(
      "  update %.3f ms, render %.3f ms, frame %.3f ms, worst %.3f ms; %.1f draws, %.1f particles"
      " (%d at most)\n",
      gWash.Ms(gWash.updateCpu), gWash.Ms(gWash.renderCpu), ms, gWash.worst * 1000,
      gWash.draws / double(gWash.frames), gWash.particles / double(gWash.frames), gWash.peakParticles);
  std::printf("  Goal, under %.0f ms of CPU per frame: %s (%.3f ms)\n", kGoalMs,
              ms < kGoalMs ? "met" : "NOT met", ms);
}

const bool kHooked = bench::OnSummary(PrintWashSummary);

}  // namespace
