#pragma once
// Tween: one running animation, owned by Tw from creation until it ends. Each frame Tw advances
// its clock, eases the progress and hands the eased value to `step`; at progress 1 it calls the
// `done` callbacks. Configure it right after creation with the chainable modifiers:
//
//   Tw::Move(piece, slot, 0.3f, Ease::OutBack).Delay(0.1f).Tag("screen").OnDone([=] { ... });
//
// The reference a creator returns is valid until the tween ends; to look at a tween later,
// hold a Ref<Tween>, which reads null once it is gone.

#include <functional>
#include <string>
#include <vector>

#include "Core/Ease.h"
#include "Core/Engine.h"

class Tween : public eng::Object {
 public:
  Ref<Node> target;     // the animated node; none for a tween that animates no node
  float dur = 0.0001f;  // seconds, never below 0.0001
  float delay = 0;      // seconds still to wait before the clock starts
  float t = 0;          // seconds since the clock started
  Ease ease = Ease::OutQuad;
  std::function<void(float)> step;          // receives the eased progress each frame
  std::vector<std::function<void()>> done;  // called in order when the tween completes
  bool killed = false;                      // removed at the next update, without completion
  bool unscaled = false;                    // the clock runs on real time, not game time
  std::string tag;                          // group for Tw::KillTag; empty for none

  // Chainable modifiers, each returning this tween.
  Tween& OnDone(std::function<void()> a);
  Tween& Delay(float d);
  Tween& Tag(std::string s);
  Tween& Unscaled();

  // True when the tween was made for a node (which may since have been destroyed).
  bool HasTarget() const { return hasTarget_; }

 private:
  friend class Tw;
  bool hasTarget_ = false;
};
