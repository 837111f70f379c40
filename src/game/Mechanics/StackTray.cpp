/*
 * Runs one sandwich- or burger-building step. Run fills `order`, then builds the plate, clipboard
 * and tray from it, and waits frame by frame until `next` has passed the last layer. Drops move it
 * forward: OnDrop compares the piece's sprite key with order[next] and hands a match to Stack,
 * which alone advances `next`. The hint and the bot both ask NextLayer for the piece that is due.
 * Finish then swaps the stack for finished food.
 */
#include "Mechanics/StackTray.h"

#include <algorithm>
#include <any>

#include "Core/Art.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Mechanics/Mechanics.h"

namespace {

constexpr float PlateX = -1.9f;
constexpr float ClipX = 2.9f;
constexpr float ClipW = 3.6f;
constexpr float RimPad = 0.18f;
constexpr float IconX = 2.4f;
constexpr float TickX = 3.95f;
constexpr float OnPlateSize = 3.2f;  // a stacked layer's larger side
constexpr int LayerOrder = 40;

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// The pointer form of any_cast gives null, not an exception, when `data` holds something other
// than a string, so callers test the result.
const std::string* LayerOf(const Food& f) { return std::any_cast<std::string>(&f.data); }

}  // namespace

std::array<std::string, StackTray::Layers> StackTray::Recipe(const std::string& food) {
  if (food == "Burger") return {"v_bun_bottom", "p_lettuce", "p_cheese", "p_tomato", "f_bunies_top"};
  return {"v_bread_plain", "p_lettuce", "p_cheese", "p_tomato", "p_bread_top"};
}

// Step overrides

Seq StackTray::Run() {
  root = Art::Group("stack", L->work, {});
  auto recipe = Recipe(t.food);
  order.assign(recipe.begin(), recipe.end());
  // Swapped before anything is built, so the clipboard icon, the tray piece and the comparison in
  // OnDrop all use the same key.
  if (!Art::Has(order.back())) order.back() = "p_bread_top";

  plateC = {PlateX, L->WorkCenter.y + 0.18f * L->WorkH, 0};
  Art::Spr("plate", root.Get(), {PlateX, plateC.y - 0.25f, 0}, 5 * eng::Clamp(L->WorkH / 8.5f, 0.6f, 1.0f),
           30);
  stack = Art::Group("stackGroup", root.Get(), plateC);
  BuildClipboard();
  SpawnLayers();

  // Up from below.
  Vec3 rest = root->LocalPosition();
  // Everything is already built at its resting place under root, so moving root alone carries it
  // all in.
  root->SetLocalPosition(rest - Vec3{0, L->WorkH, 0});
  Tw::MoveLocal(root.Get(), rest, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tray_in", 0.7f);

  while (next < Layers) co_await NextFrame();
  // Longer than the 0.15 s a layer takes to land, so the last one is down before the stack
  // shrinks.
  co_await Wait(0.3f);
  co_await Finish();
  co_await Wait(0.3f);
  co_await L->TrayOut(root.Get());
}

BotAct StackTray::Bot() {
  Food* f = NextLayer();
  if (!f) return BotAct::Wait();  // the finished food is placed by the tray itself
  return BotAct::Drag(f->node->Position(), plateC + Vec3{0, 0.2f, 0}, 0.5f);
}

bool StackTray::OnDrop(Food* f, Vec3 p) {
  // Other foods are left to the caller; from here on every path returns true.
  if (!f || f->food != "layer") return false;

  const std::string* layer = LayerOf(*f);
  if (next < Layers && layer && *layer == order[next] && Dist(p, plateC) < PlateReach) {
    Stack(f);
    return true;
  }

  Sfx::Play("nope", 0.7f);
  Mechanics::ShakeThenHome(L, f, 0.1f);
  L->ReturnHome(f);
  HintNext();
  return true;
}

void StackTray::HintNext() {
  if (Food* f = NextLayer()) Tw::Punch(f->node, f->trayScale, 0.25f, 0.4f);
}

// Building

void StackTray::BuildClipboard() {
  float h = std::min(0.58f * L->WorkH, 4.6f);
  Art::Round(root.Get(), {ClipX, plateC.y, 0}, {ClipW, h}, {1, 0.97f, 0.92f, 1}, 31, "clipboard");
  // The rim sits a little to the right, so it shows on the right, top and bottom.
  Art::Round(root.Get(), {ClipX + 0.1f, plateC.y, 0}, {ClipW + RimPad, h + RimPad}, {0.72f, 0.5f, 0.95f, 1},
             30, "clipRim");

  // With WorkH 10, h is 4.6 and a row is 0.84 high, so the row centres run from 1.68 below
  // plateC.y to 1.68 above it.
  float r = (h - 0.4f) / Layers;
  float q = std::min(1.4f * r, 1.5f);
  for (int i = 0; i < Layers; i++) {
    // The bottom layer in the lowest row.
    float y = plateC.y - h / 2 + 0.2f + r * (i + 0.5f);
    SpriteRenderer* icon = Art::Spr(order[i], root.Get(), {IconX, y, 0}, 0, 32);
    icon->node->SetLocalScale(Box::FitScale(icon->sprite, q));
    Art::Round(root.Get(), {TickX, y, 0}, {0.55f, 0.55f}, {0.85f, 0.82f, 0.92f, 1}, 32, "tickbox");
    SpriteRenderer* tick = Art::Spr("b_tick", root.Get(), {TickX, y, 0}, 0.6f, 33);
    tick->SetEnabled(false);
    ticks.push_back(tick);
  }
}

void StackTray::SpawnLayers() {
  float trayY = L->WorkCenter.y - 0.33f * L->WorkH;
  SpriteRenderer* tray = Art::Spr("tray_serving", root.Get(), {0, trayY, 0}, 10.2f, 34);
  float h = tray->WorldBounds().Size().y;
  Vec3 s = tray->node->LocalScale();
  // Only the height is squeezed, never stretched: a tray 4 high with WorkH 10 is scaled by 3.2 / 4
  // = 0.8. The 0.1 floor avoids dividing by zero.
  s.y *= std::min(0.32f * L->WorkH / std::max(h, 0.1f), 1.0f);
  tray->node->SetLocalScale(s);

  std::vector<std::string> shuffled = order;
  Mechanics::Shuffle(shuffled);
  float size = std::min(0.22f * L->WorkH, 1.7f);
  for (int i = 0; i < int(shuffled.size()); i++) {
    Food* f = Food::Make("layer", shuffled[i], root.Get(), {(i - 2) * 1.85f, trayY, 0}, size, Mech::Stack,
                         LayerOrder);
    f->data = shuffled[i];
    f->ready = true;
    pieces.push_back(f);
    L->pickables.push_back(f);
  }
}

// Stacking

Food* StackTray::NextLayer() const {
  if (next >= Layers) return nullptr;
  for (const Ref<Food>& r : pieces) {
    Food* f = Food::Live(r);
    if (!f || f->placed) continue;
    if (const std::string* layer = LayerOf(*f); layer && *layer == order[next]) return f;
  }
  return nullptr;
}

void StackTray::Stack(Food* f) {
  // Off the pickables and marked placed, so NextLayer passes over it from now on.
  std::erase_if(L->pickables, [f](const Ref<Food>& r) { return r == f; });
  f->draggable = false;
  f->placed = true;
  // Under the stack group, whose scale Finish shrinks, so the layers go together.
  f->node->SetParent(stack.Get(), true);
  // Gives 50 to 58 from the bottom up, above the tray's 40 and below the finished food's 60.
  f->SetOrder(2 * next + 50);  // each layer draws over the one below

  // Down onto the stack, landing with a squash.
  float sc = Box::FitScale(f->sr->sprite, OnPlateSize);
  Tw::KillTarget(f->node);  // the lift of the pick-up must not undo the new size
  f->node->SetLocalScale(sc);
  // The tween can outlast the piece, so the callback holds a Ref and checks it again on landing.
  Ref<Food> piece = f;
  Tw::Move(f->node, {plateC.x, plateC.y + LayerRise * next, plateC.z}, 0.15f, Ease::OutQuad)
      .OnDone([piece, sc] {
        Food* p = Food::Live(piece);
        if (!p) return;
        p->node->SetLocalRotation(0);
        Tw::Squash(p->node, sc, 0.25f, 0.35f);
      });

  if (next < int(ticks.size()))
    if (SpriteRenderer* tick = ticks[next].Get()) {
      tick->SetEnabled(true);
      Tw::Punch(tick->node, tick->node->LocalScale().x, 0.4f, 0.35f);
    }

  // From here `next` counts the layers stacked: the pitch climbs from 1.06 to 1.3, and the sparkle
  // needs next - 1 to hit the layer just laid.
  next++;
  Sfx::Play("plop", 0.9f, 1 + 0.06f * next);
  Haptic::Light();
  Fx::Sparkle({plateC.x, plateC.y + LayerRise * (next - 1), plateC.z}, 5, 0.4f, 80);
}

Seq StackTray::Finish() {
  Sfx::Play("tada", 0.8f);
  Fx::Sparkle(plateC + Vec3{0, 0.6f, 0}, 12, 1, 80);
  Haptic::Success();
  Tw::Scale(stack.Get(), 0.1f, 0.25f, Ease::InBack);
  co_await Wait(0.25f);

  // One finished piece per free place of the food, at most t.count.
  for (int i = 0; i < t.count; i++) {
    // With no free place left the loop ends early, even if t.count is higher.
    Slot* slot = L->box->AnyFree(t.food);
    if (!slot) break;
    Food* f =
        Food::Make(t.food, Foods::Sprite(t.food), root.Get(), plateC + Vec3{0, 0.5f, 0}, 2, Mech::Stack, 60);
    L->pickables.push_back(f);
    L->PlaceIn(f, slot);
    co_await Wait(0.25f);
  }
}
