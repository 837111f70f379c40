// The autoplay bot on a level screen: the pointer it drives for every kind of action, pressing
// buttons by id, screenshots, judging a level and reporting it, and a level played to its end.
#include "Bot/Bot.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "FullDevice.h"
#include "GL.h"
#include "Level/Steps.h"
#include "UI/Btn.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "game/BotTestKit.h"
#include "game/LevelFixture.h"
#include "game/SaveFixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The bot on a level screen

struct BotTest : LevelFixture {
  Bot* bot = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    Bot::Reset();
    Bot::Shots = false;
    Bot::OutDir = dir.string();
    // Not Active: the component runs only the sequences a test starts on it.
    bot = Node::Create("[Bot]")->Add<Bot>();
  }
  void TearDown() override {
    Bot::Reset();
    LevelFixture::TearDown();
  }

  // Runs `s` on the bot, stepping frames of `dt` real seconds until it ends or `limit` real
  // seconds have passed. Returns the real seconds it took.
  double Run(Seq s, double limit, float dt = 1.0f / 60) {
    bool done = false;
    bot->StartSeq(Then(std::move(s), &done));
    double start = Time::realtime;
    while (!done && Time::realtime - start < limit) {
      eng::Input::BeginFrame();
      Scene::Step(dt);
      eng::Audio::Render(Rate / 60);
    }
    EXPECT_TRUE(done) << "still running after " << limit << " s";
    return Time::realtime - start;
  }
};

// Records the pointer as the game reads it, once per frame.
struct Trace : Component {
  struct Sample {
    Vec3 pos;
    bool down;
    float dt;
  };
  std::vector<Sample> samples;
  void Update() override { samples.push_back({Pointer::Pos(), Pointer::Down(), Time::dt}); }

  std::vector<Sample> Pressed() const {
    std::vector<Sample> out;
    for (const Sample& s : samples)
      if (s.down) out.push_back(s);
    return out;
  }
  float PressedTime() const {
    float t = 0;
    for (const Sample& s : Pressed()) t += s.dt;
    return t;
  }
  // Where the pointer was when it went up.
  Vec3 ReleasedAt() const {
    for (size_t i = 1; i < samples.size(); i++)
      if (samples[i - 1].down && !samples[i].down) return samples[i].pos;
    return {1e9f, 1e9f, 0};
  }
};

float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

TEST_F(BotTest, EveryKindOfActionDrivesThePointer) {
  const Vec3 a{-2, 1, 0}, b{2, -1, 0};
  constexpr float F = 1.0f / 60, Tol = 2.5f * F;
  struct Case {
    const char* name;
    BotAct act;
    bool fast;
    float pressed;  // game seconds the pointer stays down
  };
  for (const Case& c : std::vector<Case>{
           {"tap (its own time unused)", BotAct{Food::K::Tap, a, {}, 1.0f}, false, 0.08f},
           {"hold", BotAct::Hold(a, 0.5f), false, 0.5f},
           {"drag", BotAct::Drag(a, b, 0.5f), false, 2 * F + 0.5f + 6 * F},
           {"fast drag", BotAct::Drag(a, b, 0.5f), true, 2.5f * (2 * F + 6 * F) + 0.3f},
           {"swipe", BotAct::Swipe(a, b, 1.0f), false, 1.0f},
           {"drag and hold", BotAct::DragHold(a, b, 0.6f), false, 2 * F + 0.45f + 0.6f},
       }) {
    SCOPED_TRACE(c.name);
    Bot::Fast = c.fast;
    Frame();  // the bot sets the time scale for the mode
    Trace* trace = Node::Create("trace")->Add<Trace>();
    Run(bot->Do(c.act), 10);
    Frame();
    EXPECT_TRUE(Pointer::BotControl);

    std::vector<Trace::Sample> down = trace->Pressed();
    ASSERT_FALSE(down.empty());
    EXPECT_NEAR(trace->PressedTime(), c.pressed, c.fast ? 2.5f * Tol : Tol);
    EXPECT_LT(Dist(trace->samples.front().pos, a), 1e-4f) << "the pointer comes to a before it presses";
    EXPECT_FALSE(trace->samples.front().down);
    EXPECT_LT(Dist(down.front().pos, a), 0.05f);
    bool moves = c.act.kind != Food::K::Tap && c.act.kind != Food::K::Hold;
    EXPECT_LT(Dist(trace->ReleasedAt(), moves ? b : a), 1e-4f);

    switch (c.act.kind) {
      case Food::K::Hold:
        for (auto& s : down) EXPECT_LT(Dist(s.pos, a), 1e-4f);
        break;
      case Food::K::Drag: {
        // Eased along the straight line, never back, resting at b before letting go.
        float last = 0;
        for (auto& s : down) {
          float along = (s.pos - a).XY().Length() / (b - a).XY().Length();
          EXPECT_GE(along, last - 1e-4f);
          EXPECT_LT(std::abs((s.pos.y - a.y) / (b.y - a.y) - along), 1e-3f);
          last = along;
        }
        for (size_t i = down.size() - 6; i < down.size(); i++) EXPECT_LT(Dist(down[i].pos, b), 1e-4f);
        break;
      }
      case Food::K::Swipe: {
        // Back and forth between a and b, at most 0.3 off the line.
        float lo = 1, hi = 0;
        for (auto& s : down) {
          float d = (s.pos.x - a.x) / (b.x - a.x);
          EXPECT_GE(d, -1e-4f);
          EXPECT_LE(d, 1 + 1e-4f);
          EXPECT_LE(std::abs(s.pos.y - eng::Lerp(a.y, b.y, d)), 0.3f + 1e-4f);
          lo = std::min(lo, d), hi = std::max(hi, d);
        }
        EXPECT_LT(lo, 0.05f);
        EXPECT_GT(hi, 0.95f);
        break;
      }
      case Food::K::DragHold: {
        // After the move it rubs around b.
        int around = 0;
        for (auto& s : down) {
          bool near = std::abs(s.pos.x - b.x) <= 0.45f + 1e-4f && std::abs(s.pos.y - b.y) <= 0.2f + 1e-4f;
          around += near;
        }
        EXPECT_GE(around, int(0.6f / F) - 2);
        break;
      }
      default: break;
    }
    trace->node->Destroy();
  }
}

TEST_F(BotTest, PressTapsTheButtonByIdOrFailsAfterItsTimeout) {
  int clicks = 0;
  Btn::Make(
      "b_tick", Node::Create("buttons"), {2, -3, 0}, 1.5f, [&] { clicks++; }, 100, "", 6, "ok");
  Frame();

  double took = Run(bot->Press("ok"), 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Bot::fails, 0);
  // A tap of seven frames, then 0.45 s of real time.
  EXPECT_NEAR(took, 7.0 / 60 + 0.45, 0.04);

  took = Run(bot->Press("nope", 8), 20, 0.1f);
  EXPECT_NEAR(took, 8, 0.25);
  EXPECT_EQ(Bot::fails, 1);
  EXPECT_EQ(Line(Bot::report, "FAIL "), "FAIL button not found: nope");
  EXPECT_EQ(clicks, 1);

  // Fast mode shortens the wait after the tap.
  Bot::Fast = true;
  took = Run(bot->Press("ok"), 5);
  EXPECT_EQ(clicks, 2);
  EXPECT_NEAR(took, 4.0 / 60 + 0.15, 0.04);
}

TEST_F(BotTest, LevelThatNeverFinishesTimesOutNamingItsStep) {
  for (auto [fast, limit] : {std::pair{true, 240.0}, {false, 420.0}}) {
    SCOPED_TRACE(fast ? "fast" : "human");
    Bot::report.clear();
    Bot::fails = 0;
    Bot::Fast = fast;
    Open(1);
    Probe();  // never ends and never has anything for the bot to do
    double took = Run(bot->PlayLevel(1), limit + 30, 0.25f);
    EXPECT_NEAR(took, limit, 2.0);
    EXPECT_EQ(Bot::fails, 1);
    EXPECT_EQ(Bot::passes, 0);
    EXPECT_EQ(Line(Bot::report, "FAIL "), "FAIL L1 timeout after 0 actions, step=ProbeStep");
  }
}

// A step whose first two actions send the app to the background, where the shell pauses the
// level; the app comes back 2 s later.
struct BackgroundingStep : ProbeStep {
  double backAt = -1;  // real time the app comes back, or -1
  BotAct Bot() override { return worldTaps.size() < 3 ? BotAct::Tap({0, -6, 0}) : BotAct::Wait(); }
  void OnTapWorld(Vec3 p) override {
    ProbeStep::OnTapWorld(p);
    if (worldTaps.size() > 2) return;
    Scene::NotifyAppPause(true);
    L->AutoPause();
    backAt = Time::realtime + 2;
  }
};

// Brings the app back when the step says, noting whether the level was still paused then.
struct Foreground : Component {
  BackgroundingStep* step = nullptr;
  LevelScreen* level = nullptr;
  std::vector<bool> pausedWhenBack;
  void Update() override {
    if (step->backAt < 0 || Time::realtime < step->backAt) return;
    step->backAt = -1;
    pausedWhenBack.push_back(level->paused);
    Scene::NotifyAppPause(false);
  }
};

TEST_F(BotTest, ALevelPausedByTheAppIsResumedOnceTheAppIsBack) {
  Open(1);
  BackgroundingStep* step = Start(std::make_unique<BackgroundingStep>());
  auto* fg = Node::Create("fg")->Add<Foreground>();
  fg->step = step;
  fg->level = L;
  double took = Run(bot->PlayLevel(1), 450, 0.25f);
  EXPECT_EQ(step->worldTaps.size(), 3u) << "play went on after each pause";
  EXPECT_EQ(fg->pausedWhenBack, (std::vector<bool>{true, true}))
      << "nothing is pressed while the app is away";
  EXPECT_FALSE(L->paused);
  int resumed = 0;
  for (size_t at = 0; (at = Bot::report.find("L1 paused by the app; resuming", at)) != std::string::npos;
       at++)
    resumed++;
  EXPECT_EQ(resumed, 2) << Bot::report;
  // A level that never ends still ends the run in a timeout, paused or not.
  EXPECT_NEAR(took, 420, 2.0);
  EXPECT_EQ(Line(Bot::report, "FAIL "), "FAIL L1 timeout after 3 actions, step=BackgroundingStep");
}

TEST_F(BotTest, FinishedLevelPassesOnlyFullClosedAndStickered) {
  struct Case {
    const char* name;
    bool emptySlot, lid, sticker;
    const char* line;
  };
  for (const Case& c : std::vector<Case>{
           {"all there", false, true, true, "L1 PASS"},
           {"an empty slot", true, true, true, "L1 FAIL"},
           {"no lid", false, false, true, "L1 FAIL"},
           {"no sticker", false, true, false, "L1 FAIL"},
       }) {
    SCOPED_TRACE(c.name);
    Bot::Reset();
    Bot::Shots = false;
    Bot::Fast = true;
    Save::Reset();
    Open(1);
    Probe();
    for (size_t g = 0; g < L->box->groups.size(); g++) Fill(L->box->groups[g]->food, c.emptySlot && g == 0);
    if (c.lid) L->box->lid = Node::Create("lid", L->world);
    if (c.sticker) Save::L(1).stickers.push_back({"st_01"});
    L->misses = 4;
    Save::L(1).stars = 2;
    L->finished = true;

    Run(bot->PlayLevel(1), 60, 0.1f);
    std::string line = Line(Bot::report, "L1 ");
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    EXPECT_TRUE(Has(line, "actions=0 misses=4 stars=2")) << line;
    EXPECT_TRUE(Has(line, std::string("empty=") + (c.emptySlot ? "1" : "0"))) << line;
    EXPECT_TRUE(Has(line, std::string("lid=") + (c.lid ? "true" : "false"))) << line;
    EXPECT_TRUE(Has(line, std::string("stickers=") + (c.sticker ? "1" : "0"))) << line;
    EXPECT_EQ(Bot::passes, c.line[3] == 'P' ? 1 : 0);
    // With no result buttons and no mini-game here, the run goes on and says so.
    EXPECT_TRUE(Has(Bot::report, "FAIL button not found: next"));
    EXPECT_TRUE(Has(Bot::report, "FAIL MG1 did not open"));
  }
}

TEST_F(BotTest, PlaysLevelOneToAFullClosedBox) {
  Bot::Fast = true;
  Bot::Tour = false;
  Bot::From = Bot::To = 1;
  Open(1, false);
  Run(bot->PlayLevel(1), 200);
  std::string line = Line(Bot::report, "L1 ");
  EXPECT_EQ(line.rfind("L1 PASS", 0), 0u) << Bot::report;
  EXPECT_TRUE(Has(line, "misses=0 stars=3 empty=0 lid=true stickers=2")) << line;
  EXPECT_EQ(Line(Bot::report, "FAIL L1"), "") << Bot::report;
}

TEST_F(BotTest, ShotCapturesTheDrawnScreenAsPngUnlessShotsAreOff) {
  if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
  eng::Screen::SetSize(64, 64);  // the offscreen surface
  eng::Camera::Main()->background = {1, 0, 0, 1};
  for (bool shots : {true, false}) {
    SCOPED_TRACE(shots ? "shots" : "no shots");
    Bot::Shots = shots;
    std::string name = shots ? "00_on" : "01_off";
    bool done = false;
    bot->StartSeq(Then(bot->Shot(name), &done));
    for (int i = 0; i < 5 && !done; i++) eng::App::Frame();
    EXPECT_TRUE(done);
    std::filesystem::path file = dir / (name + ".png");
    ASSERT_EQ(std::filesystem::exists(file), shots);
    if (!shots) continue;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(px[0], 255) << "the frame as drawn: the camera's background";
    EXPECT_EQ(px[1], 0);
    stbi_image_free(px);
  }
}

TEST_F(BotTest, FinishWritesTheReportAndTellsTheExitCode) {
  for (auto [failed, code] : {std::pair{false, 0}, {true, 1}}) {
    SCOPED_TRACE(failed ? "a check failed" : "all passed");
    Bot::Reset();
    Bot::OutDir = dir.string();
    Bot::passes = 3;
    if (failed) Bot::Fail("MG2 did not open");
    Pointer::BotControl = true;
    Bot::Fast = true;
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale, 2.5f);
    int got = -1;
    Bot::OnFinished = [&](int c) { got = c; };
    Bot::Finish();
    EXPECT_EQ(got, code);
    EXPECT_FALSE(Pointer::BotControl);
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale, 1) << "the run is over: the game's own time again";

    std::ifstream in(dir / "report.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), Bot::report);
    EXPECT_EQ(Line(text.str(), "DONE"), failed ? "DONE pass=3 fail=1" : "DONE pass=3 fail=0");
  }
  // A folder that cannot be written to is no reason to stop.
  Bot::OutDir = (dir / "missing" / "deeper").string();
  int got = -1;
  Bot::OnFinished = [&](int c) { got = c; };
  Bot::Finish();
  EXPECT_EQ(got, 1);
}

// Levels can all pass on a build that lost files or a disk that keeps nothing; the run fails.
TEST_F(BotTest, MissingFilesAndUnwrittenSavesFailTheRun) {
  const std::string page = "/res/QM/Art/page1.png (unreadable: end of stream (the file is cut short))";
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string fail;  // the FAIL line's start, or "" for none
  };
  const Case cases[] = {
      {"nothing wrong", [] {}, ""},
      {"an unreadable page", [&] { eng::Resources::NoteMissing(page, false); },
       "FAIL missing resources: 1 (" + page + ")"},
      {"a save that did not reach the disk",
       [this] {
         std::filesystem::create_symlink(FullDevice(folder / "dev"), folder / "prefs.json.tmp");
         Save::Write();
         std::filesystem::remove(folder / "prefs.json.tmp");
       },
       "FAIL saves not written: 1 (last: [Prefs] cannot write "},
  };
  const bool fullDisk = !FullDevice(folder / "dev").empty();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!fullDisk && c.fail.find("saves") != std::string::npos) continue;  // no full device here
    Bot::Reset();
    Bot::OutDir = dir.string();
    Bot::passes = 2;
    eng::Resources::SetRoot(eng::Resources::Root());  // a fresh count of missing files
    Save::Load();                                     // and of failed writes
    c.damage();
    int code = -1;
    Bot::OnFinished = [&](int got) { code = got; };
    Bot::Finish();
    EXPECT_EQ(code, c.fail.empty() ? 0 : 1);
    EXPECT_EQ(Line(Bot::report, "FAIL ").substr(0, c.fail.size()), c.fail) << Bot::report;
    EXPECT_EQ(Line(Bot::report, "DONE"), c.fail.empty() ? "DONE pass=2 fail=0" : "DONE pass=2 fail=1");
  }
}

}  // namespace
