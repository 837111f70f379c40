/*
 * Gives StampGame the look of a pizza and leaves dragging, stamping and scoring to it; bins and
 * sprite list both come from T, so they agree.
 */
#include "Screens/MiniGames/PizzaToppings.h"

void PizzaToppings::Setup() {
  Build({.base = "mg_pizza",
         .baseW = 7.2f,
         .sources = {T.begin(), T.end()},
         .sourceW = 1.9f,
         .sourceGap = 2.4f,
         .dropRadius = 3.2f,
         .stampScale = 0.8f,
         .turn = false,
         .sound = "plop",
         .botSpread = 2.2f},
        10);
}

std::vector<std::string> PizzaToppings::Sprites() const {
  std::vector<std::string> s{T.begin(), T.end()};
  s.emplace_back("mg_pizza");
  return s;
}
