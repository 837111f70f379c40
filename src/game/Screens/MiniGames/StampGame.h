#pragma once
// StampGame: the base of the two games in which the child drags from a row of sources onto a
// big picture (decorations onto a cookie, toppings onto a pizza). A source let go over the
// picture leaves a copy there and is back in its row at once, so the row never runs out; let
// go anywhere else it flies home. Every copy is a point.

#include <vector>

#include "Screens/MiniGames/MiniGame.h"

class StampGame : public MiniGame {
 public:
  SpriteRenderer* base = nullptr;  // the picture stamped on
  Items sources;                   // the row below it, in its table's order
  Items stamped;                   // the copies so far, oldest (lowest) first

  void Tick() override;
  // Drag the sources in turn to a random spot on the picture.
  BotAct Bot() override;
  // The picture and its stamps stand from the middle of the play area, the sources' row on its
  // bottom.
  Anchor Anchored() const override { return Anchor::Own; }
  void Refit(const Band& was) override;

 protected:
  struct Look {
    const char* base;                  // the picture's sprite
    float baseW;                       // its width
    std::vector<const char*> sources;  // the row's sprites, left to right
    float sourceW, sourceGap;          // each source's width and the distance between centres
    float dropRadius;                  // from the picture's centre to the source's, to stamp
    float stampScale;                  // a copy's size against the source's
    bool turn;                         // copies lie turned a little, at random
    const char* sound;                 // played higher with every copy
    float botSpread;                   // how far from the centre the bot stamps
  };
  // Lays the picture and its row out and sets the goal; the subclass's Setup calls it.
  void Build(const Look& look, int points);

 private:
  // The dragged source, let go: stamped when it is over the picture (true), else it goes back.
  bool Drop(SpriteRenderer* src);

  Look look{};
};
