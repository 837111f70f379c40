// The map: node states from the save record, where the nodes sit on the picture, the star
// counter, opening a level, the locked nodes and their unlock offer, the ways back, and the
// game-complete celebration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/AdProvider.h"
#include "Core/Ads.h"
#include "Core/Sfx.h"
#include "Screens/AlbumScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/Popup.h"
#include "game/HeldAds.h"
#include "game/LevelFixture.h"

namespace {

// The level fixture's phone (half height 12, 100 px per unit) with map art of known sizes:
// the picture 13.5 x 24 units, so it covers the screen at scale 1 and its lower left corner
// is (-6.75, -12).
struct MapScreenTest : LevelFixture {
  MapScreen* M = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    Png("bg_map", 1350, 2400);
    for (const char* s : {"ui_node_grey", "ui_node_green", "ui_node_purple"}) Png(s, 140, 140);
    for (const char* s :
         {"ui_star", "ui_star_empty", "ui_lock", "fx_glow", "ui_medal", "ui_chefhat", "b_album"})
      Png(s, 200, 200);
    Png("ui_mascot_jump", 520, 600);
    for (const char* s : LevelData::ZoneKid) Png(s, 300, 400);
    Sounds({"locked", "reward", "cheer", "fanfare", "ui_tap"});
    Ads::Reset();
    Settle();  // whatever first screen the shell opened on its own
  }

  MapScreen* OpenMap(bool complete = false) {
    M = Game::Go<MapScreen>(false, [complete](MapScreen* m) { m->showGameComplete = complete; });
    Settle();
    return M && Shown<MapScreen>() == M ? M : nullptr;
  }
  static void Settle() {
    for (int i = 0; i < 200 && Game::Busy(); i++) Frame();
  }
  template <class T>
  static T* Shown() {
    return Game::I() ? dynamic_cast<T*>(Game::I()->current) : nullptr;
  }

  static Btn* NodeBtn(int lv) { return Btn::Find("node_" + std::to_string(lv)); }
  static bool Shows(const Btn* b, const char* key) { return b && b->sr->sprite == Art::S(key); }
  // The node's home: where the map put it (a shake moves it for a moment).
  Vec3 Home(int lv) const { return M->NodePos(lv - 1); }

  // Sprites named `key` directly under the screen root, left to right, near level lv's node.
  std::vector<SpriteRenderer*> StarsOf(int lv) const {
    std::vector<SpriteRenderer*> all, near;
    M->root->GetAllInChildren<SpriteRenderer>(all);
    Vec3 p = Home(lv);
    for (SpriteRenderer* r : all) {
      if (r->node->Parent() != M->root || r->node->name.rfind("ui_star", 0) != 0) continue;
      Vec3 q = r->node->Position();
      if (std::fabs(q.x - p.x) < 0.6f && std::fabs(q.y - p.y + 0.82f) < 0.1f) near.push_back(r);
    }
    std::ranges::sort(near, {}, [](SpriteRenderer* r) { return r->node->Position().x; });
    return near;
  }
  TextRenderer* Counter() const {
    Node* n = M->root->Find("starCount");
    return n ? n->Get<TextRenderer>() : nullptr;
  }
  static float Width(const SpriteRenderer* r) { return r->WorldBounds().extents.x * 2; }

  // Progress as after playing levels 1..n in order with these stars.
  static void Finished(const std::vector<int>& stars) {
    for (size_t i = 0; i < stars.size(); i++) Save::L(int(i) + 1).stars = stars[i];
    Save::D().unlocked = std::min(int(stars.size()) + 1, 16);
  }
};

}  // namespace

TEST_F(MapScreenTest, FreshSaveOpensLevelOneOnlyWithTheMascotBesideIt) {
  ASSERT_NE(OpenMap(), nullptr);
  Btn* first = NodeBtn(1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Shows(first, "ui_node_purple"));
  EXPECT_EQ(first->label->text, "1");
  EXPECT_EQ(first->label->fontSize, 6.5f);
  EXPECT_EQ(first->label->color.a, 1);
  EXPECT_EQ(first->sr->sortingOrder, 50);
  EXPECT_NEAR(Width(first->sr), 1.35f, 1e-4);
  EXPECT_EQ(first->node->Find("ui_lock"), nullptr);

  // The glow sits behind the current node at a fixed world size, and the node punches.
  Node* glow = first->node->Find("fx_glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->Get<SpriteRenderer>()->sortingOrder, 49);
  EXPECT_NEAR(Width(glow->Get<SpriteRenderer>()), 2.4f * first->node->LocalScale().x / first->baseScale,
              1e-3);

  for (int lv = 2; lv <= 16; lv++) {
    Btn* b = NodeBtn(lv);
    ASSERT_NE(b, nullptr) << lv;
    EXPECT_TRUE(Shows(b, "ui_node_grey")) << lv;
    EXPECT_TRUE(b->interactable) << "a locked node still shakes";
    EXPECT_TRUE(b->sfx.empty()) << lv;
    EXPECT_EQ(b->label->text, std::to_string(lv));
    EXPECT_NEAR(b->label->color.a, 0.85f, 1e-6);
    EXPECT_EQ(b->node->Find("fx_glow"), nullptr) << lv;
    Node* lock = b->node->Find("ui_lock");
    ASSERT_NE(lock, nullptr) << lv;
    auto* lr = lock->Get<SpriteRenderer>();
    EXPECT_EQ(lr->sortingOrder, 52);
    EXPECT_NEAR(Width(lr), 0.55f, 1e-4);
    EXPECT_NEAR(lock->Position().x - b->node->Position().x, 0.45f, 1e-4);
    EXPECT_NEAR(lock->Position().y - b->node->Position().y, -0.45f, 1e-4);
    EXPECT_TRUE(StarsOf(lv).empty());
  }

  ASSERT_NE(Counter(), nullptr);
  EXPECT_EQ(Counter()->text, "0/48");
  EXPECT_EQ(Counter()->sortingOrder, 102);
  EXPECT_EQ(Sfx::I()->musicId, "music_menu");
  for (const char* id : {"home", "album"}) {
    Btn* b = Btn::Find(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_NEAR(b->node->Position().y, Fit::Top - 0.9f, 1e-4);
  }

  // Over a second the node swells and settles back; the mascot bobs up to 0.3 above its perch.
  Node* mascot = M->root->Find("mascot");
  ASSERT_NE(mascot, nullptr);
  Vec3 perch = Home(1) + Vec3{-1.05f, 0.85f, 0};
  float lo = 1e9f, hi = -1e9f, biggest = 0;
  for (int i = 0; i < 70; i++) {
    Frame();
    Vec3 q = mascot->Position();
    EXPECT_NEAR(q.x, perch.x, 1e-4);
    lo = std::min(lo, q.y), hi = std::max(hi, q.y);
    biggest = std::max(biggest, first->node->LocalScale().x / first->baseScale);
  }
  EXPECT_GE(lo, perch.y - 1e-4);
  EXPECT_LE(hi, perch.y + 0.3f + 1e-4);
  EXPECT_GT(hi - lo, 0.25f);
  EXPECT_NEAR(biggest, 1.1f, 0.01f);
  EXPECT_EQ(Popup::Top(), nullptr) << "no celebration without the flag";
}

TEST_F(MapScreenTest, CompletedLevelsShowTheirStarsAndTheNextOneGlows) {
  Finished({3, 1, 2});
  ASSERT_NE(OpenMap(), nullptr);

  for (int lv : {1, 2, 3}) EXPECT_TRUE(Shows(NodeBtn(lv), "ui_node_green")) << lv;
  EXPECT_TRUE(Shows(NodeBtn(4), "ui_node_purple"));
  EXPECT_NE(NodeBtn(4)->node->Find("fx_glow"), nullptr);
  EXPECT_EQ(NodeBtn(4)->node->Find("ui_lock"), nullptr);
  EXPECT_EQ(NodeBtn(3)->node->Find("fx_glow"), nullptr);
  EXPECT_TRUE(Shows(NodeBtn(5), "ui_node_grey"));
  EXPECT_EQ(Counter()->text, "6/48");

  // Level 3: two filled stars and an empty one, the middle one lower.
  std::vector<SpriteRenderer*> stars = StarsOf(3);
  ASSERT_EQ(stars.size(), 3u);
  Vec3 p = Home(3);
  const char* keys[] = {"ui_star", "ui_star", "ui_star_empty"};
  float drop[] = {0.78f, 0.86f, 0.78f};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(stars[i]->sprite, Art::S(keys[i])) << i;
    EXPECT_NEAR(stars[i]->node->Position().x, p.x + (i - 1) * 0.42f, 1e-4) << i;
    EXPECT_NEAR(stars[i]->node->Position().y, p.y - drop[i], 1e-4) << i;
    EXPECT_NEAR(Width(stars[i]), 0.45f, 1e-4);
    EXPECT_EQ(stars[i]->sortingOrder, 53);
  }
  EXPECT_EQ(StarsOf(2).front()->sprite, Art::S("ui_star"));
  EXPECT_EQ(StarsOf(2).back()->sprite, Art::S("ui_star_empty"));

  Node* mascot = M->root->Find("mascot");
  EXPECT_NEAR(mascot->Position().x, Home(4).x - 1.05f, 1e-4);
}

TEST_F(MapScreenTest, GlowAndMascotFollowTheHighestUnlockedLevelWithinOneToSixteen) {
  struct Case {
    int unlocked, current;
  } cases[] = {{1, 1}, {7, 7}, {16, 16}, {40, 16}};
  for (const Case& c : cases) {
    Save::D().unlocked = c.unlocked;
    EXPECT_EQ(MapScreen::Current(), c.current) << c.unlocked;
    ASSERT_NE(OpenMap(), nullptr);
    for (int lv = 1; lv <= 16; lv++)
      EXPECT_EQ(NodeBtn(lv)->node->Find("fx_glow") != nullptr, lv == c.current) << c.unlocked << " " << lv;
    // Up left of the node; at the top, where that would cover the star counter, somewhere beside it.
    float dx = M->root->Find("mascot")->Position().x - Home(c.current).x;
    if (c.current < 16)
      EXPECT_NEAR(dx, -1.05f, 1e-4) << c.unlocked;
    else
      EXPECT_GE(std::fabs(dx), 1.05f - 1e-4f) << c.unlocked;
  }
  Save::D().unlocked = 0;
  EXPECT_EQ(MapScreen::Current(), 1);
}

static bool Overlap(const Bounds& a, const Bounds& b) {
  return a.Min().x < b.Max().x && a.Max().x > b.Min().x && a.Min().y < b.Max().y && a.Max().y > b.Min().y;
}
// Whether box `a` reaches into the round node drawn in `node`.
static bool OnNode(const Bounds& a, const Bounds& node) {
  Vec3 c = node.center;
  Vec2 near{std::clamp(c.x, a.Min().x, a.Max().x), std::clamp(c.y, a.Min().y, a.Max().y)};
  return (near - c.XY()).Length() < node.extents.x - 1e-3f;
}

// With the real map on phones and a tablet, every level played and the mascot at the last one:
// no node's stars lie on another node or its stars or under the top bar, and the mascot stays
// off the star counter. (Up there, on a squeezed map, nothing finds room beside the last node
// without reaching onto another; a lower node's spot is tested where the map has room.)
TEST_F(MapScreenTest, StarsAndMascotKeepOffTheOtherNodesAndTheTopBar) {
  UseRoot(LUNCHBOX_TEST_RES);
  Finished(std::vector<int>(16, 3));
  const std::pair<int, int> sizes[] = {{540, 960}, {720, 1280}, {1080, 2400}, {1536, 2048}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    eng::Screen::SetSize(w, h);
    Fit::OverrideRes = {w, h};
    Frame();
    ASSERT_NE(OpenMap(), nullptr);
    std::vector<SpriteRenderer*> all;
    M->root->GetAllInChildren<SpriteRenderer>(all);
    std::vector<Bounds> nodes, stars;
    for (int lv = 1; lv <= 16; lv++) nodes.push_back(NodeBtn(lv)->sr->WorldBounds());
    for (SpriteRenderer* r : all)
      if (r->node->Parent() == M->root && r->node->name == "ui_star") stars.push_back(r->WorldBounds());
    ASSERT_EQ(stars.size(), 48u);
    std::vector<Bounds> bar{Btn::Find("home")->sr->WorldBounds(), Btn::Find("album")->sr->WorldBounds(),
                            M->root->Find("starPill")->Get<SpriteRenderer>()->WorldBounds()};
    for (size_t k = 0; k < stars.size(); k++) {
      const Bounds& s = stars[k];
      for (size_t n = 0; n < nodes.size(); n++)
        if (n != k / 3)
          EXPECT_FALSE(OnNode(s, nodes[n])) << "a star of " << k / 3 + 1 << " on node " << n + 1;
      for (size_t j = 0; j < stars.size(); j++)
        if (j / 3 != k / 3)
          EXPECT_FALSE(Overlap(s, stars[j])) << "stars of " << k / 3 + 1 << " and " << j / 3 + 1;
      for (const Bounds& b : bar)
        EXPECT_FALSE(Overlap(s, b)) << "a star of " << k / 3 + 1 << " on the top bar";
    }
    Bounds m = M->root->Find("mascot")->Get<SpriteRenderer>()->WorldBounds();
    m.extents = m.extents * 0.8f;  // its body, inside the picture's margin
    m.center.y += 0.3f;            // as high as it bobs
    for (const Bounds& b : bar) EXPECT_FALSE(Overlap(m, b)) << "on the top bar";
  }
}

TEST_F(MapScreenTest, NodesSitAtTheirFractionsOfThePictureWhenThePathFitsTheBand) {
  // 1080 x 2800: half height 14, the picture fitted to 15.75 x 28 from (-7.875, -14).
  eng::Screen::SetSize(1080, 2800);
  Frame();
  ASSERT_NE(OpenMap(), nullptr);
  for (int i = 0; i < 16; i++) {
    Vec2 f = MapScreen::Nodes[size_t(i)];
    Vec3 at = NodeBtn(i + 1)->node->Position();
    EXPECT_NEAR(at.x, -7.875f + 15.75f * f.x, 1e-3) << i;
    EXPECT_NEAR(at.y, -14 + 28 * f.y, 1e-3) << i;
  }
  ASSERT_LT(NodeBtn(16)->node->Position().y, Fit::Top - 2.2f) << "the case needs a path inside the band";
  ASSERT_GT(NodeBtn(1)->node->Position().y, Fit::Bottom + 1);
}

// Clamped one by one, the nodes past the band's top would lie on top of each other (15 and 16
// on a 16:9 phone, 12 and 14 on a tablet), and a tap would start a level other than the one shown.
TEST_F(MapScreenTest, APathTallerThanTheBandIsSqueezedIntoItWithoutStackingNodes) {
  struct Case {
    int w, h;
  } cases[] = {{1080, 2400}, {720, 1280}, {1536, 2048}};
  for (const Case& c : cases) {
    eng::Screen::SetSize(c.w, c.h);
    Frame();
    ASSERT_NE(OpenMap(), nullptr);
    std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    float lo = Fit::Bottom + 1, hi = Fit::Top - 2.2f;
    float rawLow = M->RawPos(0).y;
    EXPECT_GT(M->RawPos(15).y, hi) << at;
    EXPECT_NEAR(NodeBtn(16)->node->Position().y, hi, 1e-4) << at;
    EXPECT_NEAR(NodeBtn(1)->node->Position().y, std::max(rawLow, lo), 1e-4) << at;
    for (int a = 0; a < 16; a++) {
      Vec3 pa = NodeBtn(a + 1)->node->Position();
      EXPECT_NEAR(pa.x, std::clamp(M->RawPos(a).x, 0.8f - Fit::HalfW, Fit::HalfW - 0.8f), 1e-4)
          << at << " " << a;
      EXPECT_GE(pa.y, lo - 1e-4) << at << " " << a;
      EXPECT_LE(pa.y, hi + 1e-4) << at << " " << a;
      for (int b = a + 1; b < 16; b++) {
        Vec3 pb = NodeBtn(b + 1)->node->Position();
        EXPECT_EQ(pa.y < pb.y, M->RawPos(a).y < M->RawPos(b).y) << at << " " << a << " " << b;
        // Levels 10 and 11 lie only 1.29 apart on a picture of the design's height.
        EXPECT_GT((pa - pb).Length(), 1.0f) << at << " " << a + 1 << " " << b + 1;
      }
    }
  }
}

TEST_F(MapScreenTest, OnAPictureWiderThanTheScreenSideNodesStopPointEightInside) {
  Png("bg_map", 3000, 2400);  // 30 x 24: the fitted picture reaches far past both sides
  ASSERT_NE(OpenMap(), nullptr);
  EXPECT_NEAR(NodeBtn(4)->node->Position().x, 0.8f - Fit::HalfW, 1e-4);   // fraction 0.276
  EXPECT_NEAR(NodeBtn(7)->node->Position().x, Fit::HalfW - 0.8f, 1e-4);   // 0.662
  EXPECT_NEAR(NodeBtn(13)->node->Position().x, Fit::HalfW - 0.8f, 1e-4);  // 0.664
  EXPECT_NEAR(NodeBtn(6)->node->Position().x, 0, 1e-3);                   // 0.5
  EXPECT_NEAR(NodeBtn(9)->node->Position().x, -15 + 30 * 0.503f, 1e-3);
}

TEST_F(MapScreenTest, WithoutThePictureNodesStillSpreadOverTheScreen) {
  std::filesystem::remove(dir / "QM/Art/bg_map.png");
  ASSERT_NE(OpenMap(), nullptr);
  for (int a = 1; a <= 16; a++)
    for (int b = a + 1; b <= 16; b++)
      EXPECT_GT((NodeBtn(a)->node->Position() - NodeBtn(b)->node->Position()).Length(), 0.5f)
          << a << " " << b;
}

TEST_F(MapScreenTest, TappingAnOpenNodeStartsThatLevel) {
  Finished({3, 2, 2});
  struct Case {
    int node;
  } cases[] = {{4}, {2}};  // the current level, and replaying a finished one
  for (const Case& c : cases) {
    ASSERT_NE(OpenMap(), nullptr);
    Game::PlayingLevel = 1;
    Tap(Home(c.node));
    EXPECT_TRUE(Game::Busy()) << c.node;
    EXPECT_EQ(Game::PlayingLevel, c.node);
    Settle();
    auto* L = Shown<LevelScreen>();
    ASSERT_NE(L, nullptr) << c.node;
    EXPECT_EQ(L->level, c.node);
    EXPECT_EQ(LastPlay("locked"), -1);
  }
}

TEST_F(MapScreenTest, LockedNodesShakeAndOnlyTheFirstOffersAnUnlock) {
  ASSERT_NE(OpenMap(), nullptr);
  Btn* five = NodeBtn(5);
  Vec3 home = five->node->LocalPosition();

  // Two quick taps: it shudders, and comes to rest where it was.
  Tap(Home(5));
  EXPECT_GE(LastPlay("locked"), 0);
  EXPECT_EQ(LastPlay("ui_tap"), -1) << "a locked node makes no click";
  float moved = 0;
  for (int i = 0; i < 6; i++)
    Frame(), moved = std::max(moved, std::fabs(five->node->LocalPosition().x - home.x));
  Tap(Home(5));
  for (int i = 0; i < 40; i++)
    Frame(), moved = std::max(moved, std::fabs(five->node->LocalPosition().x - home.x));
  EXPECT_GT(moved, 0.03f);
  EXPECT_LE(moved, 0.1f + 1e-4);
  EXPECT_EQ(five->node->LocalPosition(), home);
  EXPECT_EQ(Popup::Top(), nullptr) << "level 5 is not next";
  EXPECT_EQ(Shown<MapScreen>(), M);

  Tap(Home(2));
  Popup* p = Popup::Top();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->node->name, "popup_LEVEL 2");
  EXPECT_EQ(Save::D().unlocked, 1);
  Node* lock = p->panel->Find("ui_lock");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->Get<SpriteRenderer>()->sortingOrder, p->order + 6);
  Btn* unlock = Btn::Find("unlock");
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->label->text, "UNLOCK");
  EXPECT_EQ(unlock->layer, p->layer);
  EXPECT_EQ(unlock->sr->sortingOrder, p->order + 5);
  EXPECT_EQ(unlock->node->Parent(), p->panel);

  // The map's own buttons are asleep under the popup: a tap there only closes it.
  Tap(Home(1));
  EXPECT_FALSE(Game::Busy());
  EXPECT_EQ(Popup::Top(), nullptr);

  // The back key closes only the popup.
  Tap(Home(2));
  ASSERT_NE(Popup::Top(), nullptr);
  Frame([] { eng::Input::BackKey(); });
  EXPECT_EQ(Popup::Top(), nullptr);
  Seconds(0.5f);
  EXPECT_EQ(Shown<MapScreen>(), M);
}

// With no back key (iOS) the unlock question must close without the ad: a tap on the dimmed
// backdrop closes it; a tap on the panel, or a press that ends on it, leaves it open.
TEST_F(MapScreenTest, ATapOnTheBackdropClosesTheUnlockQuestionWithoutAnAd) {
  struct Case {
    const char* name;
    Vec3 down, up;  // world points; the panel is 6.8 x 5.8 around the origin
    bool closes;
  };
  const Case cases[] = {
      {"below the panel", {0, -8, 0}, {0, -8, 0}, true},
      {"beside the panel", {-5, 1, 0}, {-5, 1, 0}, true},
      {"on the panel's corner", {3, 2.5f, 0}, {3, 2.5f, 0}, false},
      {"on the lock", {0, 0.95f, 0}, {0, 0.95f, 0}, false},
      {"from the backdrop onto the panel", {0, -8, 0}, {0, 0.95f, 0}, false},
      {"from the panel onto the backdrop", {3, 2.5f, 0}, {0, -8, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<HeldAds>();
    HeldAds* ads = owned.get();
    Ads::Provider = std::move(owned);
    Save::D().unlocked = 1;
    ASSERT_NE(OpenMap(), nullptr);
    Tap(Home(2));
    ASSERT_NE(Popup::Top(), nullptr);
    Seconds(0.5f);  // the panel has popped in

    Down(c.down);
    if (c.up != c.down) Move(c.up);
    Up(c.up);
    Seconds(0.5f);
    EXPECT_EQ(Popup::Top() == nullptr, c.closes);
    EXPECT_TRUE(ads->shown.empty()) << "no ad";
    EXPECT_EQ(Save::D().unlocked, 1);
    EXPECT_EQ(Shown<MapScreen>(), M);
    Popup::CloseAll();
  }

  // Once closed, the map answers again.
  Tap(Home(1));
  EXPECT_TRUE(Game::Busy());
}

TEST_F(MapScreenTest, UnlockingForAWatchedVideoSavesAndStartsTheLevel) {
  auto owned = std::make_unique<HeldAds>();
  HeldAds* ads = owned.get();
  Ads::Provider = std::move(owned);
  Finished({2, 3});
  ASSERT_NE(OpenMap(), nullptr);

  Tap(Home(4));
  ASSERT_NE(Popup::Top(), nullptr);
  Seconds(0.5f);  // the panel has popped in
  Vec3 at = Btn::Find("unlock")->node->Position();

  // Closed early: nothing changes.
  Tap(at);
  EXPECT_EQ(ads->shown, std::vector<std::string>{"unlock_level"});
  Ads::End(false);
  Frames(5);
  EXPECT_EQ(Save::D().unlocked, 3);
  EXPECT_NE(Popup::Top(), nullptr);
  EXPECT_FALSE(Game::Busy());

  Tap(at);
  Ads::End(true);
  EXPECT_EQ(Save::D().unlocked, 4);
  EXPECT_EQ(Popup::Top(), nullptr) << "closing";
  EXPECT_GE(LastPlay("reward"), 0);
  EXPECT_EQ(Game::PlayingLevel, 4);
  EXPECT_TRUE(Game::Busy());
  Settle();
  ASSERT_NE(Shown<LevelScreen>(), nullptr);
  EXPECT_EQ(Shown<LevelScreen>()->level, 4);

  Relaunch();
  EXPECT_EQ(Save::D().unlocked, 4) << "written at once";
}

TEST_F(MapScreenTest, TheWaysOut) {
  struct Case {
    const char* how;
    std::function<void(MapScreenTest&)> act;
    std::function<bool()> arrived;
  } cases[] = {
      {"back key", [](MapScreenTest&) { Frame([] { eng::Input::BackKey(); }); },
       [] { return Shown<MenuScreen>() != nullptr; }},
      {"home", [](MapScreenTest&) { Tap(Btn::Find("home")->node->Position()); },
       [] { return Shown<MenuScreen>() != nullptr; }},
      {"album", [](MapScreenTest&) { Tap(Btn::Find("album")->node->Position()); },
       [] { return Shown<AlbumScreen>() != nullptr; }},
  };
  for (const Case& c : cases) {
    ASSERT_NE(OpenMap(), nullptr);
    c.act(*this);
    EXPECT_TRUE(Game::Busy()) << c.how;
    Settle();
    EXPECT_TRUE(c.arrived()) << c.how;
  }
}

TEST_F(MapScreenTest, ArrivingAfterTheLastLevelCelebratesOnce) {
  Finished(std::vector<int>(16, 3));
  ASSERT_NE(OpenMap(true), nullptr);
  EXPECT_EQ(Popup::Top(), nullptr) << "the popup waits 0.4 s";
  Seconds(0.45f);

  Popup* p = Popup::Top();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->node->name, "popup_CHEF!");
  struct Part {
    const char* key;
    float x, y, w;
    int dOrder;
  } parts[] = {{"ui_medal", 0, 2.3f, 2.4f, 6},
               {"ui_chefhat", 1.9f, 3, 1.5f, 7},
               {LevelData::ZoneKid[0], -2.7f, -0.9f, 2.1f, 6},
               {LevelData::ZoneKid[1], -0.9f, -0.9f, 2.1f, 7},
               {LevelData::ZoneKid[2], 0.9f, -0.9f, 2.1f, 8},
               {LevelData::ZoneKid[3], 2.7f, -0.9f, 2.1f, 9}};
  for (const Part& s : parts) {
    Node* n = p->panel->Find(s.key);
    ASSERT_NE(n, nullptr) << s.key;
    EXPECT_NEAR(n->LocalPosition().x, s.x, 1e-4) << s.key;
    EXPECT_NEAR(n->LocalPosition().y, s.y, 1e-4) << s.key;
    EXPECT_NEAR(n->Get<SpriteRenderer>()->LocalSize().x * n->LocalScale().x, s.w, 1e-4) << s.key;
    EXPECT_EQ(n->Get<SpriteRenderer>()->sortingOrder, p->order + s.dOrder) << s.key;
  }
  EXPECT_EQ(Particles(2500), 80);
  EXPECT_GE(LastPlay("cheer"), 0);
  EXPECT_GE(LastPlay("fanfare"), 0);
  EXPECT_EQ(Counter()->text, "48/48");

  Btn* ok = Btn::Find("complete_ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->layer, p->layer);
  Seconds(0.3f);
  Tap(ok->node->Position());
  EXPECT_EQ(Popup::Top(), nullptr);
  Seconds(2);
  EXPECT_EQ(Popup::Top(), nullptr) << "shown once";
  EXPECT_EQ(Shown<MapScreen>(), M);
  EXPECT_NE(NodeBtn(16)->node->Find("fx_glow"), nullptr);
}
