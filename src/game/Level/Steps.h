#pragma once
// The two steps that end every level's packing: LidStep and StickerStep.
//
// LidStep: the box's lid arrives on a serving tray; the player drags it onto the box, where
// it lifts, tilts and snaps shut (clack, squash of the whole box, a puff, a light sweep).
// Closing makes the lid the box's `lid` / `lidR`, hides the packed food under it and ends the
// packing phase. Two static helpers serve other code as well: LidOffset (where the lid sits
// on the box) and Shine (the light sweep, reused by the rub step and the album).
//
// StickerStep: a shelf of stickers rises below the closed box; the player drags up to three
// onto the lid (a fourth pushes out the oldest), moves or peels them off again, and confirms
// with a tick button shown after the first sticker lands. Confirming records where each
// sticker sits on the lid in the level's save record (Save::L(level).stickers) and slides the
// shelf away; writing the record to storage is left to the result that follows.
//
// NOTE: sequences these steps start on the level screen (Close, Shine, Pulse) may outlive
// the step object; after their first wait they touch only what they copied at their start,
// except Close, which the step's own Run outlasts.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Core/Save.h"
#include "Level/Food.h"
#include "Level/Step.h"

class Box;
class Btn;

class LidStep : public Step {
 public:
  static constexpr float AcceptRadius = 3.5f;  // drops outside the box but this near still close it

  Ref<Food> lid;        // the lid piece on the tray; later the box's lid
  bool closed = false;  // the closing animation has finished

  // Step overrides
  Seq Run() override;
  BotAct Bot() override;
  // Its tray is SpawnTray's and a shut lid is the box's; only the closing, on its way to
  // where the box was, holds the band.
  bool Refits() const override {
    const Food* f = lid.Get();
    return closed || !f || !f->placed;
  }
  // Takes every drop of the lid: closes the box, or sends the lid back to its tray when it
  // lands outside the box and farther than AcceptRadius from its centre. Other pieces: false.
  bool OnDrop(Food* f, Vec3 p) override;

  // The closing animation of lid piece `f` (0.36 s), run on the level screen.
  Seq Close(Food* piece);

  // The lid's height above the box centre: 0.08 x the world height of the body (Box::World).
  static float LidOffset(const Box& box);
  // Sweeps a light band across `target` from left to right in `dur` seconds of game time,
  // shown only over the sprite's opaque pixels. Ends at once without a target (or sprite);
  // ends silently when the target goes mid-sweep. Leaves neither band nor mask behind.
  static Seq Shine(Ref<SpriteRenderer> target, float dur);
};

class StickerStep : public Step {
 public:
  static constexpr int Cols = 5;      // shelf columns; at most two rows for the ten ids offered
  static constexpr int MaxOnLid = 3;  // one more pushes out the oldest
  static constexpr float ShelfSize = 1.75f;
  static constexpr float RefillSize = 1.6f;

  std::vector<Ref<Food>> shelf;  // shelf stickers, in shelf order
  std::vector<Ref<Food>> onLid;  // stickers on the lid, oldest first
  Ref<Btn> tick;                 // the confirm button; hidden until the first sticker lands
  bool finished = false;         // set by the tick button
  std::vector<std::string> ids;  // offered on the shelf (Stickers::Shelf)

  // Step overrides
  Seq Run() override;
  BotAct Bot() override;
  // Takes every drop of a sticker (a piece with the food "sticker"); false for other pieces.
  bool OnDrop(Food* f, Vec3 p) override;
  // Frees the shelf stickers from picking and freezes the lid stickers where they are (they
  // stay on the lid node for the result); destroys the tick and the shelf.
  void Cleanup() override;
  // The shelf, its stickers and the tick where the work area now has them; those on the lid
  // go with the box.
  bool Refits() const override { return true; }
  void Refit() override;

  // Shelf
  // Local position of shelf cell i in `root`: rows from the top, each row filled from the left.
  Vec3 ShelfPos(int i, int cols, int rows) const;
  // Makes the sticker piece for ids[i] at shelf cell i.
  void SpawnShelf(int i, int cols, int rows);

  // The tick button's attention pulse, every 1.2 s while the button exists. Run on the level
  // screen; it holds its own handle to the button.
  Seq Pulse();

  // Where sticker `f` sits on the lid node `lid`, whose sprite is `lidR`'s: x and y as
  // fractions of the lid sprite's bounds from the lid's centre, rotation in [0, 360), scale
  // relative to the lid's world scale.
  static StickerPlace PlaceOf(const Food& f, const Node& lid, const SpriteRenderer& lidR);
  // The sticker id a sticker piece carries in `data`; "" when it carries none.
  static std::string IdOf(const Food& f);

 private:
  // The drop zone: the middle 80 % x 70 % of the lid's world bounds. False without a lid.
  bool InZone(Vec3 p) const;
  // A fresh copy of shelf sticker `f` in its cell, at shelf index `index`, popping in.
  void Refill(const Food& f, int index);
  // Sticks `f` (new or moved) at world point `p` on the lid: order, tilt, pop, feedback.
  void Stick(Food* f, Vec3 p);
  // Shows the hidden tick with a pop and starts its pulse.
  void ShowTick();
  // Replaces the level's recorded lid with the stickers on it now.
  void Record();
  void Unpick(const Food* f);  // removes `f` from the level screen's pickables
};
