#pragma once
// The mini-game screen opened through the game shell on the level fixture's phone, with the
// helpers the mini-game tests share: opening the game after a level, pressing buttons by id,
// "PLAY", playing the game's own moves, winning outright and finding renderers by sprite key.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Core/Ads.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "UI/Popup.h"
#include "game/LevelFixture.h"

// The level fixture's phone, shell and stand-in art, with no ad service (every way out goes
// on at once) and the mini-game screen opened through the shell.
struct MiniGameTest : LevelFixture {
  MiniGameScreen* S = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    Ads::Reset();
  }

  template <class T>
  static T* Shown() {
    return Game::I() && !Game::Busy() ? dynamic_cast<T*>(Game::I()->current) : nullptr;
  }
  static void Settle() {
    for (int i = 0; i < 200 && Game::Busy(); i++) Frame();
  }

  // Opens the mini-game after level `after` and waits on its intro popup.
  MiniGameScreen* OpenAfter(int after) {
    Settle();  // a first screen the shell may have opened makes way for this one
    S = Game::Go<MiniGameScreen>(false, [after](MiniGameScreen* s) { s->after = after; });
    EXPECT_NE(S, nullptr);
    Settle();
    Seconds(0.5f);
    return S;
  }
  // Presses a button with the finger at its centre.
  static void Press(const std::string& id) {
    Btn* b = Btn::Find(id);
    ASSERT_NE(b, nullptr) << id;
    Tap(b->node->Position());
  }
  // "PLAY", then the frames until the game is set up.
  void Play() {
    Press("mg_play");
    for (int i = 0; i < 60 && !S->game->Ready; i++) Frame();
    ASSERT_TRUE(S->game->Ready);
  }
  // Opens the game after level `after`, presses "PLAY" and returns the game as a T.
  template <class T>
  T* Start(int after) {
    OpenAfter(after);
    Play();
    T* g = dynamic_cast<T*>(S->game.get());
    EXPECT_NE(g, nullptr);
    return g;
  }
  // Opens the game after level `after` and presses "PLAY". Returns the game, or null (a
  // failure noted) when it is not a `type`.
  MiniGame* StartAs(int after, const std::type_info& type) {
    OpenAfter(after);
    MiniGame* game = S ? S->game.get() : nullptr;
    if (!game || typeid(*game) != type) {
      ADD_FAILURE() << "after level " << after << " came " << (game ? typeid(*game).name() : "no game")
                    << ", not " << type.name();
      return nullptr;
    }
    Play();
    return game;
  }
  // Plays the game's own moves, each of `kind`, with the finger until the reward (for at most
  // `seconds` of waiting frames); returns how many were made.
  int PlayOutMoves(Food::K kind, int seconds = 60) {
    int moves = 0;
    for (int f = 0; f < seconds * 60 && !S->finished; f++) {
      BotAct a = S->BotNext();
      if (a.IsNone()) {
        Frame();
        continue;
      }
      EXPECT_EQ(a.kind, kind);
      Perform(a);
      moves++;
    }
    EXPECT_TRUE(S->finished);
    return moves;
  }
  int PlayOutTaps() { return PlayOutMoves(Food::K::Tap); }
  // Back out of the game, to whatever the shell opens next.
  void Leave() {
    S->Back();
    Settle();
  }
  // Scores the rest of the goal directly and waits for "NEXT".
  void Win() {
    while (!S->game->Done()) S->game->Score({}, "pop", 0.03f);
    for (int i = 0; i < 300 && !Btn::Find("mg_next"); i++) Frame();
    ASSERT_NE(Btn::Find("mg_next"), nullptr);
  }

  // Renderers under the screen root showing sprite key `key` (Art names nodes after them).
  std::vector<SpriteRenderer*> Named(const std::string& key) const {
    std::vector<SpriteRenderer*> all, out;
    S->root->GetAllInChildren<SpriteRenderer>(all);
    for (SpriteRenderer* r : all)
      if (r->node->name == key) out.push_back(r);
    return out;
  }
};
