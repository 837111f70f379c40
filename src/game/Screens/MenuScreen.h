#pragma once
// MenuScreen: the title screen. The logo, a lunch box already packed with six foods that pop
// in one after another and wobble now and then, the waving mascot, two decorated plates, a
// pulsing "PLAY" button to the map and a row of small buttons: settings, album, rate and, on
// Android, exit. Shortly after it opens it checks the daily gift and, on a new calendar day,
// shows the sticker won. The back key asks whether to leave the game (Android only; iOS
// ignores it and has no exit button).
//
// Button ids, by which the autoplay bot presses them: "play", "settings", "album", "rate",
// "exit"; in the popups "done" and "toggle_0".."toggle_2" (settings), "exit_yes" and
// "exit_no" (exit question), "gift_ok" (daily gift).
//
// The screen keeps no state: it is rebuilt every time it is shown, and its sequences end with
// it or with the node they animate.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Game.h"

class Btn;

class MenuScreen : public View {
 public:
  // Seconds from the menu's opening to the daily check. The gift's panel covers the box, so it
  // waits until the six foods have popped in (the last lands at 1.1 s) and been seen a moment.
  static constexpr float GiftDelay = 1.6f;

  // Every sprite the screen shows when it opens (the loading screen warms them).
  static std::vector<std::string> Sprites();

  // View overrides
  // Builds the screen, starts the menu music and the screen's sequences.
  void Build() override;
  void Relayout() override;
  // The exit question on Android; nothing on iOS.
  void Back() override;

  // Sequences on this screen, each ending when the node it animates is gone
  // Slow breathing of the logo's scale, once its pop-in is over.
  Seq LogoBob(Ref<Node> t);
  // A squash of food `i` of the box every 2.5 + 0.2 i seconds.
  Seq Wobble(Ref<Node> t, int i);
  // The mascot sways between 8 and -6 degrees.
  Seq Wave(Ref<Node> t);
  // A punch of the "PLAY" button every 1.4 s, unless a button is being held.
  Seq Pulse(Ref<Btn> b);
  // The daily gift: grants today's sticker and shows it (not while the bot plays).
  Seq Daily();

  // Popups
  // The settings: music, sound and vibration toggles and "DONE".
  static void Settings();
  // "BYE?": yes sends the app to the background, no closes the question.
  void ExitAsk();

 private:
  // The logo above the box, whose top edge is at `boxTop`.
  void Layout();
  void BuildLogo(float boxTop);
  // The packed box with its foods: its world bounds (for the logo, mascot and plates) and the
  // world x of the foods' right edge once they have popped in (for the mascot beside them).
  struct Hero {
    Rect box;
    float foodRight = 0;
  };
  Hero BuildHero();
  // The waving mascot beside the box, its middle at height `y`, clear of the foods.
  void BuildMascot(float y, float foodRight);
  void BuildPlates(float boxBottom);
  void BuildButtons();
};
