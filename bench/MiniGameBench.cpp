// One frame of the falling-fruit game (the mini-game after level 2, the busiest of the timing
// games: fruit spawning, falling, spinning and caught every frame) on a 1080 x 2400 phone,
// mid-play: several fruit in the air, the finger held under the lowest one as the bot holds
// it, so the basket moves, catches sparkle and misses puff while the frames are timed. Each
// frame's update (components, sequences, destruction) and render submission are timed in CPU
// time of the calling thread, followed by an untimed glFinish.
//
// The game's goal is put out of reach once it has begun, so every timed frame is play and
// none is the reward. After the run, a summary gives the figure against the goal (under 1 ms
// of CPU per frame).

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "Bench.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "LevelWorld.h"
#include "Screens/MiniGames/FruitCatch.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace {

using bench::kRes;
constexpr int kAfter = 2;        // the level the falling-fruit game follows
constexpr float kWarmUp = 8;     // seconds of play before timing: the air is full of fruit
constexpr double kGoalMs = 1.0;  // CPU per frame

// The level benchmarks' world (the shell on an emulated phone, a fresh save record), opened
// on a mini-game instead.
class MiniGameWorld : public bench::LevelWorld {
 public:
  // Opens the mini-game after level `after`, presses "PLAY" and waits until it is set up.
  static MiniGameScreen* Play(int after) {
    Game::Go<MiniGameScreen>(false, [after](MiniGameScreen* s) { s->after = after; });
    for (int i = 0; i < 100 && Game::Busy(); i++) Step(1);
    auto* s = Game::I() ? dynamic_cast<MiniGameScreen*>(Game::I()->current) : nullptr;
    if (!s) return nullptr;
    Seconds(0.5f);
    Btn* play = Btn::Find("mg_play");
    if (!play) return nullptr;
    Pointer::BotSet(play->node->Position(), true);
    Step(4);
    Pointer::BotSet(play->node->Position(), false);
    for (int i = 0; i < 60 && !s->game->Ready; i++) Step(1);
    return s->game->Ready ? s : nullptr;
  }

  // The finger where the game's own bot wants it this frame: held under the lowest fruit.
  static void Finger(MiniGame& g) {
    BotAct a = g.Bot();
    if (a.kind == Food::K::Hold)
      Pointer::BotSet(a.a, true);
    else
      Pointer::BotSet(Pointer::Pos(), false);
  }
};

struct Figures {
  int64_t frames = 0;
  double updateCpu = 0, renderCpu = 0, worstCpu = 0;
  double fruit = 0;  // in the air, summed over frames
  int catches = 0;

  double Ms(double total) const { return frames ? total * 1000 / double(frames) : 0; }
};

Figures gFigures;

void MiniGameFruitCatchFrame(benchmark::State& state) {
  MiniGameWorld world;
  MiniGameScreen* S = MiniGameWorld::Play(kAfter);
  auto* game = S ? dynamic_cast<FruitCatch*>(S->game.get()) : nullptr;
  if (!game) {
    state.SkipWithError("the falling-fruit game did not start");
    return;
  }
  game->goal = 1 << 30;
  for (int i = 0; i < int(kWarmUp * 60); i++) {
    MiniGameWorld::Finger(*game);
    MiniGameWorld::Step(1);
  }
  for (int i = 0; i < 30; i++) world.Drawn();  // uploads every texture once

  Figures f;
  int before = game->count;
  for (auto _ : state) {
    MiniGameWorld::Finger(*game);
    bench::FrameFigures ff = bench::TimedFrame(*world.cam);
    state.SetIterationTime(ff.updateWall + ff.renderWall);
    f.frames++;
    f.updateCpu += ff.updateCpu;
    f.renderCpu += ff.renderCpu;
    f.worstCpu = std::max(f.worstCpu, ff.updateCpu + ff.renderCpu);
    f.fruit += double(game->fruit.size());
  }
  f.catches = game->count - before;

  state.counters["update_ms"] = f.Ms(f.updateCpu);
  state.counters["render_ms"] = f.Ms(f.renderCpu);
  state.counters["frame_ms"] = f.Ms(f.updateCpu + f.renderCpu);
  state.counters["fruit"] = f.frames ? f.fruit / double(f.frames) : 0;
  state.counters["catches"] = f.catches;
  gFigures = f;
}

BENCHMARK(MiniGameFruitCatchFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

void PrintMiniGameSummary() {
  const Figures& f = gFigures;
  if (!f.frames) return;
  double ms = f.Ms(f.updateCpu + f.renderCpu);
  std::printf("\nFalling-fruit mini-game frames at %d x %d on %s (CPU time of the calling thread)\n", kRes.x,
              kRes.y, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  %lld frames, %.1f fruit in the air on average, %d caught while timed\n", (long long)f.frames,
              f.fruit / double(f.frames), f.catches);
  std::printf("  update %.3f ms, render %.3f ms, frame %.3f ms, worst %.3f ms\n", f.Ms(f.updateCpu),
              f.Ms(f.renderCpu), ms, f.worstCpu * 1000);
  std::printf("  Goal, under %.0f ms of CPU per frame: %s (%.3f ms)\n", kGoalMs,
              ms < kGoalMs ? "met" : "NOT met", ms);
}

const bool kHooked = bench::OnSummary(PrintMiniGameSummary);

}  // namespace
