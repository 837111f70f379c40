#pragma once
// BotAct: one pointer action, the answer every step and mini-game gives to "what should be
// done next", performed by the autoplay bot and shown by the hint hand. It stands on the
// ground so that both (and the pieces that answer) can share it.

#include "Core/Engine.h"

// The kind of a pointer action, numbered from 0 in this order; the level's pieces call it
// Food::K.
enum class ActKind { None = 0, Tap, Drag, Hold, Swipe, DragHold };

// One pointer action, copied by value. Points are world positions.
//   Tap       presses at a and releases shortly after
//   Hold      presses at a for `time`
//   Drag      presses at a, moves to b in `time`, releases at b
//   Swipe     rubs back and forth between a and b for `time`
//   DragHold  drags from a to b, then keeps rubbing around b for `time`
//   None      nothing to do at the moment; the caller waits
struct BotAct {
  ActKind kind = ActKind::None;
  Vec3 a;          // start point
  Vec3 b;          // end point; zero for kinds that have none
  float time = 0;  // seconds

  // Factories
  static constexpr BotAct Wait() { return {}; }
  static constexpr BotAct Tap(Vec3 p) { return {ActKind::Tap, p, {}, 0.1f}; }
  static constexpr BotAct Drag(Vec3 a, Vec3 b, float t) { return {ActKind::Drag, a, b, t}; }
  static constexpr BotAct Hold(Vec3 p, float t) { return {ActKind::Hold, p, {}, t}; }
  static constexpr BotAct Swipe(Vec3 a, Vec3 b, float t) { return {ActKind::Swipe, a, b, t}; }
  // `hold` seconds of rubbing at b after the drag, kept in `time`.
  static constexpr BotAct DragHold(Vec3 a, Vec3 b, float hold) { return {ActKind::DragHold, a, b, hold}; }

  constexpr bool IsNone() const { return kind == ActKind::None; }
};
