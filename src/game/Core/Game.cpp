#include "Core/Game.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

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
#include "Screens/Intro.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"

namespace {

constexpr double PageWait = 5;  // seconds of real time a switch waits for its pages at most

}  // namespace

std::string Game::Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
  std::string name = status == 0 && out ? out.get() : mangled;
  // Only the class's own name, without namespaces.
  if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
  return name;
}

namespace {
// Grows every background under `n` until it covers the view around where it stands.
void CoverBackgrounds(Node* n) {
  for (const auto& child : n->Children()) {
    if (child->name == "bg")
      if (auto* r = child->Get<SpriteRenderer>(); r && r->sprite) {
        Vec2 s = r->sprite->Size();
        Vec3 at = child->Position();
        float halfW = Fit::HalfH * float(Fit::W()) / float(std::max(Fit::H(), 1));
        if (s.x > 0 && s.y > 0) {
          float k = std::max((halfW + std::abs(at.x)) * 2 / s.x, (Fit::HalfH + std::abs(at.y)) * 2 / s.y);
          child->SetLocalScale(std::max(child->LocalScale().x, k));
        }
      }
    CoverBackgrounds(child.get());
  }
}
}  // namespace

void View::Relayout() {
  Fit::Hold();
  if (root) CoverBackgrounds(root);
}

void Game::Awake() {
  instance = this;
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

void Game::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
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
  // The loading screen warms the way through the menu to the map; any other screen ends
  // that, so the album or a level does not hold the map's pages.
  View* v = nextRef.Get();
  if (v && !dynamic_cast<LoadingScreen*>(v) && !dynamic_cast<MenuScreen*>(v) && !dynamic_cast<MapScreen*>(v))
    Art::ReleaseKept();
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

SpriteRenderer* Game::Snapshot() {
  eng::Camera* cam = Fit::Cam.Get();
  if (!cam || !eng::Graphics::Ready()) return nullptr;
  int w = cam->PixelWidth(), h = cam->PixelHeight();
  if (w < 1 || h < 1) return nullptr;
  auto target = std::make_unique<eng::RenderTarget>(w, h);
  if (!target->Valid()) return nullptr;
  eng::RenderTarget* was = cam->target;
  cam->target = target.get();
  eng::Graphics::Render(*cam);
  cam->target = was;

  // One texel a pixel over the whole view.
  float halfW = cam->orthoSize * float(w) / float(h);
  auto sprite = eng::Sprite::Create(target->ColorTexture(), {0, 0, float(w), float(h)}, {0.5f, 0.5f},
                                    float(w) / (2 * halfW));
  SpriteRenderer* r = Art::Quad(cam->node, {0, 0, 4}, {1, 1}, Color::White(),
                                fader ? fader->sortingOrder : 5000, "snapshot", std::move(sprite));
  snapshot = std::move(target);
  return r;
}

Seq Game::CrossFade(Ref<SpriteRenderer> cover, float t) {
  for (float k = 0; cover && k < 1; k += Time::unscaledDt / t) {
    cover->color.a = 1 - k;
    co_await NextFrame();
  }
  if (cover) cover->node->Destroy();
  co_await NextFrame();  // gone from the draw before its texture goes
  snapshot.reset();
}

Seq Game::FadeTo(float a, float t) {
  if (!fader) co_return;
  float a0 = fader->color.a;
  float k = 0;
  SetFade(a0);
  co_await NextFrame();
  for (;;) {
    k += Time::unscaledDt / t;
    if (k >= 1) {
      SetFade(a);
      co_return;
    }
    SetFade(a0 + k * (a - a0));
    co_await NextFrame();
  }
}

void Game::SetFade(float a) {
  if (fader) fader->color.a = a;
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

void Game::Rate() {
  Ads::SkipNextResume();
  eng::Platform::OpenURL(std::string("market://details?id=") + AppId);
}

bool Game::IsIOS() { return ForceIOS ? *ForceIOS : eng::Platform::IsIOS(); }

bool Game::CanQuit() { return !IsIOS() && !eng::Platform::IsBrowser(); }

void Game::Quit() { eng::Platform::MoveTaskToBack(); }
