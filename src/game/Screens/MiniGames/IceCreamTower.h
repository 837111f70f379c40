#pragma once
// IceCreamTower, after level 13: a scoop slides to and fro above a cone; a tap anywhere drops
// it, and it always lands centred on top of the scoops before it. Pink, mint and vanilla take
// turns; five scoops win.

#include <array>

#include "Screens/MiniGames/SlideDrop.h"

class IceCreamTower : public SlideDrop {
 public:
  static constexpr std::array<const char*, 3> S2{"mg_scoop_pink", "mg_scoop_mint", "mg_scoop_vanilla"};
  static constexpr float Slide = 2.8f;  // units per second
  static constexpr float Turn = 3.6f;   // the slide turns beyond ±Turn
  // The first scoop lands this far above the cone's centre, each next one Layer higher.
  static constexpr float FirstUp = 1.3f;
  static constexpr float Layer = 1.15f;

  SpriteRenderer* cone = nullptr;
  int n = 0;  // scoops dropped so far

  IceCreamTower();
  void Setup() override;
  std::vector<std::string> Sprites() const override;

  // The next scoop, sliding in from the left.
  void NewOne();

 private:
  // Wherever it was let go, the scoop lands centred on the tower.
  Vec3 DropTo(Vec3 p) override;
  void Landed(SpriteRenderer* s, Vec3 at) override;
};
