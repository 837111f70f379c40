#pragma once
// The advertising facade over a scripted SDK (or the stub), with a stand-in for the game
// shell's first step of every frame and a captured log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Ads.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/GameGo.h"
#include "Core/Toast.h"
#include "SaveFixture.h"
#include "ScriptedAdSdk.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/DesktopAdSdk.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"

using F = eng::AdFormat;

namespace {

struct LoadingScreen : View {};
struct MenuScreen : View {};

// Stands in for the game shell's first step of every frame.
struct Shell : Component {
  void Update() override { Ads::Tick(); }
};

struct AdsTest : SaveFixture {
  ScriptedAdSdk* sdk = nullptr;
  std::string appOpen, mrec;

  void SetUp() override {
    SaveFixture::SetUp();
    Time::Reset();
    Fit::Reset();
    eng::Input::Reset();
    eng::Screen::SetSize(1080, 2400);
    Node::Create("cam")->Add<eng::Camera>();
    Node::Create("shell")->Add<Shell>();
    Fit::Setup();
    Ads::Reset();
    appOpen = AdIds::AppOpen;
    mrec = AdIds::MRec;
  }
  void TearDown() override {
    Ads::Reset();
    AdIds::AppOpen = appOpen;
    AdIds::MRec = mrec;
    Scene::Clear();
    Fit::Reset();
    Time::Reset();
    eng::Audio::SetPaused(false);
    eng::Screen::SetSize(540, 960);
    SaveFixture::TearDown();
  }

  // Mediation over the scripted SDK (the stub with `bot`).
  void Start(bool bot = false) {
    auto s = std::make_unique<ScriptedAdSdk>();
    sdk = s.get();
    Ads::Init(bot, std::move(s));
  }
  // Started, initialised, an interstitial and a rewarded video loaded.
  void StartLoaded() {
    Start();
    sdk->Initialized();
    sdk->Loaded(F::Interstitial);
    sdk->Loaded(F::Rewarded);
  }
  static void Frame(float dt = 1.0f / 60) {
    eng::Input::BeginFrame();
    Scene::Step(dt);
  }
  static void Run(float seconds, float dt = 1.0f / 60) {
    for (double end = Time::realtime + seconds - 1e-6; Time::realtime < end;) Frame(dt);
  }
  // A whole rewarded video, watched to the end.
  void WatchRewarded() {
    sdk->Loaded(F::Rewarded);
    Ads::Rewarded("skip_level", {});
    sdk->Displayed(F::Rewarded);
    sdk->Reward();
    sdk->Hidden(F::Rewarded);
  }
  int Logged(const std::string& line) const { return int(std::count(logged.begin(), logged.end(), line)); }
};

}  // namespace
