#include "Core/Ads.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/Toast.h"
#include "engine/Audio.h"

namespace {

constexpr float WatchBefore = 5;   // real seconds until the ad must be reported on screen
constexpr float WatchAfter = 600;  // and until it must end once it is
constexpr float WatchStep = 0.1f;  // at most this much of one frame counts
constexpr float TabletBannerDp = 96;

// Calling an empty std::function throws, and callers may pass none.
void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

// Start-up

void Ads::Init(bool botActive) {
  // Checked here as well as in the overload, so that a repeated call does not create a second
  // platform SDK.
  if (Provider) return;
  Init(botActive, eng::AdSdk::CreatePlatform());
}

void Ads::Init(bool botActive, std::unique_ptr<eng::AdSdk> sdk) {
  if (Provider) return;
  if (AdIds::TestIds) Log::Warning("[Ads] built-in test ad-unit ids: this build shows test ads only");
  Sdk = std::move(sdk);
  if (botActive)
    Provider = std::make_unique<StubAdProvider>();
  else if (Sdk)
    Provider = std::make_unique<MaxAdProvider>(*Sdk);

  // The tablet banner is taller; the strip reserved at the top follows it.
  try {
    if (Sdk && Sdk->IsTablet()) {
      Fit::BannerDp = TabletBannerDp;
      Fit::Setup();
    }
  } catch (...) {
  }

  // Without an SDK there is no ad service: every request completes at once, with nothing shown.
  if (!Provider) return;
  // The players are young children: every provider is told so before it starts.
  Provider->Initialize(eng::AdPrivacy::ForChildren());
  ShowBanner();
}

void Ads::Tick() {
  if (Provider) Provider->Tick();
  if (!showing) return;
  watch += std::min(Time::unscaledDt, WatchStep);
  if (watch <= (displayed ? WatchAfter : WatchBefore)) return;
  Log::Warning("[Ads] watchdog: ad never finished, continuing");
  if (Provider) Provider->Request();
  End(false);
}

// Full-screen ads

void Ads::Interstitial(const std::string& placement, std::function<void()> done) {
  if (!Provider || showing) return Call(done);
  // With the last ad ended at 100 s, a request at 110 s goes straight on and one at 115 s may
  // show.
  if (Time::realtime - lastFull < AdIds::FullscreenGap) return Call(done);  // too soon: not owed
  if (Provider->InterstitialReady()) {
    owed = false;
    // Begin must come before Show: a provider may call End inside Show, and End does nothing
    // unless showing is already set.
    Begin([done = std::move(done)](bool) { Call(done); });
    Provider->ShowInterstitial(placement);
    return;
  }
  owed = true;
  Provider->Request();
  Call(done);
}

void Ads::InterstitialIfOwed(const std::string& placement, std::function<void()> done) {
  // An owed ad takes the normal path, so pacing still applies; if it is too soon the debt stays
  // for a later call.
  if (!owed) return Call(done);
  Interstitial(placement, std::move(done));
}

void Ads::Rewarded(const std::string& placement, std::function<void(bool)> result) {
  // Without a provider, or during another ad, the result is false with no toast and no new load.
  if (Provider && !showing) {
    if (Provider->RewardedReady()) {
      Begin(std::move(result));
      Provider->ShowRewarded(placement);
      return;
    }
    Provider->Request();
    Toast::Show("Video not ready. Try again!");
  }
  if (result) result(false);
}

void Ads::AppOpen(std::function<void()> done) {
  // An app-open ad that cannot show is simply skipped; unlike an interstitial it is never owed.
  if (!Provider || showing || !Provider->AppOpenReady() || Time::realtime - lastFull < AdIds::AppOpenGap)
    return Call(done);
  Begin([done = std::move(done)](bool) { Call(done); });
  Provider->ShowAppOpen();
}

// The loading screen

bool Ads::WaitingForAppOpen() { return Provider && Provider->HasAppOpen() && !Provider->AppOpenReady(); }

float Ads::LoadingTime() {
  if (!Provider || dynamic_cast<StubAdProvider*>(Provider.get())) return 1.6f;
  return HasMRec() || Provider->HasAppOpen() ? 3.5f : 1.6f;
}

bool Ads::HasMRec() { return !AdIds::MRec.empty(); }

float Ads::MRecH() { return 250 * Fit::DpWorld; }

void Ads::ShowMRec() {
  mrecOn = true;
  if (Provider) Provider->ShowMRec();
}

void Ads::HideMRec() {
  if (!mrecOn) return;
  mrecOn = false;
  if (Provider) Provider->HideMRec();
}

void Ads::ShowBanner() {
  if (Provider) Provider->ShowBanner();
}

// App lifecycle

void Ads::OnAppPause() {
  // The ad has taken the foreground: it is on screen.
  if (showing) Displayed();
}

void Ads::OnAppResume() {
  // The flag covers one resume only and is cleared as it is used.
  if (skipResume) {
    skipResume = false;
    return;
  }
  Game* g = Game::I();
  // While an ad is showing, this resume may be the return from that ad, so no other is started.
  if (showing || !g || !g->current) return;
  if (Game::Demangle(typeid(*g->current).name()) == LoadingScreenName) return;
  AppOpen(nullptr);
}

// For providers

void Ads::Displayed() {
  // Switches the watchdog to its long limit and restarts its clock, so the 600 s run from here.
  displayed = true;
  watch = 0;
}

void Ads::Begin(std::function<void(bool)> done) {
  pending = std::move(done);
  showing = true;
  displayed = false;
  watch = 0;
  // Must not run while an ad is showing: it would save the frozen values, and End would then
  // restore a stopped, silent game.
  savedScale = Time::timeScale;
  savedAudio = eng::Audio::IsPaused();
  Time::timeScale = 0;
  eng::Audio::SetPaused(true);
}

void Ads::End(bool ok) {
  // An ad may be reported over twice, for instance by the watchdog and then the provider; with no
  // ad showing the extra report is dropped.
  if (!showing) return;
  showing = false;
  Time::timeScale = savedScale;
  eng::Audio::SetPaused(savedAudio);
  lastFull = Time::realtime;
  // Time, audio and pending are all settled before the continuation runs, so it may begin another
  // ad, whose Begin stores a new pending.
  auto done = std::exchange(pending, nullptr);
  if (!done) return;
  // An exception is logged here and does not travel up into the provider or Tick that called End.
  try {
    done(ok);
  } catch (const std::exception& e) {
    Log::Error(std::string("[Ads] ad callback failed: ") + e.what());
  } catch (...) {
    Log::Error("[Ads] ad callback failed");
  }
}

void Ads::Reset() {
  if (showing) {
    Time::timeScale = savedScale;
    eng::Audio::SetPaused(savedAudio);
  }
  // The provider goes first, because the MaxAdProvider destructor still writes to the SDK.
  Provider.reset();
  Sdk.reset();
  pending = nullptr;
  showing = displayed = owed = mrecOn = skipResume = savedAudio = false;
  watch = 0;
  // Far enough back that pacing lets the first ad through: at realtime 0 the gap is already 999 s.
  lastFull = -999;
  savedScale = 1;
}
