#pragma once
// WashTray: dusty pieces on a plate on the left, a sink with a running tap on the right. The
// player drags a dusty piece under the stream and holds or scrubs it there: a bar above the
// piece fills, drops and foam fly, and once the bar is full the piece turns clean with a
// sparkle. Only clean pieces go into the box (they start not ready, which the default
// CanPlace refuses); a dusty one dropped on the box shakes and the stream swells at it.
//
// Washing: holding still fills the bar in about 1 / StillRate = 1.8 s, every unit the piece
// moves in the stream adds MoveRate more. Progress is the piece's own and is kept when it is
// let go half way.

#include <string>
#include <vector>

#include "Mechanics/Mechanics.h"

class WashTray : public DragTray {
 public:
  static constexpr float MoveRate = 0.22f;   // progress per unit moved in the stream
  static constexpr float StillRate = 0.55f;  // progress per second held there
  static constexpr float StreamLift = 0.3f;  // the stream's centre above sinkC

  Vec3 sinkC;                     // centre of the sink area, set in Run
  float radius = 1.55f;           // washing radius around the stream
  Ref<SpriteRenderer> water;      // the stream under the tap
  Ref<Node> meter;                // the bar; active only while a piece is being washed
  Ref<SpriteRenderer> meterFill;  // the bar's fill
  Ref<SpriteRenderer> plate;      // under the dusty pieces, drawn tall enough to hold them all
  Vec3 lastPos;                   // the dragged piece's world position last frame

  ~WashTray() override;

  // Step overrides, in slot order
  Seq Run() override;
  // Ripples the stream and washes the dragged piece while it is in it.
  void Tick() override;
  // Drag the first dusty piece under the stream and scrub there; then pack the clean ones.
  BotAct Bot() override;
  // A dusty piece dropped on the box shakes and goes home; the stream swells at it.
  void OnRejected(Food* f) override;
  void Cleanup() override;
  // The sink, the tap, the stream, the plate and the pieces where the work area now has them.
  bool Refits() const override { return true; }
  void Refit() override;
  // t.count dusty pieces of t.food, in order.
  std::vector<ItemEntry> Items() override;

  // The point the washing radius is measured from: the middle of the stream.
  Vec3 Stream() const { return sinkC + Vec3{0, StreamLift, 0}; }
  // The piece being washed right now, or null.
  Food* Washing() const;

 private:
  // Lays out the n pieces on the plate: one column up to four, two beyond, a lone last piece
  // in the middle of its row.
  void SpawnPieces();
  // Stretches the plate upright, about the pieces' middle, until every piece stands on it.
  void FitPlate(float cell);
  // Piece i's place on the plate, and the pieces' size there, for the work area as it is now.
  Vec3 PieceAt(int i) const;
  float Cell() const;
  void ShowMeter(const Food& d);
  // Fills `d` by its movement since last frame and the time held; cleans it when full.
  void Wash(Food& d);

  Ref<Food> lastDragged;  // the piece lastPos belongs to
  float waterScale = 1;   // the stream's resting scale
  float workY = 0;        // the work area's centre the tray is laid out for
  float cell = 0;         // the pieces' size on the plate
  SeqHandle hideMeter;    // hides the bar while the screen is paused
};
