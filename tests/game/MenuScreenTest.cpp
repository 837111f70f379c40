// The menu screen through the game shell on a 1080 x 2400 phone (half height 12, 100 px per
// unit) with the baked art: the buttons and where they lead, the bottom row per platform, the
// settings and exit popups, the back key, the daily gift and the food pop-in and wobble timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Bot/Bot.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Level/Data.h"
#include "Screens/AlbumScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "game/FrameSteps.h"
#include "game/SaveFixture.h"
#include "game/ShellBoot.h"

namespace {

struct MenuScreenTest : SaveFixture, FrameSteps {
  MenuScreen* M = nullptr;

  void SetUp() override {
    SaveFixture::SetUp();
    eng::Audio::OpenLoopback(Rate, 1);
    BootShell();
    Frame();
  }
  void TearDown() override {
    Scene::Clear();
    SaveFixture::TearDown();
  }

  // Opens the menu as the first screen (no fade); returns once it is built.
  MenuScreen* Open() {
    M = Game::Go<MenuScreen>(false);
    EXPECT_NE(M, nullptr);
    Idle();
    return M;
  }
  // Waits for a running switch to end.
  static void Idle() {
    for (int i = 0; i < 200 && Game::Busy(); i++) Frame();
  }

  static void Tap(Vec3 w) {
    Frame([&] { eng::Input::TouchDown(1, Px(w)); });
    Frame([&] { eng::Input::TouchUp(1, Px(w)); });
  }
  // Taps the button with this id at its centre; false when there is none.
  static bool Press(const std::string& id) {
    Btn* b = Btn::Find(id);
    if (!b) return false;
    Tap(b->node->Position());
    return true;
  }
  static void BackKey() {
    Frame([] { eng::Input::BackKey(); });
  }
  // The open popup's title, "" with none.
  static std::string TopTitle() {
    Popup* p = Popup::Top();
    if (!p) return "";
    std::string n = p->node->name;
    return n.starts_with("popup_") ? n.substr(6) : n;
  }
  static double LastPlay(const std::string& id) {
    auto& plays = Sfx::I()->lastPlay;
    auto it = plays.find(id);
    return it == plays.end() ? -1 : it->second;
  }
  // Past the daily check; closes the gift popup if one came.
  static void PastGift() {
    Seconds(MenuScreen::GiftDelay + 0.1f);
    if (TopTitle() == "GIFT!") {
      Press("gift_ok");
      Seconds(0.4f);
    }
  }
};

// The menu draws its mascot, its packed box and the foods smaller than the screens that share
// their pages, so it shows its own copies of them, all on one page, at the originals' sizes in
// the world: with its background, the buttons' and the logo's it holds four pages.
TEST_F(MenuScreenTest, ShowsItsOwnCopiesOnOnePageAtTheOriginalsSizes) {
  std::vector<std::string> copies;
  for (const std::string& k : MenuScreen::Sprites())
    if (k.starts_with("menu_")) copies.push_back(k);
  ASSERT_EQ(copies.size(), 17u) << "the eight idle frames, the box, the plate and seven foods";
  for (const std::string& k : copies) {
    auto copy = eng::Resources::SpriteSize("QM/Art/" + k),
         original = eng::Resources::SpriteSize("QM/Art/" + k.substr(5));
    ASSERT_TRUE(copy && original) << k;
    EXPECT_NEAR(copy->x, original->x, 0.01f) << k;
    EXPECT_NEAR(copy->y, original->y, 0.01f) << k;
  }
  Open();
  EXPECT_EQ(eng::Resources::PagesResident(), 4)
      << testing::PrintToString(eng::Resources::PageNamesResident());
}

struct RowCase {
  std::string id;
  float android, ios;  // NAN: not made
};
const RowCase Row[] = {
    {"settings", -3.45f, -2.6f},
    {"album", -1.15f, 0},
    {"rate", 1.15f, 2.6f},
    {"exit", 3.45f, NAN},
};

void ExpectRow(bool ios) {
  for (const RowCase& c : Row) {
    float x = ios ? c.ios : c.android;
    Btn* b = Btn::Find(c.id);
    if (std::isnan(x)) {
      EXPECT_EQ(b, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(b, nullptr) << c.id;
    Vec3 p = b->node->Position();
    EXPECT_NEAR(p.x, x, 1e-4f) << c.id;
    EXPECT_NEAR(p.y, Fit::Bottom + 1.6f, 1e-4f) << c.id;
    EXPECT_EQ(b->sr->sortingOrder, 100) << c.id;
    EXPECT_EQ(b->label, nullptr) << c.id;
    if (b->sr->sprite) {
      EXPECT_NEAR(b->sr->WorldBounds().Size().x, 1.55f, 1e-3f) << c.id;
    }
  }
}

}  // namespace

TEST_F(MenuScreenTest, AndroidRowHasFourButtonsAndBackAsksToLeave) {
  Open();
  ExpectRow(false);
  Btn* play = Btn::Find("play");
  ASSERT_NE(play, nullptr);
  EXPECT_NEAR(play->node->Position().y, Fit::Bottom + 4.3f, 1e-4f);
  ASSERT_NE(play->label, nullptr);
  EXPECT_EQ(play->label->text, "PLAY");
  PastGift();

  BackKey();
  EXPECT_EQ(TopTitle(), "BYE?");
  BackKey();  // the popup's back closes it; the screen does not ask again
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);

  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(TopTitle(), "BYE?");
  ASSERT_TRUE(Press("exit_no"));
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Game::I()->current, M) << "no means staying on the menu";

  ASSERT_TRUE(Press("exit"));
  ASSERT_TRUE(Press("exit_yes"));
  EXPECT_TRUE(eng::Platform::QuitRequested()) << "on desktop, sending the app back ends it";
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);
}

TEST_F(MenuScreenTest, IOSRowHasThreeButtonsAndIgnoresBack) {
  Game::ForceIOS = true;
  Open();
  ExpectRow(true);
  PastGift();
  BackKey();
  Frames(2);
  EXPECT_EQ(Popup::Top(), nullptr);
}

TEST_F(MenuScreenTest, SettingsTogglesAreSavedAndDoneCloses) {
  Open();
  PastGift();
  ASSERT_TRUE(Press("settings"));
  EXPECT_EQ(TopTitle(), "SETTINGS");
  Seconds(0.4f);  // the panel has grown to full size

  // The three rows stand 1.45 apart from 2 down, above the "DONE" pill.
  Vec3 panel = Popup::Top()->panel->Position();
  for (int k = 0; k < 3; k++) {
    Btn* t = Btn::Find("toggle_" + std::to_string(k));
    ASSERT_NE(t, nullptr) << k;
    EXPECT_NEAR(t->node->Position().y - panel.y, 2 - 1.45f * float(k), 1e-3f) << k;
  }
  Btn* done = Btn::Find("done");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->label->text, "DONE");

  // The screen's buttons do not answer under the popup: a tap there only closes it.
  ASSERT_TRUE(Press("play"));
  Frames(2);
  EXPECT_FALSE(Game::Busy());
  EXPECT_EQ(Popup::Top(), nullptr);
  ASSERT_TRUE(Press("settings"));
  Seconds(0.4f);

  ASSERT_TRUE(Press("toggle_0"));
  ASSERT_TRUE(Press("toggle_2"));
  EXPECT_FALSE(Save::D().music);
  EXPECT_TRUE(Save::D().sound);
  EXPECT_FALSE(Save::D().vibration);
  Relaunch();
  EXPECT_FALSE(Save::D().music) << "written at once";
  EXPECT_FALSE(Save::D().vibration);

  ASSERT_TRUE(Press("done"));
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);

  // Without a back key a tap on the backdrop closes it too; one on the panel does not.
  ASSERT_TRUE(Press("settings"));
  Seconds(0.4f);
  Tap(Popup::Top()->panel->Position() + Vec3{3, 3.5f, 0});
  Seconds(0.4f);
  EXPECT_EQ(TopTitle(), "SETTINGS");
  Tap({0, Fit::Bottom + 1, 0});
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);
}

TEST_F(MenuScreenTest, DailyGiftOncePerDayWithItsPopup) {
  std::vector<std::string> owned = Save::D().stickers;  // the starter pack
  std::string gift = Stickers::NextLocked().value();
  Open();
  Seconds(MenuScreen::GiftDelay - 0.1f);
  EXPECT_EQ(Popup::Top(), nullptr) << "the check waits for the packed box";
  EXPECT_EQ(Save::D().stickers, owned);
  Seconds(0.2f);
  ASSERT_EQ(TopTitle(), "GIFT!");
  // The panel covers the box, so the box was packed before it came: every food is at rest.
  std::vector<std::pair<Node*, float>> foods;
  for (const char* n : {"f_trisandwich", "f_strawberry", "f_pinkdonut", "f_cubes", "f_fries", "f_cupcake"}) {
    Node* f = M->root->Find(std::string("hero/") + n);
    ASSERT_NE(f, nullptr) << n;
    foods.emplace_back(f, f->LocalScale().x);
  }
  Seconds(0.1f);
  for (auto [f, scale] : foods) {
    EXPECT_GT(scale, 0) << f->name;
    EXPECT_FLOAT_EQ(f->LocalScale().x, scale) << f->name << " was still popping in";
  }
  owned.push_back(gift);
  ASSERT_EQ(Save::D().stickers, owned);
  EXPECT_EQ(Save::D().lastDaily, today);
  EXPECT_GE(LastPlay("reward"), 0);

  // The won sticker is shown on the panel, above everything but the sparkle.
  Popup* p = Popup::Top();
  std::vector<SpriteRenderer*> sprites;
  p->panel->GetAllInChildren(sprites);
  auto it = std::ranges::find_if(sprites, [&](SpriteRenderer* r) { return r->node->name == gift; });
  ASSERT_NE(it, sprites.end());
  EXPECT_EQ((*it)->sortingOrder, p->order + 6);
  bool sparkle = false;
  for (const Fx::P& q : Fx::Live()) sparkle |= q.r && q.r->sortingOrder == 2300;
  EXPECT_TRUE(sparkle);

  // Paused game time does not hold the sticker back: it grows on real time.
  Time::timeScale = 0;
  Seconds(0.6f);
  EXPECT_NEAR((*it)->WorldBounds().Size().x, 2.8f, 0.05f);
  Time::timeScale = 1;
  ASSERT_TRUE(Press("gift_ok"));
  Seconds(0.4f);
  EXPECT_EQ(Popup::Top(), nullptr);

  // Back to the menu the same day: no second gift.
  Game::Go<MenuScreen>(true);
  Idle();
  Seconds(MenuScreen::GiftDelay + 0.1f);
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Save::D().stickers, owned);

  // A new day brings the next sticker.
  today = "2024-03-02";
  owned.push_back(Stickers::NextLocked().value());
  Game::Go<MenuScreen>(true);
  Idle();
  Seconds(MenuScreen::GiftDelay + 0.1f);
  EXPECT_EQ(TopTitle(), "GIFT!");
  EXPECT_EQ(Save::D().stickers, owned);
}

TEST_F(MenuScreenTest, NoGiftPopupWhenNothingIsLeftOrTheBotPlays) {
  struct Case {
    const char* name;
    int owned;
    bool bot;
    size_t ownedAfter;
  };
  for (Case c : {Case{"every sticker owned", Stickers::Total, false, size_t(Stickers::Total)},
                 Case{"bot active", 0, true, 1}}) {
    SCOPED_TRACE(c.name);
    Own(c.owned);
    Save::D().lastDaily = "";
    Bot::Active = c.bot;
    Game::Go<MenuScreen>(true);
    Idle();
    Seconds(MenuScreen::GiftDelay + 0.1f);
    EXPECT_EQ(Popup::Top(), nullptr);
    EXPECT_EQ(Save::D().lastDaily, today) << "the day counts as used";
    EXPECT_EQ(Save::D().stickers.size(), c.ownedAfter);
  }
}

TEST_F(MenuScreenTest, LeavingBeforeTheCheckKeepsTheGiftForNextTime) {
  std::vector<std::string> owned = Save::D().stickers;
  Open();
  Seconds(0.7f);
  ASSERT_TRUE(Press("play"));  // the fade-out still runs at the check
  Idle();
  EXPECT_EQ(Save::D().lastDaily, "");
  EXPECT_EQ(Save::D().stickers, owned);

  Game::Go<MenuScreen>(true);
  Idle();
  Seconds(MenuScreen::GiftDelay + 0.1f);
  EXPECT_EQ(TopTitle(), "GIFT!");
}

TEST_F(MenuScreenTest, ButtonsLeadToTheirScreens) {
  struct Case {
    const char* id;
    bool (*is)(View*);
  };
  const Case cases[] = {
      {"play", [](View* v) { return dynamic_cast<MapScreen*>(v) != nullptr; }},
      {"album", [](View* v) { return dynamic_cast<AlbumScreen*>(v) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Open();
    PastGift();
    ASSERT_TRUE(Press(c.id));
    EXPECT_TRUE(Game::Busy()) << "a faded switch begins";
    Idle();
    EXPECT_TRUE(c.is(Game::I()->current));
  }
  EXPECT_GE(LastPlay("ui_play"), 0) << "PLAY has its own click";

  Open();
  PastGift();
  eng::Platform::lastOpenedURL.clear();
  ASSERT_TRUE(Press("rate"));
  EXPECT_EQ(eng::Platform::lastOpenedURL, std::string("market://details?id=") + Game::AppId);
  EXPECT_FALSE(Game::Busy());
}

TEST_F(MenuScreenTest, FoodsFillTheBoxPopInTurnAndWobbleLater) {
  Open();
  double t0 = Time::time;
  Node* hero = M->root->Find("hero");
  ASSERT_NE(hero, nullptr);
  std::string body = Boxes::Body(7);
  SpriteRenderer* box = hero->Find(body)->Get<SpriteRenderer>();
  ASSERT_NE(box->sprite, nullptr);
  const char* names[] = {"f_trisandwich", "f_strawberry", "f_pinkdonut", "f_cubes", "f_fries", "f_cupcake"};
  std::vector<Node*> foods;
  for (const char* n : names) {
    foods.push_back(hero->Find(n));
    ASSERT_NE(foods.back(), nullptr) << n;
    EXPECT_EQ(foods.back()->LocalScale().x, 0) << n;
  }

  // Pop-in: each food shows from 0.3 + 0.08 i s after the frame the menu was built.
  const double frame = 1.0 / 60;
  std::vector<double> shown(6, -1);
  while (Time::time - t0 < 1.5) {
    Frame();
    for (int i = 0; i < 6; i++)
      if (shown[i] < 0 && foods[i]->LocalScale().x > 0) shown[i] = Time::time - t0;
  }
  for (int i = 0; i < 6; i++) EXPECT_NEAR(shown[i], 0.3 + 0.08 * i + frame, 2.5 * frame) << names[i];

  // At rest the foods fill a 3 x 2 grid centred in the box's floor rectangle, the larger side
  // of each 0.95 of a cell.
  Bounds wb = box->WorldBounds();
  BoxRect r = Boxes::Inner(body);
  float w = r.w * wb.Size().x, h = r.h * wb.Size().y;
  Vec3 centre{wb.Min().x + (r.x + r.w / 2) * wb.Size().x, wb.Min().y + (r.y + r.h / 2) * wb.Size().y, 0};
  float cell = 0.95f * std::min(w / 3, h / 2);
  Vec3 mean;
  std::vector<float> rest;
  for (int i = 0; i < 6; i++) {
    SpriteRenderer* f = foods[i]->Get<SpriteRenderer>();
    Vec3 p = foods[i]->Position();
    mean = mean + p / 6.0f;
    rest.push_back(foods[i]->LocalScale().x);
    EXPECT_EQ(f->sortingOrder, i < 3 ? 20 : 21) << names[i];
    Vec3 size = f->WorldBounds().Size();
    EXPECT_NEAR(std::max(size.x, size.y), cell, 0.02f * cell) << names[i];
    if (i % 3) {
      EXPECT_NEAR(p.x - foods[i - 1]->Position().x, w / 3, 1e-3f) << names[i];
    }
    if (i >= 3) {
      EXPECT_NEAR(foods[i - 3]->Position().y - p.y, h / 2, 1e-3f) << names[i];
    }
  }
  EXPECT_NEAR(mean.x, centre.x, 1e-3f);
  EXPECT_NEAR(mean.y, centre.y, 1e-3f);

  // The first squash of food i comes at 1 + 0.3 i + 2.5 + 0.2 i s.
  std::vector<double> squashed(6, -1);
  while (Time::time - t0 < 6.3) {
    Frame();
    for (int i = 0; i < 6; i++)
      if (squashed[i] < 0 && std::fabs(foods[i]->LocalScale().y - rest[i]) > 1e-4f * rest[i])
        squashed[i] = Time::time - t0;
  }
  for (int i = 0; i < 6; i++) EXPECT_NEAR(squashed[i], 3.5 + 0.5 * i + frame, 2.5 * frame) << names[i];
}

TEST_F(MenuScreenTest, LogoStandsAboveTheBoxOnShortScreens) {
  struct Case {
    int w, h;
    bool natural;  // room for the full-size logo
  };
  for (Case c : {Case{1080, 2400, true}, Case{720, 1280, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    eng::Screen::SetSize(c.w, c.h);
    Frame();  // the shell refits
    Open();
    Seconds(0.65f);  // grown, not yet breathing
    SpriteRenderer* logo = M->root->Find("ui_logo")->Get<SpriteRenderer>();
    SpriteRenderer* box = M->root->Find("hero/" + Boxes::Body(7))->Get<SpriteRenderer>();
    Bounds lb = logo->WorldBounds(), bb = box->WorldBounds();
    float natH = 8.8f * Art::AspectH("ui_logo");
    EXPECT_NEAR(lb.Max().y, Fit::Top - 2.6f + natH / 2, 1e-3f) << "the top edge stays put";
    if (c.natural) {
      EXPECT_NEAR(lb.Size().x, 8.8f, 1e-3f);
      EXPECT_NEAR(lb.center.y, Fit::Top - 2.6f, 1e-3f);
    } else {
      EXPECT_LT(lb.Size().x, 8.8f);
      EXPECT_NEAR(lb.Min().y, bb.Max().y, 1e-3f);
    }
  }
}

TEST_F(MenuScreenTest, SettingsSayWhenTheSaveLastsOnlyForThisVisit) {
  struct Case {
    std::function<bool()> visitOnly;
    bool note;
  };
  const Case cases[] = {{nullptr, false}, {[] { return false; }, false}, {[] { return true; }, true}};
  Open();
  PastGift();
  for (const Case& c : cases) {
    eng::Platform::saveForVisitOnly = c.visitOnly;
    ASSERT_TRUE(Press("settings"));
    Seconds(0.4f);
    ASSERT_EQ(TopTitle(), "SETTINGS");
    std::function<Node*(Node*)> find = [&](Node* n) -> Node* {
      if (n->name == "storage_note") return n;
      for (const auto& c : n->Children())
        if (Node* hit = find(c.get())) return hit;
      return nullptr;
    };
    Node* note = find(Popup::Top()->node);
    EXPECT_EQ(note != nullptr, c.note);
    if (note) {
      // Between the last toggle row and the "DONE" pill, inside the panel.
      float y = note->Position().y - Popup::Top()->panel->Position().y;
      EXPECT_LT(y, -0.9f - 0.6f);
      EXPECT_GT(y, -2.75f + 0.6f);
    }
    ASSERT_TRUE(Press("done"));
    Seconds(0.4f);
  }
  eng::Platform::saveForVisitOnly = nullptr;
}

TEST_F(MenuScreenTest, ATurnedScreenIsLaidOutAsAFreshStartAtThatSize) {
  // Where each bottom-row button stands, the screen opened fresh at 1536 x 2048.
  auto places = [] {
    std::vector<std::pair<std::string, Vec3>> at;
    for (const char* id : {"play", "settings", "album", "rate", "exit"})
      if (Btn* b = Btn::Find(id)) at.emplace_back(id, b->node->Position());
    return at;
  };
  eng::Screen::SetSize(1536, 2048);
  Frame();
  Open();
  auto fresh = places();
  Game::Go<MapScreen>(false);
  Idle();

  eng::Screen::SetSize(1080, 2400);
  Frame();
  Open();
  eng::Screen::SetSize(1536, 2048);
  Frames(2);
  auto turned = places();
  ASSERT_EQ(turned.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); i++) {
    EXPECT_EQ(turned[i].first, fresh[i].first);
    EXPECT_NEAR(turned[i].second.x, fresh[i].second.x, 1e-3f) << fresh[i].first;
    EXPECT_NEAR(turned[i].second.y, fresh[i].second.y, 1e-3f) << fresh[i].first;
  }
}
