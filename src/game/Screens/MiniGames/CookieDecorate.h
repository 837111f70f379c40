#pragma once
// CookieDecorate, after level 6: a big plain cookie and a row of five decorations below it.
// Dragging a decoration onto the cookie stamps a copy there, turned a little, and the source
// jumps straight back to the row, so the row never runs out. Eight stamps win.

#include <array>

#include "Screens/MiniGames/StampGame.h"

class CookieDecorate : public StampGame {
 public:
  static constexpr std::array<const char*, 5> T{"f_berry", "f_blueberry", "fx_heart", "f_strawberry",
                                                "st_06"};

  SpriteRenderer*& cookie = base;
  Items& palette = sources;  // the five stamp sources, in T order
  Items& stamps = stamped;   // the decorations stamped so far, oldest (lowest) first

  void Setup() override;
  std::vector<std::string> Sprites() const override;
};
