/*
 * Supplies the defaults a step falls back on: a run that ends at once, a check for ready non-decoy
 * pieces, and a bot drag from home to slot.
 */
#include "Level/Step.h"

#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

constexpr float AtRest = 0.05f;  // world units from home

}  // namespace

Seq Step::Run() { co_return; }

bool Step::CanPlace(Food* f, Slot* s) {
  (void)s;
  return f && f->ready && !f->decoy;
}

void Step::Cleanup() {
  if (Node* n = root.Get()) n->Destroy();
}

bool Step::AtHome(const Food* f) { return f && (f->node->Position() - f->home).XY().Length() <= AtRest; }

BotAct Step::BotDragToBox() const {
  if (!L || !L->box) return BotAct::Wait();
  for (const Ref<Food>& r : L->pickables) {
    Food* f = Food::Live(r);
    if (!f || !f->draggable || !f->ready || f->decoy || f->placed) continue;
    if (!AtHome(f)) continue;
    // A piece whose food has no free slot is passed over, so a later one can still be offered.
    if (Slot* s = L->box->AnyFree(f->food)) return BotAct::Drag(f->home, s->pos, 0.55f);
  }
  return BotAct::Wait();
}
