#pragma once
// Ads: the one door between the game and the ad provider. Screens ask it for an interstitial
// at a placement, a rewarded video with a result, an app-open ad, the banner or the medium
// rectangle, and it decides whether an ad may show now:
//
// - Pacing: an interstitial needs FullscreenGap (15 s), an app-open ad AppOpenGap (30 s) of
//   real time since the last full-screen ad of any kind ended. Rewarded videos are not paced.
// - An interstitial that was due but not loaded is owed; InterstitialIfOwed shows it later.
// - While a full-screen ad is on screen (`showing`) the game's time scale is 0 and all audio
//   is paused; both are put back exactly as they were when it ends.
// - A watchdog releases the game when the provider never reports back: 5 s before the ad is
//   displayed, 600 s after (real time, at most 0.1 s counted per frame, so time spent in the
//   background does not count).
// - Returning to the foreground may show an app-open ad.
//
// Every continuation (done, result) is called exactly once, at once when no ad shows. Without
// a provider nothing ever shows. Everything runs on the main thread.
//
// The shell's part: Init once at start-up (after the bot has started), Tick first thing every
// frame, nothing else of the frame while Showing(), OnAppPause/OnAppResume on the app's
// lifecycle, SkipNextResume before sending the player to the store page.

#include <functional>
#include <memory>
#include <string>

#include "Core/AdProvider.h"
#include "Core/Engine.h"
#include "engine/AdSdk.h"

class Ads {
 public:
  // Start-up. Chooses the provider, only when none exists yet: the stub while the autoplay bot
  // plays (`botActive`), else mediation over the platform's SDK (or the one given). Widens the
  // banner strip on tablets, starts the provider with the settings for an audience of young
  // children (AdPrivacy::ForChildren) and requests the banner. A build on the built-in test
  // ad-unit ids says so in the log, once.
  static void Init(bool botActive = false);
  static void Init(bool botActive, std::unique_ptr<eng::AdSdk> sdk);
  // Every frame, before anything else: the provider's reports due this frame, the watchdog.
  static void Tick();
  static bool Showing() { return showing; }

  // Full-screen ads for the game
  static void Interstitial(const std::string& placement, std::function<void()> done);
  static void InterstitialIfOwed(const std::string& placement, std::function<void()> done);
  static void Rewarded(const std::string& placement, std::function<void(bool)> result);
  static void AppOpen(std::function<void()> done);

  // The loading screen
  static bool WaitingForAppOpen();  // app-open ads configured, none loaded yet
  static float LoadingTime();       // its minimum duration, seconds
  static bool HasMRec();
  static float MRecH();  // world units
  static void ShowMRec();
  static void HideMRec();

  // Banner: requested by Init, then kept until the app ends, in the strip Fit reserves.
  static void ShowBanner();

  // App lifecycle
  static void SkipNextResume() { skipResume = true; }
  static void OnAppPause();
  static void OnAppResume();

  // For providers
  static void Displayed();   // the full-screen ad is on screen
  static void End(bool ok);  // it is over; ok: it completed (rewarded: reward earned)

  // The screen that shows the launch app-open ad itself: no app-open on resume there.
  static constexpr const char* LoadingScreenName = "LoadingScreen";

  // State
  // Declared first, so that at exit the SDK is destroyed after the provider that uses it.
  static inline std::unique_ptr<eng::AdSdk> Sdk;  // the SDK Init chose
  static inline std::unique_ptr<IAdProvider> Provider;
  static inline std::function<void(bool)> pending;  // called once when the current ad ends
  static inline bool showing = false;               // from Begin to End
  static inline bool displayed = false;             // the current ad was reported on screen
  static inline bool owed = false;                  // an interstitial was due but not ready
  static inline bool mrecOn = false;
  static inline float watch = 0;          // watchdog clock, seconds
  static inline double lastFull = -999;   // realtime at which the last full-screen ad ended
  static inline float savedScale = 1;     // time scale before the ad
  static inline bool savedAudio = false;  // global audio pause before the ad
  static inline bool skipResume = false;

  // Forgets the provider, the SDK and all state (tests). An ad in progress gives the game its
  // time scale and audio back first; its continuation is dropped.
  static void Reset();

 private:
  static void Begin(std::function<void(bool)> done);
};
