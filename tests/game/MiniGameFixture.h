#pragma once
// The mini-game screen opened through the game shell on the level fixture's phone, with the
// helpers the mini-game tests share: opening the game after a level, pressing buttons by id,
// "PLAY", winning outright and finding renderers by sprite key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "game/LevelFixture.h"

// The level fixture's phone, shell and stand-in art, with no ad service (every way out goes
// on at once) and the mini-game screen opened through the shell.
struct MiniGameTest : LevelFixture {
  MiniGameScreen* S = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    Ads::Reset();
  }
  void TearDown() override {
    Pointer::BotControl = false;
    Ads::Reset();
    LevelFixture::TearDown();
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
