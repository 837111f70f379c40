#pragma once
// Tw: the tween engine. One component, on its own top-level node "[Tw]" that outlives every
// screen, owns and advances all tweens once per frame. Its static operations make the common
// tweens (move, scale, rotate, fade) and three fixed-shape effects (squash, punch, shake), and
// lend the persistent node to sequences that must survive a screen switch (Co).
//
// Frame order: tweens made since the last update join the running list at the start of the
// next update, so a tween made inside a step or done callback starts one frame later. The
// list is walked newest first: when two tweens drive one property, the older writes last and
// wins. Property tweens read their start value on their first step (after any delay), so a
// delayed or chained tween starts from wherever the node is by then.
//
// A tween ends when its progress reaches 1 (step gets the eased 1, then the done callbacks
// run), when it is killed, or when its target node is destroyed (both silently: no done).
// Exceptions from step and done callbacks are logged and contained.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Core/Ease.h"
#include "Core/Engine.h"
#include "Core/Tween.h"

namespace eng {
class Renderer;
}

class Tw : public Component {
 public:
  // The singleton, made on first use (and again after the scene was cleared).
  static Tw* I();

  // The primitive: a tween of `dur` seconds (at least 0.0001) on `target` (may be null for a
  // tween that animates no node) calling `step` with the eased progress.
  static Tween& Run(Node* target, float dur, std::function<void(float)> step, Ease e = Ease::OutQuad);

  // Property tweens, from the value at their first step to `to`. On a null node they end
  // silently, like a tween whose node was destroyed.
  static Tween& Move(Node* t, Vec3 to, float dur, Ease e = Ease::OutQuad);       // world position
  static Tween& MoveLocal(Node* t, Vec3 to, float dur, Ease e = Ease::OutQuad);  // local position
  static Tween& Scale(Node* t, Vec3 to, float dur, Ease e = Ease::OutQuad);      // local scale
  static Tween& Scale(Node* t, float to, float dur, Ease e = Ease::OutQuad);     // uniform (to, to, to)
  // Local rotation to `toZ` degrees. The start angle is taken in (-180, 180], so a node at 350
  // turned to 0 goes through -10.
  static Tween& Rot(Node* t, float toZ, float dur, Ease e = Ease::OutQuad);
  // Alpha of a sprite or text renderer; the tween's target is the renderer's node. Frames in
  // which the renderer is gone change nothing.
  static Tween& Fade(eng::Renderer* r, float to, float dur, Ease e = Ease::OutQuad);

  // Fixed-shape effects, always linear, ending exactly at the base scale or position. Each does
  // nothing for a null node.
  // A decaying wobble that widens while it flattens and back: two and a half half-waves.
  static void Squash(Node* t, float baseScale, float amount = 0.18f, float dur = 0.35f);
  // One smooth swell of the uniform scale and back.
  static void Punch(Node* t, float baseScale, float amount = 0.15f, float dur = 0.3f);
  // A decaying horizontal shudder around the local position the node has now (~6.4 cycles).
  static void Shake(Node* t, float amount = 0.15f, float dur = 0.35f);

  // The easing curve `e` at progress x in 0..1 (unknown curves are linear).
  static float Apply(Ease e, float x);

  // Stopping, without completion; both also reach tweens made this frame.
  static void KillTag(std::string_view tag);  // an empty tag matches nothing
  static void KillTarget(Node* t);

  // Starts `e` on the Tw node, so that it keeps running across screen switches.
  static SeqHandle Co(Seq e);

  // Running and pending tweens (diagnostics and tests).
  static size_t Count();

 protected:
  void Update() override;

 private:
  static Tween& Admit(std::unique_ptr<Tween> tw);
  void Advance(Tween& tw, size_t index);

  std::vector<std::unique_ptr<Tween>> list;  // running, in order of admission
  std::vector<std::unique_ptr<Tween>> add;   // made since the last update
};
