#include "Mechanics/BoardTray.h"

#include <algorithm>
#include <cmath>

#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

// Layout, in world units.
constexpr float PlateX = -0.9f;
constexpr float PlateLift = 0.2f;   // plate centre above the work area's
constexpr float PlateDrop = 0.15f;  // the plate picture sits this much below its centre
constexpr float ColumnX = 3.85f;
constexpr float WaitSize = 1.45f;  // a waiting piece's larger side
constexpr float KnifeSize = 3;
constexpr float StripSize = 0.9f;

// Sorting orders.
constexpr int PlateOrder = 30;
constexpr int WaitOrder = 38;
constexpr int WorkOrder = 45;  // the piece on the plate; its overlay one above
constexpr int KnifeOrder = 70;
constexpr int FxOrder = 80;
constexpr int StripOrder = 90;

constexpr float KnifeFollow = 14;    // per second
constexpr float StillMove = 0.005f;  // less movement than this in a frame keeps the loop silent
constexpr float BitsChance = 0.1f;   // per working frame
constexpr Color JamCol{0.9f, 0.25f, 0.35f, 1};

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

}  // namespace

Seq BoardTray::Run() {
  root = Art::Group("board", L->work, {});
  boardC = {PlateX, L->WorkCenter.y + PlateLift, 0};
  workH = L->WorkH;
  Art::Spr("plate", root.Get(), {PlateX, boardC.y - PlateDrop, 0}, std::min(0.95f * L->WorkH, 6.0f),
           PlateOrder);
  if (!peel) knife = Art::Spr("p_knife", root.Get(), boardC + KnifeRest, KnifeSize, KnifeOrder);

  // The waiting column, top down.
  std::vector<ItemEntry> entries = Items();
  int n = int(entries.size());
  for (int i = 0; i < n; i++) {
    Vec3 pos = ColumnAt(i);
    Food* f =
        Food::Make(entries[i].food, entries[i].sprite, root.Get(), pos, WaitSize, entries[i].mech, WaitOrder);
    f->draggable = false;
    f->ready = false;
    items.push_back(f);
    L->pickables.push_back(f);
  }

  // Slide in from below.
  root->SetLocalPosition(-Vec3{0, L->WorkH, 0});
  Tw::MoveLocal(root.Get(), {}, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tray_in", 0.7f);
  co_await Wait(0.55f);

  for (const Ref<Food>& r : items) {
    Food* piece = Food::Live(r);
    if (!piece || !L->box->AnyFree(piece->food)) continue;
    cur = piece;
    piece->home = boardC;
    Tw::Move(piece->node, boardC, 0.35f, Ease::OutBack);
    // A piece sent back later returns at plate size.
    piece->trayScale = Box::FitScale(piece->sr->sprite, OnPlate());
    Tw::Scale(piece->node, piece->trayScale, 0.35f, Ease::OutBack);
    piece->baseOrder = WorkOrder;
    piece->SetOrder(WorkOrder);

    // The finished look covers exactly the raw sprite, invisible at first.
    SpriteRenderer* o = Art::Spr(Foods::Placed(piece->food, t.mech), piece->node, {}, 0, WorkOrder + 1);
    o->node->SetLocalScale(Box::FitScale(o->sprite, 1) / Box::FitScale(piece->sr->sprite, 1));
    o->color = {1, 1, 1, 0};
    overlay = o;

    co_await WaitFor(r, false);
    co_await WaitFor(r, true);
    cur = nullptr;
  }

  StopWork();
  co_await Wait(0.25f);
  co_await L->TrayOut(root.Get());
}

Vec3 BoardTray::ColumnAt(int i) const {
  int n = int(items.empty() ? t.count : items.size());
  float s = std::min(0.7f * L->WorkH / float(n < 3 ? 1 : n - 1), 1.6f);
  return {ColumnX, L->WorkCenter.y + 0.3f * L->WorkH - s * float(i), 0};
}

float BoardTray::OnPlate() const { return std::min(0.6f * L->WorkH, 3.8f); }

void BoardTray::Refit() {
  float was = std::min(0.6f * workH, 3.8f);
  workH = L->WorkH;
  boardC = {PlateX, L->WorkCenter.y + PlateLift, 0};
  if (Node* n = root->Find("plate")) {
    n->SetLocalPosition({PlateX, boardC.y - PlateDrop, 0});
    n->SetLocalScale(Art::ScaleFor(n->Get<SpriteRenderer>()->sprite, std::min(0.95f * L->WorkH, 6.0f)));
  }
  if (SpriteRenderer* k = knife.Get()) {
    Tw::KillTarget(k->node);
    k->node->SetLocalPosition(boardC + KnifeRest);
  }
  for (int i = 0; i < int(items.size()); i++) {
    Food* f = Food::Live(items[size_t(i)]);
    if (!f || f->placed) continue;
    Tw::KillTarget(f->node);
    if (f == cur.Get()) {
      // On the plate (or on its way there): at the plate, at its size there.
      f->trayScale *= OnPlate() / was;
      f->home = L->work->TransformPoint(boardC);
      f->node->SetLocalPosition(boardC);
    } else {
      f->home = L->work->TransformPoint(ColumnAt(i));
      f->node->SetLocalPosition(ColumnAt(i));
    }
    f->node->SetLocalScale(f->trayScale);
    f->node->SetLocalRotation(0);
  }
}

Seq BoardTray::WaitFor(Ref<Food> piece, bool untilPlaced) {
  for (;;) {
    Food* f = Food::Live(piece);
    // NOTE: a piece that is gone, or whose places were all taken some other way, can never be
    // packed; waiting for it would hold the level for ever.
    if (!f || (untilPlaced ? f->placed : f->ready) || !L->box->AnyFree(f->food)) co_return;
    co_await NextFrame();
  }
}

void BoardTray::Tick() {
  Food* f = Food::Live(cur);
  if (!f || f->ready) {
    StopWork();
    GlideKnife(false);
    wasWorking = false;
    return;
  }

  Vec3 p = Pointer::Pos();
  bool working = Pointer::Down() && !Food::Live(LevelScreen::Dragging) && Dist(p, boardC) < WorkRadius;
  GlideKnife(working);

  // Only the finger's travel between two working frames rubs: a fresh touch is not a jump from
  // wherever the last one lifted.
  float moved = working && wasWorking ? Dist(p, lastP) : 0;
  lastP = p;
  wasWorking = working;
  Sfx::Loop(LoopId(), working && moved > StillMove, 0.5f, 1);
  if (!working) return;

  float old = f->progress;
  f->progress += Time::dt * HoldRate + moved * (peel ? PeelRate : SpreadRate);
  float k = eng::Clamp01(f->progress);
  if (SpriteRenderer* o = overlay.Get()) o->color = {1, 1, 1, k};

  if (peel) {
    // A strip at every fifth, at most one a frame.
    if (std::floor(Strips * old) != std::floor(Strips * k)) PeelStrip();
  } else if (Random::Chance(BitsChance)) {
    Fx::Bits(p, JamCol, 1, FxOrder);
  }

  if (Time::time - lastSfx > BuzzGap) {
    lastSfx = Time::time;
    Haptic::Light();
  }
  if (f->progress >= 1) Finish(f);
}

void BoardTray::Finish(Food* f) {
  f->draggable = true;
  f->ready = true;
  f->SetSprite(Foods::Placed(f->food, t.mech), true);
  if (SpriteRenderer* o = overlay.Get()) o->node->Destroy();
  overlay = nullptr;
  Fx::Sparkle(f->node->Position(), 10, 0.8f, FxOrder);
  Sfx::Play("tada", 0.7f);
  Haptic::Medium();
  Tw::Squash(f->node, f->node->LocalScale().x, 0.2f, 0.35f);
  StopWork();
}

void BoardTray::PeelStrip() {
  Food* f = Food::Live(cur);
  Node* r = root.Get();
  if (!f || !r) return;
  SpriteRenderer* strip =
      Art::Spr("v_orange_peel", r, r->InverseTransformPoint(f->node->Position()), StripSize, StripOrder);
  Node* n = strip->node;

  // It flies out sideways and drops, spinning and fading.
  float side = Random::Range(-1.0f, 1.0f);
  Vec3 dir = Vec3{side, 1, 0} / Vec3{side, 1, 0}.Length();
  Tw::Move(n, n->Position() + dir * 2.5f + Vec3{0, -3.5f, 0}, 0.8f, Ease::InQuad);
  Tw::Rot(n, float(Random::Range(-200, 200)), 0.8f, Ease::OutQuad);
  Ref<Node> gone = n;
  Tw::Fade(strip, 0, 0.8f, Ease::OutQuad).OnDone([gone] {
    if (Node* s = gone.Get()) s->Destroy();
  });
  Sfx::Play("peel_rip", 0.8f);
  Haptic::Light();
}

BotAct BoardTray::Bot() {
  Food* f = Food::Live(cur);
  if (f && !f->ready)
    return BotAct::Swipe(boardC + Vec3{-0.8f, 0.1f, 0}, boardC + Vec3{0.8f, -0.1f, 0}, 2.2f);
  return BotDragToBox();
}

void BoardTray::Cleanup() {
  Sfx::Loop("peel", false, 0.6f, 1);
  Sfx::Loop("spread", false, 0.6f, 1);
  DragTray::Cleanup();
}

std::vector<ItemEntry> BoardTray::Items() {
  std::vector<ItemEntry> out;
  for (int i = 0; i < t.count; i++) out.push_back({t.food, Foods::Raw(t.food, t.mech), t.mech});
  return out;
}

void BoardTray::StopWork() const { Sfx::Loop(LoopId(), false, 0.6f, 1); }

void BoardTray::GlideKnife(bool working) const {
  SpriteRenderer* k = knife.Get();
  Node* r = root.Get();
  if (!k || !r) return;
  Node* n = k->node;
  // The rest is the tray's own (it rests at the origin), so the knife slides with the tray.
  Vec3 to = working ? r->InverseTransformPoint(Pointer::Pos() + KnifeGrip) : boardC + KnifeRest;
  n->SetLocalPosition(eng::Lerp(n->LocalPosition(), to, eng::Clamp01(KnifeFollow * Time::dt)));
}
