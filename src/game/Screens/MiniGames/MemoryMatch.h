#pragma once
// MemoryMatch, after level 5: six cards lie face down in two rows of three, hiding three pairs
// of foods. Turn two over: a pair stays face up, two different foods turn back after a short
// look. Three pairs win, however many mistakes it takes.

#include <array>
#include <vector>

#include "Screens/MiniGames/MiniGame.h"

class MemoryMatch : public MiniGame {
 public:
  static constexpr std::array<const char*, 6> Foods{"f_donut", "f_strawberry", "f_cupcake",
                                                    "f_donut", "f_strawberry", "f_cupcake"};

  // One card: its back drawn over its face, at the same place.
  struct C {
    SpriteRenderer* back = nullptr;  // the card back; a tap aims at its centre
    SpriteRenderer* face = nullptr;  // the card front, the food its child
    std::string food;                // the food's sprite key
    bool open = false;               // face up or turning up
    bool done = false;               // matched
    Vec3 backScale;                  // the scales the card was laid out at
    Vec3 faceScale;
  };

  std::vector<C> cards;  // the six, in layout order: top row left to right, then the bottom row
  C* first = nullptr;    // turned up first in the pair being tried, or none
  float wait = 0;        // seconds during which taps are ignored (after a mismatch)

  void Setup() override;
  void Tick() override;
  // The partner of the card up, else the first card still face down.
  BotAct Bot() override;
  std::vector<std::string> Sprites() const override;
  // All of it stands around the middle of the play area.
  Anchor Anchored() const override { return Anchor::Mid; }

  // Turns card `c` face up (`open`) or down, in 0.2 s: it narrows to a sliver, the other side
  // shows and it widens again.
  void Flip(C& c, bool open);

  // The card whose back is strictly within the tap radius of `p` and that can still be turned.
  C* Closed(Vec3 p);

 private:
  // Both cards of a missed pair go face down again after the look.
  Seq TurnBack(C* a, C* b);
};
