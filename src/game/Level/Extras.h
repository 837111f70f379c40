#pragma once
// Extras: the finishing touch of a level, made into the step that performs it. The factory
// turns a level's Extra into a step, tells the flow whether it comes before or after the lid,
// and gives the resting place beside the box where finished props end up.
//
// TapProp: a prop that pops in below the box and waits for a tap; it folds and comes to rest
// beside the box on the left (the napkin).
//
// DragProp: a prop piece the player drags onto the box (juice box, ice pack, note), where it
// comes to rest beside the box on the right, or onto the closed lid (the bow), where it
// settles on the lid's upper part. Refused drops send it back. Finished props stay under the
// box's root or its lid for the rest of the level, so they go along into the result's photo.

#include <memory>
#include <string>

#include "Core/Engine.h"
#include "Level/Data.h"
#include "Level/Food.h"
#include "Level/Step.h"

class LevelScreen;

class Extras {
 public:
  // The step for `e`; a value outside the table makes a plain napkin that pops.
  static std::unique_ptr<Step> Make(Extra e);
  // True unless `e` is Shine or Bow, which need the closed lid.
  static bool PreLid(Extra e);
  // Just below the bottom edge of the box body, at its right or left (world position).
  static Vec3 Beside(const LevelScreen& L, bool right);
};

class TapProp : public Step {
 public:
  static constexpr float Size = 2.8f;       // width when it pops in
  static constexpr float TapRadius = 1.8f;  // a press this near the prop taps it

  std::string sprite;
  std::string sfx = "pop";  // played when the prop is tapped
  Ref<SpriteRenderer> p;
  bool tapped = false;

  // Step overrides
  Seq Run() override;
  BotAct Bot() override;
  void OnTapWorld(Vec3 q) override;
};

class DragProp : public Step {
 public:
  static constexpr float NearBox = 4;  // a drop outside the box but this near its centre lands

  std::string sprite;
  std::string sfx = "pop";  // played when the prop lands
  bool toBox = false;       // a prop for the box side (juice box, ice pack, note)
  bool toLid = false;       // the prop goes onto the closed lid (the bow); decides where it lands
  bool frost = false;       // landing chills the box: a cold cloud and a shiver of the food
  float size = 2;           // width of the prop piece
  Ref<Food> f;              // the prop piece, food "prop"
  bool done2 = false;       // the prop has landed

  // Step overrides
  Seq Run() override;
  BotAct Bot() override;
  // Takes every drop of the prop: lands it, or sends it back when refused. Others: false.
  bool OnDrop(Food* d, Vec3 p) override;

 private:
  bool Accepts(Vec3 p) const;
};
