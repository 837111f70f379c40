#pragma once
// Food: one draggable piece on the level screen (food, and the stickers, lid and props that
// steps let the player drag). Steps answer the bot and the hint hand with a BotAct.

#include <any>
#include <string>

#include "Core/Art.h"
#include "Core/BotAct.h"
#include "Core/Engine.h"
#include "Level/Data.h"

struct Slot;

// A piece: a component on its sprite node, with a soft shadow on the child node "shadow".
class Food : public Component {
 public:
  // The kind of a pointer action (BotAct::kind).
  using K = ActKind;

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
