#pragma once
// BubblePop, after level 1: soap bubbles rise from a foam plate; tap them to pop them. New
// bubbles keep coming while there are few enough; twelve pops win.

#include "Screens/MiniGames/MiniGame.h"

class BubblePop : public MiniGame {
 public:
  Items bubbles;    // on screen, oldest first
  float spawn = 0;  // seconds since the last spawn

  void Setup() override;
  void Tick() override;
  // Tap the oldest bubble.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }

  // A new bubble somewhere over the plate, swelling in.
  void Spawn();
};
