#pragma once
// ClothTray: a serving tray whose pieces lie under a cloth. The pieces are frozen until one
// tap on the cloth (between the pieces, not on one) whisks it off to the upper right with
// confetti; from then on it is a plain drag tray until its compartments are full.

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Mechanics/Mechanics.h"

class ClothTray : public DragTray {
 public:
  Ref<SpriteRenderer> cloth;  // the cloth while it covers the tray; none once lifted

  // Step overrides
  // Taps the cloth while it covers the tray, then drags the pieces in.
  BotAct Bot() override;
  // A press that hit no piece lifts the cloth when it lands on it.
  void OnTapWorld(Vec3 p) override;

  // DragTray override: freezes the spawned pieces and lays the cloth over them.
  void Setup() override;
  bool Refits() const override { return true; }
  // The cloth over the tray where it now stands.
  void Refit() override;

  // Flies the cloth away and frees the pieces.
  void Lift();
  // Destroys the flying cloth once it is off screen. Touches nothing of the tray, which may
  // be gone by then.
  static Seq Kill(Ref<Node> c);

 private:
  // A point of the cloth that hits no piece, nearest its centre; the centre itself when the
  // cloth has no size.
  Vec3 FreeClothPoint() const;
};
