#pragma once
// StackTray: the player builds a sandwich or a burger. A clipboard on the right lists the five
// layers from the bottom up, each with a tick box; the layers lie shuffled on a serving tray
// below; the player drags them onto the plate one by one in recipe order. A wrong layer (or
// one dropped away from the plate) is shaken and sent back while the right one swells. Once
// the fifth layer is on, the stack shrinks away with a fanfare and the finished food flies
// into its compartment by itself, one piece per free place, up to t.count.
//
// A layer is a piece of the food "layer" with its sprite key as `data`. No compartment takes
// that food and OnDrop takes every layer drop, so layers never go into the box and no layer
// drop counts as a miss.

#include <array>
#include <string>
#include <vector>

#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Level/Step.h"

class StackTray : public Step {
 public:
  static constexpr int Layers = 5;
  static constexpr float PlateReach = 2;     // a drop closer than this to plateC lands on the plate
  static constexpr float LayerRise = 0.32f;  // each layer sits this much above the one below

  TrayDef t;                               // `food` is the finished food, `count` how many go into the box
  std::vector<Ref<Food>> pieces;           // the five layers, in tray order
  std::vector<std::string> order;          // layer sprite keys in stacking order, bottom first
  int next = 0;                            // index in `order` of the layer to stack next, 0..5
  Vec3 plateC;                             // where the stack grows
  Ref<Node> stack;                         // the stacked layers
  std::vector<Ref<SpriteRenderer>> ticks;  // one per clipboard row, shown once its layer is on
  float layerSize = 0;                     // a layer's larger side on the tray

  // The layers of `food`, bottom first: a burger's, or a sandwich's for any other food.
  static std::array<std::string, Layers> Recipe(const std::string& food);

  // Step overrides, in slot order
  Seq Run() override;
  // Drag the next layer onto the plate; wait once the stack is complete.
  BotAct Bot() override;
  // Takes every layer drop: stacks the next layer near the plate, sends any other back.
  bool OnDrop(Food* f, Vec3 p) override;

  // Swells the layer to stack next.
  void HintNext();
  // Laid out again until the stack is complete; then it shrinks away where it is.
  bool Refits() const override { return next < Layers; }
  void Refit() override;

 private:
  void BuildClipboard();
  void SpawnLayers();
  // The plate, the tray and the layers on it where the work area has them.
  void Place();
  std::vector<Ref<Node>> clip;  // the clipboard's nodes
  // The layer piece still on the tray whose sprite is order[next], or null.
  Food* NextLayer() const;
  void Stack(Food* f);
  // After the fifth layer: the stack shrinks away and the finished food flies into the box.
  Seq Finish();
};
