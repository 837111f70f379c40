#pragma once
// FruitCatch, after level 2: fruit falls from the top of the play area; slide the basket
// under it by holding the finger down anywhere. Fruit that lands in the basket scores, fruit
// that falls past it vanishes in a puff and costs nothing. Ten catches win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class FruitCatch : public MiniGame {
 public:
  static constexpr std::array<const char*, 5> F{"f_strawberry", "f_orange", "f_berry", "f_blueberry",
                                                "f_cookie"};
  // The basket's reach: its centre stays within ±Reach, and a fruit lower than Rim above the
  // basket's height and nearer than Catch to its centre (in x) lands in it.
  static constexpr float Reach = 4.3f;
  static constexpr float Rim = 0.6f;
  static constexpr float Catch = 1.6f;
  // A fruit this far below the basket's height has fallen past it.
  static constexpr float Past = 1.5f;

  SpriteRenderer* basket = nullptr;
  Items fruit;      // falling, oldest first
  float spawn = 0;  // seconds since the last fruit
  float by = 0;     // the basket's height

  void Setup() override;
  void Tick() override;
  // Hold the finger down under the lowest fruit, long enough for the basket to get there.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The basket stays above the bottom of the play area, the fruit keeps its fall from the top.
  Anchor Anchored() const override { return Anchor::Own; }
  void Refit(const Band& was) override;

 private:
  // The basket trails the held finger sideways, staying within its reach.
  void MoveBasket();
  // Drops every fruit by a frame's fall and catches or misses it.
  void Fall();
};
