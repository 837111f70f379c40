/*
 * Adds decoys to a drag tray and runs a card that shows the wanted food and its count, then turns
 * face down. Items marks each decoy with a leading "#", and Setup, once the pieces exist, swaps
 * that mark for the decoy flag, so the two must agree. Setup also hides the food's outlines, which
 * Cleanup shows again. The card's state is shared: `showing` is the side it has or is turning to,
 * `flip` the running turn, `hide` the timer that turns it down.
 */
#include "Mechanics/RecipeTray.h"

#include <algorithm>
#include <cmath>

#include "Core/Fx.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

constexpr float IconY = 0.3f;
constexpr float IconSize = 1.7f;  // the food icon's longer side
constexpr float CountY = -1;
constexpr float CountSize = 8;
constexpr int CardOrder = 90;

}  // namespace

void RecipeTray::OnTapWorld(Vec3 p) {
  Node* c = card.Get();
  // Taps while the front shows don't extend its time. `showing` goes false as the turn down
  // begins, so a tap during that turn already brings the card back.
  if (!c || showing) return;
  if ((p - c->Position()).XY().Length() >= TapReach) return;
  Flip(true);
  hide.Stop();
  hide = L->StartSeq(HideLater(AgainShow));
}

void RecipeTray::OnPlaced(Food* f) {
  if (group >= 0 && f) Fx::Hearts(f->node->Position(), 1, 80);
}

void RecipeTray::Cleanup() {
  hide.Stop();
  if (Node* c = card.Get()) c->Destroy();
  card = nullptr;
  // Every compartment Setup hid, should the food have more than the one `group` names.
  if (group >= 0)
    for (int i = 0; i < int(L->box->groups.size()); i++)
      if (L->box->groups[size_t(i)]->food == t.food) L->box->HideGhosts(i, false);
  DragTray::Cleanup();
}

void RecipeTray::Refit() {
  Node* c = card.Get();
  if (!c) return;
  CardSpot spot = CardPlace();
  cardScale = spot.scale;
  c->SetLocalPosition(spot.pos);
  // Its pop-in or a flip under way would put back the old size: it ends at once, on the side
  // it was turning to.
  Tw::KillTarget(c);
  // Flip reads its starting point from this tween, so it is dropped along with the turn just cut
  // short.
  flip = nullptr;
  c->SetLocalScale(cardScale);
  if (SpriteRenderer* f = face.Get()) f->SetEnabled(showing);
  if (Node* i = icons.Get()) i->SetActive(showing);
  if (SpriteRenderer* b = back.Get()) b->SetEnabled(!showing);
}

std::vector<ItemEntry> RecipeTray::Items() {
  std::vector<ItemEntry> out = DragTray::Items();

  std::vector<std::string> others;
  // One entry per food however many compartments it has: with A wanted, compartments A, B, B, C
  // give B and C.
  for (auto& g : L->box->groups)
    if (g->food != t.food && std::find(others.begin(), others.end(), g->food) == others.end())
      others.push_back(g->food);
  Mechanics::Shuffle(others);
  int n = std::min(MaxDecoys, int(others.size()));
  for (int i = 0; i < n; i++)
    out.push_back({"#" + others[size_t(i)], Foods::Sprite(others[size_t(i)]), Mech::Recipe});

  return Mechanics::Shuffle(out);
}

void RecipeTray::Setup() {
  for (const Ref<Food>& r : items) {
    Food* f = r.Get();
    if (!f || !f->food.starts_with('#')) continue;
    // From here on the piece carries its real food name, and only `decoy` tells it apart.
    f->food.erase(0, 1);
    f->decoy = true;
    f->node->name = "food_" + f->food;
  }

  Box& box = *L->box;
  for (int i = 0; i < int(box.groups.size()); i++) {
    if (box.groups[size_t(i)]->food != t.food) continue;
    group = i;
    box.HideGhosts(i, true);
  }

  // The card, face up, beside the box.
  CardSpot spot = CardPlace();
  cardScale = spot.scale;
  Node* c = Art::Group("card", L->root, spot.pos);
  card = c;
  face = Art::Spr("p_card_front", c, {}, CardSize, CardOrder);
  SpriteRenderer* b = Art::Spr("p_card_back", c, {}, CardSize, CardOrder);
  b->SetEnabled(false);
  back = b;
  Node* ic = Art::Group("icons", c, {});
  icons = ic;
  SpriteRenderer* icon = Art::Spr(Foods::Sprite(t.food), ic, {0, IconY, 0}, 0, CardOrder + 1);
  icon->node->SetLocalScale(Box::FitScale(icon->sprite, IconSize));
  Art::Text("x" + std::to_string(t.count), ic, {0, CountY, 0}, CountSize, Art::Purple, CardOrder + 2, true,
            0.15f, Color{1, 1, 1, 1});

  c->SetLocalScale(0.2f * cardScale);
  Tw::Scale(c, cardScale, 0.4f, Ease::OutBack);
  showing = true;
  // The timer runs from now, so the 0.4 s pop-in counts towards FirstShow.
  hide = L->StartSeq(HideLater(FirstShow));
  Sfx::Play("card", 0.8f);
}

RecipeTray::CardSpot RecipeTray::CardPlace() const {
  const Box& box = *L->box;
  float halfW = CardSize / 2, halfH = halfW * Art::AspectH("p_card_front");
  Vec3 p{CardX, box.World().y + CardLift, 0};
  auto spans = [&](const Rect& cell, float halfX) {
    return cell.x < p.x + halfX && cell.XMax() > p.x - halfX;
  };
  auto hides = [&](float y, float s) {
    for (auto& g : box.groups)
      if (spans(g->cell, halfW * s) && g->cell.y < y + halfH * s && g->cell.YMax() > y - halfH * s)
        return true;
    return false;
  };
  if (!hides(p.y, 1)) return {p, 1};

  float top = box.World().YMax();
  for (auto& g : box.groups)
    if (spans(g->cell, halfW)) top = std::min(top, g->cell.y);
  top -= CardClear;
  // With halfH 2, top at -1 and the pieces' top at -4, the scale is (3 - 0.08) / 4 = 0.73, and the
  // card ends 0.08 above the pieces. In a gap too short for MinCardScale the card keeps that scale
  // and reaches lower.
  float s = std::clamp((top - PiecesTop() - CardClear) / (2 * halfH), MinCardScale, 1.0f);
  p.y = top - halfH * s;
  return {p, s};
}

float RecipeTray::PiecesTop() const {
  // The tray is still rising: its height is final, its place is where SpawnTray puts it.
  Node* r = root.Get();
  Node* tray = r ? r->Find("tray") : nullptr;
  auto* sr = tray ? tray->Get<SpriteRenderer>() : nullptr;
  float h = sr ? sr->WorldBounds().Size().y : 0;
  // A tray 4 high gives 1.13 above the work area's centre; with no tray sprite the height counts
  // as 0.
  return L->WorkCenter.y - 0.15f + 0.32f * h;
}

Seq RecipeTray::HideLater(float d) {
  co_await Wait(d);
  Flip(false);
}

void RecipeTray::Flip(bool front) {
  Node* c = card.Get();
  if (!c) return;
  showing = front;
  Sfx::Play("card", 0.7f);

  // A flip reversed halfway starts where the card is: the same width, the same side showing.
  float start = 0;
  if (Tween* old = flip.Get()) {
    // The new turn starts with the time the old one had left. Stopped at 0.1 of 0.3 s, the old
    // turn is at k = 1/3 and half width; the new one starts at 0.2 s, k = 2/3, also half width.
    start = std::max(0.0f, old->dur - old->t);
    old->killed = true;
  }

  Ref<Node> cardRef = c;
  Ref<SpriteRenderer> faceRef = face, backRef = back;
  Ref<Node> iconsRef = icons;
  // Copied for the whole turn, so a later change of cardScale doesn't reach it; Refit therefore
  // ends a running turn.
  float s = cardScale;
  auto step = [cardRef, faceRef, backRef, iconsRef, front, s](float k) {
    Node* n = cardRef.Get();
    if (!n) return;
    n->SetLocalScale({std::max(std::fabs(std::cos(eng::Pi * k)), 0.02f) * s, s, 1});
    // The sides swap at k = 0.5, where the card is narrowest.
    bool frontSide = k < 0.5f ? !front : front;
    if (SpriteRenderer* f = faceRef.Get()) f->SetEnabled(frontSide);
    if (Node* i = iconsRef.Get()) i->SetActive(frontSide);
    if (SpriteRenderer* b = backRef.Get()) b->SetEnabled(!frontSide);
  };
  Tween& tw = Tw::Run(c, FlipTime, step, Ease::Linear);
  tw.t = start;
  flip = &tw;
}
