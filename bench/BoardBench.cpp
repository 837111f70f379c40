// One frame of a board level on a 1080 x 2400 phone while the player rubs the piece on the
// plate: level 4's orange being peeled, its strips flying off, and level 2's bread being spread,
// the knife following the finger and jam bits falling. Each frame's update and render submission
// are timed in CPU time of the calling thread.
//
// The board tray is reached the way a player gets there: the bot plays the trays before it. The
// finger then rubs as the bot rubs; whenever the piece is nearly done its work is set back, so
// that every timed frame is one of a piece being worked (and an orange keeps shedding strips).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Fx.h"
#include "LevelWorld.h"
#include "Mechanics/BoardTray.h"

namespace {

using bench::FrameFigures;
using bench::LevelWorld;

constexpr double kGoalMs = 1.0;

struct Figures {
  std::string name;
  int64_t frames = 0;
  double update = 0, render = 0, worst = 0, draws = 0, strips = 0;
  int peakStrips = 0;

  void Add(const FrameFigures& f, int inFlight) {
    frames++;
    update += f.updateCpu;
    render += f.renderCpu;
    worst = std::max(worst, f.updateCpu + f.renderCpu);
    draws += f.draws;
    strips += inFlight;
    peakStrips = std::max(peakStrips, inFlight);
  }
  double Ms(double total) const { return frames ? total * 1000 / double(frames) : 0; }
  double Mean(double total) const { return frames ? total / double(frames) : 0; }
};

std::vector<Figures> gFigures;

BoardTray* Board(LevelScreen* L) { return L ? dynamic_cast<BoardTray*>(L->step) : nullptr; }

int StripsInFlight(const BoardTray& b) {
  int n = 0;
  if (Node* r = b.root.Get())
    for (auto& c : r->Children()) n += c->name == "v_orange_peel" && !c->IsDestroying();
  return n;
}

// The finger on the bot's scrub across the plate, `s` seconds into it.
Vec3 Scrub(const BoardTray& b, float s) {
  Vec3 a = b.boardC + Vec3{-0.8f, 0.1f, 0}, z = b.boardC + Vec3{0.8f, -0.1f, 0};
  return eng::Lerp(a, z, (std::sin(7 * s) + 1) / 2) + Vec3{0, 0.3f * std::sin(13 * s), 0};
}

void BoardWork(benchmark::State& state, int level, const char* name) {
  LevelWorld world;
  LevelScreen* L =
      LevelWorld::OpenAndPlayUntil(state, level, [](LevelScreen* s) { return Board(s) && Board(s)->cur; });
  if (!L) return;
  BoardTray* b = Board(L);
  if (!b) {
    state.SkipWithError("the bot did not reach the board tray");
    return;
  }
  LevelWorld::Seconds(0.5f);  // the piece has come to the plate

  float s = 0;
  auto rub = [&] {
    s += bench::kDt;
    Pointer::BotSet(Scrub(*b, s), true);
    if (Food* f = b->cur.Get(); f && f->progress > 0.9f) f->progress = 0.1f;
  };
  for (int i = 0; i < 60; i++) {  // uploads every texture once, strips and bits in flight
    rub();
    world.Drawn();
  }

  Figures m;
  m.name = name;
  for (auto _ : state) {
    rub();
    FrameFigures f = bench::TimedFrame(*world.cam);
    state.SetIterationTime(f.updateWall + f.renderWall);
    m.Add(f, StripsInFlight(*b));
  }
  state.counters["update_ms"] = m.Ms(m.update);
  state.counters["render_ms"] = m.Ms(m.render);
  state.counters["frame_ms"] = m.Ms(m.update + m.render);
  state.counters["draws"] = m.Mean(m.draws);
  state.counters["strips"] = m.Mean(m.strips);
  state.SetLabel(name);
  gFigures.push_back(std::move(m));
}

void BoardPeel(benchmark::State& state) { BoardWork(state, 4, "level 4, orange peeling"); }
void BoardSpread(benchmark::State& state) { BoardWork(state, 2, "level 2, jam spreading"); }

BENCHMARK(BoardPeel)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoardSpread)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

void PrintBoardSummary() {
  if (gFigures.empty()) return;
  std::printf(
      "\nBoard tray frames at %d x %d while rubbing (CPU time of the calling thread, mean per frame)\n",
      bench::kRes.x, bench::kRes.y);
  std::printf("  %-26s %7s %10s %10s %10s %9s %7s %14s\n", "moment", "frames", "update ms", "render ms",
              "frame ms", "worst ms", "draws", "strips (peak)");
  for (const Figures& m : gFigures)
    std::printf("  %-26s %7lld %10.3f %10.3f %10.3f %9.3f %7.1f %8.1f (%d)\n", m.name.c_str(),
                (long long)m.frames, m.Ms(m.update), m.Ms(m.render), m.Ms(m.update + m.render),
                m.worst * 1000, m.Mean(m.draws), m.Mean(m.strips), m.peakStrips);
  for (const Figures& m : gFigures) {
    double ms = m.Ms(m.update + m.render);
    std::printf("  %s: goal, under %.0f ms of CPU per frame: %s (%.3f ms)\n", m.name.c_str(), kGoalMs,
                ms < kGoalMs ? "met" : "NOT met", ms);
  }
}

const bool kHooked = bench::OnSummary(PrintBoardSummary);

}  // namespace
