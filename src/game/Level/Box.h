#pragma once
// Box: the lunch box of the level screen: the artwork, its compartments (Group, one per food
// kind of the level) and the places inside them (Slot, one per piece). It lays them out from
// the level's group list and the artwork's floor rectangle, shows a ghost of the expected
// food in every empty place and answers where a piece may go. Plain objects; the visuals are
// nodes under the box's root. All positions are world coordinates, distances 2D.
//
// Until the body sprite exists the box stands in a rectangle `width` wide and FallbackAspect
// times as high, centred on the root, so the layout and every query still work.

#include <memory>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Level/Data.h"

class Food;
class Tween;

struct Slot {
  std::string food;
  int group = 0;   // index into Box::groups
  Vec3 pos;        // centre, z 0
  float size = 0;  // larger side of a piece here
  Ref<SpriteRenderer> ghost;
  Ref<Food> item;
  Ref<Tween> pulse;  // the running Pulse flash, if any
  bool Free() const { return !item; }
};

struct Group {
  std::string food;
  int count = 0;
  Mech mech = Mech::Drag;
  Rect cell;
  std::vector<Slot*> slots;
  std::vector<Ref<SpriteRenderer>> dots;  // count pips, when a counting tray made them
  int Placed() const;
};

class Box {
 public:
  static constexpr Color GhostCol{0.93f, 0.9f, 1.0f, 0.55f};
  static constexpr float FallbackAspect = 0.75f;  // height / width without body art
  // A counting tray's pips under a compartment: apart, centre above the compartment's bottom
  // edge (the whole pip on the floor, clear of the frame and the rim), size.
  static constexpr float DotGap = 0.36f;
  static constexpr float DotLift = 0.34f;
  static constexpr float DotSize = 0.3f;

  // Builds the box under `parent` at local position `pos`, `width` wide, laid out for `def`.
  Box(Node* parent, int level, Vec3 pos, float width, const LevelDef& def);

  Node* root = nullptr;
  SpriteRenderer* body = nullptr;
  Rect inner;
  float width = 0;
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<std::unique_ptr<Slot>> slots;  // compartment by compartment, in layout order
  Ref<Node> lid;
  Ref<SpriteRenderer> lidR;
  int level = 1;
  Node* foodRoot = nullptr;
  Node* stickerRoot = nullptr;

  Vec3 Center() const;
  Rect World() const;  // world bounds of the body (the fallback rectangle without art)

  // Building. Layout replaces any earlier layout: compartments and places inside `inner`,
  // then a ghost in every place.
  void Layout(const std::vector<GroupDef>& gs);
  // After a turn: the box at local `pos`, `width` wide, its compartments and places laid out as
  // a box built there would have them; ghosts and placed pieces move to their places, whatever
  // steps left on the box keeps its place on it.
  void Refit(Vec3 pos, float width);
  // Where count pip i of compartment g stands.
  static Vec3 DotAt(const Group& g, int i);
  void Compartment(Rect cell);  // frame and floor of one compartment, world rectangle
  void MakeGhost(Slot& s);
  // Uniform scale that makes the larger side of `sp` `size` long; 1 without a sprite.
  static float FitScale(const SpritePtr& sp, float size);
  // Hides (or shows again) the ghosts of the empty places of compartment `group`.
  void HideGhosts(int group, bool hide);

  // Queries. Cells contain their left and bottom edges, not their right and top ones.
  // The free place for `food` nearest to `p`, strictly closer than `maxDist`; ties to the earlier.
  Slot* NearestFree(const std::string& food, Vec3 p, float maxDist) const;
  // The nearest free place in the first compartment of `food` whose cell, grown by `pad`,
  // holds `p` and which still has room.
  Slot* FreeInOwnCell(const std::string& food, Vec3 p, float pad) const;
  bool InCell(const Slot& s, Vec3 p, float pad) const;
  Slot* AnyFree(const std::string& food) const;
  // Within the artwork, less 0.3 on the left, right and top.
  bool Inside(Vec3 p) const;
  // 20 (at or above the floor's top) to 55: lower pieces draw over higher ones.
  int SortOrder(Vec3 p) const;

  // Feedback
  // Flashes the enabled ghosts of the empty places of `food` three times in 0.9 s.
  void Pulse(const std::string& food);
  void Glow(Slot* s, bool on);

 private:
  // The compartments and places for `gs` inside `inner`, without visuals.
  void Plan(const std::vector<GroupDef>& gs, std::vector<std::unique_ptr<Group>>& outGroups,
            std::vector<std::unique_ptr<Slot>>& outSlots) const;
  std::vector<Ref<Node>> cellNodes;  // compartment frames and floors of the current layout
};
