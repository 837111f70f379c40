#include "Mechanics/Mechanics.h"

#include "Core/Art.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Mechanics/BoardTray.h"
#include "Mechanics/ClothTray.h"
#include "Mechanics/ConveyorTray.h"
#include "Mechanics/HiddenTray.h"
#include "Mechanics/RecipeTray.h"
#include "Mechanics/RotateTray.h"
#include "Mechanics/StackTray.h"
#include "Mechanics/WashTray.h"

namespace {

constexpr float PipGap = 0.36f;  // between count pips
// Pip centres above the compartment's bottom edge: the whole pip on the floor, which begins
// 0.14 above that edge, clear of the frame and, in a bottom compartment, of the box's rim.
constexpr float PipLift = 0.34f;
constexpr float PipSize = 0.3f;
constexpr int PipOrder = 56;  // over the placed food (20 to 55), which reaches the floor's edge
constexpr float ShakeTime = 0.35f;

// A tray step of type S for definition t.
template <class S>
std::unique_ptr<S> Made(const TrayDef& t) {
  auto s = std::make_unique<S>();
  s->t = t;
  return s;
}

}  // namespace

std::unique_ptr<Step> Mechanics::Make(const TrayDef& t) {
  switch (t.mech) {
    case Mech::Conveyor: return Made<ConveyorTray>(t);
    case Mech::Rotate: return Made<RotateTray>(t);
    case Mech::Recipe: {
      auto s = Made<RecipeTray>(t);
      s->group = -1;
      return s;
    }
    case Mech::Wash: {
      auto s = Made<WashTray>(t);
      s->radius = 1.55f;
      return s;
    }
    case Mech::Stack: return Made<StackTray>(t);
    case Mech::Spread:
    case Mech::Peel: {
      auto s = Made<BoardTray>(t);
      s->peel = t.mech == Mech::Peel;
      return s;
    }
    case Mech::Hidden: return Made<HiddenTray>(t);
    case Mech::Cloth: return Made<ClothTray>(t);
    case Mech::Drag:
    case Mech::Mixed:
    case Mech::Count: break;
  }
  // Drag, Mixed and Count are the drag tray's own, as is any value outside the table.
  return Made<DragTray>(t);
}

void Mechanics::ShakeThenHome(LevelScreen* L, Food* f, float amount) {
  Tw::Shake(f->node, amount, ShakeTime);
  Ref<LevelScreen> screen = L;
  Ref<Food> piece = f;
  Tw::Run(f->node, ShakeTime, {}).OnDone([screen, piece] {
    Food* p = Food::Live(piece);
    if (screen && p && !p->placed && LevelScreen::Dragging != p) screen->ReturnHome(p);
  });
}

// DragTray

std::vector<ItemEntry> DragTray::Items() {
  std::vector<ItemEntry> out;
  for (int i = 0; i < t.count; i++) out.push_back({t.food, Foods::Raw(t.food, t.mech), t.mech});
  if (t.mixWith.empty()) return out;
  for (int i = 0; i < t.mixCount; i++)
    out.push_back({t.mixWith, Foods::Raw(t.mixWith, Mech::Mixed), Mech::Mixed});
  return Mechanics::Shuffle(out);
}

std::vector<std::string> DragTray::Targets() const {
  if (t.mixWith.empty()) return {t.food};
  return {t.food, t.mixWith};
}

void DragTray::CountDots() {
  Box& box = *L->box;
  for (auto& g : box.groups) {
    // Groups that already have dots are skipped, so a second tray of the same food adds no second
    // row.
    if (g->food != t.food || !g->dots.empty()) continue;
    int c = g->count;
    for (int i = 0; i < c; i++) {
      // Centres the row on the cell: three pips sit at -0.36, 0 and 0.36 from its middle.
      Vec3 p{g->cell.x + g->cell.w * 0.5f + (i - (c - 1) / 2.0f) * PipGap, g->cell.y + PipLift, 0};
      Vec3 local = box.foodRoot->InverseTransformPoint(p);
      g->dots.push_back(Art::Spr("ui_pip_off", box.foodRoot, local, PipSize, PipOrder));
    }
  }
}

Seq DragTray::Run() {
  root = Art::Group("tray_" + t.food, L->work, {});
  if (t.mech == Mech::Count) CountDots();
  for (Food* f : L->SpawnTray(root.Get(), Items(), 0, true, "tray_serving")) items.push_back(f);
  // Must follow the filling of items, because overrides walk that list.
  Setup();
  co_await L->UntilFilled(Targets());
  co_await Wait(0.25f);
  co_await L->TrayOut(root.Get());
}
