#pragma once
// MilkPour, after level 4: three empty glasses stand in a row and the jug hangs over the
// first one. Holding the finger down anywhere pours; a glass is full when the milk reaches
// its top, or when the finger lets go after more than about a second of pouring (a shorter
// pour stays in the glass and the next hold goes on filling it). Then the jug moves on to the
// next glass; the third full glass wins.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class MilkPour : public MiniGame {
 public:
  static constexpr int Glasses = 3;
  static constexpr float PourRate = 0.55f;  // fill level per second of holding
  static constexpr float EnoughAt = 0.55f;  // letting go above this level fills the glass
  static constexpr float Tilt = 35;         // degrees, counter-clockwise: the spout dips left

  std::array<SpriteRenderer*, Glasses> glasses{};
  std::array<SpriteRenderer*, Glasses> fills{};  // the milk in each glass
  SpriteRenderer* jug = nullptr;
  int cur = 0;                       // the glass being filled; Glasses when all are full
  float lvl = 0;                     // fill level of the current glass, 0..1
  bool held = false;                 // the finger has been down on the current glass
  SpriteRenderer* stream = nullptr;  // the milk running from the spout while the jug is tipped

  void Setup() override;
  void Tick() override;
  // Hold long enough that letting go fills the glass.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }

  // Where the jug pours into glass i: above it and to its right.
  Vec3 JugAt(int i) const;

 private:
  // Shows the current glass's milk at the current level, and the stream into it while the
  // jug is tipped far enough.
  void ShowMilk();
  // The current glass is full: a point, and the jug moves on.
  void Filled();
};
