#pragma once
// JuiceSqueeze, after level 9: a big orange hangs over a glass; every tap on the orange squeezes
// it and the juice in the glass rises. Ten squeezes fill it.

#include "Screens/MiniGames/MiniGame.h"

class JuiceSqueeze : public MiniGame {
 public:
  SpriteRenderer* orange = nullptr;
  SpriteRenderer* glass = nullptr;  // also the mask the juice is drawn in
  SpriteRenderer* fill = nullptr;   // the juice, a quad rising from the glass's floor
  float orangeScale = 1;            // the orange's resting scale, which every squash ends at

  void Setup() override;
  void Tick() override;
  // Tap the orange.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }

  // Sets the juice to stand for the points scored so far.
  void Pour();
};
