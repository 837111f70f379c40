#include "Level/ExtraSteps.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/Extras.h"
#include "Level/LevelScreen.h"
#include "Level/Steps.h"
#include "UI/HintHand.h"
#include "engine/Renderer.h"

namespace {

constexpr Color JuiceCol{1, 0.62f, 0.15f, 0.9f};
constexpr Color GlassCol{0.45f, 0.72f, 1, 0.62f};  // under the juice: the bottle stands out from the cloth
constexpr Color BandCol{0.3f, 0.85f, 0.3f, 0.7f};
constexpr Color EdgeCol{0.1f, 0.55f, 0.15f, 1};
constexpr float EdgeH = 0.014f;  // the band's edge lines, of the bottle's height
constexpr float JugTilt = 48;    // degrees, counter-clockwise, while pouring; the spout is on its left
constexpr float StreamW = 0.22f;
constexpr Color SmokeCol{0.85f, 0.85f, 0.9f, 0.8f};
constexpr Color BreezeCol{0.78f, 0.9f, 1, 0.95f};
constexpr int AsideOrder = 62;  // the bottle at rest; its juice one below

// Distance in the screen plane.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// Half the width the screen shows: wider than the design width on a tablet.
float VisibleHalfW() {
  float aspect = float(std::max(Fit::W(), 1)) / float(std::max(Fit::H(), 1));
  return std::max(Fit::HalfW, Fit::HalfH * aspect);
}

void StopLoop(std::string_view id) { Sfx::Loop(id, false, 0.6f, 1); }

// The rows `from` .. `to` (fractions of the height, from the bottom) of `whole`, placed where
// they lie in it.
std::shared_ptr<eng::Sprite> Slice(const eng::Sprite& whole, float from, float to) {
  auto s = std::make_shared<eng::Sprite>(whole);
  float part = to - from;
  s->rect = {whole.rect.x, whole.rect.y + whole.rect.h * from, whole.rect.w, whole.rect.h * part};
  s->pivot = {whole.pivot.x, part > 0 ? (whole.pivot.y - from) / part : 0};
  return s;
}

// Eases `v` toward `to` at `rate` per second.
float Toward(float v, float to, float rate) { return v + (to - v) * eng::Clamp01(rate * Time::dt); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// PourStep

Seq PourStep::Run() {
  root = Art::Group("pour", L->work, {});
  Vec3 P = L->WorkCenter + Vec3{0, 0.2f, 0};

  SpriteRenderer* b = Art::Spr("p_bottle", root.Get(), P, 0, 52, true);
  bottle = b;
  float tall = std::min(0.8f * L->WorkH, 4.2f);
  if (b->sprite && b->sprite->Size().y > 0) b->node->SetLocalScale(tall / b->sprite->Size().y);

  // The juice: the bottle's own silhouette, cut off at the level poured, so it stays inside
  // the outline without a stencil (which would cost the frame two more draws).
  // Under the juice, in this order: a tint on the glass and the good range, a band at the juice
  // heights it stands for. Over it, the band's edges, which still show once the juice is in it.
  Node* range = Art::Group("goodRange", b->node, {});
  float lo = 0.92f * (line - 0.1f), hi = 0.92f * (line + 0.12f);
  auto mark = [&](Node* parent, float from, float to, Color c, const char* name) {
    SpriteRenderer* r = Art::Spr("p_bottle_fill", parent, {}, 0, 51, false, name);
    r->color = c;
    if (r->sprite) r->sprite = Slice(*r->sprite, from, to);
    return r;
  };
  glass = mark(b->node, 0, 1, GlassCol, "glass");
  mark(range, lo, hi, BandCol, "band");
  band = range;

  // The juice: the bottle's own silhouette, cut off at the level poured, so it stays inside
  // the outline without a stencil (which would cost the frame two more draws).
  SpriteRenderer* juice = Art::Spr("p_bottle_fill", b->node, {}, 0, 51, false, "juice");
  juice->color = JuiceCol;
  if (juice->sprite) {
    silhouette = juice->sprite;
    juice->sprite = std::make_shared<eng::Sprite>(*silhouette);
  }
  fill = juice;
  ShowJuice();
  for (float at : {lo, hi}) mark(range, at - EdgeH / 2, at + EdgeH / 2, EdgeCol, "bandEdge");

  // Where the juice comes from: a jug that tips over the bottle's mouth while it is held.
  stream = Art::Quad(root.Get(), P, {StreamW, 1}, {JuiceCol.r, JuiceCol.g, JuiceCol.b, 1}, 51, "stream");
  stream->SetEnabled(false);
  jug = Art::Spr("p_jug", root.Get(), P, 1.7f, 53);
  ShowJug(false);

  float full = b->node->LocalScale().x;
  b->node->SetLocalScale(0.2f * full);
  Tw::Scale(b->node, full, 0.4f, Ease::OutBack);
  Sfx::Play("pop_in", 0.7f);

  co_await Until([this] { return released || !bottle; });
  StopLoop("pour");
  if (!bottle) co_return;
  ShowJug(false);
  if (jug) Tw::Scale(jug->node, 0, 0.3f, Ease::InBack);
  if (band) band->Destroy();

  // No penalty either way; the line earns the bigger cheer.
  Vec3 at = bottle->node->Position();
  if (Good()) {
    Sfx::Play("tada", 0.8f);
    Fx::Sparkle(at, 12, 1, 80);
    Haptic::Success();
  } else {
    Sfx::Play("ding", 0.6f);
    Fx::Sparkle(at, 7, 0.7f, 80);
    Haptic::Light();
  }
  co_await Wait(0.4f);
  if (!bottle) co_return;

  // The half-size bottle comes to rest beside the box on the right, and stays with the box.
  // It stands in front of the box and reaches up past the lid's lower edge, so it draws over
  // the lid that comes later (order 60).
  Node* group = Art::Group("bottleGroup", L->box->root, {});
  group->SetPosition(bottle->node->Position());
  bottle->node->SetParent(group, true);
  bottle->sortingOrder = AsideOrder;
  if (fill) fill->sortingOrder = AsideOrder - 1;
  if (glass) glass->sortingOrder = AsideOrder - 1;  // made first, so still under the juice
  Tw::Move(group, Extras::Beside(*L, true) + Vec3{0, 0.55f, 0}, 0.45f, Ease::OutBack);
  Tw::Scale(group, 0.5f, 0.45f, Ease::OutQuad);
  co_await Wait(0.5f);
}

void PourStep::Tick() {
  SpriteRenderer* b = bottle.Get();
  if (released || !b) return;
  if (Pointer::Pressed() && Dist(Pointer::Pos(), b->node->Position()) < GrabRadius) holding = true;
  if (!holding) {
    ShowJug(false);
    return;
  }

  if (Pointer::Down()) {
    level = std::min(level + Rate * Time::dt, Overflow);
    Sfx::Loop("pour", true, 0.55f, 0.85f + 0.4f * level);
    ShowJuice();
    ShowJug(true);
    if (Random::Chance(0.3f)) {
      Bounds bb = b->WorldBounds();
      Fx::Drops({bb.center.x, bb.center.y + bb.extents.y, 0}, 1, 60);
    }
    if (level >= Overflow) released = true;
  } else {
    released = true;
  }
}

void PourStep::ShowJuice() {
  SpriteRenderer* b = bottle.Get();
  SpriteRenderer* juice = fill.Get();
  if (!b || !juice) return;
  if (!silhouette || !juice->sprite || silhouette->rect.h <= 0) return;
  // A sliver at the bottom to begin with, as high as 92% of the bottle when full.
  float h = b->WorldBounds().Size().y;
  float part = h > 0 ? std::clamp(std::max(h * eng::Clamp01(level) * 0.92f, 0.01f) / h, 0.0f, 1.0f) : 0;
  // The lower `part` of the silhouette, its bottom where the bottle's is.
  *juice->sprite = *Slice(*silhouette, 0, part);
}

void PourStep::ShowJug(bool pouring) {
  SpriteRenderer* b = bottle.Get();
  SpriteRenderer* j = jug.Get();
  if (!b || !j || !j->sprite) return;
  // The spout (top left of the jug) hangs 0.8 above the bottle's mouth as the jug tips.
  Bounds bb = b->WorldBounds();
  Vec3 mouth{bb.center.x, bb.center.y + bb.extents.y, 0};
  float angle = Toward(j->node->LocalRotation(), pouring ? JugTilt : 8, 10);
  j->node->SetLocalRotation(angle);
  Vec2 size = j->sprite->Size() * j->node->LocalScale().x;
  Vec2 spout{-0.44f * size.x, 0.38f * size.y};
  float r = angle * 3.14159265f / 180;
  Vec2 turned{spout.x * std::cos(r) - spout.y * std::sin(r), spout.x * std::sin(r) + spout.y * std::cos(r)};
  j->node->SetPosition(mouth + Vec3{-turned.x, 0.8f - turned.y, 0});

  // The stream falls from the spout to the juice while the jug is tipped far enough.
  SpriteRenderer* st = stream.Get();
  if (!st) return;
  st->SetEnabled(pouring && angle > JugTilt - 12);
  float top = mouth.y + 0.8f;
  float bottom = bb.center.y - bb.extents.y + bb.Size().y * 0.92f * eng::Clamp01(level);
  st->node->SetPosition({mouth.x, (top + bottom) / 2, 0});
  st->node->SetLocalScale({StreamW, std::max(top - bottom, 0.01f), 1});
}

BotAct PourStep::Bot() {
  if (!bottle || released) return BotAct::Wait();
  return BotAct::Hold(bottle->node->Position(), line / Rate);
}

void PourStep::Cleanup() {
  StopLoop("pour");
  Step::Cleanup();
}

// ---------------------------------------------------------------------------------------------
// ShakeStep

Seq ShakeStep::Run() {
  Node* box = L->box->root;
  rest = box->LocalPosition();
  Tw::Punch(box, box->LocalScale().x, 0.06f, 0.5f);
  while (taps < Needed) co_await NextFrame();

  Sfx::Play("perfect", 0.9f);
  Haptic::Success();
  Fx::Sparkle(L->box->Center(), 14, 1.4f, 80);
  co_await Wait(0.5f);
}

BotAct ShakeStep::Bot() {
  if (taps >= Needed) return BotAct::Wait();
  return BotAct::Tap(L->box->Center());
}

void ShakeStep::OnTapWorld(Vec3 p) {
  if (taps >= Needed || !L->box->Inside(p)) return;
  taps++;
  Sfx::Play("rattle", 0.9f, 1 + 0.08f * taps);
  Haptic::Medium();
  // A shake shudders around where the box is when it starts: from the rest position, so quick
  // taps never leave the box off its place.
  Node* box = L->box->root;
  box->SetLocalPosition(rest);
  Tw::Shake(box, 0.18f, 0.35f);
  for (auto& s : L->box->slots)
    if (Food* piece = s->item.Get()) Tw::Squash(piece->node, piece->slotScale, 0.12f, 0.3f);
}

// ---------------------------------------------------------------------------------------------
// AntStep

Seq AntStep::Run() {
  root = Art::Group("ant", L->work, {});
  float y = L->box->World().y - 0.2f;  // just below the box body
  // In from beyond the right edge, which a tablet shows farther out.
  float edge = VisibleHalfW();
  SpriteRenderer* a = Art::Spr("p_ant", root.Get(), {std::max(6.2f, edge + 0.8f), y, 0}, 1.5f, 70);
  ant = a;
  Tw::Move(a->node, {2.4f, y, 0}, 2.2f, Ease::Linear);
  Sfx::Play("ant", 0.7f);

  // Small against a big box on a tall phone: a light pulses under it, so the eye finds it, and
  // a shadow at its feet sets it off from the grass.
  float k = std::max(a->node->LocalScale().x, 0.0001f);
  SpriteRenderer* glow = Art::Spr("fx_glow", a->node, {}, GlowW / k, 68, false, "glow");
  glow->color = {1, 1, 0.9f, 1};
  SpriteRenderer* shade = Art::Spr("fx_glow", a->node, {0, -0.25f / k, 0}, 1.6f / k, 69, false, "shadow");
  shade->color = {0.25f, 0.15f, 0.3f, 0.35f};
  shade->node->SetLocalScale({shade->node->LocalScale().x, shade->node->LocalScale().y * 0.3f, 1});
  Ref<Node> light = glow->node;
  float lightScale = glow->node->LocalScale().x;

  while (!shooed && ant) {
    float t = float(Time::time);
    ant->node->SetLocalRotation(6 * std::sin(14 * t));
    if (light) light->SetLocalScale(lightScale * (1 + 0.2f * std::sin(6 * t)));
    co_await NextFrame();
  }
  if (!ant) co_return;

  Node* n = ant->node;
  Tw::KillTarget(n);
  if (light) Tw::Fade(light->Get<SpriteRenderer>(), 0, 0.3f);
  Sfx::Play("giggle", 0.9f);
  Fx::Hearts(n->Position() + Vec3{0, 0.6f, 0}, 2, 80);
  Tw::Punch(n, n->LocalScale().x, 0.3f, 0.4f);
  co_await Wait(0.45f);
  if (!ant) co_return;

  // It runs off to the right, and is gone from the screen before the step ends.
  ant->flipX = true;
  Tw::Move(ant->node, {std::max(7.0f, edge + 1), ant->node->Position().y, 0}, 1.2f, Ease::InQuad);
  co_await Wait(1.2f);
}

BotAct AntStep::Bot() {
  if (!ant || shooed) return BotAct::Wait();
  Vec3 p = ant->node->Position();
  // Once it is all on screen, where a finger can reach it.
  if (p.x > VisibleHalfW() - 1) return BotAct::Wait();
  return BotAct::Tap(p);
}

void AntStep::OnTapWorld(Vec3 p) {
  if (ant && Dist(p, ant->node->Position()) < TapRadius) shooed = true;
}

// ---------------------------------------------------------------------------------------------
// CandleStep

Seq CandleStep::Run() {
  // The candle belongs to the box, 0.5 above its centre.
  root = Art::Group("candle", L->box->root, {});
  SpriteRenderer* c = Art::Spr("p_candle", root.Get(), {}, 0, 75, true);
  candle = c;
  c->node->SetPosition(L->box->Center() + Vec3{0, 0.5f, 0});
  float h = c->sprite ? c->sprite->Size().y : 0;
  c->node->SetLocalScale(0);
  Tw::Scale(c->node, 2 / std::max(h, 0.01f), 0.4f, Ease::OutBack);
  Sfx::Play("pop_in", 0.7f);

  co_await Until([this] { return stage > 1 || !candle; });
  if (!candle) co_return;

  Vec3 at = candle->node->Position();
  Fx::Puff(at + Vec3{0, 0.9f, 0}, SmokeCol, 10, 0.5f, 80);
  Sfx::Play("tada", 0.8f);
  Fx::ConfettiBurst(L->box->Center(), 30, 0.7f, 85);
  Haptic::Success();
  co_await Wait(0.5f);
  if (!candle) co_return;

  Tw::Scale(candle->node, 0, 0.25f, Ease::InBack);
  co_await Wait(0.3f);
}

void CandleStep::Tick() {
  if (stage != 1) return;
  bool blowing = Pointer::Down();
  ShowFlame(blowing, blowing ? std::optional(Pointer::Pos()) : HintHold());
  if (!blowing) {
    StopLoop("blow");
    return;
  }
  blow += Time::dt;
  Sfx::Loop("blow", true, 0.5f, 1);
  if (blow > BlowTime) {
    stage = 2;
    if (candle) candle->sprite = Art::S("p_candle");
    if (flame) flame->node->Destroy();
    StopLoop("blow");
  }
}

std::optional<Vec3> CandleStep::HintHold() const {
  HintHand* h = L->hint ? L->hint->Get<HintHand>() : nullptr;
  if (!h || !h->hand || h->hand->color.a < 0.5f) return {};
  if (h->hand->node->LocalScale().x > 0.9f * h->baseS) return {};
  return h->hand->node->Position() - HintHand::HandOff;
}

void CandleStep::ShowFlame(bool blowing, std::optional<Vec3> finger) {
  SpriteRenderer* f = flame.Get();
  if (!f) return;
  // A restless flame; blown, it leans away, wavers hard and dwindles with the blowing so far.
  auto t = float(Time::time);
  float k = eng::Clamp01(blow / BlowTime);
  float size = FlameW / std::max(f->sprite ? f->sprite->Size().x : 1, 0.01f) * (1 - 0.6f * k);
  float flicker = 1 + 0.07f * std::sin(23 * t) + 0.05f * std::sin(37 * t);
  // Blown from one side it leans away from the finger; from below it only wavers.
  Vec3 to = f->node->Position();
  Vec3 from = finger.value_or(to);
  Vec3 d = to - from;
  float dist = d.XY().Length();
  float away = dist > 0.01f ? -d.x / dist : 0;  // counter-clockwise is positive
  float lean = finger ? 30 * away + 12 * std::sin(41 * t) : 4 * std::sin(9 * t);
  float squash = finger ? 0.8f : 1;
  f->node->SetLocalScale({size / squash, size * flicker * squash, 1});
  f->node->SetLocalRotation(Toward(f->node->LocalRotation(), lean, 18));
  if (!finger) return;

  // The breeze: soft puffs from the finger that end in the flame, and wisps of smoke off it.
  if (dist > 0.3f && Random::Chance(0.7f)) {
    constexpr float Flight = 0.5f;  // seconds from the finger to the flame, however far
    Fx::Spawn(Art::Dot(), from + Vec3{Random::Range(-0.25f, 0.25f), Random::Range(-0.25f, 0.25f), 0},
              d * (1 / Flight), Random::Range(0.55f, 0.9f), BreezeCol, Flight, 0, 0, 77, 0, false);
  }
  if (blowing && Random::Chance(0.15f)) Fx::Puff(to + Vec3{0, 0.3f, 0}, SmokeCol, 1, 0.3f, 80);
}

BotAct CandleStep::Bot() {
  if (stage == 0 && candle) return BotAct::Tap(candle->node->Position());
  if (stage == 1) return BotAct::Hold(L->WorkCenter, 1.2f);
  return BotAct::Wait();
}

void CandleStep::OnTapWorld(Vec3 p) {
  if (stage != 0 || !candle) return;
  Vec3 at = candle->node->Position();
  if (Dist(p, at) >= TapRadius) return;
  stage = 1;
  candle->sprite = Art::S("p_candle_lit");
  // Its flame stands on the wick.
  float tall = candle->sprite ? candle->sprite->Size().y : 0;
  flame = Art::Spr("p_flame", candle->node, {0, WickTop * tall, 0}, FlameW, 76, false, "flame");
  ShowFlame(false, {});
  Sfx::Play("light", 0.9f);
  Haptic::Light();
  Fx::Sparkle(at + Vec3{0, 0.8f, 0}, 5, 0.4f, 80);
}

void CandleStep::Cleanup() {
  StopLoop("blow");
  Step::Cleanup();
}

// ---------------------------------------------------------------------------------------------
// RubStep

Seq RubStep::Run() {
  root = Art::Group("rub", L->work, {});
  SpriteRenderer* t = sprinkles ? Art::Spr("p_shaker", root.Get(), L->WorkCenter, 1.6f, 210)
                                : Art::Spr("fx_sparkle", root.Get(), L->WorkCenter, 1.4f, 210);
  tool = t;
  Tw::Punch(t->node, t->node->LocalScale().x, 0.3f, 0.6f);
  last = Pointer::Pos();

  co_await Until([this] { return progress >= 1; });
  StopLoop("shake_loop");
  if (!sprinkles && L->box->lidR) co_await LidStep::Shine(L->box->lidR, 0.6f);

  Sfx::Play("tada", 0.8f);
  Haptic::Success();
  Fx::Sparkle(L->box->Center(), 14, 1.4f, 90);
  co_await Wait(0.4f);
}

void RubStep::Tick() {
  if (progress >= 1) return;
  const Box& box = *L->box;
  Vec3 ptr = Pointer::Pos();
  bool rubbing = Pointer::Down() && box.Inside(ptr);

  if (SpriteRenderer* t = tool.Get()) {
    Vec3 to = rubbing ? ptr + Vec3{0.3f, 0.6f, 0} : L->WorkCenter;
    t->node->SetPosition(eng::Lerp(t->node->Position(), to, eng::Clamp01(14 * Time::dt)));
  }

  // A new press starts a new stroke: the jump from where the last one ended is no rubbing.
  float moved = rubbing && !Pointer::Pressed() ? Dist(ptr, last) : 0;
  last = ptr;
  Sfx::Loop("shake_loop", rubbing && moved > 0.01f, 0.5f, 1);
  if (!rubbing || moved <= 0.005f) return;

  progress += moved * 0.09f + Time::dt * 0.1f;
  if (sprinkles) {
    if (!Random::Chance(0.5f)) return;
    Color c = Fx::Confetti[size_t(Random::Range(0, int(Fx::Confetti.size())))];
    Vec2 d;
    do d = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    while (d.Length() > 1);
    Vec3 at = box.foodRoot->InverseTransformPoint(ptr + Vec3{0.6f * d.x, 0.6f * d.y, 0});
    SpriteRenderer* s = Art::Quad(box.foodRoot, at, {0.08f, 0.18f}, c, 56, "sprinkle");
    s->node->SetLocalRotation(float(Random::Range(0, 180)));
  } else if (Random::Chance(0.3f)) {
    Fx::Sparkle(ptr, 2, 0.3f, 90);
  }
}

BotAct RubStep::Bot() {
  if (progress >= 1) return BotAct::Wait();
  Vec3 c = L->box->Center();
  return BotAct::Swipe(c + Vec3{-2, 0.3f, 0}, c + Vec3{2, -0.3f, 0}, 2.4f);
}

void RubStep::Cleanup() {
  StopLoop("shake_loop");
  Step::Cleanup();
}
