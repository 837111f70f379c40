/*
 * Runs a drag-and-drop sorting game. Setup places the baskets in index order and deals the
 * shuffled foods into a grid, noting each food's basket and badge in lists keyed by the food. Tick
 * hands the unsorted foods to the shared drag code, which calls Drop on release; Drop looks up the
 * food's own basket and measures the distance to that one alone. A sorted food leaves the unsorted
 * list, which Refit and the bot also go by.
 */
#include "Screens/MiniGames/ColourBaskets.h"

#include <algorithm>

#include "Core/Sfx.h"
#include "Core/Shuffle.h"
#include "Core/Tw.h"

namespace {

constexpr float BasketW = 3.1f;
constexpr float BasketGap = 3.3f;
constexpr int BasketOrder = 40;
constexpr float FoodW = 2.2f;
constexpr float FoodGap = 3;
constexpr float RowGap = 2.6f;
constexpr int FoodOrder = 50;
constexpr int SortedOrder = 45;  // in front of the baskets, behind the foods still to sort
constexpr float PickRadius = 1.1f;
// Baskets stand 3.3 apart, so circles of radius 2 overlap; a drop is tested against the own basket
// alone, so the overlap cannot sort a food wrongly.
constexpr float DropRadius = 2;  // from the own basket's centre to the food's
constexpr float SortedScale = 0.7f;

// Badges: on a basket's front, in front of the foods already in it; at a food's lower right.
constexpr Vec3 BasketMark{0, -0.45f, 0};
constexpr float BasketMarkW = 1;
constexpr int BasketMarkOrder = SortedOrder + 1;
constexpr Vec3 FoodMark{0.7f, -0.7f, 0};
constexpr float FoodMarkW = 0.8f;

}  // namespace

void ColourBaskets::Setup() {
  goal = int(I.size());
  for (int i = 0; i < int(Baskets.size()); i++) {
    SpriteRenderer* b =
        Spr(Baskets[size_t(i)], {float(i - 1) * BasketGap, PlayBot() + 1.8f, 0}, BasketW, BasketOrder);
    Badge(b, i, BasketMark, BasketMarkW, BasketMarkOrder);
    baskets.push_back(b);
  }

  // A shuffled copy: sprite and basket index move together, so each pairing holds.
  std::array<Entry, I.size()> order = I;
  Shuffle(order);
  for (int k = 0; k < int(order.size()); k++) {
    // Three to a row: k = 4 gives column 0 and row 1, so x = 0 and y = Mid() + 2.2 - 2.6.
    Vec3 p{float(k % 3 - 1) * FoodGap, Mid() + 2.2f - float(k / 3) * RowGap, 0};
    SpriteRenderer* f = Spr(order[size_t(k)].sprite, p, FoodW, FoodOrder);
    int basket = order[size_t(k)].basket;
    items.push_back(f);
    col.emplace_back(f, basket);
    badges.emplace_back(f, Badge(f, basket, FoodMark, FoodMarkW, FoodOrder + 1));
  }
  MiniGame::Setup();
}

SpriteRenderer* ColourBaskets::Badge(SpriteRenderer* on, int basket, Vec3 offset, float width, int order) {
  // Under its owner, so it moves, shrinks and squashes with it; the owner's scale is uniform.
  float s = std::max(on->node->LocalScale().x, 1e-4f);
  // Offset and width come in world units, so both are divided by the owner's scale: at scale 0.5 a
  // width of 0.8 becomes 1.6.
  return Art::Spr(Marks[size_t(basket)], on->node, offset * (1 / s), width / s, order);
}

int ColourBaskets::BasketOf(const SpriteRenderer* f) const {
  auto it = std::find_if(col.begin(), col.end(), [f](const auto& e) { return e.first.Get() == f; });
  return it == col.end() ? -1 : it->second;
}

void ColourBaskets::Tick() {
  DragItems(items, PickRadius, [this](SpriteRenderer* f) { return Drop(f); });
  for (auto& [food, badge] : badges)
    if (SpriteRenderer* f = Live(food); f && badge) badge->sortingOrder = f->sortingOrder + 1;
}

bool ColourBaskets::Drop(SpriteRenderer* f) {
  int k = BasketOf(f);
  SpriteRenderer* own = k < 0 ? nullptr : Live(baskets[size_t(k)]);
  if (!own) return false;
  Vec3 home = At(own);
  // Worked out from the sprite, not read from the node, whose scale may be mid-punch after an
  // earlier miss.
  float ownScale = Art::ScaleFor(own->sprite, BasketW);
  if ((At(f).XY() - home.XY()).Length() > DropRadius) {
    Sfx::Play("nope", 0.6f);
    Tw::Punch(own->node, ownScale, 0.12f, 0.4f);
    return false;
  }

  std::erase(items, Ref<SpriteRenderer>(f));
  f->sortingOrder = SortedOrder;
  Tw::KillTarget(f->node);
  Tw::Move(f->node, home + Vec3{Random::Range(-0.5f, 0.5f), 0.4f, 0}, 0.2f, Ease::OutQuad);
  landsAt = Time::time + 0.2;
  Tw::Scale(f->node, SortedScale * dragScale, 0.2f, Ease::OutQuad);
  Tw::Squash(own->node, ownScale, 0.12f, 0.3f);
  // In its basket it no longer needs its own badge; a pile of them would only clutter the basket's.
  for (auto& [food, badge] : badges)
    if (food.Get() == f && badge) Tw::Fade(badge.Get(), 0, 0.2f);
  Score(home, "snap", 0.06f);
  return true;
}

void ColourBaskets::Refit(const Band& was) {
  float mid = Mid() - was.mid, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) {
    auto* r = c->Get<SpriteRenderer>();
    // Sorted foods are no longer in items, so they shift with the baskets; badges hang under their
    // owners and need no shift of their own.
    bool toSort =
        std::any_of(items.begin(), items.end(), [r](const Ref<SpriteRenderer>& i) { return i == r; });
    c->SetLocalPosition(c->LocalPosition() + Vec3{0, toSort ? mid : bot, 0});
  }
}

BotAct ColourBaskets::Bot() {
  for (const Ref<SpriteRenderer>& r : items) {
    SpriteRenderer* f = Live(r);
    // f can be null here; BasketOf compares the pointer without reading through it.
    int k = BasketOf(f);
    if (!f || k < 0) continue;
    if (SpriteRenderer* b = Live(baskets[size_t(k)])) return BotAct::Drag(At(f), At(b), 0.45f);
  }
  return BotAct::Wait();
}

std::vector<std::string> ColourBaskets::Sprites() const {
  std::vector<std::string> s{Baskets.begin(), Baskets.end()};
  s.insert(s.end(), Marks.begin(), Marks.end());
  for (const Entry& e : I) s.emplace_back(e.sprite);
  return s;
}
