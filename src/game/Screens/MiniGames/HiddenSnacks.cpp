/*
 * Scatters five snacks over shuffled places and sends each tapped one to its outline in the bottom
 * row. `hidden` shrinks as snacks are found, while `slots` keeps F order, so the index from
 * FoodIndex() picks the matching outline. Membership of `hidden` also decides how a refit moves a
 * snack.
 */
#include "Screens/MiniGames/HiddenSnacks.h"

#include <algorithm>
#include <string_view>

#include "Core/Shuffle.h"
#include "Core/Tw.h"

namespace {

constexpr float SnackW = 1.7f;
constexpr float OutlineW = 1.5f;
constexpr float OutlineGap = 1.9f;
constexpr float TapRadius = 1.3f;
constexpr Color OutlineTint{0.3f, 0.25f, 0.4f, 0.4f};
constexpr int FoundOrder = 70;

}  // namespace

void HiddenSnacks::Setup() {
  goal = 5;
  std::array<Vec3, 6> places = Places;
  // Shuffles a copy; the five snacks take its first five places, which leaves the sixth empty.
  Shuffle(places);
  float mid = Mid();
  for (int i = 0; i < int(F.size()); i++) {
    SpriteRenderer* s = Spr(F[i], places[i] + Vec3{0, mid, 0}, SnackW, 30);
    s->node->SetLocalRotation(float(Random::Range(-35, 35)));
    hidden.push_back(s);
    // Subtracting 2 centres the row of five: x runs from -3.8 to 3.8.
    SpriteRenderer* o = Spr(F[i], {(i - 2) * OutlineGap, PlayBot() + 1, 0}, OutlineW, 60);
    o->color = OutlineTint;
    slots.push_back(o);
  }
  MiniGame::Setup();
}

int HiddenSnacks::FoodIndex(const SpriteRenderer* r) {
  if (!r) return 0;
  // Art::Spr names each node after its sprite key, which also holds while the art is missing.
  auto it = std::find(F.begin(), F.end(), std::string_view(r->node->name));
  int i = it == F.end() ? 0 : int(it - F.begin());
  return std::clamp(i, 0, int(F.size()) - 1);
}

void HiddenSnacks::Tick() {
  SpriteRenderer* s = Tapped(hidden, TapRadius);
  if (!s) return;
  std::erase(hidden, Ref<SpriteRenderer>(s));

  Vec3 at = At(s);
  SpriteRenderer* outline = Live(slots[size_t(FoodIndex(s))]);
  if (outline) {
    Tw::KillTarget(s->node);
    Tw::Move(s->node, At(outline), 0.4f, Ease::InOutQuad);
    // Same length as the move above; until then Anchored() answers None, as the flight's target is
    // fixed at its start.
    landsAt = Time::time + 0.4;
    Tw::Rot(s->node, 0, 0.4f, Ease::OutQuad);
    outline->color = Color{1, 1, 1, 1};
  }
  s->sortingOrder = FoundOrder;
  Score(at, "found", 0.05f);
}

void HiddenSnacks::Refit(const Band& was) {
  float mid = Mid() - was.mid, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) {
    auto* r = c->Get<SpriteRenderer>();
    // A found snack has left `hidden`, so it shifts with the bottom, like the outline it lies on.
    bool still =
        std::any_of(hidden.begin(), hidden.end(), [r](const Ref<SpriteRenderer>& i) { return i == r; });
    c->SetLocalPosition(c->LocalPosition() + Vec3{0, still ? mid : bot, 0});
  }
}

BotAct HiddenSnacks::Bot() {
  for (const Ref<SpriteRenderer>& r : hidden)
    if (SpriteRenderer* s = Live(r)) return BotAct::Tap(At(s));
  return BotAct::Wait();
}

std::vector<std::string> HiddenSnacks::Sprites() const { return {F.begin(), F.end()}; }
