#include "engine/AdSdk.h"

#include "engine/Log.h"

namespace eng {

std::string AdPrivacy::Describe() const {
  auto yes = [](bool b) { return b ? "true" : "false"; };
  return std::string("child-directed=") + yes(childDirected) +
         " under-age-of-consent=" + yes(underAgeOfConsent) +
         " max-content-rating=" + AdContentRatingName(maxContentRating) +
         " non-personalized-only=" + yes(nonPersonalizedOnly);
}

bool AdSdk::Initialize() {
  if (!privacy) {
    // An SDK started without them would treat a child as an adult: personalised ads, any rating.
    Log::Error("[AdSdk] initialize refused: privacy settings not given");
    return false;
  }
  Start();
  return true;
}

}  // namespace eng
