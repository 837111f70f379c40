#pragma once
// PopcornPop, after level 12: twelve kernels lie in a pan; each one tapped bursts into
// popcorn that jumps up and stays. The twelfth kernel wins.

#include "Screens/MiniGames/MiniGame.h"

class PopcornPop : public MiniGame {
 public:
  Items kernels;  // still unpopped

  void Setup() override;
  void Tick() override;
  // Tap the first kernel left.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }
};
