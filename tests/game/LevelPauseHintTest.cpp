// The level screen's idle hints, and its pause and skip.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Save.h"
#include "Level/Result.h"
#include "Level/Steps.h"
#include "Mechanics/Mechanics.h"
#include "UI/Popup.h"
#include "engine/Prefs.h"
#include "game/LevelScreenFixture.h"

// ---------------------------------------------------------------------------------------------
// Hints

TEST_F(LevelScreenTest, FirstHintAfterAShortIdleNextAfterALongerOne) {
  Open(1, false);
  // The wait stops on the frame the level's first step appears, so the idle time below is counted
  // from about that step's start. The 120-frame limit makes a step that never comes fail the
  // assertion instead of hanging the test.
  for (int i = 0; i < 120 && !L->step; i++) Frame();
  ASSERT_NE(L->step, nullptr);
  // Each limit is tested from both sides: at 1.0 s there is no hint, at 1.2 s there is one, which
  // puts the limit of 1.1 s between them.
  Seconds(1.0f);
  EXPECT_FALSE(L->hint);
  Seconds(0.2f);
  ASSERT_TRUE(L->hint) << "1.1 idle seconds into the first tray";
  EXPECT_TRUE(L->stepHinted);

  Vec3 empty = L->box->Center();
  Down(empty);
  EXPECT_FALSE(L->hint) << "a press removes the hint";
  Up(empty);
  // The idle count starts again with the touch. The longer limit of 3.5 s lies between the checks
  // at 3.4 s and 3.6 s.
  Seconds(3.4f);
  EXPECT_FALSE(L->hint);
  Seconds(0.2f);
  EXPECT_TRUE(L->hint) << "3.5 idle seconds once a hint was shown";
}

// The probe stands in as the step and suggests no action. Five seconds exceed both idle limits, so
// only the lack of something to show can keep the hint away.
TEST_F(LevelScreenTest, NoHintWhileTheStepHasNothingToShow) {
  Open(1);
  Probe();
  Seconds(5);
  EXPECT_FALSE(L->hint);
}

// ---------------------------------------------------------------------------------------------
// Pause and skip

TEST_F(LevelScreenTest, PauseButtonStopsTheClockAndBackResumes) {
  Open(1);
  Probe();
  Frame();
  Tap(Btn::Find("pause")->node->Position());
  ASSERT_TRUE(L->paused);
  EXPECT_EQ(Time::timeScale, 0);
  ASSERT_NE(Popup::Top(), nullptr);
  EXPECT_NEAR(Sfx::I()->duckTarget, 0.4f, Tol);
  for (const char* id : {"resume", "replay", "home", "skip", "toggle_0", "toggle_1", "toggle_2"})
    EXPECT_NE(Btn::Find(id), nullptr) << id;
  EXPECT_EQ(Btn::Find("skip")->layer, Popup::Top()->layer);

  // Both ways of pausing are tried on a level already paused. The popups are counted by name among
  // the root's children, because Popup::Top() alone would not reveal a second one underneath.
  L->Pause();
  L->AutoPause();
  Frame();
  int popups = 0;
  for (auto& n : Scene::Root()->Children()) popups += n->name == "popup_PAUSE";
  EXPECT_EQ(popups, 1) << "a second pause does nothing";

  // The back key must undo everything the pause changed: the flag, the clock, the popup and the
  // lowered sound.
  Frame([] { eng::Input::BackKey(); });
  EXPECT_FALSE(L->paused);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_NEAR(Sfx::I()->duckTarget, 1, Tol);
}

TEST_F(LevelScreenTest, AutoPauseOnlyOverAPlayingLevel) {
  Open(1);
  Popup* other = Popup::Open("OTHER", 5, 5);
  L->AutoPause();
  EXPECT_FALSE(L->paused) << "never stacked over another popup";
  other->Close();
  // The other popup gets time to go away. If it were still there, it could be what stops the next
  // call, and the finished flag would go untested.
  Seconds(0.5f);
  L->finished = true;
  L->AutoPause();
  EXPECT_FALSE(L->paused);
  // With both obstacles gone the same call succeeds, which shows that the two refusals came from
  // the popup and the flag.
  L->finished = false;
  L->AutoPause();
  EXPECT_TRUE(L->paused);
}

TEST_F(LevelScreenTest, PauseDuringADragSendsThePieceHome) {
  Open(1);
  Probe();
  Frame();
  Food* f = Piece("Donut", {0, -4});
  Down(f->node->Position());
  // The moves run from 0 to 2.7 above home in steps of 0.3, so the second one already turns the
  // press into a drag.
  for (int i = 0; i < 10; i++) Move(f->home + Vec3{0, 0.3f * i, 0});
  ASSERT_EQ(LevelScreen::Dragging, f);
  L->AutoPause();
  EXPECT_FALSE(LevelScreen::Dragging);
  // The finger lifts only after the pause has ended the drag, so this release must not drop the
  // piece.
  Up(f->home);
  Frame([] { eng::Input::BackKey(); });
  Seconds(0.6f);
  EXPECT_LT(Dist(f->node->Position(), f->home), Tol);
  EXPECT_EQ(f->sr->sortingOrder, f->baseOrder);
}

TEST_F(LevelScreenTest, ReplayFromThePauseRestartsTheLevelRunning) {
  Open(3);
  // The Ref turns empty once its screen is destroyed, which is how the check below tells a new
  // screen from the old one reused.
  Ref<LevelScreen> old = L;
  L->Pause();
  Seconds(0.5f);
  Tap(Btn::Find("replay")->node->Position());
  EXPECT_EQ(Time::timeScale, 1);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  auto* next = dynamic_cast<LevelScreen*>(Game::I()->current);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(old) << "a new screen";
  EXPECT_EQ(next->level, 3);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(LevelScreenTest, LeavingWhilePausedUnfreezesTheGame) {
  Open(1);
  L->Pause();
  ASSERT_EQ(Time::timeScale, 0);
  // No button of the popup is used here, so the clock has to be set running by leaving the screen
  // itself.
  Game::Go<View>(false);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(LevelScreen::Dragging);
}

TEST_F(LevelScreenTest, SkipGivesAStarAndOpensTheNextLevel) {
  Open(3);
  L->Pause();
  L->SkipLevel();
  EXPECT_TRUE(L->finished);
  EXPECT_EQ(Save::L(3).stars, 1);
  EXPECT_EQ(Save::D().unlocked, 4);
  EXPECT_TRUE(eng::Prefs::HasKey(Save::Key)) << "written";
  EXPECT_EQ(Time::timeScale, 1);
  for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
  auto* next = dynamic_cast<LevelScreen*>(Game::I()->current);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->level, 4);
  EXPECT_EQ(Game::PlayingLevel, 4);

  // A level already won keeps its stars.
  Save::L(4).stars = 3;
  // The fixture works through L, which must follow the switch to the new screen before the next
  // skip.
  L = next;
  L->SkipLevel();
  EXPECT_EQ(Save::L(4).stars, 3);
}

TEST_F(LevelScreenTest, SkippingTheLastLevelGoesHome) {
  int maps = 0;
  Result::OpenMap = [&] { maps++; };
  // All 16 levels are open already, so the skip must leave the count at 16 and not raise it to 17.
  Save::D().unlocked = 16;
  Open(16);
  L->SkipLevel();
  // The callback holds a reference to the local counter, so it must be removed before this test
  // returns.
  Result::OpenMap = nullptr;
  EXPECT_EQ(maps, 1);
  EXPECT_EQ(Save::D().unlocked, 16);
  EXPECT_EQ(Save::L(16).stars, 1);
  EXPECT_EQ(Game::PlayingLevel, 16);
}
