#pragma once
// PizzaToppings, after level 8: a plain pizza and four bins of toppings below it. Dragging a
// topping onto the pizza drops a copy there and the bin's topping is back at once, so the
// toppings never run out. Ten toppings win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class PizzaToppings : public MiniGame {
 public:
  static constexpr std::array<const char*, 4> T{"mg_pepperoni", "mg_mushroom", "mg_olive", "mg_pepper"};

  SpriteRenderer* pizza = nullptr;
  Items bins;      // the four topping sources, in T order
  Items toppings;  // the toppings put on so far, oldest (lowest) first

  void Setup() override;
  void Tick() override;
  // Drag the toppings in turn to a random spot on the pizza.
  BotAct Bot() override;

 private:
  // The dragged topping, let go: put on when it is over the pizza, else sent back.
  void Drop();
};
