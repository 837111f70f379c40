#pragma once
// DesktopAdSdk: the ad SDK on desktop, serving test ads the way a mediation SDK does in its
// test mode, so the game's whole ad flow can be played and seen without a network.
//
// - Initialising and every load take a short delay of real time, then report; a format can be
//   told to fail its loads (failLoads, or LUNCHBOX_ADS_FAIL="interstitial,rewarded,...").
//   Starting logs one line with the privacy settings it was given ("[AdSdk] init test mode ...").
// - A shown full-screen ad is an overlay above everything the game draws (sorting order
//   OverlayOrder and up, under the top-level node "[AdSdk]"): "Test ad", the format and
//   placement, a countdown of adSeconds real seconds and a close button at least CloseDp across.
//   It reads the pointer and the back key itself (first touch, else the mouse), so it works
//   while the game ignores all input. A rewarded ad grants its reward only when the countdown
//   has run out before the close. The back key closes an ad once it may close: an interstitial
//   or app-open ad at any time, a rewarded video once it has granted its reward.
// - The banner is a "Test banner" strip at the top of the safe area, the medium rectangle a
//   "Test MRec" card at the bottom; both are drawn just below the overlay.
// - Events are queued and delivered from the "[AdSdk]" node's Update in a later frame, on the
//   main thread, never inside the call that caused them.
//
// Load delays come from a generator of its own, so test ads never disturb the game's seeded
// random numbers.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/AdSdk.h"
#include "engine/Object.h"

namespace eng {

class Node;
class TextRenderer;
class Font;

class DesktopAdSdk : public AdSdk {
 public:
  static constexpr int OverlayOrder = 6000;  // above the game's fader (5000)
  static constexpr int ViewOrder = 5900;     // banner and medium rectangle
  static constexpr int NoFill = 204;         // error code of a load told to fail
  static constexpr float CloseDp = 56;       // the close button's smallest diameter, in dp

  DesktopAdSdk();
  ~DesktopAdSdk() override;

  // Test-mode behaviour (real seconds)
  float initDelay = 0.3f;
  float loadDelayMin = 0.5f, loadDelayMax = 1.5f;
  float adSeconds = 5;              // countdown of a full-screen ad
  float refreshSeconds = 30;        // medium rectangle with refresh on
  std::array<bool, 5> failLoads{};  // by AdFormat
  void SetFailLoads(AdFormat f, bool fail) { failLoads[size_t(f)] = fail; }

  // AdSdk
  void SetEventsOnMainThread(bool on) override { mainThread = on; }
  bool IsTablet() override;
  void LoadAd(AdFormat f, const std::string& unit) override;
  bool IsAdReady(AdFormat f, const std::string& unit) override;
  void ShowAd(AdFormat f, const std::string& unit, const std::string& placement) override;
  void CreateAdView(AdFormat f, const std::string& unit, AdViewPosition pos, bool adaptive) override;
  void SetAdViewBackground(AdFormat f, const std::string& unit, Color c) override;
  void ShowAdView(AdFormat f, const std::string& unit) override;
  void HideAdView(AdFormat f, const std::string& unit) override;
  void StartAdViewRefresh(AdFormat f, const std::string& unit) override;
  void StopAdViewRefresh(AdFormat f, const std::string& unit) override;

  // State, for tests and tools
  bool Initialized() const { return initialized; }
  bool EventsOnMainThread() const { return mainThread; }
  bool Showing() const { return shown.active; }
  float Remaining() const { return shown.remaining; }  // countdown of the shown ad
  Node* Overlay() const { return shown.node.Get(); }
  Vec3 CloseButtonPos() const;  // world position of the shown ad's close button
  float CloseButtonDiameter() const { return shown.closeDiameter; }  // drawn, world units
  bool MayClose() const;                                             // the back key closes it now
  static float PxPerDp();  // of the screen the game shows on (emulated or real)
  // The view's node while it is drawn, or null.
  Node* ViewNode(AdFormat f, const std::string& unit) const;

 protected:
  void Start() override;

 private:
  class Host;  // the component that runs Frame
  friend class Host;

  // The camera and screen a drawing was laid out for; a change lays it out again.
  struct Geo {
    Vec3 cam;
    float halfH = 0;
    int w = 0, h = 0;
    Rect safe;
    bool operator==(const Geo&) const = default;
  };
  static Geo CurrentGeo();

  // One full-screen ad unit.
  struct Slot {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    bool loading = false, loaded = false;
    double readyAt = 0;  // realtime at which the running load reports
  };
  // A banner or medium rectangle.
  struct View {
    AdFormat format = AdFormat::Banner;
    std::string unit;
    AdViewPosition pos = AdViewPosition::TopCenter;
    Color background{0, 0, 0, 0};
    bool visible = false, loading = false, loaded = false, refresh = false;
    double readyAt = 0, nextRefresh = 0;
    int creative = 0;  // counts loaded creatives
    Ref<Node> node;
    Geo geo;  // what the drawn node was laid out for
    int drawnCreative = 0;
  };
  // The full-screen ad on screen.
  struct Shown {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    std::string unit, placement;
    float remaining = 0;
    bool rewarded = false;  // the countdown ran out: reward granted
    bool pressed = false;   // the pointer went down on the close button
    bool wasDown = false;   // pointer state of the last frame
    Ref<Node> node;
    Geo geo;
    Vec3 closePos;            // world
    float closeRadius = 0;    // what counts as a press on it, a little larger than drawn
    float closeDiameter = 0;  // drawn
    TextRenderer* count = nullptr;
    TextRenderer* hint = nullptr;
  };

  void Frame();  // once per frame, from the host
  void Queue(std::function<void()> e);
  void EnsureHost();
  double LoadDelay();
  static std::string Key(AdFormat f, const std::string& unit);
  View* FindView(AdFormat f, const std::string& unit);

  void AdvanceLoads();
  void AdvanceViews();
  void AdvanceShown();
  void BuildOverlay();
  void BuildView(View& v);
  void Close();
  std::shared_ptr<Font> TextFont();

  bool mainThread = false;
  bool initializing = false, initialized = false;
  double initAt = 0;
  std::map<std::string, Slot> slots;
  std::map<std::string, View> views;
  Shown shown;
  std::vector<std::function<void()>> queue;
  Ref<Node> host;
  std::shared_ptr<Font> font;
  std::minstd_rand rng{0x5eed};
};

}  // namespace eng
