#pragma once
// HiddenSnacks, after level 14: five snacks hide at five of six places around the scene; each
// one found flies onto its own outline in a row at the bottom. All five win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class HiddenSnacks : public MiniGame {
 public:
  static constexpr std::array<const char*, 5> F{"f_cupcake", "f_strawberry", "f_donut", "f_cookie",
                                                "f_orange"};
  // Hiding places, from (0, Mid); one is always left empty.
  static constexpr std::array<Vec3, 6> Places{{{-3.8f, 3.4f, 0},
                                               {3.6f, 2.2f, 0},
                                               {-2.2f, -0.4f, 0},
                                               {2.9f, -2.6f, 0},
                                               {-3.4f, -3.8f, 0},
                                               {0.6f, 0.9f, 0}}};

  Items hidden;        // snacks still to find, in F order
  Items slots;         // the five outlines, in F order
  double landsAt = 0;  // game time the last snack found reaches its outline

  void Setup() override;
  void Tick() override;
  // Tap the first snack still hidden.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The snacks hide around the middle of the play area, the outlines stand on its bottom; a
  // snack flying to its outline holds the band until the game ends.
  Anchor Anchored() const override { return Time::time < landsAt ? Anchor::None : Anchor::Own; }
  void Refit(const Band& was) override;

  // Index in F of the snack drawn by `r` (by its sprite key), 0 when it is none of them.
  static int FoodIndex(const SpriteRenderer* r);
};
