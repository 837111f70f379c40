#pragma once
// PancakeStack, after level 11: a pancake slides to and fro above a plate; a tap anywhere
// drops it onto the stack. It keeps only part of its offset from the middle, so every drop
// lands on the stack, a little askew when dropped far out. Six pancakes win.

#include <vector>

#include "Screens/MiniGames/SlideDrop.h"

class PancakeStack : public SlideDrop {
 public:
  static constexpr float Slide = 3.2f;   // units per second
  static constexpr float Turn = 3.8f;    // the slide turns beyond ±Turn
  static constexpr float Keep = 0.4f;    // of its offset from the middle a drop keeps
  static constexpr float Layer = 0.45f;  // height of one pancake on the stack

  float baseY = 0;  // height of the first pancake on the plate
  Items stack;      // the landed pancakes, bottom first

  PancakeStack();
  void Setup() override;
  std::vector<std::string> Sprites() const override;

  // The next pancake, sliding in from the left.
  void NewOne();

 private:
  void Refit(const Band& was) override;
  Vec3 DropTo(Vec3 p) override;
  void Landed(SpriteRenderer* p, Vec3 at) override;
};
