// The autoplay bot's launch text, its fresh record and its report folder.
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
// The launch text

struct BotLaunchTest : SaveFixture {
  // Bot keeps its settings in static members, which outlive a test, so each test starts from a
  // reset.
  void SetUp() override {
    SaveFixture::SetUp();
    Bot::Reset();
  }
  // The launch extra, the scene and the bot's settings all live outside the fixture, so they are
  // cleared here or they would leak into the next test. The save fixture goes last, the reverse of
  // SetUp.
  void TearDown() override {
    eng::Platform::SetLaunchExtra("autoplay", "");
    Scene::Clear();
    Bot::Reset();
    SaveFixture::TearDown();
  }
  // Launches with the extra `text`, over a record with progress on it.
  void Launch(const std::string& text) {
    // The old progress is written out before the start, so a later Relaunch can tell a replaced
    // record from an untouched one: 3 stars and level 7 still there mean nobody reset it.
    Save::L(1).stars = 3;
    Save::D().unlocked = 7;
    Save::Write();
    eng::Platform::SetLaunchExtra("autoplay", text);
    Bot::TryStartFromEnvironment();
  }
};

TEST_F(BotLaunchTest, TextChoosesRangeModeAndFlags) {
  struct Case {
    std::string text;
    int from, to;
    bool fast, shots, tour, rec, intro;
  };
  // A single number is a range of one level, so "3" gives From = To = 3. The tour is on unless
  // notour turns it off, while the other flags are off until named.
  for (const Case& c : std::vector<Case>{
           {"3", 3, 3, false, false, true, false, false},
           {"2-5:fast:shots:notour", 2, 5, true, true, false, false, false},
           {"1-16:human:shots:rec:intro", 1, 16, false, true, true, true, true},
           {"4:shots:fast", 4, 4, false, true, true, false, false},  // the mode is the second piece only
       }) {
    SCOPED_TRACE(c.text);
    Bot::Reset();
    Bot::Configure(c.text);
    EXPECT_TRUE(Bot::Active);
    EXPECT_EQ(Bot::From, c.from);
    EXPECT_EQ(Bot::To, c.to);
    EXPECT_EQ(Bot::Fast, c.fast);
    EXPECT_EQ(Bot::Shots, c.shots);
    EXPECT_EQ(Bot::Tour, c.tour);
    EXPECT_EQ(Bot::Rec, c.rec);
    EXPECT_EQ(Bot::RecIntro, c.intro);
  }
}

TEST_F(BotLaunchTest, StartsOnAFreshRecordWithItsFirstLevelOpen) {
  DataFolder data;
  // The fresh record is unlocked just as far as the range's first level: "2-5" gives 2, although
  // the old record had reached 7.
  for (auto [text, unlocked] : {std::pair{"3", 3}, {"2-5:fast:shots:notour", 2}, {"1:fast", 1}}) {
    SCOPED_TRACE(text);
    // Without this the [Bot] node of the previous row would still be there and the FindTop check
    // would prove nothing.
    Scene::Clear();
    Bot::Reset();
    Launch(text);
    EXPECT_TRUE(Bot::Active);
    EXPECT_NE(Scene::FindTop("[Bot]"), nullptr);
    EXPECT_EQ(Bot::OutDir, (data.path / "autoplay").string());
    EXPECT_TRUE(std::filesystem::is_directory(Bot::OutDir));
    Relaunch();  // what was written, not what is in memory
    EXPECT_EQ(Save::D().unlocked, unlocked);
    EXPECT_EQ(Save::L(1).stars, 0) << "the old progress is gone";
  }
}

TEST_F(BotLaunchTest, OutDirOverrideWinsAndASecondStartMakesNoSecondBot) {
  DataFolder data;
  std::filesystem::path out = data.path / "elsewhere";
  Bot::OutDirOverride = out.string();
  Launch("5:fast");
  EXPECT_EQ(Bot::OutDir, out.string());
  EXPECT_TRUE(std::filesystem::is_directory(out));

  // A mark made after the first start; a second reset of the record would bring it back to 0.
  Save::L(5).stars = 2;
  Bot::TryStartFromEnvironment();
  int bots = 0;
  for (auto& n : Scene::Root()->Children()) bots += n->name == "[Bot]";
  EXPECT_EQ(bots, 1);
  EXPECT_EQ(Save::L(5).stars, 2) << "the record is not reset twice";
}

TEST_F(BotLaunchTest, MalformedTextLeavesTheBotOffAndTheRecordAlone) {
  DataFolder data;
  // 0 and 17 lie just outside the levels 1 to 16, 5-2 runs backwards, and the twenty nines
  // overflow even a 64-bit integer. In the last row valid flags do not rescue a bad range.
  for (const char* text : {"x-y", "-", ":::", "99999999999999999999", "0", "17", "5-2", "1-2-3", "3-", " 3",
                           ":fast", "2-x:fast:shots"}) {
    SCOPED_TRACE(text);
    logged.clear();
    Launch(text);
    EXPECT_FALSE(Bot::Active);
    EXPECT_EQ(Scene::FindTop("[Bot]"), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("[Bot] intent: ", 0), 0u) << logged[0];
    Relaunch();
    EXPECT_EQ(Save::L(1).stars, 3);
    EXPECT_EQ(Save::D().unlocked, 7);
  }
}

TEST_F(BotLaunchTest, WordsThatMeanNothingAreNamedInOneWarning) {
  struct Case {
    std::string text;
    std::vector<std::string> unknown;
  };
  for (const Case& c : std::vector<Case>{
           {"1-2:fast:shots:notour", {}},
           {"1:human:recintro", {}},
           {"1-2:FAST", {"FAST"}},
           {"1-2:fats:shots:bogus", {"fats", "bogus"}},
           {"1:shots:fast", {"fast"}},  // the mode is the second piece only
           {"1::shots", {""}},
       }) {
    SCOPED_TRACE(c.text);
    logged.clear();
    Bot::Reset();
    Bot::Configure(c.text);
    EXPECT_TRUE(Bot::Active);
    EXPECT_EQ(Bot::UnknownWords(c.text), c.unknown);
    // Two unknown words still make one line, so "fats" and "bogus" are both looked for in
    // logged[0]. With no unknown words the loop below does not run and the empty log is not
    // indexed.
    ASSERT_EQ(logged.size(), c.unknown.empty() ? 0u : 1u);
    for (const std::string& w : c.unknown)
      EXPECT_NE(logged[0].find("'" + w + "'"), std::string::npos) << logged[0];
  }
}

TEST_F(BotLaunchTest, AReportThatCannotBeWrittenFailsTheRun) {
  // Neither success nor failure, so the 1 expected below can only come from the callback.
  int code = -1;
  Bot::Reset();
  // /dev/null is a device, not a folder, so nothing can be created beneath it, whatever rights the
  // test runs with.
  Bot::OutDir = "/dev/null/autoplay";
  Bot::OnFinished = [&](int c) { code = c; };
  logged.clear();
  Bot::Finish();
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(Bot::reportWritten);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().rfind("[Bot] could not write /dev/null/autoplay/report.txt", 0), 0u)
      << logged.back();
}

// A launch without the extra is an ordinary one: it stays silent, where malformed text logs a
// line, and leaves the record as it was.
TEST_F(BotLaunchTest, NoExtraNoBotNoWarning) {
  Launch("");
  EXPECT_FALSE(Bot::Active);
  EXPECT_EQ(Scene::FindTop("[Bot]"), nullptr);
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(Save::D().unlocked, 7);
}

}  // namespace
