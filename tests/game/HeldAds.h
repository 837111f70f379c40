#pragma once
// An ad source for tests that holds every rewarded video open until the test ends it with
// Ads::End, and notes where each was shown. Nothing else ever loads, as with NoAdProvider.

#include <string>
#include <vector>

#include "Core/NoAdProvider.h"

struct HeldAds : NoAdProvider {
  bool rewardedReady = true;
  std::vector<std::string> shown;  // the placements of the videos shown, in order

  bool RewardedReady() override { return rewardedReady; }
  void ShowRewarded(const std::string& placement) override { shown.push_back(placement); }
};
