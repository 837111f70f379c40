#pragma once
// Result: the close of a level, run by the level screen's flow as its last sequence. In its
// first frame it grades the level (one to three stars by the misses), keeps the best stars,
// unlocks the next level, counts the play, hands out stickers and writes the save record, so
// the progress is kept even if the player leaves at once. Then it celebrates: the packed box
// shrinks onto a photograph with a flash, confetti and music, the mascot leaps onto its
// perch, a ribbon shows a praise word and the stars, the zone's kid waves, the new stickers
// appear on a card, and three buttons offer replay, next and home. Every way out passes an
// interstitial opportunity named "level_" and the level number.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Core/Engine.h"

class Btn;
class LevelScreen;

class Result {
 public:
  // The praise words; the one shown is Words[(stars + level) % 5].
  static constexpr std::array<const char*, 5> Words{"YUMMY!", "WOW!", "SUPER!", "PERFECT!", "AMAZING!"};
  // Star sizes in world units: the two outer stars and the raised middle one.
  static constexpr float StarSize = 1.6f;
  static constexpr float MidStarSize = 1.9f;
  // The kid's wave: indices into its four frames, played at 7 frames per second.
  static constexpr std::array<int, 12> KidFrames{0, 1, 2, 2, 3, 0, 1, 2, 2, 3, 0, 0};
  // Where the photograph is centred (world).
  static constexpr Vec3 Center{0, 0.9f, 0};

  // Grading: 3 stars below 2 misses, 2 stars for 2 to 4, 1 star from 5 on.
  static int StarsFor(int misses);

  // The whole result on level screen `L`. Never ends by itself: once the buttons are up it
  // keeps pulsing "next" until the screen is destroyed.
  static Seq Show(LevelScreen* L);
  // The mascot's leap from below the screen onto the photograph and then onto its perch left
  // of the box, followed by an idle loop while it exists. Run on `L`.
  static Seq Mascot(LevelScreen* L, Vec3 center, int stars);
  // Makes `t` hop every 1.4 seconds while it exists.
  static Seq Hop(Node* t);

  // Leaving. Next goes on from a finished level; Leave runs `go` after the interstitial
  // opportunity "level_<level>" (at once when no ad shows).
  static void Next(int level);
  static void Leave(int level, std::function<void()> go);
  // To the map (the result's "home", the pause popup's home, skipping the last level).
  static void GoMap();

  // Where "next" and "home" lead: by default the mini-game of the finished level and the map;
  // tests may point them elsewhere.
  static inline std::function<void(int level)> OpenNext;
  static inline std::function<void()> OpenMap;

  // The reward card for n stickers: the card's centre x and width, the stickers' width, the
  // first one's x and their pitch, and the count's x (all world units, on the card's line).
  struct CardLayout {
    float cardX = -2.75f, cardW = 4.4f;
    float stickerW = 1.35f, firstX = -4, pitch = 1.3f;
    float countX = 0;
  };
  static constexpr float CardH = 1.9f;
  static constexpr float CardMaxRight = 1.45f;  // the kid's left edge: 3.4 wide at x 3.15
  static constexpr float CardPad = 0.2f;        // card edge to sticker or count
  static constexpr float StickerGap = 1.08f;    // pitch of a crowded card, in sticker widths
  static constexpr float CountGap = 0.2f;       // last sticker to the count
  static constexpr float CountW = 1.1f;         // "+4" at its size, about
  static CardLayout LayoutCard(int n);

 private:
  // The first frame's bookkeeping: returns the stars and fills `reward` with the stickers won.
  static int Grade(LevelScreen* L, std::vector<std::string>& reward);
  static void RetireHud(LevelScreen* L);
  static void Photograph(LevelScreen* L, Vec3 center);
  static void Celebrate(LevelScreen* L, Vec3 center, int stars);
  static void Ribbon(LevelScreen* L, float top, int stars);
  static Seq Stars(LevelScreen* L, float top, int stars);
  static void Kid(LevelScreen* L);
  static void RewardCard(LevelScreen* L, const std::vector<std::string>& reward);
  static Btn* Buttons(LevelScreen* L);
};
