// Advertising: pacing and the owed interstitial, rewarded results, the frozen game and what
// comes back after an ad, the watchdog, app-open on resume, the banner strip, the stub and the
// ad-unit configuration, driven by a scripted SDK.
#include "AdsFixture.h"

// Pacing

TEST_F(AdsTest, FirstInterstitialShowsAtOnceAndAnyFullscreenAdRestartsTheGap) {
  StartLoaded();
  int done = 0;
  Ads::Interstitial("level_1", [&] { done++; });
  EXPECT_EQ(sdk->Count("show interstitial @level_1"), 1) << "lastFull starts at -999";
  EXPECT_TRUE(Ads::Showing());
  EXPECT_EQ(done, 0) << "done waits for the ad";
  sdk->Displayed(F::Interstitial);
  sdk->Hidden(F::Interstitial);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(sdk->Loads(F::Interstitial), 2) << "the next one loads once this one closed";

  // Moves past the 15 s gap left by level_1, so when level_2 is refused later the rewarded video
  // alone can be the cause.
  Run(16);
  WatchRewarded();
  sdk->Loaded(F::Interstitial);
  // Counted after the close of level_1 and the rewarded video have made their own requests, so a
  // later change could come only from the level_2 call.
  int loads = sdk->Loads(F::Interstitial);

  Run(10);
  Ads::Interstitial("level_2", [&] { done++; });
  EXPECT_EQ(done, 2) << "done at once";
  EXPECT_EQ(sdk->Count("show interstitial @level_2"), 0) << "10 s after the rewarded video";
  EXPECT_FALSE(Ads::owed) << "a paced-out interstitial is not owed";
  EXPECT_EQ(sdk->Loads(F::Interstitial), loads) << "and nothing is requested";

  // 10 s plus 5.1 s makes 15.1 s since the rewarded video, just over the gap. The margin keeps
  // frame rounding from deciding the result.
  Run(5.1f);
  Ads::Interstitial("level_3", [&] { done++; });
  EXPECT_EQ(sdk->Count("show interstitial @level_3"), 1) << "15 s after";
  // No Displayed report came first: the close alone is enough to end the ad and run the
  // continuation.
  sdk->Hidden(F::Interstitial);
  EXPECT_EQ(done, 3);
}

TEST_F(AdsTest, MissedInterstitialIsOwedAndShownLaterOnceLoadedAndPaced) {
  StartLoaded();
  Ads::Interstitial("level_1", {});
  sdk->Hidden(F::Interstitial);  // the next one is loading now
  // With the gap over, the interstitial that has not loaded is the one thing holding level_2 back.
  // That is the case that leaves a debt, while a refusal for pacing does not.
  Run(16);

  int done = 0;
  Ads::Interstitial("level_2", [&] { done++; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(Ads::owed);
  // The three loads are the one at initialisation, the one after level_1 closed and the one made
  // by this miss.
  EXPECT_EQ(sdk->Loads(F::Interstitial), 3) << "what is missing is requested";

  Ads::InterstitialIfOwed("minigame_2", [&] { done++; });
  EXPECT_EQ(done, 2) << "still not loaded: done at once";
  EXPECT_TRUE(Ads::owed);

  Run(1);
  // The rewarded video restarts the gap while the debt is open, and the interstitial is then
  // reported loaded. This swaps the reason for refusal from loading to pacing.
  WatchRewarded();
  sdk->Loaded(F::Interstitial);
  Run(7);
  Ads::InterstitialIfOwed("minigame_3", [&] { done++; });
  EXPECT_EQ(done, 3);
  EXPECT_EQ(sdk->Count("show interstitial @minigame_3"), 0) << "7 s after the rewarded video";
  EXPECT_TRUE(Ads::owed) << "the debt stands";

  // 7 s plus 8.1 s is 15.1 s after the rewarded video, so the debt can now be paid. It is cleared
  // when the ad goes up, before the ad closes.
  Run(8.1f);
  Ads::InterstitialIfOwed("minigame_4", [&] { done++; });
  EXPECT_EQ(sdk->Count("show interstitial @minigame_4"), 1);
  EXPECT_FALSE(Ads::owed);
  EXPECT_EQ(done, 3);
  sdk->Hidden(F::Interstitial);
  EXPECT_EQ(done, 4);

  // Loaded and 16 s past the last ad, so the missing debt is the one reason left for minigame_5 to
  // show nothing.
  sdk->Loaded(F::Interstitial);
  Run(16);
  Ads::InterstitialIfOwed("minigame_5", [&] { done++; });
  EXPECT_EQ(done, 5);
  EXPECT_EQ(sdk->Count("show interstitial @minigame_5"), 0) << "nothing owed any more";
}

// Rewarded

TEST_F(AdsTest, RewardedResultIsTrueOnlyWhenTheRewardCameBeforeTheClose) {
  StartLoaded();
  std::vector<bool> results;
  // Each answer is appended, so the comparisons below also catch a continuation that runs twice or
  // not at all.
  auto result = [&](bool ok) { results.push_back(ok); };

  Ads::Rewarded("skip_level", result);
  EXPECT_EQ(sdk->Count("show rewarded @skip_level"), 1);
  sdk->Displayed(F::Rewarded);
  sdk->Hidden(F::Rewarded);  // closed early
  ASSERT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(sdk->Loads(F::Rewarded), 2) << "the next video loads";

  sdk->Loaded(F::Rewarded);
  Ads::Rewarded("unlock_level", result);
  sdk->Displayed(F::Rewarded);
  sdk->Reward();
  sdk->Hidden(F::Rewarded);
  ASSERT_EQ(results, (std::vector<bool>{false, true}));

  // A reward from an earlier showing does not count for the next one.
  sdk->Loaded(F::Rewarded);
  Ads::Rewarded("album_bonus", result);
  // Closed with no Reward in this showing. The previous one did earn its reward, so a flag carried
  // over would turn this answer into true.
  sdk->Hidden(F::Rewarded);
  ASSERT_EQ(results, (std::vector<bool>{false, true, false}));

  sdk->Loaded(F::Rewarded);
  Ads::Rewarded("album_bonus", result);
  // A failure to display ends the ad as a close does: the continuation gets false and the game is
  // released.
  sdk->DisplayFailed(F::Rewarded);
  EXPECT_EQ(results.back(), false);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Toast::cur.Get(), nullptr) << "no toast for a video that was there";
}

TEST_F(AdsTest, RewardedThatCannotShowAnswersFalseAtOnce) {
  StartLoaded();
  std::vector<bool> results;
  auto result = [&](bool ok) { results.push_back(ok); };

  // Another full-screen ad is on screen: false, no toast, nothing asked of the SDK.
  Ads::Interstitial("level_1", {});
  // Taken while the interstitial is up, to prove that a refusal for this reason does not ask for a
  // video as well.
  int loads = sdk->Loads(F::Rewarded);
  Ads::Rewarded("skip_level", result);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(Toast::cur.Get(), nullptr);
  EXPECT_EQ(sdk->Loads(F::Rewarded), loads);
  sdk->Hidden(F::Interstitial);

  // Not loaded: false, the toast, and a load for next time.
  Ads::Rewarded("skip_level", result);  // uses the loaded one
  sdk->Hidden(F::Rewarded);
  // Takes the video out of the scripted SDK's ready set, which puts the next call on the
  // not-loaded path.
  sdk->ready.erase(F::Rewarded);
  // Counted again because closing the video has already requested the next one; the refusal below
  // must add exactly one more.
  loads = sdk->Loads(F::Rewarded);
  Ads::Rewarded("skip_level", result);
  // The three answers are false for different reasons: another ad on screen, a video closed
  // without its reward, and no video loaded.
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
  ASSERT_NE(Toast::cur.Get(), nullptr);
  auto* text = Toast::cur->GetInChildren<eng::TextRenderer>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Video not ready. Try again!");
  EXPECT_EQ(sdk->Loads(F::Rewarded), loads + 1);
  EXPECT_FALSE(Ads::Showing());
}

// The frozen game

TEST_F(AdsTest, TimeScaleAndAudioPauseAreRestoredExactly) {
  // Scale 0 and paused audio are states the game may already be in when an ad starts. Resetting to
  // 1 and unpaused would pass the first row but wrongly resume the game in the others.
  struct Case {
    float scale;
    bool paused;
  } cases[] = {{1, false}, {0.5f, true}, {0, false}, {3, true}};
  StartLoaded();
  for (auto& c : cases) {
    Time::timeScale = c.scale;
    eng::Audio::SetPaused(c.paused);
    sdk->Loaded(F::Rewarded);
    bool got = false;
    Ads::Rewarded("skip_level", [&](bool) {
      got = true;
      EXPECT_EQ(Time::timeScale, c.scale) << "restored before the continuation runs";
    });
    ASSERT_TRUE(Ads::Showing());
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(eng::Audio::IsPaused());
    // Run measures its second on Time::realtime, so it ends even with the time scale at 0. One
    // second also stays below the 5 s watchdog limit.
    Run(1);
    EXPECT_EQ(Time::dt, 0) << "game time stands still";
    sdk->Hidden(F::Rewarded);
    EXPECT_TRUE(got);
    EXPECT_EQ(Time::timeScale, c.scale);
    EXPECT_EQ(eng::Audio::IsPaused(), c.paused);
  }
}

// The exception must not escape through the SDK's close report, and the freeze has to be undone
// even though the continuation failed.
TEST_F(AdsTest, ThrowingContinuationIsLoggedAndTheGameStillComesBack) {
  StartLoaded();
  Ads::Interstitial("level_1", [] { throw std::runtime_error("boom"); });
  sdk->Hidden(F::Interstitial);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(Logged("[Ads] ad callback failed: boom"), 1);

  Ads::End(true);  // an End without a Begin does nothing
  EXPECT_EQ(Time::timeScale, 1);
}

// Watchdog

TEST_F(AdsTest, WatchdogReleasesAnAdThatNeverReports) {
  StartLoaded();
  std::vector<bool> results;
  Ads::Rewarded("skip_level", [&](bool ok) { results.push_back(ok); });
  // Both kinds are added up, so the check holds whichever of them the release requests.
  int loads = sdk->Loads(F::Rewarded) + sdk->Loads(F::Interstitial);

  // 4.9 s stays just under the 5 s allowed to an ad that has not been reported on screen; the 0.2
  // s further on brings it to 5.1 s.
  Run(4.9f);
  EXPECT_TRUE(Ads::Showing());
  EXPECT_TRUE(results.empty());
  Run(0.2f);
  EXPECT_FALSE(Ads::Showing()) << "5 s before it was displayed";
  EXPECT_EQ(results, std::vector<bool>{false}) << "a released rewarded video grants nothing";
  EXPECT_EQ(Logged("[Ads] watchdog: ad never finished, continuing"), 1);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_GT(sdk->Loads(F::Rewarded) + sdk->Loads(F::Interstitial), loads) << "Request after a release";

  // By now the ad has ended and its continuation has run. A late reward must neither change the
  // false answer to true nor call the continuation again.
  sdk->Reward();
  sdk->Hidden(F::Rewarded);  // the late report changes nothing
  EXPECT_EQ(results.size(), 1u);
}

// The cap keeps a few long frames from using up the wait. Uncapped, frames of 0.3 s would pass the
// 5 s limit at the 17th; capped, each counts 0.1 s and 49 of them make 4.9 s.
TEST_F(AdsTest, WatchdogCountsAtMostATenthOfASecondPerFrame) {
  StartLoaded();
  Ads::Interstitial("level_1", {});
  for (int i = 0; i < 49; i++) Frame(0.3f);  // 14.7 s of frames, 4.9 s counted
  EXPECT_TRUE(Ads::Showing());
  // Two more frames bring the count to 5.1 s, over the limit.
  Frame(0.3f), Frame(0.3f);
  EXPECT_FALSE(Ads::Showing());
}

TEST_F(AdsTest, DisplayedAdGetsTenMinutes) {
  // Reported on screen by the SDK, or by the app going to the background mid-ad.
  for (bool byPause : {false, true}) {
    Ads::Reset();
    // The captured log outlives Ads::Reset, so it is emptied for the watchdog line to be counted
    // once per pass.
    logged.clear();
    StartLoaded();
    Ads::Interstitial("level_1", {});
    // Still inside the 5 s limit, so the ad is there to receive the report that extends it.
    Run(3);
    if (byPause)
      Ads::OnAppPause();
    else
      sdk->Displayed(F::Interstitial);
    // The 3 s before the report are not part of the ten minutes: 3 + 599 = 602 s after the call
    // the ad is still up. Frames of 0.1 s are the longest the watchdog counts in full, which keeps
    // the number of frames low.
    Run(599, 0.1f);
    EXPECT_TRUE(Ads::Showing()) << byPause;
    Run(2, 0.1f);
    EXPECT_FALSE(Ads::Showing()) << byPause;
    EXPECT_EQ(Logged("[Ads] watchdog: ad never finished, continuing"), 1);
  }
}

// App-open on return to the foreground

TEST_F(AdsTest, ResumeShowsAppOpenOnlyWhenAllowed) {
  // App-open ads need an id. It is set before StartLoaded because loading begins on
  // initialisation, and TearDown puts the former value back.
  AdIds::AppOpen = "0123456789abcdef";
  struct Case {
    const char* name;
    std::function<void(AdsTest&)> before;
    bool shows;
  } cases[] = {
      {"on another screen, long after launch", [](AdsTest&) {}, true},
      {"on the loading screen", [](AdsTest&) { Game::Go<LoadingScreen>(false); }, false},
      {"during an ad", [](AdsTest&) { Ads::Interstitial("level_1", {}); }, false},
      {"20 s after an ad",
       [](AdsTest& t) {
         // 20 s is beyond the 15 s between interstitials, yet the resume shows nothing: a return
         // to the game keeps a longer distance from the last ad.
         t.WatchRewarded();
         Run(20);
       },
       false},
      {"after the store link", [](AdsTest&) { Ads::SkipNextResume(); }, false},  // last: see below
  };
  for (auto& c : cases) {
    Scene::Clear();
    Ads::Reset();
    Node* boot = Node::Create("Bootstrap");
    boot->Add<eng::Camera>();
    boot->Add<Game>();
    Ads::Reset();  // whatever the shell set up, the scripted SDK from here on
    // Start makes a new ScriptedAdSdk on each pass, so the calls counted below belong to this row
    // alone.
    StartLoaded();
    // The ad is loaded in every row, so a refusal comes from the row's own condition and not from
    // a missing ad.
    sdk->Loaded(F::AppOpen);
    Game::Go<MenuScreen>(false);
    while (Game::Busy()) Frame();
    // Runs once the menu is open, since the loading screen would itself block the ad. The wait
    // after it covers the row that changes screen.
    c.before(*this);
    while (Game::Busy()) Frame();

    Ads::OnAppResume();
    EXPECT_EQ(sdk->Count("show app-open @"), c.shows ? 1 : 0) << c.name;
  }

  // The store link spares one return only.
  Ads::OnAppResume();
  EXPECT_EQ(sdk->Count("show app-open @"), 1);
  EXPECT_TRUE(Ads::Showing());
  sdk->Hidden(F::AppOpen);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(sdk->Loads(F::AppOpen), 2) << "the next app-open ad loads";
}

TEST_F(AdsTest, AppOpenAlwaysCallsDone) {
  AdIds::AppOpen = "0123456789abcdef";
  StartLoaded();
  // True while an app-open id is set and its ad has not loaded; the Loaded report below turns it
  // false.
  EXPECT_TRUE(Ads::WaitingForAppOpen());
  int done = 0;
  Ads::AppOpen([&] { done++; });
  EXPECT_EQ(done, 1) << "not loaded: skipped, nothing requested";
  EXPECT_EQ(sdk->Loads(F::AppOpen), 1);

  sdk->Loaded(F::AppOpen);
  EXPECT_FALSE(Ads::WaitingForAppOpen());
  Ads::AppOpen([&] { done++; });
  EXPECT_EQ(done, 1);
  sdk->Hidden(F::AppOpen);
  EXPECT_EQ(done, 2);
}

// Start-up, banner, medium rectangle and configuration

TEST_F(AdsTest, TabletWidensTheBannerStrip) {
  // The third row makes the tablet query throw. The device then counts as a phone and keeps 56,
  // although it is set up as a tablet.
  struct Case {
    bool tablet, throws;
    float dp;
  } cases[] = {{false, false, 56}, {true, false, 96}, {true, true, 56}};
  for (auto& c : cases) {
    Ads::Reset();
    // Init widens this shared value for a tablet, so it goes back to 56 and is refitted before the
    // phone strip is measured.
    Fit::BannerDp = 56;
    Fit::Setup();
    float phoneStrip = Fit::BannerH();
    auto s = std::make_unique<ScriptedAdSdk>();
    s->tablet = c.tablet;
    s->tabletThrows = c.throws;
    // Ads::Init takes ownership of the SDK, so a plain pointer is kept for reading its calls
    // afterwards.
    ScriptedAdSdk* raw = s.get();
    Ads::Init(false, std::move(s));
    EXPECT_EQ(Fit::BannerDp, c.dp);
    // On the tablet row the strip grows by 96 / 56, about 1.71 times.
    EXPECT_NEAR(Fit::BannerH(), phoneStrip * c.dp / 56, 1e-4) << "refitted";
    EXPECT_EQ(raw->Count("init"), 1) << "a failed query does not stop the start-up";
  }
}

TEST_F(AdsTest, BannerAskedBeforeTheSdkIsReadyShowsWhenItIs) {
  Start();
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{"main-thread", "init"}));
  Ads::ShowMRec();
  EXPECT_TRUE(Ads::mrecOn);
  EXPECT_FALSE(sdk->Called("create"));

  // Nothing here calls ShowBanner, so the banner that now appears was asked for by the start-up
  // itself and held until the SDK was ready.
  sdk->Initialized();
  EXPECT_EQ(sdk->Count("create banner top fixed"), 1);
  // Zero alpha leaves the strip transparent around the banner.
  EXPECT_EQ(sdk->background, (eng::Color{0, 0, 0, 0}));
  EXPECT_EQ(sdk->Count("show-view banner"), 1);
  EXPECT_FALSE(sdk->Called("create mrec")) << "no MRec id: the request is only recorded";
  EXPECT_EQ(sdk->Loads(F::Interstitial), 1);
  EXPECT_EQ(sdk->Loads(F::Rewarded), 1);

  // No app-open id: nothing app-open is ever loaded.
  EXPECT_FALSE(Ads::Provider->HasAppOpen());
  EXPECT_FALSE(Ads::WaitingForAppOpen());
  Ads::Provider->Request();
  Ads::OnAppResume();
  EXPECT_EQ(sdk->Loads(F::AppOpen), 0);
  EXPECT_EQ(Ads::LoadingTime(), 1.6f);
  Ads::HideMRec();
  EXPECT_FALSE(Ads::mrecOn);
  // No view was ever created, so hiding changes the recorded request and sends nothing to the SDK.
  EXPECT_FALSE(sdk->Called("hide-view"));
}

TEST_F(AdsTest, MediumRectangleWhenConfigured) {
  AdIds::MRec = "00112233aabbccdd";
  StartLoaded();
  EXPECT_TRUE(Ads::HasMRec());
  // The loading screen lasts longer with a medium rectangle to show: 3.5 s against 1.6 s without
  // one.
  EXPECT_EQ(Ads::LoadingTime(), 3.5f);
  EXPECT_NEAR(Ads::MRecH(), 250 * Fit::DpWorld, 1e-6);
  Ads::ShowMRec();
  Ads::ShowMRec();
  EXPECT_EQ(sdk->Count("create mrec bottom fixed"), 1) << "created once";
  // Repeated shows reuse the one view but switch its refresh on again, whereas a repeated hide
  // sends nothing.
  EXPECT_EQ(sdk->Count("refresh-on mrec"), 2);
  EXPECT_EQ(sdk->Count("show-view mrec"), 2);
  Ads::HideMRec();
  Ads::HideMRec();
  EXPECT_EQ(sdk->Count("hide-view mrec"), 1) << "only when it was on";
  EXPECT_EQ(sdk->Count("refresh-off mrec"), 1);
}

TEST_F(AdsTest, StubReportsInLaterFramesAndAlwaysSucceeds) {
  Start(true);
  EXPECT_EQ(Ads::LoadingTime(), 1.6f);
  EXPECT_FALSE(Ads::WaitingForAppOpen());
  int done = 0;
  bool reward = false;
  Ads::Interstitial("level_3", [&] { done++; });
  EXPECT_EQ(done, 0) << "nothing ends inside the call";
  EXPECT_TRUE(Ads::Showing());
  EXPECT_EQ(Time::timeScale, 0);
  // The stub takes two frames per ad: the first reports it on screen, the second ends it. Callers
  // therefore meet the same delayed continuation as with a real SDK.
  Frame();
  EXPECT_TRUE(Ads::displayed);
  EXPECT_EQ(done, 0);
  Frame();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Time::timeScale, 1);

  // Follows the interstitial with no wait, as the gap between ads does not apply to rewarded
  // videos.
  Ads::Rewarded("skip_level", [&](bool ok) { reward = ok; });
  Frame();
  Frame();
  EXPECT_TRUE(reward);
  EXPECT_FALSE(Ads::Showing());
  EXPECT_EQ(Logged("[Ads:Stub] interstitial @level_3"), 1);
  EXPECT_EQ(Logged("[Ads:Stub] rewarded @skip_level"), 1);
  EXPECT_TRUE(sdk->calls.empty()) << "the stub never touches the SDK";
}

TEST_F(AdsTest, WithoutAnAdServiceEverythingContinuesAtOnce) {
  Ads::Init(false, nullptr);
  int done = 0;
  std::vector<bool> results;
  Ads::Interstitial("level_1", [&] { done++; });
  Ads::InterstitialIfOwed("minigame_1", [&] { done++; });
  Ads::AppOpen([&] { done++; });
  Ads::Rewarded("skip_level", [&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(done, 3);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(Ads::Showing());
  // These three have no result to compare; the test is that they return normally when no SDK was
  // given.
  Ads::ShowBanner();
  Ads::OnAppResume();
  Ads::Tick();
}

TEST_F(AdsTest, AdUnitIdsComeFromTheBuildAndAnEmptyOneSwitchesItsKindOff) {
  for (auto* id : {&AdIds::Banner, &AdIds::Interstitial, &AdIds::Rewarded})
    EXPECT_TRUE(AdIds::Valid(*id)) << *id;
  EXPECT_TRUE(AdIds::AppOpen.empty());
  EXPECT_TRUE(AdIds::MRec.empty());
  // The first id differs from the one used in the app-open tests by letter case alone, the second
  // by its missing last character.
  EXPECT_FALSE(AdIds::Valid("0123456789ABCDEF"));
  EXPECT_FALSE(AdIds::Valid("0123456789abcde"));

  // With the interstitial off nothing loads it and nothing shows.
  std::string inter = std::exchange(AdIds::Interstitial, "");
  StartLoaded();
  EXPECT_EQ(sdk->Loads(F::Interstitial), 0);
  int done = 0;
  // StartLoaded has reported an interstitial as loaded, so this also proves that a kind switched
  // off stays off whatever the SDK has ready.
  Ads::Interstitial("level_1", [&] { done++; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(sdk->Called("show interstitial"));
  // TearDown restores the app-open and medium rectangle ids but not this one. The checks above are
  // EXPECTs, which carry on after a failure, so this line is still reached; an ASSERT would return
  // early and leave the id empty for later tests.
  AdIds::Interstitial = inter;
}
