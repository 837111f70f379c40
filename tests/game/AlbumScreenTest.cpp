// The album: the sticker pages with owned and locked looks, the counter and the bonus button,
// the shelves of lids (decorated lids redrawn from their records), the finale's shimmer, the
// way back to the menu, and a fresh album after a won bonus sticker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Ads.h"
#include "Level/Steps.h"
#include "Screens/AlbumScreen.h"
#include "Screens/MenuScreen.h"
#include "game/HeldAds.h"
#include "game/LevelFixture.h"

namespace {

constexpr float Tol = 1e-3f;

struct AlbumScreenTest : LevelFixture {
  AlbumScreen* A = nullptr;

  void SetUp() override {
    LevelFixture::SetUp();
    for (const char* s : {"b_back", "ui_star"}) Png(s, 100, 100);
    Png("ui_bar_track", 300, 80);
    // A tall sticker of each kind: sized by its larger side, so it keeps to its slot.
    Png("st_02", 50, 100);
    Png("st_10", 50, 100);
    Sounds({"page", "shine"});
  }

  // Opens the album through the shell and lets the stickers pop in.
  AlbumScreen* OpenAlbum() {
    A = Game::Go<AlbumScreen>(false);
    EXPECT_NE(A, nullptr);
    for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
    Seconds(1);
    return A;
  }
  static void Press(const std::string& id) {
    Btn* b = Btn::Find(id);
    ASSERT_NE(b, nullptr) << id;
    Tap(b->node->Position());
  }

  // The sticker sprites of the page shown, in slot order.
  std::vector<SpriteRenderer*> Slots() const {
    std::vector<SpriteRenderer*> out;
    for (const auto& n : A->grid->Children())
      if (auto* s = n->Get<SpriteRenderer>(); s && !n->IsDestroying()) out.push_back(s);
    return out;
  }
  int Marks(Node* under) const {
    std::vector<TextRenderer*> texts;
    under->GetAllInChildren(texts);
    int n = 0;
    for (auto* t : texts) n += t->text == "?" && !t->node->IsDestroying();
    return n;
  }
  TextRenderer* Counter() const {
    std::vector<TextRenderer*> texts;
    A->root->GetAllInChildren(texts);
    for (auto* t : texts)
      if (t->text.find("/40") != std::string::npos) return t;
    return nullptr;
  }
  // The lids on the shelves that are not decorated, by level.
  std::vector<SpriteRenderer*> FaintLids() const {
    std::vector<SpriteRenderer*> out;
    for (int lv = 1; lv <= 16; lv++)
      if (Node* n = A->root->Find(Boxes::LidMini(lv))) out.push_back(n->Get<SpriteRenderer>());
    return out;
  }
  static float Width(const SpriteRenderer* r) { return r->WorldBounds().extents.x * 2; }
  // World y of the top of shelf `row`, for shelves from `ys` down in rows `h` high: each shelf
  // is drawn 0.55 high, centred 0.36 h below its row's middle.
  static float ShelfTop(float ys, float h, int row) { return ys - h * (row + 0.5f) - 0.36f * h + 0.275f; }
  static float Side(const SpriteRenderer* r) {
    Vec3 e = r->WorldBounds().extents;
    return 2 * std::max(e.x, e.y);
  }
  static float Wrap360(float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); }
};

}  // namespace

TEST_F(AlbumScreenTest, FreshSaveShowsTheOwnedPageCounterAndFaintLids) {
  // A new record carries the starter pack; an emptied list owns nothing at all.
  struct Case {
    bool emptied;
    int owned;
  } cases[] = {{false, 6}, {true, 0}};
  for (const Case& c : cases) {
    if (c.emptied) Save::D().stickers.clear();
    OpenAlbum();
    SCOPED_TRACE(c.owned);
    EXPECT_EQ(A->page, 0);
    EXPECT_NE(LastPlay("page"), -1);

    std::vector<SpriteRenderer*> slots = Slots();
    ASSERT_EQ(slots.size(), 20u);
    for (int i = 0; i < 20; i++) {
      SpriteRenderer* s = slots[size_t(i)];
      EXPECT_EQ(s->node->name, Stickers::Id(i));
      EXPECT_NEAR(s->node->LocalPosition().x, float(i % 5 - 2) * 1.75f, Tol) << i;
      EXPECT_NEAR(s->node->LocalPosition().y, (1.5f - float(i / 5)) * 1.62f, Tol) << i;
      EXPECT_EQ(s->sortingOrder, 20);
      bool owned = i < c.owned;
      EXPECT_NEAR(Side(s), owned ? 1.45f : 1.3f, Tol) << i;
      EXPECT_NEAR(s->color.a, owned ? 1 : 0.22f, Tol) << i;
    }
    EXPECT_EQ(Marks(A->grid), 20 - c.owned);

    float yb = Fit::Top - 5.3f;
    TextRenderer* counter = Counter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text, std::to_string(c.owned) + "/40");
    EXPECT_NEAR(counter->node->Position().x, -2.5f, Tol);
    EXPECT_NEAR(counter->node->Position().y, yb - 3.9f, Tol);
    EXPECT_EQ(counter->color, Color::White());
    EXPECT_GT(counter->outlineWidth, 0) << "readable on the dark track";
    Btn* bonus = Btn::Find("album_bonus");
    ASSERT_NE(bonus, nullptr);
    EXPECT_NEAR(bonus->node->Position().x, 2.4f, Tol);
    EXPECT_NEAR(bonus->node->Position().y, yb - 3.95f, Tol);

    // No level is finished: sixteen faint lids with question marks, nothing decorated.
    std::vector<SpriteRenderer*> lids = FaintLids();
    ASSERT_EQ(lids.size(), 16u);
    for (auto* l : lids) EXPECT_NEAR(l->color.a, 0.25f, Tol);
    EXPECT_EQ(Marks(A->root) - Marks(A->grid), 16);
    for (int lv = 1; lv <= 16; lv++) EXPECT_EQ(A->root->Find("mini" + std::to_string(lv)), nullptr);
  }
}

TEST_F(AlbumScreenTest, PageButtonsSwitchTheGridOnly) {
  Own(25);
  OpenAlbum();
  Node* panel = A->root->Find("ui_panel");
  ASSERT_NE(panel, nullptr);

  Press("page1");
  Seconds(1);
  EXPECT_EQ(A->page, 1);
  std::vector<SpriteRenderer*> slots = Slots();
  ASSERT_EQ(slots.size(), 20u);
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ(slots[size_t(i)]->node->name, Stickers::Id(20 + i));
    EXPECT_NEAR(slots[size_t(i)]->color.a, i < 5 ? 1 : 0.22f, Tol) << "st_21..st_25 owned";
  }
  EXPECT_EQ(Marks(A->grid), 15);
  EXPECT_EQ(A->root->Find("ui_panel"), panel) << "the book itself stays";

  // The right-hand button points right, and still does after being pressed.
  Btn* next = Btn::Find("page1");
  EXPECT_TRUE(next->sr->flipX);
  EXPECT_FALSE(Btn::Find("page0")->sr->flipX);
  EXPECT_GT(next->node->LossyScale().x, 0);
  EXPECT_NEAR(next->node->Position().x, 4.65f, Tol);

  Press("page0");
  Seconds(1);
  EXPECT_EQ(A->page, 0);
  slots = Slots();
  ASSERT_EQ(slots.size(), 20u);
  EXPECT_EQ(slots[0]->node->name, "st_01");
  EXPECT_EQ(Marks(A->grid), 0);
}

TEST_F(AlbumScreenTest, AllStickersOwnedCentresTheCounterAndTheFinaleShimmers) {
  Own(40);
  OpenAlbum();
  EXPECT_EQ(Btn::Find("album_bonus"), nullptr);
  ASSERT_NE(Counter(), nullptr);
  EXPECT_EQ(Counter()->text, "40/40");
  EXPECT_NEAR(Counter()->node->Position().x, 0, Tol);

  EXPECT_EQ(A->grid->Find("st_20")->Find("shine"), nullptr) << "only the finale shines";
  Press("page1");
  Node* finale = A->grid->Find("st_40");
  ASSERT_NE(finale, nullptr);
  // Every 2 s: a 1.5 s pause, then a 0.5 s sweep inside the sticker's shape.
  struct Check {
    float at;  // seconds after the page was shown
    bool shining;
  } checks[] = {{1.2f, false}, {1.75f, true}, {2.3f, false}, {3.2f, false}, {3.75f, true}, {4.3f, false}};
  float t = 0;
  for (const Check& c : checks) {
    Seconds(c.at - t);
    t = c.at;
    EXPECT_EQ(finale->Find("shine") != nullptr, c.shining) << c.at;
    EXPECT_EQ(finale->Get<eng::SpriteMask>() != nullptr, c.shining) << c.at;
  }

  // Leaving the page ends the shimmer with its sticker.
  Press("page0");
  Seconds(4);
  EXPECT_EQ(A->grid->Find("st_40"), nullptr);
}

TEST_F(AlbumScreenTest, DecoratedLidIsRedrawnFromItsRecord) {
  Save::L(3).stars = 2;
  Save::L(3).stickers = {{"st_05", 0.25f, -0.1f, 350, 0.4f}, {"st_12", -0.3f, 0.2f, 10, 0.5f}};
  Save::L(6).stars = 3;  // finished, no stickers stuck on it
  OpenAlbum();

  // Tall phone: rows at their full 2.35, finished lids 2.2 wide, the others 1.8, each standing
  // on its shelf.
  float ys = Fit::Top - 10.3f;
  Node* mini = A->root->Find("mini3");
  ASSERT_NE(mini, nullptr);
  EXPECT_NEAR(mini->Position().x, 1.25f, Tol);
  Node* lidNode = mini->Find(Boxes::LidMini(3));
  ASSERT_NE(lidNode, nullptr);
  auto* lid = lidNode->Get<SpriteRenderer>();
  EXPECT_NEAR(Width(lid), 2.2f, Tol);
  EXPECT_NEAR(lid->WorldBounds().Min().y, ShelfTop(ys, 2.35f, 0) - 0.1f, Tol);
  EXPECT_EQ(lid->sortingOrder, 12);
  EXPECT_NEAR(Width(FaintLids()[0]), 1.8f, Tol);
  EXPECT_NEAR(FaintLids()[0]->WorldBounds().Min().y, ShelfTop(ys, 2.35f, 0) - 0.1f, Tol);

  // Each sticker sits at its fractions of the drawn lid, tilted and scaled with it.
  float lw = 2.2f, lh = 2.2f * 0.5f;  // the stand-in lid is twice as wide as tall
  float lidScale = lidNode->LossyScale().x;
  for (const StickerPlace& sp : Save::L(3).stickers) {
    Node* s = lidNode->Find(sp.id);
    ASSERT_NE(s, nullptr) << sp.id;
    EXPECT_NEAR(s->Position().x - lidNode->Position().x, sp.x * lw, Tol) << sp.id;
    EXPECT_NEAR(s->Position().y - lidNode->Position().y, sp.y * lh, Tol) << sp.id;
    EXPECT_NEAR(Wrap360(s->Rotation()), sp.rot, Tol) << sp.id;
    EXPECT_NEAR(s->LossyScale().x / lidScale, sp.scale, Tol) << sp.id;
    EXPECT_EQ(s->Get<SpriteRenderer>()->sortingOrder, 13);
  }

  // Stars below the lid, one per star won.
  auto stars = [](Node* g) {
    std::vector<Node*> out;
    for (const auto& n : g->Children())
      if (n->name == "ui_star") out.push_back(n.get());
    return out;
  };
  std::vector<Node*> s3 = stars(mini);
  ASSERT_EQ(s3.size(), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_NEAR(s3[size_t(i)]->LocalPosition().x, (i - 1) * 0.36f, Tol);
    EXPECT_NEAR(s3[size_t(i)]->LocalPosition().y, -0.42f * 2.2f, Tol);
    EXPECT_NEAR(Width(s3[size_t(i)]->Get<SpriteRenderer>()), 0.34f, Tol);
  }

  // A finished level without stickers: the bare lid and its stars.
  Node* mini6 = A->root->Find("mini6");
  ASSERT_NE(mini6, nullptr);
  EXPECT_EQ(mini6->Find(Boxes::LidMini(6))->ChildCount(), 0u);
  EXPECT_EQ(stars(mini6).size(), 3u);
  EXPECT_EQ(FaintLids().size(), 14u);
}

// The bow the child tied on after the lid comes back with the lid, at its top; lids of levels
// without a bow, and unfinished ones, have none.
TEST_F(AlbumScreenTest, BowTiedOnALevelsLidIsOnItsLidInTheAlbum) {
  Png("p_bow", 200, 120);
  UseRoot(dir.string());
  for (int lv : {14, 15, 16}) Save::L(lv).stars = 3;
  OpenAlbum();
  for (int lv = 1; lv <= 16; lv++) {
    const LevelDef& def = LevelData::Get(lv);
    bool bowed = def.extra == Extra::Bow || def.extra2 == Extra::Bow;
    Node* mini = A->root->Find("mini" + std::to_string(lv));
    Node* bow = mini ? mini->Find("bow") : nullptr;
    EXPECT_EQ(bow != nullptr, bowed && Save::L(lv).stars > 0) << lv;
    if (!bow) continue;
    Bounds lid = mini->Find(Boxes::LidMini(lv))->Get<SpriteRenderer>()->WorldBounds();
    Bounds b = bow->Get<SpriteRenderer>()->WorldBounds();
    EXPECT_NEAR(b.center.x, lid.center.x, Tol) << lv;
    EXPECT_LE(b.Max().y, lid.Max().y) << lv;
    EXPECT_GT(b.Min().y, lid.center.y) << "on the lid's upper half";
    EXPECT_LT(b.Size().x, lid.Size().x / 4) << lv;
  }
  EXPECT_TRUE(LevelData::Get(15).extra == Extra::Bow || LevelData::Get(15).extra2 == Extra::Bow);
}

TEST_F(AlbumScreenTest, StickersPlacedOnALevelLidComeBackInTheSameLayout) {
  // A lid shut on a level's box, big and off-centre, with a tilted, scaled sticker on it.
  Node* big = Art::Group("level", nullptr, {1, -2, 0});
  big->SetLocalScale(1.1f);
  SpriteRenderer* lidR = Art::Spr(Boxes::LidMini(2), big, {0.3f, 0.5f, 0}, 6.5f, 60);
  Food* st = Food::Make("sticker", "st_03", lidR->node, {}, 1.75f, Mech::Drag, 62);
  st->node->SetPosition(lidR->node->TransformPoint({-1.4f, 0.6f, 0}));
  st->node->SetLocalRotation(-12);
  st->node->SetLocalScale(0.8f);
  StickerPlace sp = StickerStep::PlaceOf(*st, *lidR->node, *lidR);
  sp.id = "st_03";
  Vec3 local = lidR->node->InverseTransformPoint(st->node->Position());
  float rel = st->node->LossyScale().x / lidR->node->LossyScale().x;
  big->Destroy();

  Save::L(2).stars = 1;
  Save::L(2).stickers = {sp};
  OpenAlbum();
  Node* lid = A->root->Find("mini2")->Find(Boxes::LidMini(2));
  Node* again = lid->Find("st_03");
  ASSERT_NE(again, nullptr);
  // Same place in lid units, same tilt, same size relative to the lid.
  EXPECT_NEAR(again->LocalPosition().x, local.x, Tol);
  EXPECT_NEAR(again->LocalPosition().y, local.y, Tol);
  EXPECT_NEAR(Wrap360(again->LocalRotation()), 348, Tol);
  EXPECT_NEAR(again->LossyScale().x / lid->LossyScale().x, rel, Tol);
}

TEST_F(AlbumScreenTest, ShortScreenShrinksTheShelvesAndRelaysOut) {
  for (int n = 1; n <= LevelData::Count; n++) Png(Boxes::LidMini(n), 1020, 612);  // as low as the game's
  Save::L(1).stars = 1;
  OpenAlbum();
  Press("page1");
  Frame();

  // A 16:9 phone: the fit changes on the next frame and the album is laid out again.
  eng::Screen::SetSize(1080, 1920);
  Frames(2);
  Seconds(1);
  float ys = Fit::Top - 10.3f;
  float h = (ys - (Fit::Bottom + 0.4f)) / 4;
  ASSERT_LT(h, 2.35f);
  EXPECT_EQ(A->page, 1) << "the page shown stays";
  EXPECT_EQ(Slots().front()->node->name, "st_21");

  Node* mini = nullptr;
  int minis = 0;
  for (const auto& n : A->root->Children())
    if (n->name == "mini1" && !n->IsDestroying()) mini = n.get(), minis++;
  ASSERT_EQ(minis, 1);
  // A lid as tall as the row leaves above its shelf, standing on it; unfinished ones smaller
  // in the tall screen's ratio.
  auto* lid = mini->Find(Boxes::LidMini(1))->Get<SpriteRenderer>();
  float w = (h - 0.55f) / 0.6f;
  EXPECT_NEAR(Width(lid), w, Tol);
  EXPECT_NEAR(lid->WorldBounds().Size().y, h - 0.55f, Tol);
  EXPECT_NEAR(lid->WorldBounds().Min().y, ShelfTop(ys, h, 0) - 0.1f, Tol);
  std::vector<SpriteRenderer*> faint = FaintLids();
  ASSERT_EQ(faint.size(), 15u);
  EXPECT_NEAR(Width(faint.back()), w * 1.8f / 2.2f, Tol);
  EXPECT_NEAR(faint.back()->node->Position().x, 3.75f, Tol) << "level 16, bottom row";
  EXPECT_NEAR(faint.back()->WorldBounds().Min().y, ShelfTop(ys, h, 3) - 0.1f, Tol);
}

TEST_F(AlbumScreenTest, BackButtonAndBackKeyOpenTheMenu) {
  for (bool key : {false, true}) {
    OpenAlbum();
    if (key)
      Frame([] { eng::Input::BackKey(); });
    else
      Press("back");
    for (int i = 0; i < 100 && (Game::Busy() || Game::I()->current == A); i++) Frame();
    EXPECT_NE(dynamic_cast<MenuScreen*>(Game::I()->current), nullptr) << (key ? "key" : "button");
  }
}

TEST_F(AlbumScreenTest, WonBonusStickerOpensAFreshAlbum) {
  Own(10);
  Ads::Provider = std::make_unique<HeldAds>();
  OpenAlbum();
  Press("album_bonus");
  Ads::End(true);
  for (int i = 0; i < 100 && (Game::Busy() || Game::I()->current == A); i++) Frame();

  auto* again = dynamic_cast<AlbumScreen*>(Game::I()->current);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, A);
  A = again;
  Seconds(1);
  EXPECT_EQ(Counter()->text, "11/40");
  EXPECT_NEAR(Slots()[10]->color.a, 1, Tol) << "st_11 is in colour now";
}
