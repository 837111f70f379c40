#pragma once
// AdSdk: the ad-mediation SDK as the game sees it. Everything is addressed by ad-unit id (a
// string the mediation service issues per placement kind). Full-screen ads (interstitial,
// rewarded, app-open) are loaded, asked whether they are ready and shown with a placement
// name; banner and medium-rectangle views are created once at a screen position and then
// shown and hidden. The SDK answers through the events below, one listener each.
//
// On a phone this is a bridge to the platform's SDK; on desktop it is DesktopAdSdk, which
// serves test ads. Events arrive on the main thread once SetEventsOnMainThread(true) was
// asked, never inside the call that caused them: a load, a show or a close is reported in a
// later frame.
//
// Before it starts, an SDK is told who the app's players are (AdPrivacy): this game's are young
// children. Initialize is refused until it has been told.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace eng {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };
// "interstitial", "rewarded", "app-open", "banner", "mrec".
inline const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app-open";
    case AdFormat::Banner: return "banner";
    case AdFormat::MRec: return "mrec";
  }
  return "?";
}
inline bool IsFullscreen(AdFormat f) { return f != AdFormat::Banner && f != AdFormat::MRec; }

// The strictest content rating an ad may carry. G: general audiences, the one for children.
enum class AdContentRating { G, PG, T, MA };
inline const char* AdContentRatingName(AdContentRating r) {
  switch (r) {
    case AdContentRating::G: return "G";
    case AdContentRating::PG: return "PG";
    case AdContentRating::T: return "T";
    case AdContentRating::MA: return "MA";
  }
  return "?";
}

// The audience settings an SDK takes before it initialises. The defaults are an SDK's own
// (an adult audience); a children's app sets every one of them (ForChildren).
struct AdPrivacy {
  bool childDirected = false;      // the app is directed at children
  bool underAgeOfConsent = false;  // treat the user as under the age of consent
  AdContentRating maxContentRating = AdContentRating::MA;
  bool nonPersonalizedOnly = false;  // no interest-based ads, no advertising id or location

  static AdPrivacy ForChildren() { return {true, true, AdContentRating::G, true}; }
  // "child-directed=true under-age-of-consent=true max-content-rating=G non-personalized-only=true"
  std::string Describe() const;
  bool operator==(const AdPrivacy&) const = default;
};

enum class AdViewPosition { TopCenter, BottomCenter };

struct AdError {
  int code = 0;
  std::string message;
};

// One listener per event; an empty one drops the event. `unit` is the ad-unit id.
struct AdSdkEvents {
  std::function<void()> initialized;
  std::function<void(AdFormat, const std::string& unit)> loaded;
  std::function<void(AdFormat, const std::string& unit, const AdError&)> loadFailed;
  // Full-screen ads only, from here on.
  std::function<void(AdFormat, const std::string& unit)> displayed;
  std::function<void(AdFormat, const std::string& unit)> hidden;  // closed by the player
  std::function<void(AdFormat, const std::string& unit, const AdError&)> displayFailed;
  std::function<void(const std::string& unit)> rewardReceived;  // rewarded: watched to the end
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // The SDK of the platform the game runs on.
  static std::unique_ptr<AdSdk> CreatePlatform();

  // Subscriptions: assign the listeners.
  AdSdkEvents events;

  // Start-up
  virtual void SetEventsOnMainThread(bool on) = 0;
  // Who the players are; to be given before Initialize.
  void SetPrivacy(const AdPrivacy& p) { privacy = p; }
  const std::optional<AdPrivacy>& Privacy() const { return privacy; }
  // Starts the SDK, reported by events.initialized. Without privacy settings it is refused and
  // logged ("[AdSdk] initialize refused: ..."), and nothing will ever load; returns whether it
  // started.
  bool Initialize();
  // A tablet-sized device (the taller banner). May throw when the platform cannot tell.
  virtual bool IsTablet() = 0;

  // Full-screen ads. A load is reported by loaded or loadFailed; a shown ad by displayed and
  // then hidden, or by displayFailed. Showing consumes the loaded ad.
  virtual void LoadAd(AdFormat f, const std::string& unit) = 0;
  virtual bool IsAdReady(AdFormat f, const std::string& unit) = 0;
  virtual void ShowAd(AdFormat f, const std::string& unit, const std::string& placement) = 0;

  // Views: banner and medium rectangle. A view loads when created and reports loadFailed
  // when it cannot; it is drawn only while shown.
  virtual void CreateAdView(AdFormat f, const std::string& unit, AdViewPosition pos, bool adaptive) = 0;
  virtual void SetAdViewBackground(AdFormat f, const std::string& unit, Color c) = 0;
  virtual void ShowAdView(AdFormat f, const std::string& unit) = 0;
  virtual void HideAdView(AdFormat f, const std::string& unit) = 0;
  // A shown view with refresh on loads a new creative every so often.
  virtual void StartAdViewRefresh(AdFormat f, const std::string& unit) = 0;
  virtual void StopAdViewRefresh(AdFormat f, const std::string& unit) = 0;

 protected:
  // Initialize, once the privacy settings are known (Privacy() has a value).
  virtual void Start() = 0;

 private:
  std::optional<AdPrivacy> privacy;
};

}  // namespace eng
