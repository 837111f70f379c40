#pragma once
// PizzaToppings, after level 8: a plain pizza and four bins of toppings below it. Dragging a
// topping onto the pizza drops a copy there and the bin's topping is back at once, so the
// toppings never run out. Ten toppings win.

#include <array>

#include "Screens/MiniGames/StampGame.h"

class PizzaToppings : public StampGame {
 public:
  static constexpr std::array<const char*, 4> T{"mg_pepperoni", "mg_mushroom", "mg_olive", "mg_pepper"};

  SpriteRenderer*& pizza = base;
  Items& bins = sources;      // the four topping sources, in T order
  Items& toppings = stamped;  // the toppings put on so far, oldest (lowest) first

  void Setup() override;
  std::vector<std::string> Sprites() const override;
};
