#pragma once
// The interactive extras: filling a bottle to its line (PourStep), shaking the box with three
// taps (ShakeStep), shooing an ant (AntStep), lighting and blowing out a candle (CandleStep),
// and rubbing over the box to make the closed lid shine or to scatter sprinkles on the food
// (RubStep). Extras::Make builds them; the level flow runs each once.
//
// Presses on the packed box reach these steps as OnTapWorld: placed pieces are not picked.
// The sound loops they play (pour, blow, shake_loop) are switched off while the level is
// paused, since a paused level stops ticking the step that would otherwise switch them off.

#include <optional>

#include "Core/Engine.h"
#include "Level/Food.h"
#include "Level/Step.h"

class PourStep : public Step {
 public:
  static constexpr float Rate = 0.42f;      // fill per second of holding
  static constexpr float Overflow = 1.05f;  // the pour ends by itself here
  static constexpr float GrabRadius = 2.6f;

  Ref<SpriteRenderer> bottle;
  Ref<SpriteRenderer> fill;   // the juice, on the bottle, shown only inside its outline
  Ref<SpriteRenderer> glass;  // a tint under the juice, on the bottle
  Ref<Node> band;             // the good range, marked across the bottle
  Ref<SpriteRenderer> jug;    // pours from above while the bottle is held
  Ref<SpriteRenderer> stream;
  float level = 0;  // 0 .. Overflow
  bool released = false;
  bool holding = false;  // a press began on the bottle
  float line = 0.8f;     // the target level

  // Step overrides
  Seq Run() override;
  // One continuous press decides the result: the level climbs while it lasts. Once a hold
  // has begun, letting go anywhere ends the pour, a release missed during a pause included.
  void Tick() override;
  BotAct Bot() override;
  void Cleanup() override;

  // The level lies in the good range around the line (0.7 .. 0.92 for the line 0.8).
  bool Good() const { return level > line - 0.1f && level < line + 0.12f; }

 private:
  void ShowJuice();
  void ShowJug(bool pouring);
  std::shared_ptr<eng::Sprite> silhouette;  // the whole juice shape; the fill draws a copy cut to the level
};

class ShakeStep : public Step {
 public:
  static constexpr int Needed = 3;

  int taps = 0;

  // Step overrides
  Seq Run() override;
  BotAct Bot() override;
  // A tap inside the box rattles it; taps beyond the third, or outside, do nothing.
  void OnTapWorld(Vec3 p) override;

 private:
  Vec3 rest;  // the box root's local position, which every shake returns to
};

class AntStep : public Step {
 public:
  static constexpr float TapRadius = 1.5f;
  static constexpr float GlowW = 3.0f;  // the pulsing light under the ant, in world units

  Ref<SpriteRenderer> ant;
  bool shooed = false;

  // Step overrides
  Seq Run() override;
  // Taps the ant once it is on screen.
  BotAct Bot() override;
  void OnTapWorld(Vec3 p) override;  // the ant can be tapped while it still walks in
};

class CandleStep : public Step {
 public:
  static constexpr float TapRadius = 1.6f;
  static constexpr float BlowTime = 0.9f;  // seconds of holding, in total, to blow it out
  static constexpr float FlameW = 0.7f;    // the flame's width, in the candle's units
  static constexpr float WickTop = 0.23f;  // the flame's foot above the candle's centre, of its height

  Ref<SpriteRenderer> candle;
  int stage = 0;   // 0 unlit, 1 lit, 2 blown out
  float blow = 0;  // seconds blown so far; short puffs add up

  // Step overrides
  Seq Run() override;
  // While lit, holding the pointer down anywhere blows.
  void Tick() override;
  BotAct Bot() override;
  void OnTapWorld(Vec3 p) override;  // a tap near the unlit candle lights it
  void Cleanup() override;

 private:
  // The flame flickers; while a finger holds (anywhere) a breeze runs from it to the flame,
  // which leans away, and the blowing so far shrinks it. `finger` is the pointer while it
  // blows, or the hint hand's fingertip while it demonstrates the hold (which blows nothing).
  void ShowFlame(bool blowing, std::optional<Vec3> finger);
  // Where the hint hand presses now, if it does.
  std::optional<Vec3> HintHold() const;
  Ref<SpriteRenderer> flame;  // on the candle while it is lit
};

class RubStep : public Step {
 public:
  bool sprinkles = false;  // true: sprinkles on the food; false: shine on the closed lid
  float progress = 0;      // 0 .. 1
  Vec3 last;               // the pointer's position in the previous frame
  Ref<SpriteRenderer> tool;

  // Step overrides
  Seq Run() override;
  // Rubbing inside the box advances by 0.09 per unit travelled plus 0.1 per second; holding
  // still, or rubbing outside the box, does not.
  void Tick() override;
  BotAct Bot() override;
  void Cleanup() override;
};
