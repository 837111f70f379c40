#pragma once
// IntroScreen: the short animated opening at launch, shown when its background exists. The
// mascot walks in from the left across a slowly panning background, jumps with a cheer,
// lands and waves, the logo pops in with sparkles and confetti, and after a few hops the
// game moves on to the loading screen. A tap after the first 0.6 s skips to it at once.
//
// Timeline, game seconds: walk 2.7, jump 0.55, landed with the logo 0.3, hops 1.5, leave.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Game.h"

class IntroScreen : public View {
 public:
  static constexpr int Frames = 8;         // walk frames "mw_1".."mw_8"
  static constexpr float Fps = 12;         // walk frame rate
  static constexpr float WalkTime = 2.7f;  // seconds
  static constexpr float H = 4.7f;         // mascot height, world units
  static constexpr float FeetAt = 0.19f;   // ground line, fraction of the background's height from its bottom
  static constexpr float SkipAfter = 0.6f;  // seconds before a tap may skip

  bool leaving = false;  // the switch to the loading screen was asked for
  float age = 0;         // game seconds since the screen started

  // What the first picture shows, so that start-up can decode it while SDL and GL start.
  static std::vector<std::string> FirstSprites() { return {"bg_intro", "fx_glow", "mw_1"}; }

  // View
  void Build() override;
  void Tick() override;

  // Only the first call counts: switches to the loading screen with a fade.
  void Leave();
  // Shows `sprite` on m and, when it exists, scales m uniformly to h world units tall.
  static void Pose(SpriteRenderer* m, const std::string& sprite, float h);

  // The intro sequence; the background pans from +pan to -pan while the mascot walks in from
  // beyond halfW, half the visible width.
  Seq Play(SpriteRenderer* bg, float pan, float halfW);
  // Once the screen shows, loads what the jump, the landing and the logo show, on workers, so
  // none of them stalls a frame of the walk.
  Seq Prefetch();

 private:
  // The parts of Play, in order.
  Seq Walk(Node* bg, float pan, float x0);
  Seq Jump();
  void Land();
  Seq ShowLogo(float width);
  Seq Hop();

  SpriteRenderer* mascot = nullptr;
  Node* shadow = nullptr;
  Vec3 shadowRest{1, 1, 1};      // the shadow's scale while the mascot stands
  float feet = 0;                // the ground line, world y
  float y = 0;                   // the mascot's centre line when standing
  std::vector<SpritePtr> later;  // held while the intro runs
};
