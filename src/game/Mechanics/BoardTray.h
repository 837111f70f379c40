#pragma once
// BoardTray: the tray that prepares each piece on a plate before it is packed. It serves two
// mechanics: Spread (a knife follows the finger while the player rubs jam or butter onto plain
// bread or biscuits) and Peel (the player rubs an orange until its peel has come off in five
// strips). The pieces wait in a column on the right, not yet draggable; one at a time moves
// onto the plate, is worked until done (its finished look fades in over the raw one), and must
// then be dragged into the box before the next one comes. A done piece dropped anywhere but a
// free place goes back to the plate.
//
// Work progress is the piece's own `progress` (0 to 1): holding a finger still on the plate
// adds 0.08 a second, rubbing adds per unit the finger travels on it.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Mechanics/Mechanics.h"

class BoardTray : public DragTray {
 public:
  static constexpr float WorkRadius = 2.4f;        // a press this near the plate centre works the piece
  static constexpr Vec3 KnifeRest{2.4f, 1.6f, 0};  // from the plate centre
  static constexpr Vec3 KnifeGrip{0.6f, 0.4f, 0};  // from the finger while working
  static constexpr float HoldRate = 0.08f;         // progress per second of pressing
  static constexpr float PeelRate = 0.12f;         // progress per unit rubbed
  static constexpr float SpreadRate = 0.14f;
  static constexpr float BuzzGap = 0.25f;  // game seconds between work vibrations
  static constexpr int Strips = 5;         // peel strips per orange

  bool peel = false;            // Peel rather than Spread; set by the factory
  Vec3 boardC;                  // centre of the work plate, world
  Ref<Food> cur;                // the piece on the plate
  Ref<SpriteRenderer> overlay;  // cur's finished look, faded in as work progresses
  Ref<SpriteRenderer> knife;    // spreading only
  Vec3 lastP;                   // pointer position in the previous frame
  double lastSfx = -1;          // game time of the last work vibration

  // Step overrides
  // Lays out the plate and the column, then brings the pieces to the plate one by one, each
  // after the one before has been packed, and slides the tray out.
  Seq Run() override;
  // The work on the piece on the plate: the knife, the work loop, progress, strips or jam
  // bits, and the finish.
  void Tick() override;
  // A scrub across the plate while its piece is unfinished, else the finished piece's drag
  // into the box.
  BotAct Bot() override;
  // Stops both work loops and destroys the tray.
  void Cleanup() override;
  // The plate, the knife, the waiting column and the piece on the plate where the work area
  // now has them.
  bool Refits() const override { return true; }
  void Refit() override;

  // t.count pieces of t.food showing their raw sprite, in order.
  std::vector<ItemEntry> Items() override;

  // A strip of peel flies off the orange on the plate, spinning and fading.
  void PeelStrip();

 private:
  std::string LoopId() const { return peel ? "peel" : "spread"; }
  void StopWork() const;
  // Moves the knife toward the finger (while working) or its rest by the fraction
  // clamp(14 dt, 0, 1).
  void GlideKnife(bool working) const;
  // The piece is done: ready, draggable, its finished sprite, a little celebration.
  void Finish(Food* f);
  // Waits a frame at a time until `done` holds, the piece is gone, or its compartment has no
  // free place left.
  Seq WaitFor(Ref<Food> piece, bool untilPlaced);

  bool wasWorking = false;  // the previous frame worked the piece
  float workH = 0;          // the work area's height the tray is laid out for
  // A waiting piece's place in the column, and the larger side of the piece on the plate.
  Vec3 ColumnAt(int i) const;
  float OnPlate() const;
};
