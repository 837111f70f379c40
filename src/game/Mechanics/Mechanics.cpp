/*
 * Chooses the step that runs a tray and supplies the plain drag run that derived trays build on.
 * Make copies the tray definition into the new step, and Run later takes its pieces and targets
 * from that copy. Run spawns what Items returns, lets Setup adjust it, then waits on the foods
 * from Targets before sending the tray out.
 */
#include "Mechanics/Mechanics.h"

#include "Core/Art.h"
#include "Level/Box.h"
#include "Mechanics/RecipeTray.h"
#include "Mechanics/RotateTray.h"

namespace {

constexpr float PipGap = 0.36f;   // between count pips
constexpr float PipLift = 0.12f;  // pip centres above the compartment's bottom edge
constexpr float PipSize = 0.3f;
constexpr int PipOrder = 50;

}  // namespace

std::unique_ptr<Step> Mechanics::Make(const TrayDef& t) {
  switch (t.mech) {
    case Mech::Rotate: {
      auto s = std::make_unique<RotateTray>();
      s->t = t;
      return s;
    }
    case Mech::Recipe: {
      auto s = std::make_unique<RecipeTray>();
      s->t = t;
      s->group = -1;
      return s;
    }
    default: break;
  }
  // Drag, Mixed and Count are the drag tray's own; the other mechanics use it until their trays exist.
  auto s = std::make_unique<DragTray>();
  s->t = t;
  return s;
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
