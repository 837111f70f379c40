#pragma once
// Btn: the game's only button, a sprite node with this component. Buttons handle no input of
// their own: once per frame the game shell runs Tick, which resolves the pointer against every
// registered button, shrinks the one pressed and clicks it when the pointer is released inside
// it (sound, light vibration, callback). Screens ask Busy before treating a press as their own.
//
// Input layers: buttons whose layer is below TopLayer never answer. Popups raise TopLayer to
// their own layer so that only their buttons react; the screen switch sets it back to 0.
//
// A button is registered (in All) while its component is active and enabled, so buttons of
// hidden or destroyed screens never answer. The hit area is tested in the node's local space,
// so a button shrunk by its press feedback also has a proportionally smaller hit area.

#include <functional>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Ease.h"
#include "Core/Engine.h"

class Tween;

class Btn : public Component {
 public:
  // Building. The button's id is `id` when given, else the sprite key; its node is named
  // "btn_" + id and sized `size` world units wide. An empty `text` makes no caption.
  static Btn* Make(const std::string& sprite, Node* parent, Vec3 pos, float size, std::function<void()> click,
                   int order = 100, const std::string& text = "", float textSize = 6,
                   const std::string& id = "");

  // Per button
  std::function<void()> onClick;  // none: the click only gives its feedback
  float baseScale = 1;            // resting uniform scale; the press feedback is relative to it
  Vec2 hitSize;                   // world units at the resting scale
  bool round = true;              // circular hit area of diameter hitSize.x, else a rectangle
  bool interactable = true;       // false: takes no press and gives no click
  std::string sfx = "ui_tap";     // sound id of the click; empty plays nothing
  int layer = 0;                  // input layer; a popup's buttons carry the popup's layer
  TextRenderer* label = nullptr;  // the caption made by Make, on a child node
  SpriteRenderer* sr = nullptr;   // the button's sprite, on this node
  std::string id;                 // stable name by which the autoplay bot finds the button

  // Whether world point `w` lies in the hit area at the node's current transform.
  bool Contains(Vec3 w) const;

  // The registry and the input pass
  static inline std::vector<Btn*> All;  // active and enabled buttons, in the order enabled
  static inline int TopLayer = 0;       // buttons on lower layers are ignored
  // The per-frame pass. True while a button holds the pointer, and in the frame a press or
  // release was taken by a button.
  static bool Tick();
  // A button is being held.
  static bool Busy();
  // The button that would take a press at world point `w`, or null.
  static Btn* Hit(Vec3 w);
  // The first registered button with this id, or null.
  static Btn* Find(const std::string& id);

  // Forgets the held button and the layer threshold (tests; the registry follows the scene).
  static void Reset();

  ~Btn() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Destroyed, or to be destroyed at the end of this frame.
  static bool Gone(const Btn* b);
  // The held button unless it is gone.
  static Btn* Held();
  // Starts the scale tween to `to`, replacing this button's own earlier one so that a quick
  // second press is not undone by the spring-back of the first.
  void AnimateScale(float to, float dur, Ease e);

  static inline Ref<Btn> down;  // the button held, if any
  Ref<Tween> anim;
};
