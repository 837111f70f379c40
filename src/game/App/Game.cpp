// The app's side of Game, the composition root: it starts the services and the bot, wires the
// floors together (what a lower floor is handed from above), opens the first screen, switches
// screens and drives the frame. It is the one place that knows every floor.

#include "Core/Game.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "Bot/Bot.h"
#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stats.h"
#include "Core/Tw.h"
#include "Level/LevelScreen.h"
#include "Mechanics/Mechanics.h"
#include "Screens/Intro.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Screen.h"

namespace {

constexpr double PageWait = 5;  // seconds of real time a switch waits for its pages at most

}  // namespace

void Game::Awake() {
  instance = this;
  // The level screen makes its trays through the floor above it.
  LevelScreen::TrayFactory = &Mechanics::Make;
  eng::Screen::targetFrameRate = 60;
  eng::Input::multiTouch = false;
  eng::Screen::neverSleep = true;
  Fit::Cam = eng::Camera::Main();
  Fit::Setup();
  Save::Load();
  Sfx::Warm();
  Stats::Init();
  // The fader covers everything, above all the game draws; only its alpha ever changes.
  Node* camNode = Fit::Cam ? Fit::Cam->node : node;
  // Its own white: it covers the very first switch, before any page is in.
  fader = Art::Quad(camNode, {0, 0, 5}, {40, 60}, {1, 0.96f, 0.98f, 0}, 5000, "fader", Art::GeneratedWhite());
  Bot::TryStartFromEnvironment();
  if (AdsEnabled) Ads::Init(Bot::Active);
}

void Game::Start() {
  if (OpenFirstScreen) return OpenFirstScreen();
  // The fast bot skips the intro, as does a build without its art.
  if (!Bot::Fast && Art::Has("bg_intro")) {
    Go<IntroScreen>(false);
    return;
  }
  Go<LoadingScreen>(false);
}

Seq Game::Switch(View* next, bool fade) {
  busy = true;
  Ref<View> nextRef = next;
  Ref<SpriteRenderer> cover = fade && current && current->crossFade ? Snapshot() : nullptr;
  if (fade && current && !cover) co_await FadeTo(1, 0.22f);
  if (current) current->node->Destroy();
  current = nullptr;

  Tw::KillTag("screen");
  Fx::Clear();
  Sfx::StopLoops();
  Btn::TopLayer = 0;
  Popup::CloseAll();
  co_await NextFrame();              // the old screen is really gone now
  if (Fit::Holding()) Fit::Setup();  // the new screen lays itself out for the turned shape
  // The loading screen warms the menu; any other screen ends that, so the map, the album or
  // a level does not hold the menu's pages.
  View* v = nextRef.Get();
  if (v && !dynamic_cast<LoadingScreen*>(v) && !dynamic_cast<MenuScreen*>(v)) Art::ReleaseKept();
  // The old screen's pages go before the new one's load, so the two are never resident
  // together; a page both show decodes again, behind the fader.
  Art::Trim();

  eng::Resources::SetAsync(AsyncLoads);
  if (v) {
    current = v;
    v->root = v->node;
    v->SetEnabled(true);
    Log::Info("[QM] screen " + Demangle(typeid(*v).name()));
    try {
      v->Build();
    } catch (const std::exception& e) {
      Log::Error(std::string("[QM] ") + Demangle(typeid(*v).name()) + ".Build failed: " + e.what());
    } catch (...) {
      Log::Error("[QM] " + Demangle(typeid(*v).name()) + ".Build failed");
    }
  }
  // The new screen's pages decode while the fader still covers it.
  for (double t0 = Time::realtime; eng::Resources::Pending() > 0 && Time::realtime - t0 < PageWait;)
    co_await NextFrame();
  eng::Resources::SetAsync(false);
  // What Build loaded only to look at (sizes, checks) can go too.
  Art::Trim();
  eng::App::ReleaseFreedMemory();
  if (current) Stats::Switched(Demangle(typeid(*current).name()));
  if (cover)
    co_await CrossFade(cover, 0.35f);
  else if (fade)
    co_await FadeTo(0, 0.25f);
  else
    SetFade(0);
  busy = false;
}

void Game::Update() {
  Stats::Tick();
  if (Fit::Changed()) {
    Fit::Setup();
    if (current) current->Relayout();
  }
  Ads::Tick();
  if (Ads::Showing()) return;
  if (!busy) {
    Btn::Tick();
    Popup::Tick();
  }
  if (current && !busy) current->Tick();
  // One press reaches the top popup or, with none open, the screen.
  if (eng::Input::BackDown() && current && !busy) {
    if (Popup* p = Popup::Top())
      p->Back();
    else
      current->Back();
  }
}

void Game::OnAppPause(bool paused) {
  if (!paused) return Ads::OnAppResume();
  Save::Write();
  if (!Ads::Showing())
    if (auto* level = dynamic_cast<LevelScreen*>(current)) level->AutoPause();
  Ads::OnAppPause();
}

void Game::OnAppQuit() { Save::Write(); }
