#pragma once
// Food: one draggable piece on the level screen (food, and the stickers, lid and props that
// steps let the player drag). BotAct: one pointer action, the answer every step and mini-game
// gives to "what should be done next", performed by the autoplay bot and shown by the hint hand.

#include "Core/Engine.h"

// NOTE: only the action kind lives here so far; the piece itself (its sprite, shadow, tray and
// slot state, idle wiggle) is added together with the level screen.
class Food : public Component {
 public:
  // The kind of a pointer action, numbered from 0 in this order.
  enum class K { None = 0, Tap, Drag, Hold, Swipe, DragHold };
};

// One pointer action, copied by value. Points are world positions.
//   Tap       presses at a and releases shortly after
//   Hold      presses at a for `time`
//   Drag      presses at a, moves to b in `time`, releases at b
//   Swipe     rubs back and forth between a and b for `time`
//   DragHold  drags from a to b, then keeps rubbing around b for `time`
//   None      nothing to do at the moment; the caller waits
struct BotAct {
  Food::K kind = Food::K::None;
  Vec3 a;          // start point
  Vec3 b;          // end point; zero for kinds that have none
  float time = 0;  // seconds

  // Factories
  static constexpr BotAct Wait() { return {}; }
  static constexpr BotAct Tap(Vec3 p) { return {Food::K::Tap, p, {}, 0.1f}; }
  static constexpr BotAct Drag(Vec3 a, Vec3 b, float t) { return {Food::K::Drag, a, b, t}; }
  static constexpr BotAct Hold(Vec3 p, float t) { return {Food::K::Hold, p, {}, t}; }
  static constexpr BotAct Swipe(Vec3 a, Vec3 b, float t) { return {Food::K::Swipe, a, b, t}; }
  // `hold` seconds of rubbing at b after the drag, kept in `time`.
  static constexpr BotAct DragHold(Vec3 a, Vec3 b, float hold) { return {Food::K::DragHold, a, b, hold}; }

  constexpr bool IsNone() const { return kind == Food::K::None; }
};
