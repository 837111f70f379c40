#include "FreshRun.h"

#include "Bot/Bot.h"
#include "Core/AdProvider.h"
#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Stats.h"
#include "Level/Data.h"
#include "UI/Btn.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace {

// The game, top floor first: the bot and the shell before the services they drive.
void FreshGame() {
  Bot::Reset();
  Game::PlayingLevel = 1;
  Game::AdsEnabled = false;  // the tests' launch: no ad SDK unless a test installs one
  Game::AsyncLoads = false;
  Game::ForceIOS.reset();
  Game::OpenFirstScreen = nullptr;

  Ads::Reset();  // gives back the time scale and the sound an ad on screen took
  AdIds::Banner = LUNCHBOX_AD_UNIT_BANNER;
  AdIds::Interstitial = LUNCHBOX_AD_UNIT_INTERSTITIAL;
  AdIds::Rewarded = LUNCHBOX_AD_UNIT_REWARDED;
  AdIds::AppOpen = LUNCHBOX_AD_UNIT_APP_OPEN;
  AdIds::MRec = LUNCHBOX_AD_UNIT_MREC;

  Btn::Reset();
  Pointer::Reset();
  Haptic::Reset();
  Fit::Reset();
  Stats::enabled = false;
  Stats::Reset();
  Save::Unload();
  Art::ClearCache();
  Boxes::Reset();
}

void FreshEngine() {
  eng::Audio::SetPaused(false);
  eng::Audio::Close();

  eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
  eng::Resources::SetScreenWidth(0);
  eng::Resources::SetAsync(false);
  eng::Resources::SetUploadInParts(true);
  eng::Resources::SetWorkers(true);
  eng::Resources::onDecodeInFrame = nullptr;

  eng::Prefs::Close();
  eng::Platform::Reset();
  eng::Screen::Reset();
  eng::Input::Reset();
  eng::Time::Reset();
  eng::Log::SetSink({});
  eng::Log::echo = false;
  eng::Random::Seed(TestSeed);
}

}  // namespace

void FreshRun() {
  // Destroying the scene first lets screens, popups, buttons and the singleton components
  // (Game, Tw, Sfx, Fx) leave through their own OnDestroy while the services still stand.
  eng::Scene::Clear();
  FreshGame();
  FreshEngine();
}
