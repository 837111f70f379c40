#pragma once
// RotateTray: a drag tray whose pieces arrive turned a quarter, half or three-quarter turn,
// each with a small "turn me" badge beside it. Every tap turns a piece a further quarter turn
// clockwise; once it stands upright its badge becomes a tick and the piece may be packed. A
// turned piece can still be dragged about, but the box refuses it (it is not `ready`).

#include <vector>

#include "Core/Engine.h"
#include "Core/Tween.h"
#include "Mechanics/Mechanics.h"

class RotateTray : public DragTray {
 public:
  // The badge beside one piece, and the turns in progress.
  struct Badge {
    Ref<Food> piece;
    Ref<SpriteRenderer> sr;
    float scale = 1;  // resting scale: every swell starts from it and returns to it
    float angle = 0;  // local angle the arrow is turning to, degrees (clockwise is negative)
    Ref<Tween> spin;  // the arrow's quarter turn
    Ref<Tween> turn;  // the piece's quarter turn
  };

  static constexpr Vec3 BadgeOffset{0.75f, -0.6f, 0};  // from the piece's centre, world units
  static constexpr float BadgeSize = 0.75f;
  static constexpr int BadgeOrder = 48;

  std::vector<Badge> badges;  // one per piece, in spawn order

  // The badges follow their pieces wherever a turn lays them.
  bool Refits() const override { return true; }

  // On the badge's node: puts the badge beside its piece once more late in the frame, after
  // the level screen has moved a dragged piece (which it does after the step's Tick), so a
  // fast drag leaves no trailing badge.
  class Follow : public Component {
   public:
    Ref<Food> piece;

   protected:
    void Update() override;
  };

  // Step overrides
  // Keeps every badge beside its piece, wherever the piece is dragged or slides.
  void Tick() override;
  // Taps the first turned piece; once all are upright, drags them into the box.
  BotAct Bot() override;
  // A quarter turn clockwise for a turned piece; an upright or placed one only bounces.
  void OnTap(Food* f) override;
  void OnPlaced(Food* f) override;
  // A turned piece dropped in the box shakes and its badge swells.
  void OnRejected(Food* f) override;

  // Turns every piece 1 to 3 quarter turns and gives it its badge.
  void Setup() override;

  // The badge of `f`, or null.
  Badge* BadgeOf(const Food* f);

 private:
  void TurnBadge(Badge& b);
  void ShowTick(Badge& b);
};
