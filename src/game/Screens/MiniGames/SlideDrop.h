#pragma once
// SlideDrop: the base of the games in which a piece slides to and fro near the top and a tap
// anywhere drops it onto a pile below (scoops onto a cone, pancakes onto a plate). The game
// makes each piece and says where a drop lands; the base slides it, drops it there with an
// ease-in and tells the game when it has landed.

#include "Screens/MiniGames/MiniGame.h"

class SlideDrop : public MiniGame {
 public:
  SpriteRenderer* moving = nullptr;  // the sliding (or dropping) piece, or none
  float dir = 1;                     // sliding direction, +1 or -1
  bool dropping = false;             // a drop is under way

  void Tick() override;
  // Tap while the piece passes over the middle.
  BotAct Bot() override;
  // The sliding piece keeps to the top of the play area, the rest stands on its bottom; a piece
  // on its way down holds the band until the game ends.
  Anchor Anchored() const override { return dropping ? Anchor::None : Anchor::Own; }
  void Refit(const Band& was) override;

 protected:
  struct Motion {
    float slide;      // units per second
    float turn;       // the slide turns beyond ±turn
    float dropTime;   // seconds from the tap to the landing (game time)
    float botWindow;  // the bot taps while the piece is nearer the middle than this
  };
  explicit SlideDrop(Motion m) : motion(m) {}

  // `piece`, already placed, is the next to slide.
  void SlideIn(SpriteRenderer* piece);
  // Where a piece let go at local point `p` lands; asked once a drop, as it starts.
  virtual Vec3 DropTo(Vec3 p) = 0;
  // The dropped piece has landed at `at` (it is no longer `moving`).
  virtual void Landed(SpriteRenderer* piece, Vec3 at) = 0;

 private:
  Motion motion;
};
