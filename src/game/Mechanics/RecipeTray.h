#pragma once
// RecipeTray: the memory variant of the drag tray. A recipe card pops up beside the box with
// the tray's food and how many pieces it needs ("x3"), then flips face down, while the
// outlines of that food's compartments stay hidden: the player has to remember the count.
// The serving tray also carries up to two decoys of the level's other foods, which the box
// refuses. Tapping the face-down card shows it again for a moment.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Core/Tween.h"
#include "Mechanics/Mechanics.h"

class RecipeTray : public DragTray {
 public:
  static constexpr int MaxDecoys = 2;
  static constexpr float CardX = 3.55f;        // world x of the card's centre
  static constexpr float CardLift = 0.9f;      // card centre above the box body's bottom edge
  static constexpr float CardSize = 2.9f;      // card width
  static constexpr float CardClear = 0.08f;    // kept between the card and a compartment or the pieces
  static constexpr float MinCardScale = 0.6f;  // the card never shrinks below this to fit its gap
  static constexpr float TapReach = 1.8f;      // a tap this near the card's centre turns it up
  static constexpr float FirstShow = 2.6f;     // seconds face up when the tray arrives
  static constexpr float AgainShow = 1.6f;     // seconds face up after a tap
  static constexpr float FlipTime = 0.3f;

  Ref<Node> card;  // under the level screen's root, not the tray: it stays put beside the box
  Ref<SpriteRenderer> face;
  Ref<SpriteRenderer> back;  // disabled while the front shows
  Ref<Node> icons;           // the food icon and the count; active while the front shows
  bool showing = false;      // the front is shown, or turning to be
  float cardScale = 1;       // the card's full scale; below 1 where the gap under the box is short
  int group = -1;            // index in L->box->groups of the recipe food's compartment

  // Step overrides
  BotAct Bot() override { return BotDragToBox(); }  // decoys are never chosen
  // A tap near the face-down card shows it again for a moment.
  void OnTapWorld(Vec3 p) override;
  // A heart for every piece packed.
  void OnPlaced(Food* f) override;
  // Removes the card and shows the hidden outlines again.
  void Cleanup() override;
  // The pieces are SpawnTray's; the card finds its place again beside the new box.
  bool Refits() const override { return true; }
  void Refit() override;

  // The recipe food's pieces (and the mix food's), with up to two decoys of the box's other
  // foods, all shuffled together.
  std::vector<ItemEntry> Items() override;
  // Marks the decoys, hides the recipe food's outlines and brings up the card.
  void Setup() override;

  // Card
  struct CardSpot {
    Vec3 pos;
    float scale = 1;
  };
  // Where the card stands and how big: 3.55 right of the centre, 0.9 above the box body's
  // bottom edge, unless it would hide part of a compartment there; then just below the
  // compartments above it, over the box's rim, shrunk where the gap down to the tray's pieces
  // is short. The compartments must stay in sight: the player packs them while it shows.
  CardSpot CardPlace() const;
  // World y of the top of the serving tray's piece area, where the tray comes to rest.
  float PiecesTop() const;
  // After `d` seconds of game time, turns the card face down.
  Seq HideLater(float d);
  // Turns the card to its front (true) or its back (false), narrowing it to a sliver and
  // widening it again. A flip begun while another runs takes over from the same width.
  void Flip(bool front);

 private:
  SeqHandle hide;   // the pending HideLater, on the level screen
  Ref<Tween> flip;  // the running flip
};
