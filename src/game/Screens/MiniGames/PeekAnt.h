#pragma once
// PeekAnt, after level 10: an ant peeks out of one of six holes, stays a moment and pops up
// somewhere else, never at the hole it just left. Tap it while it shows: eight giggles win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class PeekAnt : public MiniGame {
 public:
  std::array<Vec3, 6> holes;      // local positions, top row left to right, then the bottom row
  SpriteRenderer* ant = nullptr;  // shown while it peeks (enabled)
  float t = 0;                    // seconds until the ant moves
  int at = -1;                    // the ant's hole, -1 before it first shows

  void Setup() override;
  void Tick() override;
  // Tap the ant while it shows.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }

  // The ant comes up at a hole other than the one it was at.
  void Peek();
};
