// One frame of the level screen on a 1080 x 2400 phone, in two moments: the middle of level 12
// (the level with the most pieces: the fourth tray is out, seventeen pieces are packed, the
// hint hand is showing) and the result's celebration while its confetti flies. Each frame's
// update (components, sequences, destruction) and render submission are timed apart, in CPU
// time of the calling thread, with the draw calls the frame took.
//
// The level is reached the way a player gets there: the bot's actions performed with the
// pointer, frame by frame. Frames that only lead up to a moment are stepped without drawing.
// Every timed frame is followed by an untimed glFinish, so the software rasteriser's work for
// one frame never lands in the next one's figures.
//
// After the run, a summary gives the figures against the goals (under 1 ms per frame, under
// 10 draw calls) and, for the frame with the most draw calls of each moment, the batches it
// was drawn in: which textures each one used and why the previous one ended.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"
#include "LevelWorld.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::FrameFigures;
using bench::kDt;
using bench::kRes;
using bench::LevelWorld;
using bench::ThreadCpuSeconds;
using bench::TimedFrame;
namespace fs = std::filesystem;

constexpr int kLevel = 12;
constexpr int kMidTrays = 3;       // trays finished before the middle of the level is timed
constexpr float kToFlash = 0.55f;  // from the result's start to its flash and confetti
constexpr float kConfetti = 2.5f;  // seconds of the celebration timed after the flash
constexpr double kGoalMs = 1.0;
constexpr int kGoalDraws = 10;

// ---------------------------------------------------------------------------------------------
// How a frame was drawn: the draw pass's batches, as it reports them.

struct Batch {
  bool text = false;
  const void* texture = nullptr;
  int stencil = 0;
  int renderers = 0;
  int textures = 1;
  int orderLo = 0, orderHi = 0;
  std::string first;  // the first renderer's node name
};

std::vector<Batch> Batches() {
  std::vector<Batch> out;
  for (const eng::BatchInfo& i : eng::Graphics::LastBatches()) {
    Batch b;
    b.text = i.text;
    b.texture = reinterpret_cast<const void*>(uintptr_t(i.texture));
    b.stencil = i.stencil;
    b.renderers = i.renderers;
    b.textures = i.textures;
    b.orderLo = i.orderLo;
    b.orderHi = i.orderHi;
    b.first = i.first ? i.first->node->name : "";
    out.push_back(b);
  }
  return out;
}

// The batches as lines of text; textures are named in order of first use (a batch of two
// shows its first). A batch ends where the next needs another stencil, or a texture it has no
// slot for (both taken, or a second would be read over too much of the screen).
std::string Describe(const std::vector<Batch>& batches) {
  std::map<const void*, int> names;
  for (const Batch& b : batches) names.try_emplace(b.texture, int(names.size()));
  std::string out;
  int textureBreaks = 0, stencilBreaks = 0, two = 0;
  char line[256];
  for (size_t i = 0; i < batches.size(); i++) {
    const Batch& b = batches[i];
    const char* why = "";
    if (i > 0) {
      if (batches[i - 1].stencil != b.stencil)
        why = "stencil", stencilBreaks++;
      else
        why = "texture", textureBreaks++;
    }
    two += b.textures > 1;
    std::snprintf(line, sizeof line,
                  "    %2zu  %-4s %-6s %d tex %3d renderer(s), orders %4d..%-4d from \"%s\"  [%s]\n", i + 1,
                  b.text ? "text" : "spr", ("t" + std::to_string(names[b.texture])).c_str(), b.textures,
                  b.renderers, b.orderLo, b.orderHi, b.first.c_str(), why);
    out += line;
  }
  std::snprintf(line, sizeof line,
                "    %zu batches, %d of them with two textures; a new batch began %d times for a texture, %d "
                "for the stencil\n",
                batches.size(), two, textureBreaks, stencilBreaks);
  out += line;
  return out;
}

int Packed(const LevelScreen* L) {
  int n = 0;
  for (auto& s : L->box->slots) n += !s->Free();
  return n;
}

struct Moment {
  std::string name, setting;
  int64_t frames = 0;
  double updateCpu = 0, renderCpu = 0, updateWall = 0, renderWall = 0;
  double draws = 0, quads = 0, renderers = 0;
  double worstCpu = 0;
  int maxDraws = -1, minDraws = 1 << 30;
  std::string maxFrame;  // batches of the frame with the most draw calls

  void Add(const FrameFigures& f) {
    frames++;
    updateCpu += f.updateCpu;
    renderCpu += f.renderCpu;
    updateWall += f.updateWall;
    renderWall += f.renderWall;
    draws += f.draws;
    quads += f.quads;
    renderers += f.renderers;
    worstCpu = std::max(worstCpu, f.updateCpu + f.renderCpu);
    minDraws = std::min(minDraws, f.draws);
    if (f.draws > maxDraws) {
      maxDraws = f.draws;
      maxFrame = Describe(Batches());
    }
  }
  double Ms(double total) const { return frames ? total * 1000 / double(frames) : 0; }
  double Mean(double total) const { return frames ? total / double(frames) : 0; }

  void Report(benchmark::State& state) const {
    state.counters["update_ms"] = Ms(updateCpu);
    state.counters["render_ms"] = Ms(renderCpu);
    state.counters["frame_ms"] = Ms(updateCpu + renderCpu);
    state.counters["draws"] = Mean(draws);
    state.counters["renderers"] = Mean(renderers);
  }
};

std::vector<Moment> gMoments;

// ---------------------------------------------------------------------------------------------
// Benchmarks. Google Benchmark's own time is the wall time of update and render submission
// (manual time); the counters are the thread's CPU time, per frame.

void LevelMidPlay(benchmark::State& state) {
  LevelWorld world;
  LevelScreen* L =
      LevelWorld::OpenAndPlayUntil(state, kLevel, [](LevelScreen* s) { return s->pipDone >= kMidTrays; });
  if (!L) return;
  // The next tray is out, its pieces have popped up and the player has been idle long enough
  // for the hint hand.
  LevelWorld::Seconds(2);
  for (int i = 0; i < 30; i++) world.Drawn();  // uploads every texture once

  Moment m;
  m.name = "level 12, mid-play";
  m.setting = std::to_string(Packed(L)) + " pieces packed, " + std::to_string(L->pickables.size()) +
              " on the tray, hint hand " + (L->hint ? "showing" : "not showing");
  for (auto _ : state) {
    FrameFigures f = TimedFrame(*world.cam);
    state.SetIterationTime(f.updateWall + f.renderWall);
    m.Add(f);
  }
  m.Report(state);
  state.SetLabel(m.setting);
  gMoments.push_back(std::move(m));
}

BENCHMARK(LevelMidPlay)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

// A packed level 12 played to its result by the bot: lid, two stickers, tick. Returns the
// screen with the result just begun.
LevelScreen* ToResult() {
  LevelScreen* L = LevelWorld::Open(kLevel);
  if (!L) return nullptr;
  LevelWorld::Seconds(1);
  LevelWorld::Pack(L);
  LevelWorld::PlayUntil(L, [L] { return L->finished; });
  return L->finished ? L : nullptr;
}

void LevelResultConfetti(benchmark::State& state) {
  LevelWorld world;
  const int window = int(std::lround(kConfetti * 60));

  // One whole celebration drawn untimed first: every picture it shows is loaded and uploaded.
  if (!ToResult()) {
    state.SkipWithError("the bot did not reach the result");
    return;
  }
  for (int i = 0; i < int(std::lround((kToFlash + kConfetti + 1) * 60)); i++) world.Drawn();

  Moment m;
  m.name = "level 12, result confetti";
  int left = 0, peak = 0;
  for (auto _ : state) {
    if (left == 0) {
      if (!ToResult()) {
        state.SkipWithError("the bot did not reach the result");
        return;
      }
      LevelWorld::Seconds(kToFlash);
      left = window;
    }
    FrameFigures f = TimedFrame(*world.cam);
    state.SetIterationTime(f.updateWall + f.renderWall);
    m.Add(f);
    peak = std::max(peak, int(Fx::Live().size()));
    left--;
  }
  m.setting = "the " + std::to_string(window) + " frames after the flash, up to " + std::to_string(peak) +
              " particles in flight";
  m.Report(state);
  state.SetLabel(m.setting);
  gMoments.push_back(std::move(m));
}

BENCHMARK(LevelResultConfetti)->UseManualTime()->Iterations(600)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Summary

void PrintLevelSummary() {
  if (gMoments.empty()) return;
  std::printf("\nLevel screen frames at %d x %d on %s (CPU time of the calling thread, mean per frame)\n",
              kRes.x, kRes.y, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  %-28s %7s %10s %10s %10s %9s %7s %10s %9s\n", "moment", "frames", "update ms", "render ms",
              "frame ms", "worst ms", "draws", "min..max", "quads");
  for (const Moment& m : gMoments)
    std::printf("  %-28s %7lld %10.3f %10.3f %10.3f %9.3f %7.1f %5d..%-4d %9.0f\n", m.name.c_str(),
                (long long)m.frames, m.Ms(m.updateCpu), m.Ms(m.renderCpu), m.Ms(m.updateCpu + m.renderCpu),
                m.worstCpu * 1000, m.Mean(m.draws), m.minDraws, m.maxDraws, m.Mean(m.quads));
  for (const Moment& m : gMoments) {
    double ms = m.Ms(m.updateCpu + m.renderCpu);
    std::printf("%s (%s):\n", m.name.c_str(), m.setting.c_str());
    std::printf("  Goal, under %.0f ms of CPU per frame: %s (%.3f ms; wall %.3f ms)\n", kGoalMs,
                ms < kGoalMs ? "met" : "NOT met", ms, m.Ms(m.updateWall + m.renderWall));
    std::printf("  Goal, under %d draw calls per frame: %s (%.1f on average, %d at most)\n", kGoalDraws,
                m.maxDraws < kGoalDraws ? "met" : "NOT met", m.Mean(m.draws), m.maxDraws);
    std::printf("  Batches of the frame with the most draw calls:\n%s", m.maxFrame.c_str());
  }
}

const bool kHooked = bench::OnSummary(PrintLevelSummary);

}  // namespace
