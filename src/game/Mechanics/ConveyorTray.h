#pragma once
// ConveyorTray: a conveyor belt below the box, running left to right under an awning at each
// end, with the tray's pieces riding it in a loop. The player grabs pieces off the moving
// belt; the belt halts while a piece is held. A piece dropped anywhere but in its compartment
// glides back onto its place on the belt, wherever that place has moved meanwhile. The tray
// ends when the compartments of its food are full.
//
// Belt pieces carry lockToConveyor: the level screen starts their drag at the first touch,
// never tweens them home after a refused drop (Tick pulls them back) and does not wiggle them.

#include <map>
#include <vector>

#include "Core/Engine.h"
#include "Level/Data.h"
#include "Level/Food.h"
#include "Level/Step.h"

class ConveyorTray : public Step {
 public:
  static constexpr float BotReach = 3.4f;  // the bot only picks pieces this near the middle

  TrayDef t;                        // set by the factory
  std::vector<Ref<Food>> belt;      // the pieces on the belt, in spawn order
  float beltY = 0;                  // y of the ride line, local to root
  float speed = 1.15f;              // world units per second
  float span = 13.6f;               // loop length; belt coordinates run -span/2 .. span/2
  std::map<const Food*, float> xs;  // each piece's belt coordinate, x local to root

  // Step overrides
  // Lays the belt and its pieces, slides them in, runs until the food's compartments are
  // full, then slides the belt out.
  Seq Run() override;
  // Advances the belt (unless a piece is held) and pulls every piece toward its place.
  void Tick() override;
  // Drags the first piece near the middle of the belt to a free place; waits when none is.
  BotAct Bot() override;
  // Stops the belt's sound, then destroys the belt with any pieces left on it.
  void Cleanup() override;
  // The belt is as wide at every size; only its line follows the work area.
  bool Refits() const override { return true; }
  void Refit() override;

  // Where piece f rides now, in world space: its belt coordinate with a small bob.
  Vec3 Home(const Food* f) const;
  // The belt halts while the pointer holds a belt piece or anything is being dragged.
  bool Stopped() const;

 private:
  // Piece f and its shadow at opacity a.
  void Show(Food* f, float a) const;
  // Lays the slats that ride on the belt's surface and the spokes of its rollers over the
  // tiles, so the belt itself is seen to run even with no piece in sight.
  void LayMotion(float tileW, int tiles);
  // Moves the slats on by `step` along the belt and turns the rollers to match.
  void RunMotion(float step);

  std::vector<Ref<SpriteRenderer>> slats, spokes;
  float shift = 0;   // how far the surface has run, modulo the slats' loop
  float pitch = 1;   // slat spacing
  float stripL = 0;  // the tiles' strip, x local to root
  float stripR = 0;

  float shadowAlpha = 1;  // a belt piece's shadow when fully shown
};
