#pragma once
// FeedMascot, after level 3: six snacks wait on a plate below the mascot; drag each one up to
// its mouth. A snack let go near the mascot is eaten with a squash, hearts and a giggle; one
// let go anywhere else flies back to its place on the plate. Six feedings win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class FeedMascot : public MiniGame {
 public:
  static constexpr std::array<const char*, 6> F{"f_donut",  "f_strawberry", "f_cupcake",
                                                "f_cookie", "f_pizzaslice", "f_sushi"};

  SpriteRenderer* m = nullptr;  // the mascot
  Items foods;                  // snacks still on the plate, in F order

  void Setup() override;
  void Tick() override;
  // Drag the first snack left to the mascot.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The mascot stands from the middle of the play area, the plate and snacks on its bottom.
  Anchor Anchored() const override { return Anchor::Own; }
  void Refit(const Band& was) override;

 private:
  // The dragged snack, let go: eaten when it is near enough to the mascot (true), else it
  // goes back.
  bool Drop(SpriteRenderer* s);
};
