#include "Screens/Intro.h"

#include <algorithm>
#include <cmath>

#include "Core/Fit.h"
#include "Core/FrameAnim.h"
#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/LevelScreen.h"
#include "Screens/LoadingScreen.h"
#include "engine/App.h"
#include "engine/Resources.h"

namespace {

constexpr float JumpTime = 0.55f;
constexpr float HopTime = 1.5f;
constexpr float CentreAboveFeet = 2.35f;  // the mascot's centre line over the ground line
constexpr double IdleWait = 0.5;          // real seconds at most for the idle frames after the jump
constexpr float MinGround = 2;            // least height of the ground line above the screen's bottom
constexpr Color ShadowTint{0.25f, 0.15f, 0.3f, 0.35f};

// The background's drawn size; a missing picture counts as exactly the screen.
Vec2 BgSize(const SpriteRenderer* bg) {
  if (!bg->sprite) return {0, 2 * Fit::HalfH};
  Vec2 s = bg->sprite->Size();
  Vec3 k = bg->node->LocalScale();
  return {s.x * k.x, s.y * k.y};
}

}  // namespace

Seq IntroScreen::Prefetch() {
  co_await Until([] { return !Game::Busy(); });
  eng::Resources::SetAsync(Game::AsyncLoads);
  // The idle frames come once the walk's have gone (Jump): the two pages are never in together.
  for (const char* k : {"ui_mascot_jump", "ui_mascot_wave", "ui_logo"})
    if (SpritePtr s = Art::S(k)) later.push_back(std::move(s));
  eng::Resources::SetAsync(false);
}

void IntroScreen::Build() {
  crossFade = true;  // the launch hands over from screen to screen
  StartSeq(Prefetch());
  SpriteRenderer* bg = Art::Spr("bg_intro", root, {}, 0, 0, false, "bg");
  LevelScreen::FitBg(bg);

  // Wide enough to pan across whatever width the screen shows.
  float visible = 2 * Fit::HalfH * float(Fit::W()) / float(Fit::H() < 2 ? 1 : Fit::H());
  float w = bg->sprite ? BgSize(bg).x : visible;
  if (bg->sprite && w < visible + 1.2f && bg->sprite->Size().x > 0) {
    w = visible + 1.2f;
    bg->node->SetLocalScale(w / bg->sprite->Size().x);
  }

  // Top edge at the top of the screen. A picture much taller than the screen (a tablet's, once
  // widened) would take the ground line below the bottom edge and the mascot with it: then it
  // rises just enough to keep the ground in sight. That never uncovers the bottom edge, as the
  // ground line lies 0.19 of at least 19.2 units above the picture's bottom.
  float h = BgSize(bg).y;
  float top = Fit::HalfH - h / 2;
  float feet = top - h / 2 + FeetAt * h;
  float lowest = -Fit::HalfH + MinGround;
  bg->node->SetLocalPosition({0, feet < lowest ? top + lowest - feet : top, 0});

  Sfx::Music("music_menu");
  StartSeq(Play(bg, std::min((w - visible) / 2, 0.9f), visible / 2));
}

void IntroScreen::Tick() {
  age += Time::dt;
  if (age > SkipAfter && Pointer::Pressed()) Leave();
}

void IntroScreen::Leave() {
  if (leaving) return;
  leaving = true;
  Game::Go<LoadingScreen>(true);
}

void IntroScreen::Pose(SpriteRenderer* m, const std::string& sprite, float h) {
  if (!m) return;
  m->sprite = Art::S(sprite);
  if (m->sprite && m->sprite->Size().y > 0) m->node->SetLocalScale(h / m->sprite->Size().y);
}

Seq IntroScreen::Play(SpriteRenderer* bg, float pan, float halfW) {
  // The ground line and the actors on it: a flat shadow and the mascot off the left edge.
  Vec2 size = BgSize(bg);
  feet = bg->node->LocalPosition().y - size.y / 2 + FeetAt * size.y;
  y = feet + CentreAboveFeet;
  SpriteRenderer* glow = Art::Spr("fx_glow", root, {0, feet + 0.05f, 0}, 3, 19, false, "shadow");
  glow->color = ShadowTint;
  shadow = glow->node;
  shadowRest = shadow->LocalScale();
  shadowRest.y *= 0.22f;
  shadow->SetLocalScale(shadowRest);
  float x0 = -2.6f - halfW;
  mascot = Art::Spr("mw_1", root, {x0, y, 0}, H, 20, true, "mascot");

  co_await Walk(bg->node, pan, x0);
  co_await Jump();
  Land();
  co_await ShowLogo(std::min(2 * halfW - 1.6f, 8.4f));
  co_await Hop();
  Leave();
}

Seq IntroScreen::Walk(Node* bg, float pan, float x0) {
  Node* m = mascot->node;
  int shown = -1;
  for (float s = 0;; s += Time::dt) {
    float t = std::min(s, WalkTime);
    int d = int(Fps * t) % Frames;
    if (d != shown) {
      shown = d;
      Pose(mascot, "mw_" + std::to_string(d + 1), H);
      if (d == 0 || d == Frames / 2) Sfx::Play("pop", 0.22f, 1.35f, 0.08f, 0.1f);  // footsteps
    }
    // A linear walk to the centre while the background slides the other way.
    float e = std::clamp(t / WalkTime, 0.0f, 1.0f);
    float x = x0 * (1 - e);
    m->SetLocalPosition({x, y, 0});
    shadow->SetLocalPosition({x, feet + 0.05f, 0});
    bg->SetLocalPosition({pan * (1 - 2 * e), bg->LocalPosition().y, 0});
    if (s >= WalkTime) break;
    co_await NextFrame();
  }
}

Seq IntroScreen::Jump() {
  Pose(mascot, "ui_mascot_jump", 1.05f * H);
  // Nothing shows a walk frame any more: their page goes, and the idle frames' page decodes
  // while the mascot is in the air.
  Art::Trim();
  eng::App::ReleaseFreedMemory();
  eng::Resources::SetAsync(Game::AsyncLoads);
  for (int i = 1; i <= 8; i++)
    if (SpritePtr s = Art::S("mi_" + std::to_string(i))) later.push_back(std::move(s));
  eng::Resources::SetAsync(false);
  Sfx::Play("whoosh", 0.6f);
  Sfx::Play("vo_yay", 0.9f);
  for (float s = 0;; s += Time::dt) {
    float j = std::sin(eng::Pi * std::min(s, JumpTime) / JumpTime);
    mascot->node->SetLocalPosition({0, y + 1.7f * j, 0});
    float k = 1 - 0.35f * j;  // the shadow shrinks as the mascot rises
    shadow->SetLocalScale({shadowRest.x * k, shadowRest.y * k, 1});
    if (s >= JumpTime) break;
    co_await NextFrame();
  }
  // A slow decode of the idle frames holds the mascot on the ground in its jump pose, never
  // landed and blank. Only the intro's own pages: another screen's prefetch must not hold it.
  auto idlePending = [this] {
    return std::any_of(later.begin(), later.end(),
                       [](const SpritePtr& s) { return s->texture && s->texture->IsPending(); });
  };
  for (double t0 = Time::realtime; idlePending() && Time::realtime - t0 < IdleWait;) co_await NextFrame();
}

void IntroScreen::Land() {
  // The idle loop when its frames exist, else the waving still.
  Node* m = mascot->node;
  Pose(mascot, Art::Has("mi_1") ? "mi_1" : "ui_mascot_wave", H);
  m->SetLocalPosition({0, y, 0});
  FrameAnim::Play(mascot, "mi", 8, 9);
  shadow->SetLocalScale(shadowRest);
  Tw::Squash(m, m->LocalScale().x, 0.16f, 0.4f);
  Sfx::Play("giggle", 0.8f);
  Fx::Ring({0, feet + 0.2f, 0}, {1, 1, 1, 0.8f}, 3.2f, 18);
  Fx::Hearts(m->Position() + Vec3{0, 1.6f, 0}, 4, 40);
}

Seq IntroScreen::ShowLogo(float width) {
  float h = width * (Art::Has("ui_logo") ? Art::AspectH("ui_logo") : 0);
  Node* logo = Art::Spr("ui_logo", root, {0, Fit::Top - 0.5f - h / 2, 0}, width, 30, false, "logo")->node;
  float natural = logo->LocalScale().x;
  logo->SetLocalScale(0);
  Tw::Scale(logo, natural, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tada", 0.9f);
  co_await Wait(0.3f);
  Fx::Sparkle(logo->Position(), 14, 3.4f, 45);
  Fx::ConfettiBurst(logo->Position() - Vec3{0, 1, 0}, 46, 1.1f, 50);
}

Seq IntroScreen::Hop() {
  Node* m = mascot->node;
  for (float s = 0;; s += Time::dt) {
    m->SetLocalPosition({0, y + 0.22f * std::abs(std::sin(5 * std::min(s, HopTime))), 0});
    if (s >= HopTime) break;
    co_await NextFrame();
  }
}
