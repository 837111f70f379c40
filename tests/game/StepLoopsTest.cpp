// The sound loops of the steps over a pause: every step that loops a sound (the pour, the
// candle's blow, the rub, the wash, the board's spread and peel, the belt's hum) falls silent
// while the level is paused and sounds again, at its volume, once play resumes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Mechanics/BoardTray.h"
#include "Mechanics/ConveyorTray.h"
#include "Mechanics/Mechanics.h"
#include "Mechanics/WashTray.h"
#include "UI/Popup.h"
#include "game/ExtrasFixture.h"

namespace {

struct StepLoopsTest : ExtrasFixture {
  Vec3 finger;  // where the finger is while it is down
  int frame = 0;

  void SetUp() override {
    ExtrasFixture::SetUp();
    Png("ui_bar_fill", 200, 40);
    Png("p_water", 75, 150);
    Png("plate", 960, 528);
    Png("p_knife", 300, 160);
    Png("p_conveyor", 200, 115);
    Sounds({"water", "spread", "peel", "conveyor"}, 1);
    UseRoot(dir.string());
  }

  static float Volume(const std::string& id) { return Sfx::I()->loops.at(id)->Volume(); }

  // The finger held at `p`, moving to and fro around it by `r` from frame to frame.
  void Wiggle(Vec3 p, float r) { Move(finger = p + Vec3{(frame++ % 2 ? r : -r), 0, 0}); }

  // Picks the first piece of the wash tray and holds it under the stream.
  void WashUnderStream(WashTray* w) {
    finger = w->items[0]->node->Position();
    Down(finger);
    Move(finger += Vec3{0, 0.3f, 0});
    Vec3 from = finger, to = w->Stream() - Vec3{0, 0.6f, 0} - L->dragOffset * 0.35f;
    for (int i = 1; i <= 10; i++) Move(finger = eng::Lerp(from, to, i / 10.0f));
    Frame();
  }
};

}  // namespace

TEST_F(StepLoopsTest, EveryStepLoopIsSilentWhilePausedAndSoundsAgainAfter) {
  // `start` opens the level, starts the step and gets its loop going; `keep` plays one more
  // frame of the same; `again` picks the work up after the pause, which lets go of a held piece.
  struct Case {
    const char* loop;
    std::function<void()> start, keep, again;
  };
  WashTray* wash = nullptr;
  Step* step = nullptr;
  auto nothing = [] {};
  Case cases[] = {
      {"pour",
       [&] {
         Open(5);
         auto* p = RunExtra<PourStep>(Extra::Pour);
         Frames(30);
         finger = p->bottle->node->Position();
         Down(finger);
         Frames(10);
       },
       [&] { Move(finger); }, nothing},
      {"blow",
       [&] {
         Open(13);
         auto* c = RunExtra<CandleStep>(Extra::Candle);
         Frames(30);
         finger = c->candle->node->Position();
         Down(finger);
         Frames(10);
       },
       [&] { Move(finger); }, nothing},
      {"shake_loop",
       [&] {
         Open(14);
         RunExtra<RubStep>(Extra::Sprinkles);
         Frames(40);
         Down(L->box->Center());
         for (int i = 0; i < 5; i++) Wiggle(L->box->Center(), 0.4f);
       },
       [&] { Wiggle(L->box->Center(), 0.4f); }, nothing},
      {"water",
       [&] {
         Open(7);
         wash = RunTray<WashTray>({"Strawberry", 5, Mech::Wash, "", 0});
         WashUnderStream(wash);
       },
       [&] { Wiggle(finger, 0.05f); },
       [&] {
         Up(finger);
         Seconds(0.6f);  // the piece let go by the pause flies home
         WashUnderStream(wash);
       }},
      {"spread",
       [&] {
         Open(2);
         step = RunTray<BoardTray>(L->def.trays.front());
         finger = static_cast<BoardTray*>(step)->boardC;
         Down(finger);
         for (int i = 0; i < 5; i++) Wiggle(static_cast<BoardTray*>(step)->boardC, 0.3f);
       },
       [&] { Wiggle(static_cast<BoardTray*>(step)->boardC, 0.3f); }, nothing},
      {"peel",
       [&] {
         Open(4);
         step = RunTray<BoardTray>(L->def.trays.back());
         finger = static_cast<BoardTray*>(step)->boardC;
         Down(finger);
         for (int i = 0; i < 5; i++) Wiggle(static_cast<BoardTray*>(step)->boardC, 0.3f);
       },
       [&] { Wiggle(static_cast<BoardTray*>(step)->boardC, 0.3f); }, nothing},
      {"conveyor",
       [&] {
         Open(3);
         RunTray<ConveyorTray>({"Fries", 2, Mech::Conveyor, "", 0});
       },
       [] { Frame(); }, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    c.start();
    ASSERT_TRUE(LoopOn(c.loop)) << "the step's work sounds";
    float vol = Volume(c.loop);
    Step* running = L->step;

    L->Pause();
    c.keep();
    EXPECT_FALSE(LoopOn(c.loop)) << "silent from the pause's first frame";
    for (int i = 0; i < 30; i++) c.keep();
    EXPECT_FALSE(LoopOn(c.loop)) << "and all through it";

    L->Resume(Popup::Top());
    c.again();
    for (int i = 0; i < 3; i++) c.keep();
    ASSERT_EQ(L->step, running) << "the step is still at work";
    EXPECT_TRUE(LoopOn(c.loop)) << "back once play resumes";
    EXPECT_FLOAT_EQ(Volume(c.loop), vol);
    Up(finger);
  }
}

TEST_F(StepLoopsTest, ALoopItsStepSwitchesOffDuringThePauseStaysOff) {
  // The belt's hum is switched on and off by the tray's run, not its tick: the run stopping it
  // while the hum is muted must win over the pause's memory of it.
  Open(3);
  RunTray<ConveyorTray>({"Fries", 2, Mech::Conveyor, "", 0});
  ASSERT_TRUE(LoopOn("conveyor"));
  L->Pause();
  Frame();
  ASSERT_FALSE(LoopOn("conveyor"));
  Fill("Fries");  // the run sees its places filled and stops the hum
  Frames(2);
  L->Resume(Popup::Top());
  Frames(3);
  ASSERT_NE(L->step, nullptr) << "still the tray's step, on its way out";
  EXPECT_FALSE(LoopOn("conveyor"));
}
