#pragma once
// A level screen with stand-in pictures for the props and extras (sizes in the comments below,
// at 100 pixels per unit) and short clips for the sounds the extras' tests listen for, plus the
// helpers those tests share: running a step to its end, closing the lid, and asking whether a
// sound played or a loop is on.
#include <memory>
#include <string>

#include "Level/ExtraSteps.h"
#include "Level/Extras.h"
#include "Level/Steps.h"
#include "game/LevelFixture.h"

struct ExtrasFixture : LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    Png("p_napkin", 200, 200);    // 2 x 2
    Png("p_juicebox", 100, 150);  // 1 x 1.5
    Png("icepack", 150, 100);     // 1.5 x 1
    Png("p_note", 150, 120);      // 1.5 x 1.2
    Png("p_bow", 200, 150);       // 2 x 1.5
    Png("p_bottle", 100, 300);    // 1 x 3
    Png("p_bottle_fill", 100, 300);
    Png("p_jug", 150, 150);        // 1.5 x 1.5
    Png("p_flame", 60, 90);        // 0.6 x 0.9
    Png("p_ant", 150, 100);        // 1.5 x 1
    Png("p_candle", 50, 200);      // 0.5 x 2
    Png("p_candle_lit", 50, 200);  // 0.5 x 2
    Png("p_shaker", 100, 160);
    Png("fx_sparkle", 100, 100);
    Sounds({"pop", "fold", "frost", "paper", "ribbon", "pop_in", "tada", "ding", "perfect", "rattle", "ant",
            "giggle", "light", "shine"});
    // The loops, long enough to still be playing when a test looks.
    Sounds({"pour", "blow", "shake_loop"}, 1);
  }

  // Starts `s` as the level's current step and lets its first frame pass.
  template <class S>
  S* Run(std::unique_ptr<S> s) {
    S* raw = Start(std::move(s));
    Frame();
    EXPECT_EQ(L->step, raw);
    return raw;
  }
  // Plays `a` with the finger as the autoplay bot does; a swipe rubs back and forth between
  // its two points.
  static void Perform(const BotAct& a) {
    if (a.kind != Food::K::Swipe) {
      LevelFixture::Perform(a);
      return;
    }
    Down(a.a);
    int n = std::max(1, int(std::lround(a.time * 60)));
    for (int i = 1; i <= n; i++) {
      float s = float(i) / 60;
      Vec3 p = eng::Lerp(a.a, a.b, (std::sin(7 * s) + 1) / 2);
      p.y += 0.3f * std::sin(13 * s);
      Move(p);
    }
    Up(a.b);
    Frames(2);
  }

  // Makes the step of extra `e`, which must be an S, and runs it.
  template <class S>
  S* RunExtra(Extra e) {
    std::unique_ptr<Step> s = Extras::Make(e);
    S* raw = dynamic_cast<S*>(s.get());
    EXPECT_NE(raw, nullptr);
    Run(std::move(s));
    return raw;
  }
  // Steps frames until the current step has ended, at most `maxFrames`.
  bool StepEnds(int maxFrames = 300) const {
    for (int i = 0; i < maxFrames && L->step; i++) Frame();
    return L->step == nullptr;
  }
  // Runs the lid step with the lid dropped on the box, until the box is shut and the sweep over.
  void CloseLid() {
    LidStep* lid = Run(std::make_unique<LidStep>());
    ASSERT_TRUE(lid->lid);
    Frames(40);
    ASSERT_TRUE(lid->OnDrop(lid->lid.Get(), L->box->Center()));
    ASSERT_TRUE(StepEnds());
    ASSERT_TRUE(L->box->lidR);
    Frames(40);
  }

  // Sound `id` played at or after real second `since`.
  static bool Played(const std::string& id, double since) { return LastPlay(id) >= since; }
  // Loop `id` is sounding now: playing, and not muted.
  static bool LoopOn(const std::string& id) {
    auto& loops = Sfx::I()->loops;
    auto it = loops.find(id);
    return it != loops.end() && it->second && it->second->IsPlaying() && it->second->Volume() > 0;
  }
};
