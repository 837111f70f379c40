#pragma once
// Ad providers: the sources of ads behind the scheduling facade Ads. A provider reports back
// only through Ads::Displayed and Ads::End, and every Show of a full-screen ad ends in exactly
// one Ads::End (End(false) at once when it cannot show).
//
// - MaxAdProvider serves real ads through the mediation SDK (eng::AdSdk). It keeps one
//   interstitial, one rewarded video and, when configured, one app-open ad loaded at all
//   times and retries failed loads after 2, 4, 8 ... 64 real seconds.
// - StubAdProvider, used while the autoplay bot plays, has every interstitial and rewarded
//   video ready and completes it with success, reported in later frames as an SDK does.
// - AdIds holds the ad-unit ids and the pacing constants.
//
// A provider is started with the audience's privacy settings; it has no way to start without.

#include <array>
#include <memory>
#include <string>

#include "AdUnits.h"
#include "Core/Engine.h"
#include "engine/AdSdk.h"

// Ad-unit configuration. An id is 16 lowercase hexadecimal characters issued by the mediation
// service for its placement kind; an empty id switches that kind off everywhere.
//
// The ids are compiled in from the build setting LUNCHBOX_AD_UNITS (cmake/AdUnits.cmake): a
// file with the ids per platform, or, without one, the built-in test ids. A build on test ids
// says so once at start-up, and a release build or an install refuses them unless told to
// keep test ads. By default app-open ads and the medium rectangle are off; all their logic
// stays in place for a non-empty id.
struct AdIds {
  static inline std::string Banner = LUNCHBOX_AD_UNIT_BANNER;
  static inline std::string Interstitial = LUNCHBOX_AD_UNIT_INTERSTITIAL;
  static inline std::string Rewarded = LUNCHBOX_AD_UNIT_REWARDED;
  static inline std::string AppOpen = LUNCHBOX_AD_UNIT_APP_OPEN;
  static inline std::string MRec = LUNCHBOX_AD_UNIT_MREC;
  // The build serves the built-in test ids (one or more of the above).
  static constexpr bool TestIds = LUNCHBOX_AD_UNITS_TEST;

  // Pacing, real seconds after the end of any full-screen ad.
  static constexpr float FullscreenGap = 15;  // before an interstitial
  static constexpr float AppOpenGap = 30;     // before an app-open ad

  // 16 lowercase hexadecimal characters.
  static bool Valid(const std::string& id);
};

// The interface of an ad source, operations in this order.
class IAdProvider {
 public:
  virtual ~IAdProvider() = default;
  virtual void Initialize(const eng::AdPrivacy& privacy) = 0;
  virtual bool InterstitialReady() = 0;
  virtual bool RewardedReady() = 0;
  virtual bool AppOpenReady() = 0;
  virtual bool HasAppOpen() = 0;  // app-open ads are configured
  virtual void Request() = 0;     // load whatever is not loaded
  virtual void ShowInterstitial(const std::string& placement) = 0;
  virtual void ShowRewarded(const std::string& placement) = 0;
  virtual void ShowAppOpen() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowMRec() = 0;
  virtual void HideMRec() = 0;
  // Once per frame, first thing: a provider that reports in later frames does it here.
  virtual void Tick() {}
};

// Everything ready, everything succeeds ("[Ads:Stub]" log lines). A shown ad is reported
// displayed in the next frame and over in the one after, never inside the call, as an SDK
// reports; the same frames whatever the game's time scale.
class StubAdProvider : public IAdProvider {
 public:
  void Initialize(const eng::AdPrivacy& privacy) override;
  bool InterstitialReady() override { return true; }
  bool RewardedReady() override { return true; }
  bool AppOpenReady() override { return false; }
  bool HasAppOpen() override { return false; }
  void Request() override {}
  void ShowInterstitial(const std::string& placement) override;
  void ShowRewarded(const std::string& placement) override;
  void ShowAppOpen() override;
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowMRec() override {}
  void HideMRec() override {}
  void Tick() override;

  // The ad on screen: shown in frame `shownAt`, reported displayed yet.
  bool showing = false, displayed = false;
  int shownAt = 0;

 private:
  void Show(const std::string& line);
};

// Real ads through the mediation SDK. The SDK is not owned and must outlive the provider.
class MaxAdProvider : public IAdProvider {
 public:
  explicit MaxAdProvider(eng::AdSdk& sdk);
  ~MaxAdProvider() override;
  MaxAdProvider(const MaxAdProvider&) = delete;
  MaxAdProvider& operator=(const MaxAdProvider&) = delete;

  // IAdProvider
  void Initialize(const eng::AdPrivacy& privacy) override;
  bool InterstitialReady() override;
  bool RewardedReady() override;
  bool AppOpenReady() override;
  bool HasAppOpen() override;
  void Request() override;
  void ShowInterstitial(const std::string& placement) override;
  void ShowRewarded(const std::string& placement) override;
  void ShowAppOpen() override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowMRec() override;
  void HideMRec() override;

  // State
  bool sdkReady = false;
  bool bannerCreated = false, mrecCreated = false;
  bool wantBanner = false, wantMrec = false;  // asked for, carried out once the SDK is ready
  bool rewarded = false;                      // the current rewarded video granted its reward
  std::array<float, 3> retry{2, 2, 2};        // next retry delay, real seconds, per kind

  // Ad kinds by index: 0 interstitial, 1 rewarded, 2 app-open.
  static constexpr int KInterstitial = 0, KRewarded = 1, KAppOpen = 2;

 private:
  void OnSdkReady();
  void Subscribe();
  bool Ready(int k);
  void Load(int k);
  void Retry(int k, const eng::AdError& e);
  static Seq LoadAfter(std::weak_ptr<bool> alive, MaxAdProvider* self, int k, float seconds);
  static const std::string& Unit(int k);
  static eng::AdFormat Format(int k);
  static int Kind(eng::AdFormat f);  // -1 for banner and medium rectangle

  eng::AdSdk& sdk;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // retry waits check it
};
