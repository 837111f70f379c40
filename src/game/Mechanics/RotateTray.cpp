#include "Mechanics/RotateTray.h"

#include "Core/Art.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/LevelScreen.h"

namespace {

constexpr float TurnTime = 0.22f;  // seconds per quarter turn
constexpr float ShakeTime = 0.35f;

// The shake of a refused piece ends by putting the piece back where it was dropped, over the
// return home that started with it; so once it is over the piece is sent home again, unless
// the player has picked it up meanwhile.
Seq HomeAfterShake(LevelScreen* L, Ref<Food> piece) {
  co_await Wait(ShakeTime);
  co_await NextFrame();
  Food* f = Food::Live(piece);
  if (!f || f->placed || LevelScreen::Dragging == f) co_return;
  L->ReturnHome(f);
}

void Kill(Ref<Tween>& tw) {
  if (Tween* t = tw.Get()) t->killed = true;
  tw = nullptr;
}

}  // namespace

void RotateTray::Tick() {
  for (Badge& b : badges) {
    Food* f = b.piece.Get();
    SpriteRenderer* sr = b.sr.Get();
    if (!f || !sr || f->placed) continue;
    sr->node->SetPosition(f->node->Position() + BadgeOffset);
  }
}

void RotateTray::Follow::Update() {
  Food* f = piece.Get();
  if (f && !f->placed) node->SetPosition(f->node->Position() + BadgeOffset);
}

BotAct RotateTray::Bot() {
  for (const Ref<Food>& r : items) {
    Food* f = Food::Live(r);
    if (f && !f->placed && f->rot != 0) return AtHome(f) ? BotAct::Tap(f->node->Position()) : BotAct::Wait();
  }
  return BotDragToBox();
}

void RotateTray::OnTap(Food* f) {
  if (!f) return;
  if (f->placed || f->rot == 0) {
    // A placed piece bounces at its size in the box, not back to its tray size.
    Tw::Punch(f->node, f->placed ? f->slotScale : f->trayScale, 0.12f, 0.3f);
    return;
  }

  f->rot = (f->rot + 1) % 4;
  Sfx::Play("rotate", 0.8f);
  Haptic::Light();
  // NOTE: the idle wiggle sets the piece's rotation every frame from rot and tilt, so a
  // rotation tween on the node would be overwritten at once. The turn eases tilt instead,
  // from the old angle (tilt + 90 over the new rot) down to 0; a turn begun during another
  // goes on from wherever that one had got to.
  Badge* b = BadgeOf(f);
  Ref<Food> piece = f;
  float from = f->tilt + 90;
  f->tilt = from;
  Tween& turn = Tw::Run(
      nullptr, TurnTime,
      [piece, from](float k) {
        if (Food* p = piece.Get()) p->tilt = from * (1 - k);
      },
      Ease::OutBack);
  if (b) {
    Kill(b->turn);
    b->turn = &turn;
  }

  if (f->rot != 0) {
    if (b) TurnBadge(*b);
    return;
  }

  // Upright
  f->ready = true;
  Fx::Sparkle(f->node->Position(), 6, 0.5f, 70);
  Sfx::Play("ding", 0.6f);
  if (b) ShowTick(*b);
}

void RotateTray::OnPlaced(Food* f) {
  Badge* b = BadgeOf(f);
  if (!b) return;
  if (SpriteRenderer* sr = b->sr.Get()) sr->node->Destroy();
  b->sr = nullptr;
}

void RotateTray::OnRejected(Food* f) {
  if (!f || f->ready) return;
  Tw::Shake(f->node, 0.12f, ShakeTime);
  L->StartSeq(HomeAfterShake(L, f));
  Badge* b = BadgeOf(f);
  if (SpriteRenderer* sr = b ? b->sr.Get() : nullptr) Tw::Punch(sr->node, b->scale, 0.4f, 0.5f);
}

void RotateTray::Setup() {
  for (const Ref<Food>& r : items) {
    Food* f = r.Get();
    if (!f) continue;
    f->rot = Random::Range(1, 4);  // never upright
    f->ready = false;
    f->tilt = 0;
    f->node->SetLocalRotation(f->rot * -90.0f);

    Node* parent = f->node->Parent();
    Vec3 at = parent->InverseTransformPoint(f->node->Position() + BadgeOffset);
    SpriteRenderer* sr = Art::Spr("b_replay", parent, at, BadgeSize, BadgeOrder, false, "rotbadge");
    Badge b;
    b.piece = f;
    b.sr = sr;
    b.scale = sr->node->LocalScale().x;
    sr->node->Add<Follow>()->piece = f;
    badges.push_back(b);
    Tw::Punch(sr->node, b.scale, 0.2f, 0.5f);
  }
}

RotateTray::Badge* RotateTray::BadgeOf(const Food* f) {
  for (Badge& b : badges)
    if (f && b.piece == f) return &b;
  return nullptr;
}

void RotateTray::TurnBadge(Badge& b) {
  SpriteRenderer* sr = b.sr.Get();
  if (!sr) return;
  // The arrow turns along with the piece. Its angle is kept here rather than read back, so
  // taps in quick succession add up to whole quarter turns.
  Ref<Node> node = sr->node;
  float from = sr->node->LocalRotation();
  b.angle -= 90;
  float to = b.angle;
  Kill(b.spin);
  b.spin = &Tw::Run(
      sr->node, TurnTime,
      [node, from, to](float k) {
        if (Node* n = node.Get()) n->SetLocalRotation(from + (to - from) * k);
      },
      Ease::OutQuad);
}

void RotateTray::ShowTick(Badge& b) {
  SpriteRenderer* sr = b.sr.Get();
  if (!sr) return;
  // No arrow turn may go on turning the tick.
  Kill(b.spin);
  b.angle = 0;
  sr->sprite = Art::S("b_tick");
  sr->node->SetLocalRotation(0);
  Tw::Punch(sr->node, b.scale, 0.3f, 0.4f);
}
