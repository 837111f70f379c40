#include "Screens/MenuScreen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "BuildConfig.h"
#include "Core/Autoplay.h"
#include "Core/Fit.h"
#include "Core/FrameAnim.h"
#include "Core/Fx.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Screens/AlbumScreen.h"
#include "Screens/MapScreen.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

namespace {

constexpr int HeroShape = 7;      // the box shape shown packed on the menu
constexpr float HeroW = 8.2f;     // box body width
constexpr float LogoW = 8.8f;     // logo width when the band has room for it
constexpr float RowSize = 1.55f;  // bottom row buttons
constexpr float MascotX = 3.55f;  // the mascot's place beside the box, room allowing
constexpr float MascotW = 2.9f;
constexpr float MascotReach = 0.35f;  // its picture's centre to its left edge, per width
constexpr float SwayRoom = 0.08f;     // its sway and a little air between it and the food
constexpr int ButtonOrder = 100;

// Left to right, then top to bottom, in the box's 3 x 2 grid.
const char* const HeroFoods[] = {"f_trisandwich", "f_strawberry", "f_pinkdonut",
                                 "f_cubes",       "f_fries",      "f_cupcake"};

// The menu's own copy of a sprite, at the size the menu draws it and on the menu's page, when
// the art has one; it has the same size in the world.
std::string Own(const std::string& key) {
  std::string copy = "menu_" + key;
  return eng::Resources::HasSprite("QM/Art/" + copy) ? copy : key;
}

}  // namespace

std::vector<std::string> MenuScreen::Sprites() {
  std::vector<std::string> keys{
      "bg_menu", "ui_logo",        "b_settings", "b_album",           "b_rate",
      "b_exit",  "ui_mascot_wave", Own("plate"), Own("f_pizzaslice"), Own(Boxes::Body(HeroShape))};
  for (const char* food : HeroFoods) keys.push_back(Own(food));
  for (int i = 1; i <= 8; i++) keys.push_back(Own("mi_" + std::to_string(i)));  // the mascot's idle frames
  return keys;
}

// View overrides

void MenuScreen::Build() {
  Layout();
  Sfx::Music("music_menu");
  StartSeq(Daily());
}

// A turned or resized screen: built again for its new shape, as a fresh start would be.
void MenuScreen::Relayout() {
  for (const auto& child : root->Children()) child->Destroy();
  Layout();
}

void MenuScreen::Layout() {
  LevelScreen::FitBg(Art::Spr("bg_menu", root, {}, 0, 0, false, "bg"));

  Hero hero = BuildHero();
  Rect box = hero.box;
  BuildLogo(box.y + box.h);
  BuildMascot(box.y + box.h / 2 + 0.2f, hero.foodRight);
  BuildPlates(box.y);
  BuildButtons();
}

void MenuScreen::Back() {
  if (!Game::CanQuit()) return;
  ExitAsk();
}

void MenuScreen::BuildLogo(float boxTop) {
  SpriteRenderer* logo = Art::Spr("ui_logo", root, {0, Fit::Top - 2.6f, 0}, LogoW, 30);
  // A short band (a 16:9 phone under the banner) would push the logo down over the box: it
  // keeps its top edge and shrinks to the room left above the box instead.
  float h = LogoW * (logo->sprite ? Art::AspectH("ui_logo") : 0);
  float top = Fit::Top - 2.6f + h / 2;
  if (h > 0 && top - h < boxTop) {
    float k = std::max(top - boxTop, 0.5f * h) / h;
    logo->node->SetLocalScale(logo->node->LocalScale().x * k);
    logo->node->SetLocalPosition({0, top - k * h / 2, 0});
  }

  float logoScale = logo->node->LocalScale().x;
  logo->node->SetLocalScale(0.3f * logoScale);
  Tw::Scale(logo->node, logoScale, 0.6f, Ease::OutElastic).Tag("screen");
  StartSeq(LogoBob(logo->node));
}

void MenuScreen::BuildMascot(float y, float foodRight) {
  // It stands beside the right column of foods, not over the cupcake: its picture's left edge
  // (a hand by its body) is MascotReach of its width left of its middle, and it sways.
  float x = std::max(MascotX, foodRight + MascotReach * MascotW + SwayRoom);
  SpriteRenderer* mascot = Art::Spr("ui_mascot_wave", root, {x, y, 0}, MascotW, 40);
  FrameAnim::Play(mascot, Own("mi_1") == "mi_1" ? "mi" : "menu_mi", 8, 8, 1.15f);
  StartSeq(Wave(mascot->node));
}

MenuScreen::Hero MenuScreen::BuildHero() {
  Node* hero = Art::Group("hero", root, {0, 0.6f, 0});
  std::string body = Boxes::Body(HeroShape);
  SpriteRenderer* sr = Art::Spr(Own(body), hero, {}, HeroW, 10, false, body);

  // Without the body art the foods still sit in a box-sized rectangle.
  Rect b;
  if (sr->sprite) {
    Bounds wb = sr->WorldBounds();
    b = {wb.Min().x, wb.Min().y, wb.Size().x, wb.Size().y};
  } else {
    Vec3 c = hero->Position();
    float h = HeroW * Box::FallbackAspect;
    b = {c.x - HeroW / 2, c.y - h / 2, HeroW, h};
  }

  // The food area, from the body's floor rectangle (fractions from the sprite's lower left).
  BoxRect r = Boxes::Inner(body);
  float w = r.w * b.w, h = r.h * b.h;
  float left = b.x + r.x * b.w;
  float top = b.y + r.y * b.h + h;
  float cell = 0.95f * std::min(w / 3, h / 2);

  float foodRight = left + w * 5 / 6;  // the right column's middle
  for (int i = 0; i < 6; i++) {
    Vec3 at{left + w * (float(i % 3) + 0.5f) / 3, top - h * (float(i / 3) + 0.5f) / 2, 0};
    SpriteRenderer* f = Art::Spr(Own(HeroFoods[i]), hero, hero->InverseTransformPoint(at), 0, i < 3 ? 20 : 21,
                                 false, HeroFoods[i]);
    float s = Box::FitScale(f->sprite, cell);
    if (i % 3 == 2) foodRight = std::max(foodRight, at.x + (f->sprite ? s * f->sprite->Size().x : cell) / 2);
    f->node->SetLocalScale(0);
    Tw::Scale(f->node, s, 0.4f, Ease::OutBack).Delay(0.3f + 0.08f * float(i)).Tag("screen");
    StartSeq(Wobble(f->node, i));
  }
  return {b, foodRight};
}

void MenuScreen::BuildPlates(float boxBottom) {
  struct Plate {
    float x;
    Color tint;
    const char* food;
    float foodW;
  };
  const Plate plates[] = {{-3.9f, {1, 0.85f, 0.92f, 1}, "f_pizzaslice", 1.4f},
                          {3.9f, {0.9f, 0.85f, 1, 1}, "f_strawberry", 1.1f}};
  for (const Plate& p : plates) {
    Vec3 at{p.x, boxBottom - 0.55f, 0};
    Art::Spr(Own("plate"), root, at, 2.3f, 9, false, "plate")->color = p.tint;
    Art::Spr(Own(p.food), root, at + Vec3{0, 0.1f, 0}, p.foodW, 11, false, p.food);
  }
}

void MenuScreen::BuildButtons() {
  Btn* play = Btn::Make(
      "b_pill_purple", root, {0, Fit::Bottom + 4.3f, 0}, 5.2f, [] { Game::Go<MapScreen>(true); }, ButtonOrder,
      "PLAY", 11, "play");
  play->sfx = "ui_play";
  StartSeq(Pulse(play));

  // iOS and a web page have no exit: three buttons spread wider instead of four.
  bool ios = !Game::CanQuit();
  float y = Fit::Bottom + 1.6f;
  auto small = [&](const char* sprite, const char* id, float x, std::function<void()> click) {
    Btn::Make(sprite, root, {x, y, 0}, RowSize, std::move(click), ButtonOrder, "", 6, id);
  };
  small("b_settings", "settings", ios ? -2.6f : -3.45f, [] { Settings(); });
  small("b_album", "album", ios ? 0.0f : -1.15f, [] { Game::Go<AlbumScreen>(true); });
  small("b_rate", "rate", ios ? 2.6f : 1.15f, [] { Game::Rate(); });
  if (!ios) small("b_exit", "exit", 3.45f, [this] { ExitAsk(); });
}

// Sequences

Seq MenuScreen::LogoBob(Ref<Node> t) {
  co_await Wait(0.7f);
  if (!t) co_return;
  float s = t->LocalScale().x;
  while (t) {
    t->SetLocalScale(s * (1 + 0.02f * std::sin(2 * float(Time::time))));
    co_await NextFrame();
  }
}

Seq MenuScreen::Wobble(Ref<Node> t, int i) {
  co_await Wait(1 + 0.3f * float(i));
  while (t) {
    co_await Wait(2.5f + 0.2f * float(i));
    if (t) Tw::Squash(t.Get(), t->LocalScale().x, 0.1f, 0.4f);
  }
}

Seq MenuScreen::Wave(Ref<Node> t) {
  for (float z = 8; t; z = z > 0 ? -6.0f : 8.0f) {
    Tw::Rot(t.Get(), z, 0.35f, Ease::InOutSine);
    co_await Wait(0.35f);
  }
}

Seq MenuScreen::Pulse(Ref<Btn> b) {
  for (;;) {
    co_await Wait(1.4f);
    if (!b) co_return;
    if (!Btn::Busy()) Tw::Punch(b->node, b->baseScale, 0.07f, 0.45f);
  }
}

Seq MenuScreen::Daily() {
  co_await Wait(GiftDelay);
  // Leaving already (PLAY pressed just now): the switch would close the popup unseen and the
  // day's gift would be spent. The next visit grants it instead.
  if (Game::Busy()) co_return;
  std::optional<std::string> id = Save::DailySticker();
  if (!id || Autoplay::active) co_return;

  Popup* p = Popup::Open("GIFT!", 6.4f, 6.4f, {}, 0.5f);
  SpriteRenderer* sticker = p->Sprite(*id, {0, 0.6f, 0}, 2.8f, 6);
  Vec3 full = sticker->node->LocalScale();
  sticker->node->SetLocalScale(0);
  Tw::Scale(sticker->node, full, 0.5f, Ease::OutElastic).Unscaled();
  Sfx::Play("reward", 0.9f);
  Fx::Sparkle({0, 1.1f, 0}, 12, 1.2f, 2300);
  Ref<Popup> self = p;
  p->Button(
      "b_tick", {0, -2, 0}, 1.6f,
      [self] {
        if (self) self->Close();
      },
      "", 6, "gift_ok");
}

// Popups

void MenuScreen::Settings() {
  Popup* p = Popup::Open("SETTINGS", 6.8f, 7.6f);
  p->closeOnBackdrop = true;
  p->SettingsRows(2, 1.45f);
  // The build's version, small in the panel's lower right corner.
  TextRenderer* version =
      p->Label("v" LUNCHBOX_VERSION, {2.1f, -3.35f, 0}, 2.6f, {0.45f, 0.4f, 0.55f, 0.8f}, false);
  version->align = eng::TextAlign::Right;
  version->box = {2.2f, 0.5f};
  // A grown-up should know when progress will not be there next time.
  if (eng::Platform::saveForVisitOnly && eng::Platform::saveForVisitOnly()) {
    TextRenderer* note = p->Label("This browser keeps no save after the page closes.", {0, -1.75f, 0}, 2.8f,
                                  {0.45f, 0.4f, 0.55f, 1}, false);
    note->wrap = true;
    note->box = {6.0f, 0.9f};
    note->node->name = "storage_note";
  }
  Ref<Popup> self = p;
  p->Button(
      "b_pill_purple", {0, -2.75f, 0}, 3.4f,
      [self] {
        if (self) self->Close();
      },
      "DONE", 6.5f, "done");
}

void MenuScreen::ExitAsk() {
  Popup* p = Popup::Open("BYE?", 6.4f, 5);
  p->Sprite("ui_mascot_sleep", {0, 0.6f, 0}, 2.6f, 4);
  Ref<Popup> self = p;
  p->Button(
      "b_tick", {-1.3f, -1.5f, 0}, 1.5f,
      [self] {
        if (self) self->Close();
        // A failing platform bridge must not take the game down from a button press.
        try {
          Game::Quit();
        } catch (const std::exception& e) {
          Log::Error(std::string("[QM] quit failed: ") + e.what());
        }
      },
      "", 6, "exit_yes");
  p->Button(
      "b_back", {1.3f, -1.5f, 0}, 1.5f,
      [self] {
        if (self) self->Close();
      },
      "", 6, "exit_no");
}
