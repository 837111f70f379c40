/*
 * Configures the shared StampGame: Setup hands it one table of sprites, sizes and radii, and this
 * class adds no per-frame code of its own.
 */
#include "Screens/MiniGames/CookieDecorate.h"

void CookieDecorate::Setup() {
  Build({.base = "mg_cookie",
         .baseW = 6.8f,
         .sources = {T.begin(), T.end()},
         .sourceW = 1.8f,
         .sourceGap = 2,
         .dropRadius = 3,
         .stampScale = 0.75f,
         .turn = true,
         .sound = "sticker",
         .botSpread = 1.8f},
        8);
}

std::vector<std::string> CookieDecorate::Sprites() const {
  std::vector<std::string> s{T.begin(), T.end()};
  s.emplace_back("mg_cookie");
  return s;
}
