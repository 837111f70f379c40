#include "Screens/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "Core/Ads.h"
#include "Core/Autoplay.h"
#include "Core/Fit.h"
#include "Core/FrameAnim.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Screens/MenuScreen.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

namespace {

// The autoplay bot in fast mode: a short stay and no medium rectangle.
bool FastBot() { return Autoplay::active && Autoplay::fast; }

}  // namespace

void LoadingScreen::Build() {
  crossFade = true;  // the launch hands over from screen to screen
  if (Ads::HasMRec() && !FastBot()) Ads::ShowMRec();
  Layout();
  Sfx::Music("music_menu");
  StartSeq(Load());
}

// A turned or resized screen: built again for its new shape, the bar where it had got to.
void LoadingScreen::Relayout() {
  for (const auto& child : root->Children()) child->Destroy();
  Layout();
  ShowProgress();
}

void LoadingScreen::Layout() {
  LevelScreen::FitBg(Art::Spr("bg_loading", root, {}, 0, 0, false, "bg"));

  // The bar row sits above the medium rectangle when there is one; b is the bar area's top.
  float y = Fit::Bottom + 4.2f;
  if (Ads::HasMRec() && !FastBot()) y = Fit::Bottom + Ads::MRecH() + 2;
  float b = y + 0.8f;

  float logoW = std::clamp(0.62f * (Fit::Top - b), 5.2f, 8.6f);
  float logoH = logoW * (Art::Has("ui_logo") ? Art::AspectH("ui_logo") : 0);
  SpriteRenderer* logo =
      Art::Spr("ui_logo", root, {0, Fit::Top - 0.45f - logoH / 2, 0}, logoW, 10, false, "logo");
  Tw::Punch(logo->node, logo->node->LocalScale().x, 0.08f, 0.6f);

  // The mascot fills the room between the logo and the bar, never above its size at 5 wide.
  SpriteRenderer* mascot = Art::Spr("ui_mascot_wink", root, {}, 5, 10, false, "mascot");
  float s = Fit::Top - 0.45f - logoH - b;
  float h = std::max(mascot->WorldBounds().Size().y, 0.01f);
  mascot->node->SetLocalScale(mascot->node->LocalScale().x * std::clamp((s - 0.5f) / h, 0.2f, 1.0f));
  mascot->node->SetLocalPosition({0, b + s / 2, 0});
  FrameAnim::Play(mascot, "mi", 8, 8);
  StartSeq(Bob(mascot->node));

  Slice(Art::Spr("ui_bar_track", root, {0, y, 0}, 0, 20, false, "track"), barW, 1);
  fill = Art::Spr("ui_bar_fill", root, {0, y, 0}, 0, 21, false, "fill");
  Slice(fill, 0.6f, FillH);
  tip = Art::Spr("f_pinkdonut", root, {-barW / 2, y, 0}, 1.2f, 22, false, "tip")->node;
  Art::Text("Please wait", root, {0, y - 1.3f, 0}, 6, Color::White(), 23);
}

std::vector<std::string> LoadingScreen::WarmList() {
  // What the menu shows, and the panels and pills of its popups. The map and the levels load
  // their own art behind the screen switch's fade, so the menu does not hold the map's pages.
  std::vector<std::string> keys{"ui_panel", "ui_ribbon", "b_pill_lime", "b_pill_purple"};
  for (std::string& k : MenuScreen::Sprites())
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
  return keys;
}

void LoadingScreen::Slice(SpriteRenderer* r, float w, float h) {
  if (!r || !r->sprite) return;
  r->drawMode = eng::DrawMode::Sliced;
  r->node->SetLocalScale(1);
  r->size = {w, h};
}

Seq LoadingScreen::Bob(Node* t) {
  Ref<Node> node = t;
  float y0 = t->LocalPosition().y;
  while (node) {
    Vec3 pos = node->LocalPosition();
    node->SetLocalPosition({pos.x, y0 + 0.15f * std::sin(2.4f * float(Time::time)), pos.z});
    co_await NextFrame();
  }
}

Seq LoadingScreen::Load() {
  const std::vector<std::string> keys = WarmList();
  const size_t count = keys.size();
  const double t0 = Time::time;
  const float d = MinDuration();
  size_t k = 0;
  float fetched = 0;  // the bar's share shown for data still coming in (a web page's)
  // Its frames may take longer than play's, and whole pages keep its length to the bar's clock.
  eng::Resources::SetUploadInParts(false);

  // Pages decode on workers while the bar runs; it ends once they are all in.
  while (p < 1) {
    // While the switch cross-fades from the intro, it holds a picture of it the size of the
    // screen: after the first sprite the warm-up waits for that to go.
    // The warm-up's pages may be in the part of the data still on its way.
    float arrived = eng::Platform::DataArrived();
    if (arrived < 1) fetched = std::max(fetched, 0.5f * arrived);
    if (arrived >= 1 && k < count && (k == 0 || !Game::Busy())) {
      eng::Resources::SetAsync(Game::AsyncLoads);
      Art::Keep(keys[k++]);  // one sprite per frame
      // The popups' text face decodes here, a frame after the title's, not when the first
      // popup opens.
      if (k == 2) Art::Body();
      eng::Resources::SetAsync(false);
    }
    double since = Time::time - t0;
    float done = k < count || eng::Resources::Pending() > 0 ? float(k) / float(count + 1) : 1.0f;
    float target = arrived < 1 ? fetched : std::max(std::min(count ? done : 1.0f, float(since / d)), fetched);
    // An app-open ad is on its way: hold short of the end until it loads or we give up.
    if (Ads::WaitingForAppOpen() && since < AppOpenWait) target = std::min(target, 0.9f);
    // At most 1.5 per second, so even a warm cache shows the bar filling.
    p = eng::MoveTowards(p, std::max(target, 0.02f), 1.5f * Time::dt);
    ShowProgress();
    if (p >= 1) break;
    co_await NextFrame();
  }

  eng::Resources::SetUploadInParts(true);
  co_await Wait(0.2f);
  Ads::HideMRec();
  Ads::AppOpen([] { Game::Go<MenuScreen>(true); });
}

void LoadingScreen::ShowProgress() {
  // The fill keeps at least its height in width, so its rounded ends stay whole at 0 %.
  float w = std::max((barW - 0.25f) * p, FillH);
  float left = FillInset - barW / 2;
  if (fill) {
    fill->size = {w, FillH};
    Vec3 pos = fill->node->LocalPosition();
    fill->node->SetLocalPosition({w / 2 + left, pos.y, pos.z});
  }
  if (tip) {
    Vec3 pos = tip->LocalPosition();
    tip->SetLocalPosition({w + left, pos.y, pos.z});
    tip->SetLocalRotation(-720 * p);  // two clockwise turns over the whole bar
  }
}

float LoadingScreen::MinDuration() { return FastBot() ? 0.3f : Ads::LoadingTime(); }

void LoadingScreen::OnDestroy() {
  Ads::HideMRec();
  eng::Resources::SetUploadInParts(true);  // left before the bar filled
}
