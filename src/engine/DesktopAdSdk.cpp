/*
 * Plays an ad service inside the engine: loads are timers, ads are nodes drawn before the main
 * camera, and each result reaches the game through `events`. Public calls mostly just change the
 * state kept in `slots`, `views` and `shown`. A component on a hidden-away "[AdSdk]" node calls
 * Frame once an update, which delivers queued events, then moves loads, ad views and the
 * full-screen ad on. Listeners always run from that queue, never inside the call that caused the
 * event. Start has to finish before loads can succeed; until then they are answered with a
 * failure.
 */
#include "engine/DesktopAdSdk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Texture.h"
#include "engine/Time.h"

namespace eng {

std::unique_ptr<AdSdk> AdSdk::CreatePlatform() { return std::make_unique<DesktopAdSdk>(); }

class DesktopAdSdk::Host : public Component {
 public:
  // Cleared by the SDK's destructor, because the node is destroyed late and this component may
  // still get an Update after the SDK is gone.
  DesktopAdSdk* sdk = nullptr;

 protected:
  void Update() override {
    if (sdk) sdk->Frame();
  }
};

namespace {

constexpr const char* FontKey = "QM/Fonts/LilitaOne SDF";
constexpr int NotInitialized = -1;
constexpr int AlreadyShowing = -23;
constexpr int NotReady = -24;

// Test creatives' sizes in dp, as the mediation service's standard formats.
constexpr Vec2 PhoneBanner{320, 50};
constexpr Vec2 TabletBanner{728, 90};
constexpr Vec2 MRecSize{300, 250};

const Color Ink{0.16f, 0.17f, 0.22f, 1};
const Color Muted{0.42f, 0.44f, 0.5f, 1};
const Color Accent{0.16f, 0.47f, 0.96f, 1};
const Color Tag{1, 0.76f, 0.15f, 1};

// Builds an n by n white texture whose alpha comes from `alpha`, asked per pixel. The result is
// clamped to 0..1, so a shape can return its distance to the edge in pixels and get an edge one
// pixel soft. White lets the renderer's colour decide the tint.
std::shared_ptr<Texture> Generate(int n, float (*alpha)(int, int)) {
  std::vector<uint8_t> px(size_t(n * n * 4), 255);
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++)
      px[(size_t(y) * n + x) * 4 + 3] = uint8_t(std::clamp(alpha(x, y), 0.0f, 1.0f) * 255);
  return Texture::Create(n, n, std::move(px));
}

// A white square one unit across.
std::shared_ptr<Sprite> WhiteSprite() {
  // Four pixels at 4 pixels per unit make one unit, so a node's scale is the quad's size in world
  // units. Built on first use and then shared.
  static auto s = Sprite::Create(Generate(4, [](int, int) { return 1.0f; }), {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
  return s;
}

// A white disc one unit across, with a soft edge.
std::shared_ptr<Sprite> DiscSprite() {
  // Alpha is 1 up to 30.5 pixels from the centre and falls to 0 at 31.5, just inside the 64-pixel
  // texture.
  static auto s =
      Sprite::Create(Generate(64, [](int x, int y) { return 31.5f - std::hypot(x - 31.5f, y - 31.5f); }),
                     {0, 0, 64, 64}, {0.5f, 0.5f}, 64);
  return s;
}

// A rounded tile for sliced drawing: corner radius 0.16 units.
std::shared_ptr<Sprite> RoundSprite() {
  static auto s = Sprite::Create(Generate(64,
                                          [](int x, int y) {
                                            // Distance of the pixel's centre outside the middle
                                            // span 16..48, or 0 within it. Along a straight side
                                            // one of dx and dy is 0, so rounding happens just in
                                            // the corners.
                                            float dx = std::max({16 - (x + 0.5f), (x + 0.5f) - 48, 0.0f});
                                            float dy = std::max({16 - (y + 0.5f), (y + 0.5f) - 48, 0.0f});
                                            // Pixel (0, 31) has dx 15.5 and dy 0, giving 1, so
                                            // sides stay solid; corner pixel (0, 0) is about 21.9
                                            // away, giving a negative value that clamps to clear.
                                            return 16.5f - std::sqrt(dx * dx + dy * dy);
                                          }),
                                 {0, 0, 64, 64}, {0.5f, 0.5f}, 100, {16, 16, 16, 16});
  return s;
}

SpriteRenderer* Quad(Node* parent, const char* name, Vec3 pos, Vec2 size, Color c, int order) {
  Node* n = Node::Create(name, parent);
  n->SetLocalPosition(pos);
  n->SetLocalScale({size.x, size.y, 1});
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = WhiteSprite();
  r->color = c;
  r->sortingOrder = order;
  return r;
}

// Sized through sliced drawing instead of node scale, so the corners keep their radius whatever
// the tile's size.
SpriteRenderer* Round(Node* parent, const char* name, Vec3 pos, Vec2 size, Color c, int order) {
  Node* n = Node::Create(name, parent);
  n->SetLocalPosition(pos);
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = RoundSprite();
  r->drawMode = DrawMode::Sliced;
  r->size = size;
  r->color = c;
  r->sortingOrder = order;
  return r;
}

SpriteRenderer* Disc(Node* parent, const char* name, Vec3 pos, float diameter, Color c, int order) {
  Node* n = Node::Create(name, parent);
  n->SetLocalPosition(pos);
  n->SetLocalScale(diameter);
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = DiscSprite();
  r->color = c;
  r->sortingOrder = order;
  return r;
}

TextRenderer* Label(Node* parent, const std::shared_ptr<Font>& font, const std::string& s, Vec3 pos,
                    float size, Color c, int order) {
  Node* n = Node::Create("txt", parent);
  n->SetLocalPosition(pos);
  auto* t = n->Add<TextRenderer>();
  t->font = font;
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->box = {40, 4};
  t->sortingOrder = order;
  return t;
}

// The pointer as the SDK's own views read it: the first touch, else the mouse (pixels).
bool PointerDown(Vec2& px) {
  if (Input::TouchCount() > 0) {
    Touch t = Input::GetTouch(0);
    px = t.position;
    // On the frame a touch ends this returns false but `px` still holds its position, which
    // AdvanceShown needs to tell where the release happened.
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  px = Input::MousePosition();
  return Input::MouseButton(0);
}

// Reached with full-screen formats only, since ShowAd turns the others away; the default case is
// therefore the interstitial.
const char* Title(AdFormat f) {
  switch (f) {
    case AdFormat::Rewarded: return "Rewarded video";
    case AdFormat::AppOpen: return "App open";
    default: return "Interstitial";
  }
}

}  // namespace

DesktopAdSdk::DesktopAdSdk() {
  // LUNCHBOX_ADS_FAIL="interstitial,rewarded" makes those formats fail every load.
  if (const char* env = std::getenv("LUNCHBOX_ADS_FAIL")) {
    // Names must match AdFormatName exactly, spaces included; unknown ones are ignored.
    std::stringstream list(env);
    for (std::string name; std::getline(list, name, ',');)
      for (int f = 0; f < 5; f++)
        if (name == AdFormatName(AdFormat(f))) failLoads[size_t(f)] = true;
  }
}

DesktopAdSdk::~DesktopAdSdk() {
  // The host node can outlive this object until the end of the frame, so it is cut loose first and
  // then destroyed.
  if (Node* n = host.Get()) {
    if (auto* h = n->Get<Host>()) h->sdk = nullptr;
    n->Destroy();
  }
}

// Start-up

void DesktopAdSdk::Start() {
  // Without the host nothing calls Frame, and the start-up timer below would never be checked.
  EnsureHost();
  // A repeated Start once initialised still gets its event, on a later frame. While the first is
  // still under way, a repeat is dropped and the one coming event answers both.
  if (initialized) {
    Queue([this] {
      if (events.initialized) events.initialized();
    });
    return;
  }
  if (initializing) return;
  Log::Info("[AdSdk] init test mode " + Privacy()->Describe());
  initializing = true;
  initAt = Time::realtime + initDelay;
}

// Compares the short side with the long one, so orientation does not matter: 1536x2048 gives 0.75,
// a tablet, and 1080x1920 gives 0.56, a phone. The test on `hi` avoids dividing by zero before the
// screen has a size.
bool DesktopAdSdk::IsTablet() {
  float lo = float(std::min(Screen::width, Screen::height)),
        hi = float(std::max(Screen::width, Screen::height));
  return hi > 0 && lo / hi > 0.62f;
}

// Full-screen ads

void DesktopAdSdk::LoadAd(AdFormat f, const std::string& unit) {
  // Banners and rectangles load through CreateAdView; here they are ignored without an event.
  if (!IsFullscreen(f)) return;
  EnsureHost();
  if (!initialized) {
    Queue([this, f, unit] {
      if (events.loadFailed) events.loadFailed(f, unit, {NotInitialized, "SDK not initialised"});
    });
    return;
  }
  Slot& s = slots[Key(f, unit)];
  s.format = f;
  s.unit = unit;
  // Asking again for an ad that is already loaded raises no second loaded event.
  if (s.loading || s.loaded) return;  // one load at a time per unit, as the real thing
  s.loading = true;
  s.readyAt = Time::realtime + LoadDelay();
}

bool DesktopAdSdk::IsAdReady(AdFormat f, const std::string& unit) {
  auto it = slots.find(Key(f, unit));
  return initialized && it != slots.end() && it->second.loaded;
}

// Refuses with an event when another ad is up or this one is not ready; the ad already showing is
// left untouched.
void DesktopAdSdk::ShowAd(AdFormat f, const std::string& unit, const std::string& placement) {
  EnsureHost();
  AdError error;
  if (shown.active)
    error = {AlreadyShowing, "Another ad is showing"};
  else if (!IsFullscreen(f) || !IsAdReady(f, unit))
    error = {NotReady, "Ad not ready"};
  if (error.code != 0) {
    Queue([this, f, unit, error] {
      if (events.displayFailed) events.displayFailed(f, unit, error);
    });
    return;
  }

  // An ad is used up by showing it: the unit needs a new LoadAd before it is ready again.
  slots[Key(f, unit)].loaded = false;
  shown = {};
  shown.active = true;
  shown.format = f;
  shown.unit = unit;
  shown.placement = placement;
  shown.remaining = adSeconds;
  Vec2 px;
  shown.wasDown = PointerDown(px);  // a finger already down is not a press on the close button
  // When there is no camera yet this leaves the node empty, and AdvanceShown tries again each
  // frame.
  BuildOverlay();
  Queue([this, f, unit] {
    if (events.displayed) events.displayed(f, unit);
  });
}

// Views

void DesktopAdSdk::CreateAdView(AdFormat f, const std::string& unit, AdViewPosition pos, bool adaptive) {
  // Test banners have their format's fixed height whether adaptive or not.
  (void)adaptive;
  if (IsFullscreen(f)) return;
  EnsureHost();
  std::string key = Key(f, unit);
  // A second create for the same unit changes nothing, not even the position.
  if (views.count(key)) return;
  View& v = views[key];
  v.format = f;
  v.unit = unit;
  v.pos = pos;
  if (!initialized) {
    Queue([this, f, unit] {
      if (events.loadFailed) events.loadFailed(f, unit, {NotInitialized, "SDK not initialised"});
    });
    return;
  }
  v.loading = true;
  v.readyAt = Time::realtime + LoadDelay();
}

void DesktopAdSdk::SetAdViewBackground(AdFormat f, const std::string& unit, Color c) {
  if (View* v = FindView(f, unit)) {
    v->background = c;
    // An empty Geo no longer matches CurrentGeo, which makes AdvanceViews rebuild the view.
    v->geo = {};  // drawn again with the new colour
  }
}

void DesktopAdSdk::ShowAdView(AdFormat f, const std::string& unit) {
  if (View* v = FindView(f, unit)) {
    EnsureHost();
    // Sets a wish, not a drawing: AdvanceViews builds the node once the view is also loaded.
    // Hiding works the same way and does not stop a load.
    v->visible = true;
  }
}

void DesktopAdSdk::HideAdView(AdFormat f, const std::string& unit) {
  if (View* v = FindView(f, unit)) v->visible = false;
}

void DesktopAdSdk::StartAdViewRefresh(AdFormat f, const std::string& unit) {
  // Starting twice keeps the running clock, so repeated calls cannot push the next refresh away.
  if (View* v = FindView(f, unit); v && !v->refresh) {
    v->refresh = true;
    v->nextRefresh = Time::realtime + refreshSeconds;
  }
}

void DesktopAdSdk::StopAdViewRefresh(AdFormat f, const std::string& unit) {
  if (View* v = FindView(f, unit)) v->refresh = false;
}

// State

Vec3 DesktopAdSdk::CloseButtonPos() const { return shown.closePos; }

// AdvanceShown asks this for the back key. The close button does not ask: a rewarded ad closed
// early that way simply earns no reward.
bool DesktopAdSdk::MayClose() const {
  return shown.active && (shown.format != AdFormat::Rewarded || shown.rewarded);
}

// An emulated density wins, then the screen's own: 480 dpi gives 3 pixels per dp, so a 50 dp
// banner is 150 pixels high. An unknown dpi falls back to 2.75.
float DesktopAdSdk::PxPerDp() {
  if (Screen::emulatedPxPerDp > 0) return Screen::emulatedPxPerDp;
  return Screen::dpi > 0 ? Screen::dpi / 160 : 2.75f;
}

// Null both for an unknown unit and for a view that is not drawn at present.
Node* DesktopAdSdk::ViewNode(AdFormat f, const std::string& unit) const {
  auto it = views.find(Key(f, unit));
  return it == views.end() ? nullptr : it->second.node.Get();
}

// The frame

void DesktopAdSdk::Frame() {
  // Deliver what was queued before this frame; what the listeners cause waits for the next.
  std::vector<std::function<void()>> due;
  // Swapping also keeps the loop below valid, since listeners that call back into the SDK push
  // onto `queue` and not onto the list being walked.
  due.swap(queue);
  for (auto& e : due) e();

  // The flag is set before the event goes out, so a listener may load ads straight from it.
  if (initializing && Time::realtime >= initAt) {
    initializing = false;
    initialized = true;
    Queue([this] {
      if (events.initialized) events.initialized();
    });
  }
  AdvanceLoads();
  AdvanceViews();
  AdvanceShown();
}

void DesktopAdSdk::AdvanceLoads() {
  for (auto& [key, s] : slots) {
    if (!s.loading || Time::realtime < s.readyAt) continue;
    // Cleared on success and failure alike, so a failed unit can be asked for again.
    s.loading = false;
    AdFormat f = s.format;
    std::string unit = s.unit;
    if (failLoads[size_t(f)]) {
      // Queued, not called here: a listener may answer with LoadAd, which can add to `slots` while
      // this loop walks it. Format and unit are copied because the event runs on a later frame.
      Queue([this, f, unit] {
        if (events.loadFailed) events.loadFailed(f, unit, {NoFill, "No fill"});
      });
      continue;
    }
    s.loaded = true;
    Queue([this, f, unit] {
      if (events.loaded) events.loaded(f, unit);
    });
  }
}

void DesktopAdSdk::AdvanceViews() {
  for (auto& [key, v] : views) {
    AdFormat f = v.format;
    std::string unit = v.unit;
    if (v.loading && Time::realtime >= v.readyAt) {
      v.loading = false;
      if (failLoads[size_t(f)]) {
        Queue([this, f, unit] {
          if (events.loadFailed) events.loadFailed(f, unit, {NoFill, "No fill"});
        });
      } else {
        v.loaded = true;
        // The counter stands for the ad's content; once it differs from `drawnCreative` the view
        // is drawn anew.
        v.creative++;
        Queue([this, f, unit] {
          if (events.loaded) events.loaded(f, unit);
        });
      }
    }
    // Refreshing waits while the view is hidden. The next time is counted from now, so a view
    // hidden for several periods changes once when shown again, not several times in a row. A
    // refresh raises no loaded event.
    if (v.refresh && v.visible && v.loaded && Time::realtime >= v.nextRefresh) {
      v.creative++;
      v.nextRefresh = Time::realtime + refreshSeconds;
    }

    bool draw = v.visible && v.loaded;
    if (!draw) {
      if (Node* n = v.node.Get()) n->Destroy();
      // Emptied by hand because Destroy is deferred, and the next show must build a fresh node.
      v.node.Reset();
      continue;
    }
    // Rebuilds on a missing node, a moved or resized camera, a changed safe area, or new content;
    // otherwise the nodes stay as they are.
    if (!v.node || !(v.geo == CurrentGeo()) || v.drawnCreative != v.creative) BuildView(v);
  }
}

void DesktopAdSdk::AdvanceShown() {
  if (!shown.active) return;
  // Time left and reward live in `shown`, not in the nodes, so a rebuild after a resize does not
  // restart the ad.
  if (!shown.node || !(shown.geo == CurrentGeo())) BuildOverlay();

  shown.remaining = std::max(0.0f, shown.remaining - Time::unscaledDt);
  bool isRewarded = shown.format == AdFormat::Rewarded;
  // The `rewarded` flag keeps this to one reward per showing, as `remaining` stays at 0
  // afterwards.
  if (isRewarded && shown.remaining <= 0 && !shown.rewarded) {
    shown.rewarded = true;
    std::string unit = shown.unit;
    Queue([this, unit] {
      if (events.rewardReceived) events.rewardReceived(unit);
    });
  }
  // Rounded up, so 4.2 seconds shows 5 and 0 appears only when the time is really over.
  if (shown.count) shown.count->text = std::to_string(int(std::ceil(shown.remaining)));
  if (shown.hint) {
    if (isRewarded)
      shown.hint->text = shown.rewarded ? "Reward granted" : "Watch to the end for the reward";
    else
      shown.hint->text = shown.remaining > 0 ? "The ad can be closed" : "Ad finished";
  }

  // The close button clicks on release, like the game's own buttons.
  Vec2 px;
  bool down = PointerDown(px);
  Camera* cam = Camera::Main();
  bool inside = false;
  if (cam) inside = Vec3::Distance(cam->ScreenToWorld(px), shown.closePos) <= shown.closeRadius;
  // Judged on the frame the pointer goes down, so a finger that slides onto the button from
  // outside does not count as a press.
  if (down && !shown.wasDown) shown.pressed = inside;
  bool release = !down && shown.wasDown;
  shown.wasDown = down;
  // Closing takes both press and release inside the circle. The exchange forgets the press even
  // when the release is outside.
  if (release && std::exchange(shown.pressed, false) && inside) return Close();
  // As on a phone: the back key closes what may be closed, and is ignored before.
  if (Input::BackDown() && MayClose()) Close();
}

void DesktopAdSdk::Close() {
  if (Node* n = shown.node.Get()) n->Destroy();
  AdFormat f = shown.format;
  std::string unit = shown.unit;
  // Format and unit are copied first because this wipes them. It also frees the screen at once, so
  // another ad may be shown before the hidden event arrives.
  shown = {};
  Queue([this, f, unit] {
    if (events.hidden) events.hidden(f, unit);
  });
}

// Drawing

DesktopAdSdk::Geo DesktopAdSdk::CurrentGeo() {
  Geo g;
  if (Camera* cam = Camera::Main()) {
    g.cam = cam->node->Position();
    g.halfH = cam->orthoSize;
    g.w = cam->PixelWidth();
    g.h = cam->PixelHeight();
  }
  g.safe = Screen::emulatedSafeArea.w > 0 ? Screen::emulatedSafeArea : Screen::safeArea;
  return g;
}

void DesktopAdSdk::BuildOverlay() {
  if (Node* old = shown.node.Get()) old->Destroy();
  shown.node.Reset();
  // Both labels belong to the node just destroyed. They are cleared before the early return below
  // so that AdvanceShown cannot write to them.
  shown.count = shown.hint = nullptr;
  Camera* cam = Camera::Main();
  Node* root = host.Get();
  if (!cam || !root) return;

  Geo g = CurrentGeo();
  shown.geo = g;
  float halfH = g.halfH, halfW = halfH * float(std::max(g.w, 1)) / float(std::max(g.h, 1));
  // With halfH 9.6 on 1080x1920, halfW is 5.4 and u is 1. On 1920x1080 halfW grows to about 17 but
  // the height limit keeps u at 1, so the card still fits.
  float u = std::min(halfW, halfH * 0.5625f) / 5.4f;  // one unit of a 10.8-wide layout
  float k = 2 * halfH / float(std::max(g.h, 1));      // world units per pixel
  float topInset = std::max(0.0f, float(g.h) - g.safe.YMax()) * k;

  Node* o = Node::Create("ad_overlay", root);
  o->SetLocalPosition({g.cam.x, g.cam.y, 0});
  shown.node = o;
  std::shared_ptr<Font> f = TextFont();
  int z = OverlayOrder;

  // Slightly larger than the view, so no strip of the game shows at the borders.
  Quad(o, "backdrop", {}, {2 * halfW + 0.2f, 2 * halfH + 0.2f}, {0.07f, 0.08f, 0.12f, 0.97f}, z);
  Round(o, "card", {0, 0.3f * u, 0}, {8.8f * u, 9.6f * u}, {0.97f, 0.97f, 1, 1}, z + 1);
  Round(o, "tag", {0, 3.9f * u, 0}, {2.2f * u, 0.8f * u}, Tag, z + 2);
  Label(o, f, "AD", {0, 3.9f * u, 0}, 5 * u, Ink, z + 3);
  Label(o, f, "Test ad", {0, 2.7f * u, 0}, 11 * u, Ink, z + 2);
  Label(o, f, Title(shown.format), {0, 1.6f * u, 0}, 6 * u, Muted, z + 2);
  if (!shown.placement.empty())
    Label(o, f, "@ " + shown.placement, {0, 0.85f * u, 0}, 4.6f * u, Muted, z + 2);
  Disc(o, "countdown", {0, -1.2f * u, 0}, 2.6f * u, Accent, z + 2);
  shown.count = Label(o, f, "", {0, -1.15f * u, 0}, 12 * u, {1, 1, 1, 1}, z + 3);
  shown.hint = Label(o, f, "", {0, -3.3f * u, 0}, 4.6f * u, Muted, z + 2);

  // Big enough for a child's finger whatever the screen's density, in the safe top corner.
  float d = std::max(1.3f * u, CloseDp * PxPerDp() * k);
  // Half the button plus a margin: with u 1 and d 1.3 the centre sits 1 unit from the side and
  // from the safe area's top.
  float inset = d / 2 + 0.35f * u;
  Vec3 close{halfW - inset, halfH - topInset - inset, 0};
  Disc(o, "close", close, d, {1, 1, 1, 0.92f}, z + 4);
  Label(o, f, "X", close + Vec3{0, 0.03f * d, 0}, 5.4f * d, Ink, z + 5);
  shown.closePos = g.cam + close;
  // ScreenToWorld gives z 0, so the distance test in AdvanceShown must not pick up the camera's
  // depth.
  shown.closePos.z = 0;
  shown.closeDiameter = d;
  // The disc's own radius is 0.5 d; the larger circle forgives presses just off its edge.
  shown.closeRadius = 0.65f * d;
}

void DesktopAdSdk::BuildView(View& v) {
  if (Node* old = v.node.Get()) old->Destroy();
  v.node.Reset();
  Camera* cam = Camera::Main();
  Node* root = host.Get();
  if (!cam || !root) return;

  Geo g = CurrentGeo();
  // Stored after the camera check, so a build that could not happen stays due.
  v.geo = g;
  v.drawnCreative = v.creative;
  float k = 2 * g.halfH / float(std::max(g.h, 1));  // world units per pixel
  float pxPerDp = PxPerDp();
  bool banner = v.format == AdFormat::Banner;
  Vec2 dp = banner ? (IsTablet() ? TabletBanner : PhoneBanner) : MRecSize;
  // The width is cut to the screen while the height keeps its dp size: 728 dp at 2.75 is 2002
  // pixels, cut to 1536 on a screen that wide.
  float hPx = dp.y * pxPerDp, wPx = std::min(dp.x * pxPerDp, float(g.w));
  // Banner: top edge on the top of the safe area; medium rectangle: bottom edge on its bottom.
  float cyPx = v.pos == AdViewPosition::TopCenter ? g.safe.YMax() - hPx / 2 : g.safe.y + hPx / 2;
  float w = wPx * k, h = hPx * k;
  // `cyPx` counts from the bottom of the screen and the camera looks at its middle. On 1080x1920
  // with no inset, halfH 9.6 and a 150-pixel banner, 1845 - 960 = 885 pixels, or 8.85 units above
  // the camera.
  Vec3 centre{g.cam.x, g.cam.y + (cyPx - float(g.h) / 2) * k, 0};

  Node* n = Node::Create(banner ? "ad_banner" : "ad_mrec", root);
  n->SetLocalPosition(centre);
  v.node = n;
  std::shared_ptr<Font> f = TextFont();
  int z = ViewOrder;

  // Spans the full screen width behind the narrower creative.
  if (banner) Quad(n, "background", {}, {float(g.w) * k, h}, v.background, z);
  float line = std::max(2 * k, 0.01f);  // a two-pixel frame
  Round(n, "border", {}, {w, h}, {0.78f, 0.77f, 0.72f, 1}, z + 1);
  Round(n, "creative", {}, {w - 2 * line, h - 2 * line}, {0.99f, 0.98f, 0.94f, 1}, z + 1);
  float tagW = std::min(h * 0.9f, w * 0.2f);
  Round(n, "tag", {-w / 2 + tagW * 0.7f, banner ? 0 : h / 2 - tagW * 0.5f, 0}, {tagW, tagW * 0.55f}, Tag,
        z + 2);
  Label(n, f, "AD", {-w / 2 + tagW * 0.7f, banner ? 0 : h / 2 - tagW * 0.5f, 0}, tagW * 3, Ink, z + 3);
  std::string caption = banner ? "Test banner" : "Test MRec #" + std::to_string(v.creative);
  Label(n, f, caption, {tagW * 0.6f, 0, 0}, std::min(h * 4.2f, w * 0.9f), Ink, z + 2);
}

// Plumbing

void DesktopAdSdk::Queue(std::function<void()> e) {
  // An event can be raised before anything else has made the host, and without it the queue would
  // never be emptied.
  EnsureHost();
  queue.push_back(std::move(e));
}

void DesktopAdSdk::EnsureHost() {
  if (host) return;
  Node* n = Node::Create("[AdSdk]");
  n->Add<Host>()->sdk = this;
  host = n;
}

double DesktopAdSdk::LoadDelay() {
  float lo = std::min(loadDelayMin, loadDelayMax), hi = std::max(loadDelayMin, loadDelayMax);
  // The raw output, not a library distribution, so every standard library waits the same.
  double unit = double(rng() - rng.min()) / double(rng.max() - rng.min());
  // Limits of 0.5 and 1.5 with `unit` 0.25 wait 0.75 seconds. Limits given in the wrong order are
  // sorted above, and equal ones give a fixed wait.
  return lo + (hi - lo) * unit;
}

// The format is part of the key, so the same unit id used for two formats keeps separate state.
std::string DesktopAdSdk::Key(AdFormat f, const std::string& unit) {
  return std::string(AdFormatName(f)) + ":" + unit;
}

// Points into `views`, or is null when CreateAdView never made the view; callers then do nothing.
DesktopAdSdk::View* DesktopAdSdk::FindView(AdFormat f, const std::string& unit) {
  auto it = views.find(Key(f, unit));
  return it == views.end() ? nullptr : &it->second;
}

std::shared_ptr<Font> DesktopAdSdk::TextFont() {
  // Kept after the first successful load; while it is null, each drawing tries again.
  if (!font) font = Resources::LoadFont(FontKey);
  return font;
}

}  // namespace eng
