#pragma once
// HiddenTray: a mat of bowls and napkins, one more than there are pieces (six at most), with
// the pieces hidden under a random subset of them. A tap near a cover lifts it: an empty one
// giggles and puffs, a full one pops its piece up, which is then dragged in like any tray
// piece. The tray leaves when its food's compartments are full, taking unlifted covers along.
//
// Hidden pieces are pickable but inactive, and the level screen never hits inactive pieces,
// so a covered piece cannot be touched until its cover is lifted.

#include <map>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Mechanics/Mechanics.h"

class HiddenTray : public DragTray {
 public:
  static constexpr int MaxCovers = 6;
  static constexpr float LiftRadius = 1.5f;  // a press this near a cover's centre lifts it

  std::vector<Ref<SpriteRenderer>> covers;           // not yet lifted, in layout order
  std::map<const SpriteRenderer*, Ref<Food>> under;  // the piece under each cover that has one

  // Step overrides
  // Lays out the mat, the covers and the hidden pieces, slides them in and waits until the
  // food's compartments are full; Items and Setup are not used.
  Seq Run() override;
  // Drags a piece in (a still covered one too: pressing it lifts its cover), else taps a
  // cover that hides one, else any cover.
  BotAct Bot() override;
  // Lifts the first cover in layout order within LiftRadius of p; at most one per press.
  void OnTapWorld(Vec3 p) override;
  // The mat, the covers still down and the pieces on the mat take their places on a mat laid
  // for the new work area.
  bool Refits() const override { return true; }
  void Refit() override;

  // Lifts cover c: it floats up and fades, and shows what was under it.
  void Lift(SpriteRenderer* c);

 private:
  struct Spot {
    Vec3 pos;    // the cover's centre, local to root at rest
    float size;  // the cover's width
  };
  // Where cover i of n stands on a mat laid for the work area.
  Spot SpotFor(int i, int n) const;

  std::vector<Ref<SpriteRenderer>> laid;  // every cover, lifted or not, in layout order
  std::vector<Ref<Food>> pieceAt;         // the piece under laid[i], or none
};
