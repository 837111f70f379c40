#pragma once
// Step: the base of every tray, extra, lid and sticker step. The level screen runs one step
// at a time: it starts Run and waits for it, feeds the step its frame tick and the player's
// gestures, asks it before a piece goes into the box, asks it for the next bot action, and
// cleans it up when Run ends.

#include "Core/Engine.h"
#include "Level/Food.h"

class LevelScreen;
struct Slot;

class Step {
 public:
  virtual ~Step() = default;

  LevelScreen* L = nullptr;  // set just before Run starts
  Ref<Node> root;            // the step's own visuals; Cleanup destroys it

  // Slot order: Run, Tick, Bot, OnTap, OnTapWorld, CanPlace, OnPlaced, OnRejected, OnDrop, Cleanup.
  virtual Seq Run();
  virtual void Tick() {}
  virtual BotAct Bot() { return BotAct::Wait(); }
  virtual void OnTap(Food* f) { (void)f; }
  virtual void OnTapWorld(Vec3 p) { (void)p; }
  virtual bool CanPlace(Food* f, Slot* s);
  virtual void OnPlaced(Food* f) { (void)f; }
  virtual void OnRejected(Food* f) { (void)f; }
  // True: the step took the drop, the level screen does nothing more with the piece.
  virtual bool OnDrop(Food* f, Vec3 p) {
    (void)f, (void)p;
    return false;
  }
  virtual void Cleanup();
  // The step can be laid out again after a turn: the level screen has moved the box, the HUD
  // and the trays SpawnTray made; Refit moves whatever else the step placed.
  virtual bool Refits() const { return false; }
  virtual void Refit() {}

  // Drag the first piece that can go into the box to a free place of its kind; only pieces
  // resting at home count, so nothing is answered while a tray slides in.
  BotAct BotDragToBox() const;
  // The piece rests at its home. One still sliding in with its tray, or flying back after a
  // failed drop, is not where a drag would start: pressing there grabs nothing.
  static bool AtHome(const Food* f);
};
