// Whole runs of the autoplay bot, from the launch extra to the report.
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
// A whole run, from the launch extra to the report

// The game as it launches, on the baked resources and offscreen GL, on an emulated 540 x 960
// phone (so the camera draws into a texture and screenshots are JPEG).
struct BotRunTest : SaveFixture {
  static constexpr int Rate = 48000;
  std::filesystem::path out;
  int exitCode = -1;

  void SetUp() override {
    SaveFixture::SetUp();
    if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
    out = OwnFolder("out");
    std::filesystem::remove_all(out);
    UseRoot(LUNCHBOX_TEST_RES);
    eng::Audio::OpenLoopback(Rate, 1);
    Random::Seed(12345);
    Fit::OverrideRes = {540, 960};

    Game::OpenFirstScreen = nullptr;  // the shell's own first screen
  }

  void TearDown() override {
    Scene::Clear();
    eng::Platform::SetLaunchExtra("autoplay", "");
    Game::OpenFirstScreen = nullptr;
    std::filesystem::remove_all(out);
    SaveFixture::TearDown();
  }

  // Launches with `text` as the autoplay extra and runs frames until the bot finishes or
  // `limit` seconds of real time have passed.
  void Launch(const std::string& text, double limit) {
    eng::Platform::SetLaunchExtra("autoplay", text);
    Bot::OutDirOverride = out.string();
    Bot::OnFinished = [this](int code) { exitCode = code; };
    Node* boot = Node::Create("Bootstrap");
    boot->Add<eng::Camera>()->background = {0.99f, 0.93f, 0.83f, 1};
    boot->Add<Game>();
    ASSERT_NE(Scene::FindTop("[Bot]"), nullptr) << "the shell starts the bot";
    while (exitCode < 0 && Time::realtime < limit) {
      eng::Input::BeginFrame();
      Scene::Step(1.0f / 60);
      eng::Audio::Render(Rate / 60);
    }
  }
};

TEST_F(BotRunTest, PlaysTwoLevelsAndTheirMiniGamesWithTheTour) {
  Launch("1-2:fast:shots", 600);
  ASSERT_EQ(exitCode, 0) << Bot::report;
  EXPECT_EQ(Line(Bot::report, "DONE"), "DONE pass=4 fail=0") << Bot::report;
  EXPECT_EQ(Bot::report.find("FAIL "), std::string::npos) << Bot::report;
  for (const char* head :
       {"start levels 1-2 mode=fast screen=540x960", "menu shown", "tour menu/settings/album OK", "L1 PASS",
        "MG1 BUBBLES! PASS", "L2 PASS", "MG2 CATCH! PASS"})
    EXPECT_NE(Line(Bot::report, head), "") << head << "\n" << Bot::report;
  // Every action counts: 25 pieces, the lid, two stickers and the tick. A drag begun while a
  // tray still slides in would grab nothing and be done again.
  EXPECT_NE(Line(Bot::report, "L1 PASS").find(" actions=29 "), std::string::npos) << Bot::report;

  // The report on disk, and every screenshot as a full-size picture.
  std::ifstream in(out / "report.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), Bot::report);
  std::vector<std::string> shots{"00_menu", "01_settings", "02_album", "03_map", "L01_pause"};
  for (const char* lv : {"01", "02"})
    for (const char* s : {"L%s_a_start", "L%s_b_mid", "L%s_c_stickers", "L%s_d_result", "M%s_0_popup",
                          "M%s_a_play", "M%s_b_reward"}) {
      char name[32];
      std::snprintf(name, sizeof name, s, lv);
      shots.push_back(name);
    }
  for (const std::string& s : shots) {
    int w = 0, h = 0, n = 0;
    EXPECT_TRUE(stbi_info((out / (s + ".jpg")).c_str(), &w, &h, &n)) << s;
    EXPECT_EQ(w, 540) << s;
    EXPECT_EQ(h, 960) << s;
  }
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(out)) files += e.path().extension() == ".jpg";
  EXPECT_EQ(files, int(shots.size())) << "no other pictures";

  Relaunch();
  EXPECT_EQ(Save::D().unlocked, 3);
  EXPECT_FALSE(Pointer::BotControl);
}

TEST_F(BotRunTest, RecordsTheIntroTheMenuAndTheResultFrameByFrame) {
  Launch("1:fast:shots:notour:rec:intro", 600);
  ASSERT_EQ(exitCode, 0) << Bot::report;
  EXPECT_EQ(Line(Bot::report, "DONE"), "DONE pass=2 fail=0") << Bot::report;
  EXPECT_EQ(Line(Bot::report, "tour"), "") << "no tour";
  EXPECT_FLOAT_EQ(Time::captureFramerate, 0);

  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(out))
      n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
  };
  auto has = [&](const std::string& name) { return std::filesystem::exists(out / (name + ".jpg")); };
  // The intro runs until the loading screen shows (at once in fast mode), at most 150 frames.
  int intro = count("I_");
  EXPECT_GE(intro, 1);
  EXPECT_LE(intro, 150);
  EXPECT_TRUE(has("I_000"));
  EXPECT_EQ(count("N_"), 70);
  EXPECT_TRUE(has("N_000") && has("N_069"));
  EXPECT_EQ(count("R01_"), 200);
  EXPECT_TRUE(has("R01_000") && has("R01_199"));
  for (const char* s : {"00_menu", "03_map", "L01_d_result", "M01_b_reward"}) EXPECT_TRUE(has(s)) << s;
  for (const char* s : {"01_settings", "02_album", "L01_pause"}) EXPECT_FALSE(has(s)) << s;
}

}  // namespace
