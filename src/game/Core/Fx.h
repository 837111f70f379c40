#pragma once
// Fx: the pooled particle system. Every sparkle, confetti piece, puff, heart, drop and crumb
// is one sprite node that flies ballistically, spins, slows down and fades out. One component,
// on its own top-level node "[Fx]" that outlives every screen, owns and advances them once per
// frame on game time, so they stand still while the game clock is stopped.
//
// Pooling: a particle that ends is deactivated and kept for the next effect; nodes are never
// destroyed by the system, so a burst allocates nothing once the pool has grown to its size.
// The pool has no upper limit. A particle whose node was destroyed from outside is dropped.
//
// The presets' sprites fall back to the generated soft dot while their art is missing.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"

class Fx : public Component {
 public:
  // One particle. Sizes are scale factors: with the dot sprite (one unit across) a size is
  // the world diameter.
  struct P {
    Ref<Node> t;            // child of the Fx node, carrying `r`
    Ref<SpriteRenderer> r;  // its renderer
    Vec3 v;                 // world units per second
    float life = 0;         // seconds left
    float max = 0;          // seconds at spawn
    float spin = 0;         // degrees per second, counter-clockwise
    float grav = 0;         // world units per second², added to v.y; negative falls
    float s0 = 1;           // scale at spawn; negative marks a ring growing to |s0|
    float drag = 0;         // velocity damping per second; 0 for none
    bool fade = true;       // alpha follows the remaining life
  };

  // Confetti colours: purple, green, pink, yellow, blue, orange.
  static constexpr std::array<Color, 6> Confetti{{
      {0.62f, 0.35f, 0.95f, 1},
      {0.55f, 0.88f, 0.2f, 1},
      {1, 0.45f, 0.7f, 1},
      {1, 0.85f, 0.2f, 1},
      {0.3f, 0.7f, 1, 1},
      {1, 0.6f, 0.2f, 1},
  }};

  // The singleton, made on first use (and again after the scene was cleared).
  static Fx* I();

  // The primitive: one particle at world position `pos` with a random rotation, uniform scale
  // `size`, tint `c`, `life` seconds, gravity, spin (degrees per second) and sorting order.
  static void Spawn(const SpritePtr& s, Vec3 pos, Vec3 v, float size, Color c, float life, float grav,
                    float spin, int order, float drag = 0, bool fade = true);

  // Presets. Positions are world positions; `order` is the particles' sorting order.
  // Stars fanning out evenly over a short glow (one order below).
  static void Sparkle(Vec3 pos, int n = 8, float radius = 1, int order = 60);
  // Paper rectangles thrown up and sideways, falling back under gravity.
  static void ConfettiBurst(Vec3 pos, int n = 40, float power = 1, int order = 80);
  // Paper rectangles drifting down from a band up to 4 units above `top`, across the width.
  static void ConfettiRain(float top, int n = 60, int order = 80);
  // Soft dots pushed outward in `c`, `size` across at most.
  static void Puff(Vec3 pos, Color c, int n = 10, float size = 0.6f, int order = 55);
  // Hearts rising gently.
  static void Hearts(Vec3 pos, int n = 3, int order = 60);
  // Water drops thrown up that fall.
  static void Drops(Vec3 pos, int n = 3, int order = 58);
  // Crumbs in `c` thrown up that fall.
  static void Bits(Vec3 pos, Color c, int n = 6, int order = 58);
  // One dot growing from 0.3 to `size` across while it fades.
  static void Ring(Vec3 pos, Color c, float size = 2, int order = 56);

  // Ends every particle at once, back to the pool (the screen switch calls it). Makes no
  // singleton when there is none.
  static void Clear();

  // The particles in flight and the pooled ones; empty when there is no singleton
  // (diagnostics and tests).
  static std::span<const P> Live();
  static std::span<const P> Free();

 protected:
  void Update() override;

 private:
  // A particle from the pool, or a new one: active, showing `s` at `order`, no drag, fading.
  P Get(const SpritePtr& s, int order);
  // Finishes a confetti piece (moved, timed and spun by the caller): a small rectangle in a
  // random confetti colour that keeps the rotation its pooled node had; then it flies.
  void Confetto(P p);
  // Both halves of a particle, or null when its node is gone or going.
  static Node* Alive(const P& p);

  std::vector<P> live;
  std::vector<P> free;  // a stack: the last pooled is the first reused
};
