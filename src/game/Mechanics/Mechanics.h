#pragma once
// Mechanics: the tray factory, which turns one tray of a level's recipe into the step that
// brings its food to the player, and what the trays share: the list shuffle and the shake of
// a refused piece.
// DragTray: the plain serving tray below the box, whose pieces the player drags into their
// compartments. It serves the Drag, Mixed and Count mechanics and is the base of the trays
// that only change the pieces (Items), what happens once they are out (Setup) or the run.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Engine.h"
#include "Core/Shuffle.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Level/Step.h"

class Mechanics {
 public:
  // The tray step for t.mech, with its `t` set.
  static std::unique_ptr<Step> Make(const TrayDef& t);

  // The shared list shuffle (Core/Shuffle.h), under the name the trays know it by.
  template <class List>
  static List& Shuffle(List& l) {
    return ::Shuffle(l);
  }

  // Shudders `f` where it lies for 0.35 s, then sends it home unless it was placed or picked
  // up meanwhile. NOTE: a shake pins the node to where it began until it ends, so a trip home
  // begun at the same moment would be overwritten; the piece sets off once the shake is over.
  static void ShakeThenHome(LevelScreen* L, Food* f, float amount);
};

class DragTray : public Step {
 public:
  TrayDef t;                     // set by the factory
  std::vector<Ref<Food>> items;  // the pieces spawned, in spawn order

  // Spawns the pieces on a serving tray, waits until the target compartments are full and
  // slides the tray out.
  Seq Run() override;
  BotAct Bot() override { return BotDragToBox(); }

  // Pieces to spawn: t.count of t.food, in order; with a mix food also t.mixCount of it,
  // everything shuffled together.
  virtual std::vector<ItemEntry> Items();
  // Runs once, right after the pieces are spawned.
  virtual void Setup() {}

  // The foods whose compartments end the tray: t.food, and t.mixWith when set.
  std::vector<std::string> Targets() const;
  // A row of unlit pips under every compartment of t.food that has none yet; placing a piece
  // lights them one by one. They belong to the box and stay when the tray leaves.
  void CountDots();
};
