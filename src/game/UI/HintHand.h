#pragma once
// HintHand: the cartoon hand that shows a hesitating player the next move. It knows nothing
// of the game: it asks the screen's `next` function for a BotAct (the same answer the
// autoplay bot performs) and demonstrates it again and again, asking before every cycle, so
// it always shows the move that is right now. A tap is pressed twice, a hold pressed for a
// while, a drag carried along an arc over a dotted path, a swipe rubbed back and forth; a
// glow pulses at the target. When `next` answers None the hint destroys its own node.
//
// The owner removes the hint by destroying its node (when the player acts or the step ends).
// Every wait and motion runs on game time, so a paused game freezes the demonstration.

#include <functional>
#include <vector>

#include "Core/Art.h"
#include "Core/BotAct.h"

class HintHand : public Component {
 public:
  using Next = std::function<BotAct()>;

  // The hand picture is drawn this far from the point it demonstrates, so that its
  // fingertip, not its centre, rests on the target.
  static constexpr Vec3 HandOff{0.45f, -0.55f, 0};

  // Asks `next` once; with no action it creates nothing and returns null. Otherwise builds
  // a node "hint" at the local origin of `parent` and starts demonstrating.
  static HintHand* Show(Node* parent, Next next, int order = 400);

  // Demonstration parts
  // Puts the fingertip at world point p.
  void Place(Vec3 p);
  // Tweens the hand to 0.82 x baseS (down) or back to baseS (up) over 0.12 s.
  void Press(bool down);
  // Moves the fingertip from a to b in `dur` seconds of game time, eased in and out, on a
  // straight line or along Curve; ends with the fingertip exactly at b.
  Seq MoveHand(Vec3 a, Vec3 b, float dur, bool curve = false);
  // Point at k (clamped to 0..1) of the quadratic arc from a to b whose control point is
  // their midpoint lifted in y by min(0.18 x distance, 1.4).
  static Vec3 Curve(Vec3 a, Vec3 b, float k);
  // 1.2 s glow of r: scale swells to 1.2 x and back, alpha up to 0.75 and back to 0; the
  // resting scale is restored at the end.
  static Seq Pulse(SpriteRenderer* r);

  // State
  Next next;                          // the move to demonstrate
  SpriteRenderer* hand = nullptr;     // "ui_hand", 1.35 wide, at `order`
  SpriteRenderer* ring = nullptr;     // target glow "fx_glow", 1.8 wide, order - 2
  std::vector<SpriteRenderer*> dots;  // 7 path dots, 0.32 wide, order - 1
  int order = 400;                    // 400 on levels, 480 in mini-games
  float baseS = 1;                    // the hand's resting scale, read when the loop starts

 private:
  void Build();
  Seq Loop(BotAct first);
  Seq Demonstrate(BotAct act, Vec3 start, Vec3 end);
  Seq Wiggle(Vec3 at, float dur);
  Seq FadeOut(float dur);
};
