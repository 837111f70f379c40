// The level screen's pointer gestures: picking a piece, dragging it, dropping or tapping it
// into a place, and sending it home.

#include "Level/LevelScreen.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Core/Art.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "UI/Btn.h"

namespace {

// Picking, dragging and placing. Distances in world units.
constexpr float DragThreshold = 0.22f;  // a press that moves farther is a drag
constexpr float Lift = 0.6f;            // the piece rides this far above the finger
constexpr float GrabKeep = 0.35f;       // of the offset between piece and finger at the grab
constexpr float HoverRadius = 1.8f;
constexpr float Magnet = 0.6f;        // the largest pull towards the highlighted place
constexpr float Follow = 35;          // per second
constexpr float TiltPerSpeed = 2.2f;  // degrees per unit per second
constexpr float MaxTilt = 14;         // degrees
constexpr float DropRadius = 2.4f;
constexpr float AcceptDist = 2.5f;
constexpr float CellMargin = 0.6f;  // a drop this close to its own compartment counts as inside
constexpr float TapRadius = 2.6f;
constexpr int DragOrder = 200;

constexpr Color PlacedShadow{0.25f, 0.12f, 0.3f, 0.16f};
constexpr Color PuffCol{1, 1, 1, 0.6f};

// Distance in the screen plane.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// Height of the piece's sprite at scale 1; 1 without one.
float SpriteH(const Food* f) { return f->sr && f->sr->sprite ? f->sr->sprite->Size().y : 1; }
float SpriteW(const Food* f) { return f->sr && f->sr->sprite ? f->sr->sprite->Size().x : 1; }

}  // namespace

// Gestures

void LevelScreen::Gestures() {
  if (Pointer::Pressed() && !Btn::Busy()) {
    idle = 0;
    HideHint();
    pressPos = Pointer::Pos();
    dragStarted = false;
    pressTaken = true;
    pressFood = PickAt(pressPos);
    if (!pressFood && step) step->OnTapWorld(pressPos);
  }

  if (Food* f = Food::Live(pressFood); f && Pointer::Down()) {
    if (dragStarted) {
      DragMove();
    } else if (f->draggable && (f->lockToConveyor || Dist(Pointer::Pos(), pressPos) > DragThreshold)) {
      // A conveyor piece is carried away by its belt, so it goes with the finger at once.
      BeginDrag(f);
      DragMove();
    }
  }

  if (Pointer::Released()) {
    Food* f = Food::Live(pressFood);
    if (dragStarted) {
      if (Food::Live(Dragging)) EndDrag();
    } else if (f) {
      if (step) {
        step->OnTap(f);
        Select(f);
      }
    } else if (pressTaken && Food::Live(selected)) {
      TapPlace(Pointer::Pos());
    }
    pressFood = nullptr;
    dragStarted = false;
    pressTaken = false;
  }
}

// Picking and dragging

Food* LevelScreen::PickAt(Vec3 p) const {
  Food* best = nullptr;
  int bestOrder = 0;
  float bestDist = 0;
  for (const Ref<Food>& r : pickables) {
    Food* f = Food::Live(r);
    if (!f || f->placed || !f->node->ActiveInHierarchy()) continue;
    float d = Dist(f->node->Position(), p);
    if (d >= f->HitRadius()) continue;
    // The piece drawn on top wins, then the nearer one, then the earlier one.
    int o = f->sr ? f->sr->sortingOrder : f->baseOrder;
    if (!best || o > bestOrder || (o == bestOrder && d < bestDist)) {
      best = f;
      bestOrder = o;
      bestDist = d;
    }
  }
  return best;
}

void LevelScreen::BeginDrag(Food* f) {
  Unselect();
  dragStarted = true;
  Dragging = f;
  Tw::KillTarget(f->node);
  dragOffset = f->node->Position() - Pointer::Pos();
  f->SetOrder(DragOrder);
  Tw::Scale(f->node, 1.12f * f->trayScale, 0.15f, Ease::OutBack);
  // The shadow falls away: the piece looks lifted.
  if (f->shadow) {
    Node* sh = f->shadow->node;
    sh->SetLocalPosition(sh->LocalPosition() - Vec3{0, 0.25f / std::max(f->trayScale, 0.0001f), 0});
  }
  Sfx::Play("pick_" + Foods::Foley(f->food), 0.8f);
  Sfx::Play("pick", 0.5f);
  Haptic::Light();
}

void LevelScreen::DragMove() {
  Food* f = Food::Live(Dragging);
  if (!f) return;
  Vec3 target = Pointer::Pos() + dragOffset * GrabKeep + Vec3{0, Lift, 0};

  Slot* candidate = box->NearestFree(f->food, target, HoverRadius);
  if (candidate && step && !step->CanPlace(f, candidate)) candidate = nullptr;
  if (candidate != hover) {
    box->Glow(hover, false);
    box->Glow(candidate, true);
    hover = candidate;
    if (candidate) Sfx::Play("hover", 0.35f);
  }
  // Full pull within 0.36 of the place, 12 % at the edge of the search radius.
  if (candidate) {
    float a = eng::Clamp01(1.2f - Dist(target, candidate->pos) / HoverRadius) * Magnet;
    target = eng::Lerp(target, candidate->pos, a);
  }

  float dt = Time::dt;
  float e = eng::Clamp01(1 - std::exp(-Follow * dt));
  Vec3 old = f->node->Position();
  Vec3 now = eng::Lerp(old, target, e);
  f->node->SetPosition(now);
  // Moving right tilts the piece clockwise.
  float vx = (now.x - old.x) / std::max(dt, 0.001f);
  f->node->SetLocalRotation(eng::Clamp(-TiltPerSpeed * vx, -MaxTilt, MaxTilt) + f->rot * -90.0f);
}

void LevelScreen::EndDrag() {
  Food* f = Food::Live(Dragging);
  Dragging = nullptr;
  box->Glow(hover, false);
  Slot* candidate = hover;
  hover = nullptr;
  if (!f) return;

  Vec3 p = f->node->Position();
  if (step && step->OnDrop(f, p)) return;

  if (!candidate) candidate = box->NearestFree(f->food, p, DropRadius);
  if (!candidate || Dist(candidate->pos, p) >= AcceptDist)
    if (Slot* own = box->FreeInOwnCell(f->food, p, CellMargin)) candidate = own;
  if (candidate && (Dist(candidate->pos, p) < AcceptDist || box->InCell(*candidate, p, CellMargin)) &&
      CanPlaceHere(f, candidate)) {
    PlaceIn(f, candidate);
    return;
  }

  // Refused inside the box. Only a piece that had somewhere to go counts as a miss; one whose
  // compartment is already full goes back without a word.
  if (box->Inside(p)) {
    bool good = f->ready && !f->decoy && box->AnyFree(f->food);
    if (good || f->decoy || !f->ready) {
      Sfx::Play("nope", 0.8f);
      Fx::Puff(p, PuffCol, 6, 0.4f, 210);
    }
    if (good) {
      misses++;
      box->Pulse(f->food);
    }
    if (step) step->OnRejected(f);
  }
  ReturnHome(f);
}

void LevelScreen::CancelDrag() {
  Food* f = Food::Live(Dragging);
  Dragging = nullptr;
  box->Glow(hover, false);
  hover = nullptr;
  pressFood = nullptr;
  dragStarted = false;
  pressTaken = false;
  if (f) ReturnHome(f);
}

// Tap to select, tap to place

void LevelScreen::Select(Food* f) {
  Unselect();
  if (!f || f->placed || !f->draggable || !f->ready || f->decoy || !box->AnyFree(f->food)) return;
  selected = f;
  Tw::Punch(f->node, f->trayScale, 0.18f, 0.3f);
  Sfx::Play("pick", 0.5f);
  int order = f->sr ? f->sr->sortingOrder - 1 : f->baseOrder - 1;
  selGlow = Art::Spr("fx_glow", f->node, {}, 1.6f * SpriteW(f), order, false, "glow")->node;
  box->Pulse(f->food);
}

void LevelScreen::Unselect() {
  if (Node* g = selGlow.Get()) g->Destroy();
  selGlow = nullptr;
  selected = nullptr;
}

void LevelScreen::TapPlace(Vec3 p) {
  Food* f = Food::Live(selected);
  Unselect();
  if (!f || f->placed) return;

  Slot* slot = box->NearestFree(f->food, p, TapRadius);
  if (!slot && box->Inside(p)) slot = box->AnyFree(f->food);
  if (!slot || !CanPlaceHere(f, slot)) return;

  // A hop towards the place, then in.
  f->SetOrder(DragOrder);
  Vec3 from = f->node->Position();
  Vec3 mid = (from + slot->pos) * 0.5f + Vec3{0, 1.2f, 0};
  Ref<LevelScreen> self = this;
  Ref<Food> piece = f;
  Tw::Move(f->node, mid, 0.18f, Ease::OutQuad).OnDone([self, piece, slot] {
    LevelScreen* s = self.Get();
    Food* p = Food::Live(piece);
    if (!s || !p || p->placed) return;
    // NOTE: another piece may have taken the place during the hop.
    if (slot->Free())
      s->PlaceIn(p, slot);
    else
      s->ReturnHome(p);
  });
}

// Placing

void LevelScreen::PlaceIn(Food* f, Slot* s) {
  assert(f && s && s->Free());
  s->item = f;
  f->slot = s;
  f->draggable = false;
  f->placed = true;
  std::erase_if(pickables, [f](const Ref<Food>& r) { return r.Get() == f; });
  if (SpriteRenderer* ghost = s->ghost.Get()) ghost->SetEnabled(false);
  f->node->SetParent(box->foodRoot, true);

  Group& g = *box->groups[s->group];
  f->SetSprite(Foods::Placed(f->food, g.mech), false);
  f->slotScale = Box::FitScale(f->sr->sprite, s->size);
  f->SetOrder(box->SortOrder(s->pos));
  if (f->shadow) {
    f->shadow->color = PlacedShadow;
    f->shadow->node->SetLocalPosition({0, -0.33f * SpriteH(f), 0});
  }

  // It lands with a small bounce.
  Tw::KillTarget(f->node);
  f->node->SetLocalScale(1.1f * f->slotScale);
  Ref<Food> piece = f;
  float scale = f->slotScale;
  Tw::Move(f->node, s->pos, 0.12f, Ease::OutQuad).OnDone([piece, scale] {
    Food* p = Food::Live(piece);
    if (!p) return;
    p->node->SetLocalRotation(0);
    Tw::Squash(p->node, scale, 0.22f, 0.4f);
  });

  // Each further piece in a compartment snaps a little higher.
  int c = g.Placed();
  Sfx::Play("place_" + Foods::Foley(f->food), 0.9f);
  Sfx::Play("snap", 0.7f, 1 + 0.06f * c, 0.02f);
  Haptic::Light();
  Fx::Sparkle(s->pos, 7, 0.55f, 70);
  if (c >= 1 && c <= int(g.dots.size()))
    if (SpriteRenderer* dot = g.dots[c - 1].Get()) {
      dot->color = Art::Lime;
      Tw::Punch(dot->node, dot->node->LocalScale().x, 0.5f, 0.3f);
    }
  if (c == g.count) {
    Fx::Hearts({g.cell.x + g.cell.w / 2, g.cell.YMax(), 0}, 2, 75);
    Sfx::Play("group_done", 0.6f);
  }

  if (level == 1 && !Save::D().tutorialDone) {
    Save::D().tutorialDone = true;
    Save::Write();
  }
  if (step) step->OnPlaced(f);
}

void LevelScreen::ReturnHome(Food* f) {
  f->SetOrder(f->baseOrder);
  if (f->shadow) f->shadow->node->SetLocalPosition({0, -0.38f * SpriteH(f), 0});
  if (!f->lockToConveyor) Tw::Move(f->node, f->home, 0.35f, Ease::OutBack);
  Tw::Scale(f->node, f->trayScale, 0.25f, Ease::OutQuad);
  Tw::Rot(f->node, f->rot * -90.0f, 0.25f, Ease::OutQuad);
}

bool LevelScreen::CanPlaceHere(Food* f, Slot* s) const { return !step || step->CanPlace(f, s); }
