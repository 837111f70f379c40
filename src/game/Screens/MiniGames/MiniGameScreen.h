#pragma once
// MiniGameScreen: the short game played after every level. Level n is followed by mini-game n
// (after level 16 by the last one, whatever number it is given). The screen shows the zone's
// background, introduces the game in a popup (title, gesture word, a demonstrating hand and
// "PLAY"), runs it under a HUD with a progress bar and an idle hint hand, and when the goal is
// reached shows a reward panel with three stars and one new sticker. "NEXT" passes an owed
// interstitial ("minigame_<level>") and starts the next level, or after level 16 returns to
// the map with the game-complete celebration.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "Core/Game.h"
#include "Level/Food.h"
#include "Screens/MiniGames/MiniGame.h"

class MiniGameScreen : public View {
 public:
  static constexpr int Count = 16;

  // Per mini-game, by index (the level just finished minus one): the popup's title, the
  // gesture word under its icon, the demonstrated gesture (t tap, m move, d drag, h hold)
  // and the icon's sprite.
  static constexpr std::array<const char*, Count> Names{
      "BUBBLES!", "CATCH!",      "YUM YUM!",  "POUR!",    "MATCH!",     "DECORATE!", "SORT!",     "PIZZA!",
      "SQUEEZE!", "PEEK-A-BOO!", "PANCAKES!", "POPCORN!", "ICE CREAM!", "FIND IT!",  "SMOOTHIE!", "PARTY!"};
  static constexpr std::array<const char*, Count> Words{"TAP!",  "MOVE!", "DRAG!", "HOLD!", "TAP!", "DRAG!",
                                                        "DRAG!", "DRAG!", "TAP!",  "TAP!",  "TAP!", "TAP!",
                                                        "TAP!",  "TAP!",  "DRAG!", "TAP!"};
  static constexpr std::string_view Gestures = "tmdhtdddttttttdt";
  static constexpr std::array<const char*, Count> Icons{
      "mg_bubble",     "mg_basket", "ui_mascot_wink",  "mg_glass",      "mg_card_back", "mg_cookie",
      "mg_basket_red", "mg_pizza",  "f_orange",        "p_ant",         "mg_pancake",   "mg_popcorn",
      "mg_scoop_pink", "f_cupcake", "mg_blender_full", "mg_balloon_red"};

  // The screen being shown, or null.
  static inline MiniGameScreen* Cur = nullptr;

  // State
  int after = Game::PlayingLevel;    // the level just finished; the opener may set it before Build
  std::unique_ptr<MiniGame> game;    // the running mini-game
  bool finished = false;             // the reward has begun: no more ticks, the bot waits
  Node* hudT = nullptr;              // the HUD group at the top
  SpriteRenderer* bar = nullptr;     // the progress bar's fill
  Ref<Node> hint;                    // the hint hand shown, if any
  float idle = 0;                    // seconds since the pointer was last down during play
  std::vector<SpritePtr> preloaded;  // what play and the reward will show, held from Build
  MiniGame::Band band;               // the play area the game is laid out for

  // The mini-game for index i (0-based); any index from 15 up gives the last one.
  static std::unique_ptr<MiniGame> Make(int i);
  // The mini-game index for `after`: level n is followed by game n - 1, clamped to 0..15.
  int Index() const;

  // Screen
  void Build() override;
  // Loads what the game and the reward will show, so their pages decode behind the switch's
  // fade rather than in the frame "PLAY" is pressed.
  void Preload();
  void Tick() override;
  // Leaves for the map, without a reward.
  void Back() override;
  // A turn lays the screen out as a fresh start would, the game as its Anchored says; a game
  // that cannot, and the reward, hold the old band in view.
  void Relayout() override;

  // Flow: intro popup, play until the goal, reward.
  Seq Flow();
  // Shows progress p (0..1, clamped) on the bar, which grows right from a fixed left edge.
  void Progress(float p);
  // The reward panel: stars, the sticker won, the bonus offer and "NEXT".
  Seq Reward();
  // Star k's chime, 0.2 k seconds from now.
  Seq Ding(int k);
  // On to the next level, or after level 16 to the map and its game-complete popup.
  void Next();
  // The intro popup's hand demonstrating gesture g, on real time, while the hand exists.
  static Seq HandDemo(Node* h, char g);

  // Hints and the bot
  void ShowHint();
  void HideHint();
  // The mini-game's next move while it plays; a wait before it is ready and after the goal.
  BotAct BotNext() const;

 protected:
  void OnDestroy() override;
};
