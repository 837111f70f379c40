#pragma once
// ColourBaskets, after level 7: six foods to sort into three baskets, red, yellow and purple,
// each food into the basket of its colour. A food let go over its own basket drops in; let go
// anywhere else (a wrong basket too) it says "nope", its own basket pulses as a hint, and it
// flies back. Every basket and each of its foods also wear the same shape badge (heart, star,
// moon), so the sort works without telling the colours apart. All six sorted win.

#include <array>
#include <utility>
#include <vector>

#include "Screens/MiniGames/MiniGame.h"

class ColourBaskets : public MiniGame {
 public:
  struct Entry {
    const char* sprite;
    int basket;  // 0 red, 1 yellow, 2 purple
  };
  static constexpr std::array<Entry, 6> I{{{"f_strawberry", 0},
                                           {"f_berry", 0},
                                           {"f_cubes", 1},
                                           {"f_egg", 1},
                                           {"f_blueberry", 2},
                                           {"v_bun_bottom", 1}}};
  static constexpr std::array<const char*, 3> Baskets{"mg_basket_red", "mg_basket_yellow",
                                                      "mg_basket_purple"};
  // The shape each basket and its foods wear, by basket index.
  static constexpr std::array<const char*, 3> Marks{"mg_badge_heart", "mg_badge_star", "mg_badge_moon"};

  Items items;    // foods still to sort, in their shuffled order
  Items baskets;  // by basket index
  // Each food's basket index, and each food's badge (which follows its food's sorting order).
  std::vector<std::pair<Ref<SpriteRenderer>, int>> col;
  std::vector<std::pair<Ref<SpriteRenderer>, Ref<SpriteRenderer>>> badges;
  double landsAt = 0;  // game time the last sorted food lands in its basket

  void Setup() override;
  void Tick() override;
  // Drag the first food left to its own basket.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The baskets stand on the bottom of the play area, the foods to sort from its middle; a food
  // flying into its basket holds the band until the game ends.
  Anchor Anchored() const override { return Time::time < landsAt ? Anchor::None : Anchor::Own; }
  void Refit(const Band& was) override;

  // The basket index of food `f`, -1 for anything that is not one of the foods.
  int BasketOf(const SpriteRenderer* f) const;

 private:
  // The dragged food, let go: sorted when it is over its own basket (true), else it goes back.
  bool Drop(SpriteRenderer* f);
  // Badge `basket`'s shape on `on`, `offset` from its centre and `width` wide (world units).
  SpriteRenderer* Badge(SpriteRenderer* on, int basket, Vec3 offset, float width, int order);
};
