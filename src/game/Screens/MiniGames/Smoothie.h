#pragma once
// Smoothie, after level 15: four fruits below an empty blender. Each fruit dragged into the
// blender is one point and lies in the jar behind its glass; with all four in, holding the
// finger down runs the blender, which shakes and whirrs while held, and after 1.4 s of holding
// in all (holds add up) the smoothie is done: the fifth point wins.

#include <array>

#include "Screens/MiniGames/MiniGame.h"

class Smoothie : public MiniGame {
 public:
  static constexpr std::array<const char*, 4> F{"f_strawberry", "f_berry", "f_blueberry", "f_orange"};
  static constexpr int Fruits = int(F.size());
  static constexpr float BlendTime = 1.4f;  // seconds of holding the smoothie needs

  SpriteRenderer* blender = nullptr;
  Items fruit;      // fruits still outside, in F order
  int inJar = 0;    // fruits in the blender
  float blend = 0;  // seconds of blending so far
  Items bits;       // the fruits seen through the glass until they are blended

  bool Blended() const { return blend > BlendTime; }

  void Setup() override;
  void Tick() override;
  // While filling, drag the first fruit left into the blender; then hold to blend.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // The blender stands from the middle of the play area, the fruit on its bottom.
  Anchor Anchored() const override { return Anchor::Own; }
  void Refit(const Band& was) override;

 private:
  void Fill();
  void Blend();
  // The dragged fruit, let go: into the jar when it is over the blender (true), else it goes
  // back.
  bool Drop(SpriteRenderer* f);
};
