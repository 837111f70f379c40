/*
 * Two ad sources that answer the facade Ads through its Displayed and End calls. The stub plays an
 * ad as a small state machine: a show call marks it, and later Ticks report it displayed and then
 * ended. The SDK-backed source is driven by events: Initialize installs the ready handler, which
 * subscribes the remaining handlers, loads the full-screen kinds and carries out banner requests
 * made earlier. From then on each hidden or failed ad triggers the next load. Full-screen kinds
 * travel as small indices, which Unit and Format turn into SDK arguments and Kind turns back.
 */
#include "Core/AdProvider.h"

#include <algorithm>

#include "Core/Ads.h"
#include "Core/Tw.h"

using eng::AdFormat;

// AdIds

bool AdIds::Valid(const std::string& id) {
  // The length test comes first, so an empty id is invalid although all_of accepts an empty range.
  // Uppercase digits fail too.
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// StubAdProvider

void StubAdProvider::Initialize(const eng::AdPrivacy& privacy) {
  Log::Info("[Ads:Stub] init " + privacy.Describe());
}

void StubAdProvider::Show(const std::string& line) {
  if (!line.empty()) Log::Info(line);
  // Ads shows one at a time; one still marked here was ended for us and is forgotten.
  showing = true;
  displayed = false;
  // Tick waits for a later frame than this one: an ad shown in frame 100 is reported displayed by
  // the Tick of 101 and ended by that of 102.
  shownAt = Time::frameCount;
}

void StubAdProvider::ShowInterstitial(const std::string& placement) {
  Show("[Ads:Stub] interstitial @" + placement);
}

// The bot always earns its rewards.
void StubAdProvider::ShowRewarded(const std::string& placement) { Show("[Ads:Stub] rewarded @" + placement); }

void StubAdProvider::ShowAppOpen() { Show(""); }

void StubAdProvider::Tick() {
  if (showing && !Ads::Showing()) showing = false;  // ended for us (the watchdog)
  if (!showing || Time::frameCount <= shownAt) return;
  if (!displayed) {
    displayed = true;
    Ads::Displayed();
    return;
  }
  // Cleared before End, because End runs the game's continuation, which may show another ad and
  // set the mark again.
  showing = false;
  Ads::End(true);
}

// MaxAdProvider

MaxAdProvider::MaxAdProvider(eng::AdSdk& s) : sdk(s) {}

// The handlers capture this, and the SDK outlives the provider, so they must go with it.
MaxAdProvider::~MaxAdProvider() { sdk.events = {}; }

void MaxAdProvider::Initialize(const eng::AdPrivacy& privacy) {
  // Installed before the SDK starts, so that its ready report finds a handler.
  sdk.events.initialized = [this] { OnSdkReady(); };
  sdk.SetPrivacy(privacy);
  sdk.SetEventsOnMainThread(true);
  sdk.Initialize();
}

void MaxAdProvider::OnSdkReady() {
  // A repeated ready report must not load everything again.
  if (sdkReady) return;
  sdkReady = true;
  // Handlers come before the first loads, whose results they receive.
  Subscribe();
  Load(KAppOpen);
  Load(KInterstitial);
  Load(KRewarded);
  if (wantBanner) ShowBanner();
  if (wantMrec) ShowMRec();
}

void MaxAdProvider::Subscribe() {
  auto& ev = sdk.events;
  ev.loaded = [this](AdFormat f, const std::string&) {
    if (int k = Kind(f); k >= 0) retry[size_t(k)] = 2;
  };
  ev.loadFailed = [this](AdFormat f, const std::string&, const eng::AdError& e) {
    if (int k = Kind(f); k >= 0) return Retry(k, e);
    const char* what = f == AdFormat::Banner ? "banner" : "mrec";
    Log::Warning(std::string("[Ads] ") + what + " load failed " + std::to_string(e.code) + " " + e.message);
  };
  ev.displayed = [](AdFormat, const std::string&) { Ads::Displayed(); };
  // The reward and the closing of the video are separate events; the flag carries the first to the
  // hidden handler, which passes it to End.
  ev.rewardReceived = [this](const std::string&) { rewarded = true; };
  ev.hidden = [this](AdFormat f, const std::string&) {
    int k = Kind(f);
    if (k < 0) return;
    Load(k);
    Ads::End(k == KRewarded ? rewarded : true);
  };
  ev.displayFailed = [this](AdFormat f, const std::string&, const eng::AdError&) {
    int k = Kind(f);
    if (k < 0) return;
    Load(k);
    Ads::End(false);
  };
}

// Readiness

bool MaxAdProvider::Ready(int k) { return sdkReady && !Unit(k).empty() && sdk.IsAdReady(Format(k), Unit(k)); }
bool MaxAdProvider::InterstitialReady() { return Ready(KInterstitial); }
bool MaxAdProvider::RewardedReady() { return Ready(KRewarded); }
bool MaxAdProvider::AppOpenReady() { return Ready(KAppOpen); }
bool MaxAdProvider::HasAppOpen() { return !AdIds::AppOpen.empty(); }

// Loading

void MaxAdProvider::Load(int k) {
  if (!sdkReady || Unit(k).empty()) return;
  sdk.LoadAd(Format(k), Unit(k));
}

void MaxAdProvider::Retry(int k, const eng::AdError& e) {
  Log::Warning("[Ads] load failed kind=" + std::to_string(k) + " " + std::to_string(e.code) + " " +
               e.message);
  float d = retry[size_t(k)];
  // Starting at 2, the waits run 2, 4, 8, 16, 32, 64 and then stay at 64, since min(128, 64) is
  // 64. A successful load sets the delay back to 2.
  retry[size_t(k)] = std::min(2 * d, 64.0f);
  // On the tween node, so that a screen switch does not cancel the wait.
  Tw::Co(LoadAfter(alive, this, k, d));
}

// The provider may be destroyed during the wait. The weak pointer expires with it, so self is
// touched only after lock succeeds.
Seq MaxAdProvider::LoadAfter(std::weak_ptr<bool> alive, MaxAdProvider* self, int k, float seconds) {
  co_await WaitReal(seconds);
  if (alive.lock()) self->Load(k);
}

void MaxAdProvider::Request() {
  if (!sdkReady) return;
  if (!InterstitialReady()) Load(KInterstitial);
  if (!RewardedReady()) Load(KRewarded);
  if (HasAppOpen() && !AppOpenReady()) Load(KAppOpen);
}

// Showing

void MaxAdProvider::ShowInterstitial(const std::string& placement) {
  // Ads has already stopped time and audio when it calls this, so even a refusal must go through
  // End to restore them.
  if (!InterstitialReady()) return Ads::End(false);
  sdk.ShowAd(AdFormat::Interstitial, AdIds::Interstitial, placement);
}

void MaxAdProvider::ShowRewarded(const std::string& placement) {
  if (!RewardedReady()) return Ads::End(false);
  rewarded = false;  // only a reward granted during this showing counts
  sdk.ShowAd(AdFormat::Rewarded, AdIds::Rewarded, placement);
}

void MaxAdProvider::ShowAppOpen() {
  if (!AppOpenReady()) return Ads::End(false);
  sdk.ShowAd(AdFormat::AppOpen, AdIds::AppOpen, "");
}

// Banner and medium rectangle

void MaxAdProvider::ShowBanner() {
  // Recorded before the readiness check, so that OnSdkReady can repeat the call; HideBanner
  // withdraws the wish.
  wantBanner = true;
  if (!sdkReady || AdIds::Banner.empty()) return;
  if (!bannerCreated) {
    // Fixed height, so it always fits the strip the layout reserves for it.
    sdk.CreateAdView(AdFormat::Banner, AdIds::Banner, eng::AdViewPosition::TopCenter, false);
    sdk.SetAdViewBackground(AdFormat::Banner, AdIds::Banner, {0, 0, 0, 0});
    bannerCreated = true;
  }
  sdk.ShowAdView(AdFormat::Banner, AdIds::Banner);
}

void MaxAdProvider::HideBanner() {
  wantBanner = false;
  if (bannerCreated) sdk.HideAdView(AdFormat::Banner, AdIds::Banner);
}

void MaxAdProvider::ShowMRec() {
  wantMrec = true;
  if (!sdkReady || AdIds::MRec.empty()) return;
  if (!mrecCreated) {
    sdk.CreateAdView(AdFormat::MRec, AdIds::MRec, eng::AdViewPosition::BottomCenter, false);
    mrecCreated = true;
  }
  // Needed on every show, not just the first, because HideMRec stops the refresh.
  sdk.StartAdViewRefresh(AdFormat::MRec, AdIds::MRec);
  sdk.ShowAdView(AdFormat::MRec, AdIds::MRec);
}

void MaxAdProvider::HideMRec() {
  wantMrec = false;
  if (!mrecCreated) return;
  sdk.HideAdView(AdFormat::MRec, AdIds::MRec);
  sdk.StopAdViewRefresh(AdFormat::MRec, AdIds::MRec);
}

// Kinds

const std::string& MaxAdProvider::Unit(int k) {
  switch (k) {
    case KInterstitial: return AdIds::Interstitial;
    case KRewarded: return AdIds::Rewarded;
    default: return AdIds::AppOpen;
  }
}

AdFormat MaxAdProvider::Format(int k) {
  switch (k) {
    case KInterstitial: return AdFormat::Interstitial;
    case KRewarded: return AdFormat::Rewarded;
    default: return AdFormat::AppOpen;
  }
}

// The result indexes the retry array, so callers must test for a negative value first.
int MaxAdProvider::Kind(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return KInterstitial;
    case AdFormat::Rewarded: return KRewarded;
    case AdFormat::AppOpen: return KAppOpen;
    default: return -1;
  }
}
