/*
 * Lays out six shuffled cards and lets the player turn them over in pairs. A tap flips a card at
 * once; the first of a pair is kept in `first`, and the second either matches it or starts a lock
 * and a coroutine that turns both back. `open` changes when a flip starts, not when it ends, so a
 * card still turning up can't be tapped again.
 */
#include "Screens/MiniGames/MemoryMatch.h"

#include <algorithm>
#include <cmath>

#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Shuffle.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Screens/MiniGames/MiniGameScreen.h"

namespace {

constexpr float CardW = 2.5f;
constexpr float FoodSide = 1.6f;  // the food's longer side on its card
constexpr float ColGap = 2.9f;
constexpr float RowGap = 1.9f;  // each row's distance from Mid
constexpr float TapRadius = 1.3f;
constexpr float FlipTime = 0.2f;
constexpr float Look = 0.75f;  // a missed pair shows this long before turning back
// Longer than Look, so both cards have begun to turn back before taps count again.
constexpr float Lock = 0.8f;   // and taps wait this long
constexpr float Sliver = 0.02f;

}  // namespace

void MemoryMatch::Setup() {
  goal = 3;
  std::array<const char*, 6> foods = Foods;
  Shuffle(foods);

  float mid = Mid();
  cards.reserve(foods.size());
  for (int i = 0; i < int(foods.size()); i++) {
    // Both rows use columns -1, 0 and 1: card 3 starts the bottom row at -4 + 3 = -1.
    Vec3 p{float((i < 3 ? -1 : -4) + i) * ColGap, i < 3 ? mid + RowGap : mid - RowGap, 0};
    C c;
    c.food = foods[size_t(i)];
    c.face = Spr("mg_card_front", p, CardW, 50);
    SpriteRenderer* food = Art::Spr(c.food, c.face->node, {}, 0, 51);
    // The food is a child of the face and inherits its scale, so that scale is divided out to keep
    // the longer side at FoodSide.
    food->node->SetLocalScale(Box::FitScale(food->sprite, FoodSide) / c.face->node->LocalScale().x);
    c.face->node->SetActive(false);
    c.back = Spr("mg_card_back", p, CardW, 52);
    c.faceScale = c.face->node->LocalScale();
    c.backScale = c.back->node->LocalScale();
    // `first` and TurnBack() hold pointers into this vector, so it must not grow or be reordered
    // once play starts.
    cards.push_back(c);
  }
  MiniGame::Setup();
}

void MemoryMatch::Flip(C& c, bool open) {
  c.open = open;
  Sfx::Play("card", 0.8f);

  // NOTE: both sides narrow, so the turn reads as one card whichever side shows. A flip that
  // starts while the last one still runs takes the card over from wherever it is.
  Node* back = c.back->node;
  Node* face = c.face->node;
  // One tween, registered on the back, drives both sides, so killing it there stops the whole
  // flip.
  Tw::KillTarget(back);
  Ref<Node> backRef = back, faceRef = face;
  SpriteRenderer* backR = c.back;
  Vec3 bs = c.backScale, fs = c.faceScale;
  Tw::Run(
      back, FlipTime,
      [backRef, faceRef, backR, bs, fs, open](float k) {
        if (!backRef || !faceRef) return;
        // The width goes from 1 at k = 0 down to the sliver at k = 0.5 and back to 1 at k = 1.
        float w = std::max(std::fabs(std::cos(eng::Pi * k)), Sliver);
        bool firstHalf = k < 0.5f;
        backRef->SetLocalScale({w * bs.x, bs.y, bs.z});
        faceRef->SetLocalScale({w * fs.x, fs.y, fs.z});
        // When opening, the face is hidden for the first half and shown for the second; closing is
        // the reverse.
        faceRef->SetActive(open != firstHalf);
        backR->SetEnabled(open == firstHalf);
      },
      Ease::Linear);
}

MemoryMatch::C* MemoryMatch::Closed(Vec3 p) {
  for (C& c : cards) {
    if (c.done || c.open) continue;
    if ((At(c.back).XY() - p.XY()).Length() < TapRadius) return &c;
  }
  return nullptr;
}

void MemoryMatch::Tick() {
  if (wait > 0) {
    wait -= Time::dt;
    return;
  }
  if (!Pointer::Pressed()) return;
  C* c = Closed(Pointer::Pos());
  if (!c) return;

  Flip(*c, true);
  if (!first) {
    first = c;
    return;
  }
  C* a = first;
  first = nullptr;
  if (a->food == c->food) {
    a->done = c->done = true;
    Score(At(c->back), "found", 0.1f);
    Fx::Sparkle(At(a->back), 8, 0.7f, 200);
    return;
  }
  wait = Lock;
  S->StartSeq(TurnBack(a, c));
}

Seq MemoryMatch::TurnBack(C* a, C* b) {
  co_await Wait(Look);
  Flip(*a, false);
  Flip(*b, false);
}

BotAct MemoryMatch::Bot() {
  if (wait > 0) return BotAct::Wait();
  for (C& c : cards) {
    if (c.done || c.open) continue;
    // The card in `first` is open and was skipped above, so a food match here is its partner.
    if (!first || c.food == first->food) return BotAct::Tap(At(c.back));
  }
  return BotAct::Wait();
}

std::vector<std::string> MemoryMatch::Sprites() const {
  std::vector<std::string> s{Foods.begin(), Foods.end()};
  s.insert(s.end(), {"mg_card_front", "mg_card_back"});
  return s;
}
