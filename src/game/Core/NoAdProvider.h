#pragma once
// NoAdProvider: the ad source of a platform without an ad SDK (a web page). Nothing ever
// loads: no banner, no full-screen ad; a rewarded button finds no video, as when none fills.

#include "Core/AdProvider.h"
#include "Core/Ads.h"

class NoAdProvider : public IAdProvider {
 public:
  void Initialize(const eng::AdPrivacy&) override {}
  bool InterstitialReady() override { return false; }
  bool RewardedReady() override { return false; }
  bool AppOpenReady() override { return false; }
  bool HasAppOpen() override { return false; }
  void Request() override {}
  void ShowInterstitial(const std::string&) override { Ads::End(false); }
  void ShowRewarded(const std::string&) override { Ads::End(false); }
  void ShowAppOpen() override { Ads::End(false); }
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowMRec() override {}
  void HideMRec() override {}
};
