#pragma once
// MiniGame: the base of the sixteen short games played after each level. It is a plain object,
// not a component: the mini-game screen makes one, hands it the screen and a root node, and
// calls Setup once the player pressed "PLAY", then Tick every frame and Bot whenever the hint
// hand or the autoplay bot asks for the next move.
//
// The base keeps the score (count against goal, shown on the screen's progress bar), the drag
// state the drag-and-drop games share, and the helpers every game lays itself out and reads
// the pointer with. Item lists hold Refs, so an item destroyed elsewhere simply stops counting.

#include <cassert>
#include <functional>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"
#include "Level/Food.h"

class MiniGameScreen;

class MiniGame {
 public:
  using Items = std::vector<Ref<SpriteRenderer>>;

  virtual ~MiniGame() = default;

  // Set by the screen before Setup
  MiniGameScreen* S = nullptr;  // the owning screen
  Node* root = nullptr;         // group "game" under the screen root; every sprite goes under it

  // Score
  bool Ready = false;  // set by the base Setup; nothing ticks before it
  int count = 0;       // points scored so far
  int goal = 10;       // points needed
  bool Done() const { return Ready && count >= goal; }

  // Drag state of the drag-and-drop games
  Ref<SpriteRenderer> dragging;  // the item being dragged, or none
  Vec3 dragHome;                 // its world position when it was picked
  float dragScale = 1;           // its x scale when it was picked

  // Slots, in this order. Every game's Setup sets `goal`, builds its scene and then calls the
  // base Setup, which marks it ready and empties the bar.
  virtual void Setup();
  virtual void Tick() {}
  // The next move for the hint hand and the bot; BotAct::Wait when there is none right now.
  virtual BotAct Bot() = 0;
  // Every sprite the game may show from Setup on, so the screen can load their pages behind
  // its switch's fade instead of in a frame of play.
  virtual std::vector<std::string> Sprites() const = 0;

  // One point at world point `at`: the bar advances, `sfx` plays higher with every point (by
  // `pitchStep` per point, up to twelve), a light vibration and a small sparkle.
  void Score(Vec3 at, const std::string& sfx, float pitchStep);

  // Layout. Spr puts sprite `s` under the game root at local `p`, `size` wide (natural size
  // when 0). Mid is the vertical middle of the play area below the HUD, which runs from
  // PlayBot up to PlayTop (world units; they follow the current fit).
  SpriteRenderer* Spr(const std::string& s, Vec3 p, float size, int order);
  static float Mid();
  static float PlayTop();
  static float PlayBot();

  // After a turn. The play area's edges and middle, as fitted now.
  struct Band {
    float top = 0, mid = 0, bot = 0;
  };
  static Band Now() { return {PlayTop(), Mid(), PlayBot()}; }
  // How the game is laid out again: None holds the old band in view until the screen goes;
  // Mid moves the whole game with the middle of the play area, from which all of it is placed
  // (the game root moves, so a game that places things later works in its root's frame);
  // Own calls Refit with the band the game was laid out for.
  enum class Anchor { None, Mid, Own };
  virtual Anchor Anchored() const { return Anchor::None; }
  virtual void Refit(const Band& was) { (void)was; }
  // Ends a drag, and the trips home of items let go, at once: each item stands at its home.
  void SettleDrags();

  // Pointer helpers, acting only in the frame the pointer goes down. Both look at the items
  // that exist and are enabled and take the one whose centre is nearest to the pointer in x
  // and y, strictly closer than `radius`; of equally near ones the first in the list.
  // TryPick makes it the dragged item (lifted, enlarged, drawn 100 orders higher); Tapped
  // only returns it.
  bool TryPick(const Items& items, float radius);
  SpriteRenderer* Tapped(const Items& items, float radius) const;
  // While an item is dragged: it trails the finger, floating half a unit above it.
  void DragFollow();
  // Lets go of the dragged item: it flies back home and shrinks to its old scale. An item
  // picked again before it is back keeps that home and scale, so quick re-grabs neither
  // strand it mid-flight nor make it grow.
  void DragReturn();
  // One frame of a drag-and-drop game: picks one of `items` as TryPick does, makes it trail
  // the finger while held, and when it is let go asks `drop` whether it was taken. Taken, the
  // drag ends there (what happens to the item is `drop`'s); not taken, it goes home
  // (DragReturn).
  void DragItems(const Items& items, float radius, const std::function<bool(SpriteRenderer*)>& drop);

  // A uniformly random element of `l`, which must not be empty.
  template <class List>
  static const auto& Pick(const List& l) {
    assert(!l.empty());
    return l[size_t(Random::Range(0, int(l.size())))];
  }

  // The renderer behind `r` while it exists and is not being destroyed, else null.
  static SpriteRenderer* Live(const Ref<SpriteRenderer>& r);
  // World point a tap on `r` aims at: its node's position.
  static Vec3 At(const SpriteRenderer* r);

 private:
  // Items on their way home after DragReturn, until their return tweens end (game time).
  struct Returning {
    Ref<SpriteRenderer> item;
    Vec3 home;
    float scale = 1;
    double until = 0;
  };
  std::vector<Returning> returning;

  // The nearest pickable item of `items` to the pointer, strictly within `radius`, or null.
  static SpriteRenderer* Nearest(const Items& items, float radius);
};
