#pragma once
// AlbumScreen: the player's collection. The upper half is a sticker book of two pages of
// twenty slots (the forty catalog stickers): owned stickers in colour, missing ones as faint
// shapes with a question mark, the finale sticker shimmering. Below it a counter of owned
// stickers and a rewarded-ad button for one more. The lower half holds four shelves with the
// sixteen levels' lids: a finished level shows its lid with the stickers the player stuck on
// it and its stars, an unfinished one a faint lid with a question mark.
//
// The album only reads the save record (while it builds and when a page is shown); the bonus
// button writes it, and the album then rebuilds itself by switching to a fresh album screen.

#include "Core/Art.h"
#include "Core/Game.h"

class AlbumScreen : public View {
 public:
  static constexpr int PerPage = 20;  // five columns, four rows
  static constexpr int Pages = 2;

  int page = 0;          // the sticker page shown, 0 or 1
  Node* grid = nullptr;  // the current page's stickers, emptied and refilled on a page change

  // View overrides
  // Builds the whole screen and starts the menu music.
  void Build() override;
  // Back to the menu, with a fade.
  void Back() override;
  // Builds the screen again for the new fit, on the page shown.
  void Relayout() override;

  // Shows sticker page `pg` (0 or 1).
  void Page(int pg);
  // The decorated lid of level `lv` at `p` under the screen root, `w` world units wide: the
  // lid, the stickers recorded for it (at their fractions of the lid sprite, tilted and scaled
  // as placed) and the level's stars. Returns the group, named "mini" + the level number.
  Node* MiniBox(int lv, Vec3 p, float w);
  // A shine sweep over sticker `s` every 2 s or so (1.5 s pause, 0.5 s sweep) while it exists.
  Seq Shimmer(Ref<SpriteRenderer> s);

 private:
  // The screen under `root`, from the current fit; shows page `pg`.
  void Layout(int pg);
  void BuildBook(float yb, int pg);
  void BuildCounter(float yb);
  void BuildShelves(float ys);
};
