#pragma once
// BalloonParty, after level 16: balloons float up from below the screen; tap them to burst
// them into confetti. Balloons nobody taps float off the top and new ones keep coming;
// fourteen pops win.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class BalloonParty : public MiniGame {
 public:
  static constexpr std::array<const char*, 4> B{"mg_balloon_red", "mg_balloon_blue", "mg_balloon_yellow",
                                                "mg_balloon_purple"};

  Items balloons;   // in the air, oldest first
  float spawn = 0;  // seconds since the last spawn

  void Setup() override;
  void Tick() override;
  // Tap the first balloon that has risen into the play area.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The balloons rise from the bottom of the play area and keep their climb from there.
  Anchor Anchored() const override { return Anchor::Own; }
  void Refit(const Band& was) override;
};
