#pragma once
// MapScreen: the level select. A tall illustrated map with the sixteen level nodes along a
// winding path, level 1 near the bottom and 16 near the top. A node is grey and locked above
// the highest unlocked level, green with its stars once completed, purple when open; the
// current level (the highest unlocked one) glows and the mascot bobs beside it. The top bar
// has home, album and the total of stars out of 48.
//
// Tapping an open node starts its level. The first locked node offers an unlock for a
// rewarded video; the other locked ones only shake. Arriving with showGameComplete set (the
// mini-game screen after level 16) celebrates the finished game with a popup.
//
// The save record is read only while building; the screen is rebuilt every time it is shown.

#include <array>

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Game.h"

class Btn;

class MapScreen : public View {
 public:
  // Every sprite the screen may show; it loads them all as it opens, behind the fade.
  static std::vector<std::string> Sprites();

  // Node positions as fractions of the map picture, x from its left edge and y from its
  // bottom edge, for levels 1 to 16.
  static const std::array<Vec2, 16> Nodes;

  SpriteRenderer* bg = nullptr;      // the map picture "bg_map"
  bool showGameComplete = false;     // set by the caller's setup before Build
  std::vector<SpritePtr> preloaded;  // what it and the game-complete popup may show

  // Screen
  void Build() override;
  void Relayout() override;
  // The menu, with a fade.
  void Back() override;

  // The current level: the highest unlocked one, kept within 1..16.
  static int Current();
  // World position of node `i` (0-based, level i + 1), inside the screen's safe band: at
  // least 0.8 from the sides, 1 above the bottom and 2.2 below the top. A path taller than
  // the band is squeezed into it rather than clamped node by node.
  Vec3 NodePos(int i) const;
  // Where node `i` lies on the fitted picture, before the band is considered.
  Vec2 RawPos(int i) const;

  // Sequences on this screen, ending with it
  // Marks `b` as the current level: a glow behind it and a punch every second.
  Seq Glow(Btn* b);
  // Bobs `t` (the mascot) above its start position on game time.
  Seq Hop(Node* t);
  // The game-complete popup, confetti and fanfare.
  Seq GameComplete();

  // Leaving and unlocking
  // Starts level `lv` on the level screen, with a fade.
  static void Play(int lv);
  // Offers to unlock level `lv` for a rewarded video; on the reward it is unlocked, saved
  // and started.
  static void UnlockAsk(int lv);

  // The three star spots of completed node `i`: under it; tucked against its rim, over it or
  // beside it where a neighbour or the top bar would meet them.
  std::vector<Rect> StarSpots(int i) const;
  // Clear of: another node, the stars already placed, the top bar.
  bool Clear(const Rect& r, int ownNode) const;
  bool OnBar(const Rect& r) const;
  // How deep `r` reaches into the round nodes but `ownNode`, summed (0: into none).
  float NodesCovered(const Rect& r, int ownNode) const;
  static bool Meets(const Rect& a, const Rect& b);
  // Where the mascot stands beside node `i`: up and to its left, unless that covers something
  // (near the top, the star counter); then up right, level left or right, down left or right,
  // farther out. Never on the top bar.
  Vec3 MascotPos(int i, Vec2 size) const;

 private:
  // Node, lock and stars of level `lv`.
  Btn* MakeNode(int lv);
  std::vector<Rect> starRects;  // every star placed so far
  std::vector<Rect> barRects;   // the top bar's buttons and star counter
  // A tap on locked level `lv`'s node `b`, whose resting place is `home`.
  static void LockedTap(Btn* b, int lv, Vec3 home);
  void Layout();
  void TopBar();
};
