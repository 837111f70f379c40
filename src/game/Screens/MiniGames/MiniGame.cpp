/*
 * Gives the mini-games their common scoring, layout heights, tap tests and drag handling. A drag
 * runs from TryPick() through DragFollow() to the game's drop callback, and a refused drop goes to
 * DragReturn(). `returning` remembers the true home and scale of items flying back, so that a new
 * pick or SettleDrags() need not rely on a half-finished tween.
 */
#include "Screens/MiniGames/MiniGame.h"

#include <algorithm>
#include <cmath>

#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Screens/MiniGames/MiniGameScreen.h"

namespace {

constexpr float HudRoom = 2.6f;  // below Fit::Top, taken by the title ribbon and the bar
constexpr float LiftScale = 1.15f;
constexpr int LiftOrder = 100;
constexpr float FloatAbove = 0.5f;  // a dragged item rides this far above the finger
constexpr float Follow = 30;        // per second
constexpr float ReturnTime = 0.3f;  // the longer of DragReturn's move and scale

// A node below a destroyed parent goes with it, so the parents are checked as well.
bool Going(const Node* n) {
  for (; n; n = n->Parent())
    if (n->IsDestroying()) return true;
  return false;
}

}  // namespace

// Slots

void MiniGame::Setup() {
  // The games call this at the end of their own Setup(), once their items exist.
  Ready = true;
  if (S) S->Progress(0);
}

// Score

void MiniGame::Score(Vec3 at, const std::string& sfx, float pitchStep) {
  count++;
  if (S) S->Progress(float(count) / float(std::max(goal, 1)));
  // The pitch climbs with the first 12 points and then holds: with a step of 0.04 the third plays
  // at 1.12, the twelfth and later at 1.48.
  Sfx::Play(sfx, 0.9f, 1 + float(std::min(count, 12)) * pitchStep, 0.04f);
  Haptic::Light();
  Fx::Sparkle(at, 6, 0.5f, 200);
}

// Layout

SpriteRenderer* MiniGame::Spr(const std::string& s, Vec3 p, float size, int order) {
  return Art::Spr(s, root, p, size, order);
}

float MiniGame::Mid() { return (Fit::Top - HudRoom + Fit::Bottom) / 2; }
// The extra 0.3 over HudRoom keeps this line a little below the title and bar.
float MiniGame::PlayTop() { return Fit::Top - 2.9f; }
float MiniGame::PlayBot() { return Fit::Bottom + 0.6f; }

// Pointer helpers

SpriteRenderer* MiniGame::Live(const Ref<SpriteRenderer>& r) {
  SpriteRenderer* s = r.Get();
  if (!s || s->IsDestroying() || Going(s->node)) return nullptr;
  return s;
}

Vec3 MiniGame::At(const SpriteRenderer* r) { return r ? r->node->Position() : Vec3{}; }

SpriteRenderer* MiniGame::Nearest(const Items& items, float radius) {
  Vec2 p = Pointer::Pos().XY();
  SpriteRenderer* best = nullptr;
  float bestDist = radius;
  for (const Ref<SpriteRenderer>& ref : items) {
    SpriteRenderer* r = Live(ref);
    if (!r || !r->Enabled()) continue;
    float d = (At(r).XY() - p).Length();
    // Strictly nearer only: the first of equals stays, and an item exactly `radius` away is out.
    if (d < bestDist) {
      best = r;
      bestDist = d;
    }
  }
  return best;
}

bool MiniGame::TryPick(const Items& items, float radius) {
  if (!Pointer::Pressed()) return false;
  SpriteRenderer* r = Nearest(items, radius);
  if (!r) return false;

  dragging = r;
  dragHome = r->node->Position();
  dragScale = r->node->LocalScale().x;
  std::erase_if(returning, [](const Returning& e) { return !e.item || e.until < Time::time; });
  auto back =
      std::find_if(returning.begin(), returning.end(), [r](const Returning& e) { return e.item.Get() == r; });
  // Caught on its way back, the item's present position and scale are only passing values; the
  // recorded ones replace them, or each new grab would shift its home.
  if (back != returning.end()) {
    dragHome = back->home;
    dragScale = back->scale;
    returning.erase(back);
  }
  Tw::KillTarget(r->node);
  Tw::Scale(r->node, LiftScale * dragScale, 0.12f, Ease::OutQuad);
  // DragReturn() and SettleDrags() take this off again; after an accepted drop the raised order
  // stays, unless the callback changes it.
  r->sortingOrder += LiftOrder;
  Sfx::Play("pick", 0.6f);
  Haptic::Light();
  return true;
}

SpriteRenderer* MiniGame::Tapped(const Items& items, float radius) const {
  if (!Pointer::Pressed()) return nullptr;
  return Nearest(items, radius);
}

void MiniGame::DragFollow() {
  SpriteRenderer* r = Live(dragging);
  if (!r) return;
  Vec3 finger = Pointer::Pos();
  Vec3 target{finger.x, finger.y + FloatAbove, finger.z};
  float k = eng::Clamp01(1 - std::exp(-Follow * Time::dt));
  r->node->SetPosition(eng::Lerp(r->node->Position(), target, k));
}

void MiniGame::DragReturn() {
  SpriteRenderer* r = Live(dragging);
  dragging = nullptr;
  if (!r) return;
  r->sortingOrder -= LiftOrder;
  Tw::Move(r->node, dragHome, ReturnTime, Ease::OutBack);
  Tw::Scale(r->node, dragScale, 0.2f, Ease::OutQuad);
  // Kept until the flight is over, in case the item is picked up again or the layout settles
  // first.
  returning.push_back({r, dragHome, dragScale, Time::time + ReturnTime});
}

void MiniGame::SettleDrags() {
  if (SpriteRenderer* r = Live(dragging)) {
    r->sortingOrder -= LiftOrder;
    // The held item joins the list so that the loop below puts it home with the others.
    returning.push_back({r, dragHome, dragScale, Time::time});
  }
  dragging = nullptr;
  for (const Returning& e : returning)
    if (SpriteRenderer* r = Live(e.item)) {
      // Killed first, since a running move or scale would overwrite the values set here.
      Tw::KillTarget(r->node);
      r->node->SetPosition(e.home);
      r->node->SetLocalScale(e.scale);
    }
  returning.clear();
}

void MiniGame::DragItems(const Items& items, float radius, const std::function<bool(SpriteRenderer*)>& drop) {
  // Also lets go of an item that was destroyed while held, so a new one can be picked.
  if (!Live(dragging)) {
    dragging = nullptr;
    if (!TryPick(items, radius)) return;
  }
  if (Pointer::Down()) {
    DragFollow();
    return;
  }
  // Reached once per drag, in the frame the finger is up; the callback's answer decides between
  // keeping the item where it is and flying it home.
  if (drop(Live(dragging)))
    dragging = nullptr;
  else
    DragReturn();
}
