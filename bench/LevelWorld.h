#pragma once
// The level world the level screen benchmarks share (level, wash and board frames): the game
// as the shell runs it on an emulated 1080 x 2400 phone with a fresh save record of its own,
// frames stepped with or without drawing, the bot's actions performed with the pointer, and one
// frame timed apart into update and render submission, in CPU time of the calling thread.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include "Bench.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr eng::Vec2Int kRes{1080, 2400};
constexpr float kDt = 1.0f / 60;

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------------------------
// The game, as the shell runs it, on an emulated phone, with a fresh save record of its own.

class LevelWorld {
 public:
  static constexpr eng::Vec2Int Res = kRes;
  static constexpr float Dt = kDt;

  LevelWorld() {
    bench::MakeAppCurrent();
    folder_ = fs::temp_directory_path() / ("lunchbox_levelbench_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    eng::Prefs::Open(folder_.string());
    eng::Prefs::DeleteAll();
    eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
    eng::Random::Seed(20240601u);
    Time::Reset();
    eng::Input::Reset();
    Pointer::Reset();
    Btn::Reset();
    Fit::Reset();
    Fit::OverrideRes = kRes;
    Game::AdsEnabled = false;
    Game::OpenFirstScreen = [] {};  // the benchmarks open their own screens

    Node* boot = Node::Create("Bootstrap");
    cam = boot->Add<eng::Camera>();
    cam->background = {0.99f, 0.93f, 0.83f, 1};
    boot->Add<Game>();
    Step(2);
    Pointer::BotControl = true;
  }
  ~LevelWorld() {
    eng::Scene::Clear();
    Fit::Reset();
    Pointer::Reset();
    Btn::Reset();
    Time::Reset();
    Game::PlayingLevel = 1;
    Game::OpenFirstScreen = nullptr;
    eng::Prefs::DeleteAll();
    fs::remove_all(folder_);
  }
  LevelWorld(const LevelWorld&) = delete;
  LevelWorld& operator=(const LevelWorld&) = delete;

  eng::Camera* cam = nullptr;

  // Frames without drawing.
  static void Step(int frames) {
    for (int i = 0; i < frames; i++) {
      eng::Input::BeginFrame();
      eng::Scene::Step(kDt);
    }
  }
  static void Seconds(float s) { Step(int(std::lround(s * 60))); }

  // A whole frame with drawing, as the app runs it.
  void Drawn() const {
    eng::Input::BeginFrame();
    Time::Advance(kDt);
    eng::Scene::UpdateComponents();
    eng::Scene::ResumeSequences();
    eng::Scene::FlushDestroyed();
    eng::Graphics::Render(*cam);
    eng::Scene::ResumeEndOfFrame();
    glFinish();
  }

  // Opens level n through the shell and waits until it is built.
  static LevelScreen* Open(int n) {
    Game::PlayingLevel = n;
    Game::Go<LevelScreen>(false);
    for (int i = 0; i < 100 && Game::Busy(); i++) Step(1);
    return Game::I() ? dynamic_cast<LevelScreen*>(Game::I()->current) : nullptr;
  }

  // Plays `a` with the finger as the autoplay bot does: press, carry with in-out easing, rest,
  // release (or rub back and forth); then the pause the bot takes before looking again.
  static void Perform(const BotAct& a) {
    switch (a.kind) {
      case Food::K::Tap:
        Pointer::BotSet(a.a, true);
        Step(4);
        Pointer::BotSet(a.a, false);
        Step(1);
        break;
      case Food::K::Hold:
        Pointer::BotSet(a.a, true);
        Seconds(a.time);
        Pointer::BotSet(a.a, false);
        Step(1);
        break;
      case Food::K::Drag: {
        Pointer::BotSet(a.a, true);
        Step(2);
        int n = std::max(1, int(std::lround(a.time * 60)));
        for (int i = 1; i <= n; i++) {
          float t = float(i) / n;
          float e = t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
          Pointer::BotSet(eng::Lerp(a.a, a.b, e), true);
          Step(1);
        }
        Step(6);
        Pointer::BotSet(a.b, false);
        Step(1);
        break;
      }
      case Food::K::Swipe:
        // Back and forth between a and b with a little up and down, as the bot rubs.
        Pointer::BotSet(a.a, true);
        for (float s = 0; s < a.time; s += kDt) {
          Step(1);
          Vec3 p = eng::Lerp(a.a, a.b, (std::sin(7 * s) + 1) / 2);
          Pointer::BotSet(p + Vec3{0, 0.3f * std::sin(13 * s), 0}, true);
        }
        Pointer::BotSet(a.b, false);
        Step(1);
        break;
      default: Step(1); return;
    }
    Step(17);
  }

  // Plays on until `done` holds (or a long while has passed).
  template <class Pred>
  static void PlayUntil(LevelScreen* L, Pred done) {
    for (int guard = 0; guard < 2000 && !done(); guard++) Perform(L->BotNext());
  }

  // Opens level n, lets it settle for a second and plays on until `done(L)` holds. Null, with
  // the benchmark skipped, when the screen did not open.
  template <class Pred>
  static LevelScreen* OpenAndPlayUntil(benchmark::State& state, int n, Pred done) {
    LevelScreen* L = Open(n);
    if (!L) {
      state.SkipWithError("level screen did not open");
      return nullptr;
    }
    Seconds(1);
    PlayUntil(L, [&] { return done(L); });
    return L;
  }

  // The same until the level's step is a T, which it returns. Null, with the benchmark skipped
  // (`missing` says why), when the screen did not open or the bot never reached one.
  template <class T>
  static T* OpenAtStep(benchmark::State& state, int n, const char* missing) {
    LevelScreen* L =
        OpenAndPlayUntil(state, n, [](LevelScreen* s) { return dynamic_cast<T*>(s->step) != nullptr; });
    if (!L) return nullptr;
    auto* step = dynamic_cast<T*>(L->step);
    if (!step) state.SkipWithError(missing);
    return step;
  }

  // Puts a piece into every free place of the box, as a packed box would hold them.
  static void Pack(LevelScreen* L) {
    for (auto& s : L->box->slots)
      if (s->Free())
        L->PlaceIn(Food::Make(s->food, Foods::Sprite(s->food), L->work, s->pos, 1, Mech::Drag, 35), s.get());
  }

 private:
  fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// The timed frame

struct FrameFigures {
  double updateCpu = 0, renderCpu = 0, updateWall = 0, renderWall = 0;
  int draws = 0, quads = 0, renderers = 0;
};

inline FrameFigures TimedFrame(eng::Camera& cam) {
  FrameFigures f;
  eng::Input::BeginFrame();
  Time::Advance(kDt);
  double c0 = ThreadCpuSeconds();
  auto w0 = Clock::now();
  eng::Scene::UpdateComponents();
  eng::Scene::ResumeSequences();
  eng::Scene::FlushDestroyed();
  double c1 = ThreadCpuSeconds();
  auto w1 = Clock::now();
  eng::Graphics::Render(cam);
  double c2 = ThreadCpuSeconds();
  auto w2 = Clock::now();
  eng::Scene::ResumeEndOfFrame();
  glFinish();

  f.updateCpu = c1 - c0;
  f.renderCpu = c2 - c1;
  f.updateWall = std::chrono::duration<double>(w1 - w0).count();
  f.renderWall = std::chrono::duration<double>(w2 - w1).count();
  const eng::FrameStats& s = eng::Graphics::Stats();
  f.draws = s.drawCalls;
  f.quads = s.quads;
  f.renderers = s.renderers;
  return f;
}

}  // namespace bench
