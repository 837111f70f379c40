#pragma once
// Food: one draggable piece on the level screen (food, and the stickers, lid and props that
// steps let the player drag). BotAct: one pointer action, the answer every step and mini-game
// gives to "what should be done next", performed by the autoplay bot and shown by the hint hand.

#include <any>
#include <string>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Level/Data.h"

struct Slot;

// A piece: a component on its sprite node, with a soft shadow on the child node "shadow".
class Food : public Component {
 public:
  // The kind of a pointer action, numbered from 0 in this order.
  enum class K { None = 0, Tap, Drag, Hold, Swipe, DragHold };

  std::string food;  // food kind, or another id for non-food pieces ("lid", "sticker")
  Mech mech = Mech::Drag;
  SpriteRenderer* sr = nullptr;
  SpriteRenderer* shadow = nullptr;
  float trayScale = 1;
  float slotScale = 1;
  Vec3 home;  // world position a failed drop sends it back to
  bool draggable = true;
  bool ready = true;
  bool decoy = false;
  bool placed = false;
  float progress = 0;
  int rot = 0;     // quarter turns; resting rotation rot x -90 degrees
  float tilt = 0;  // degrees added to the resting rotation (a sticker's slant on the lid)
  bool lockToConveyor = false;
  Slot* slot = nullptr;
  std::any data;  // the making step's payload (a sticker's id...)
  int baseOrder = 35;
  float bob = 0;

  // Makes a piece `size` wide on its larger side at local `pos` under `parent`.
  static Food* Make(const std::string& food, const std::string& sprite, Node* parent, Vec3 pos, float size,
                    Mech m, int order);
  void SetSprite(const std::string& s, bool keepSize);
  void SetOrder(int o);
  float HitRadius() const;
  // Destroyed with its node or an ancestor, at the end of this frame or earlier.
  bool Going() const;
  // The piece behind `r`, or null when it is gone or going.
  static Food* Live(const Ref<Food>& r);

 protected:
  void Update() override;  // the idle wiggle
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
