#include "Screens/AlbumScreen.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "Core/Fit.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Level/Steps.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"

namespace {

constexpr Color Veil{1, 0.95f, 1, 0.35f};
constexpr Color Backing{1, 0.88f, 0.96f, 1};
constexpr Color LockedSticker{0.35f, 0.3f, 0.45f, 0.22f};
constexpr Color LockedLid{0.4f, 0.35f, 0.5f, 0.25f};

// The shelves
constexpr float ShelfH = 0.55f;    // a shelf's drawn height
constexpr float LidSink = 0.1f;    // a lid's base stands this far down its shelf's front
constexpr float MaxLidW = 2.2f;    // a finished lid, on a screen with room to spare
constexpr float BowShare = 0.15f;  // a tied bow's width, of its lid's
constexpr float BowDrop = 0.008f;  // its top below the lid's, of the lid's width
constexpr float MaxFaintW = 1.8f;  // an unfinished one there; smaller in the same ratio elsewhere

// A sticker of the book, its larger side `size` long: tall stickers stay inside their slot.
SpriteRenderer* BookSticker(const std::string& id, Node* grid, Vec3 pos, float size) {
  SpriteRenderer* s = Art::Spr(id, grid, pos, 0, 20);
  s->node->SetLocalScale(Box::FitScale(s->sprite, size));
  return s;
}

bool Owned(const std::string& id) {
  const auto& owned = Save::D().stickers;
  return std::find(owned.begin(), owned.end(), id) != owned.end();
}

}  // namespace

void AlbumScreen::Build() {
  Layout(0);
  Sfx::Music("music_menu");
}

void AlbumScreen::Back() { Game::Go<MenuScreen>(true); }

void AlbumScreen::Relayout() {
  for (const auto& child : root->Children()) child->Destroy();
  Layout(page);
}

void AlbumScreen::Layout(int pg) {
  // Background, softened by a veil so the book and the shelves stand out.
  SpriteRenderer* bg = Art::Spr("bg_home", root, {}, 0, 0, false, "bg");
  LevelScreen::FitBg(bg);
  bg->color = Color::White();
  Art::Quad(root, {}, {40, 60}, Veil, 1, "veil");
  // Behind the book and the shelves a board from edge to edge hides the room's furniture,
  // which would show in slivers around them; the room stays in view above it, by the title.
  float top = Fit::Top - 1.35f;
  float halfW = Fit::HalfH * float(Fit::W()) / float(std::max(Fit::H(), 1));
  float boardW = 2 * std::max(Fit::HalfW, halfW) + 1;
  float boardH = top - (-Fit::HalfH - 1);
  SpriteRenderer* board = Art::Spr("ui_panel", root, {0, top - boardH / 2, 0}, 0, 2, false, "board");
  LoadingScreen::Slice(board, boardW, boardH);
  board->color = Backing;

  // Title row
  float y = Fit::Top - 0.9f;
  Btn::Make(
      "b_back", root, {-4.4f, y, 0}, 1.25f, [this] { Back(); }, 100, "", 6, "back");
  Art::Spr("ui_ribbon", root, {0.3f, y, 0}, 5.6f, 100);
  Art::Text("ALBUM", root, {0.3f, y + 0.1f, 0}, 7, Color::White(), 101, true, 0.22f);

  float yb = Fit::Top - 5.3f;
  BuildBook(yb, pg);
  BuildCounter(yb);
  BuildShelves(yb - 5);
}

void AlbumScreen::BuildBook(float yb, int pg) {
  LoadingScreen::Slice(Art::Spr("ui_panel", root, {0, yb, 0}, 0, 10), 10.2f, 7.2f);
  grid = Art::Group("grid", root, {0, yb, 0});
  Page(pg);

  Btn::Make(
      "b_back", root, {-4.65f, yb, 0}, 1, [this] { Page(0); }, 100, "", 6, "page0");
  Btn* next = Btn::Make(
      "b_back", root, {4.65f, yb, 0}, 1, [this] { Page(1); }, 100, "", 6, "page1");
  // Mirrored by the renderer, not by a negative x scale: the press feedback scales the button
  // uniformly and would turn it back to point left.
  next->sr->flipX = true;
}

void AlbumScreen::BuildCounter(float yb) {
  // With every sticker won there is no bonus button, so the counter takes the middle.
  float yc = yb - 3.95f;
  float x = Stickers::AnyLocked() ? -2.5f : 0;
  LoadingScreen::Slice(Art::Spr("ui_bar_track", root, {x, yc, 0}, 0, 20), 4, 0.9f);
  std::string count = std::to_string(Save::D().stickers.size()) + "/" + std::to_string(Stickers::Total);
  // White with the usual outline: purple text on the purple track could not be read.
  Art::Text(count, root, {x, yb - 3.9f, 0}, 5.5f, Color::White(), 21, true);

  // A won sticker shows on the button's place; the album then starts afresh to count it.
  AdBtn::BonusSticker(root, {2.4f, yc, 0}, 3.3f, 100, "album_bonus", "album_bonus",
                      [](const std::string&) { Game::Go<AlbumScreen>(true); });
}

void AlbumScreen::BuildShelves(float ys) {
  float floor = Fit::Bottom + 0.4f;
  float h = std::min((ys - floor) / 4, 2.35f);
  for (int r = 0; r < 4; r++) {
    float yr = ys - h * (r + 0.5f);
    float shelfY = yr - 0.36f * h;
    LoadingScreen::Slice(Art::Spr("ui_shelf", root, {0, shelfY, 0}, 0, 10), 10.4f, ShelfH);

    // Lids are wide and low: one as wide as the row is high would fill half of it. They stand
    // on their shelf instead, as tall as the row leaves above it; the row's tallest sets the
    // width for all four, so lids and their stars line up.
    float aspect = 0;
    for (int c = 0; c < 4; c++) aspect = std::max(aspect, Art::AspectH(Boxes::Lid(4 * r + c + 1)));
    float wf = std::min((h - ShelfH) / aspect, MaxLidW);
    float base = shelfY + ShelfH / 2 - LidSink;
    for (int c = 0; c < 4; c++) {
      int lv = 4 * r + c + 1;
      float w = Save::L(lv).stars > 0 ? wf : wf * (MaxFaintW / MaxLidW);
      Vec3 p{(c - 1.5f) * 2.5f, base + w * aspect / 2, 0};
      if (Save::L(lv).stars > 0) {
        MiniBox(lv, p, w);
        continue;
      }
      Art::Spr(Boxes::Lid(lv), root, p, w, 12)->color = LockedLid;
      Art::Text("?", root, p, 7, {1, 1, 1, 0.8f}, 13, true, 0.22f);
    }
  }
}

void AlbumScreen::Page(int pg) {
  assert(pg >= 0 && pg < Pages);
  for (const auto& child : grid->Children()) child->Destroy();
  page = pg;

  for (int i = 0; i < PerPage; i++) {
    std::string id = Stickers::Id(PerPage * pg + i);
    Vec3 pos{float(i % 5 - 2) * 1.75f, (1.5f - float(i / 5)) * 1.62f, 0};
    if (!Owned(id)) {
      BookSticker(id, grid, pos, 1.3f)->color = LockedSticker;
      Art::Text("?", grid, pos, 6, {1, 1, 1, 0.9f}, 21, true, 0.22f);
      continue;
    }
    // Owned stickers pop in one after another.
    SpriteRenderer* s = BookSticker(id, grid, pos, 1.45f);
    float full = s->node->LocalScale().x;
    s->node->SetLocalScale(0);
    Tw::Scale(s->node, full, 0.3f, Ease::OutBack).Delay(0.02f * i);
    if (id == Stickers::Finale) StartSeq(Shimmer(s));
  }
  Sfx::Play("page", 0.7f);
}

Node* AlbumScreen::MiniBox(int lv, Vec3 p, float w) {
  Node* g = Art::Group("mini" + std::to_string(lv), root, p);
  SpriteRenderer* lid = Art::Spr(Boxes::Lid(lv), g, {}, w, 12);
  // The places are fractions of the lid sprite at scale 1, so stickers as children of the lid
  // keep the player's layout at whatever width the lid is drawn.
  Vec3 size = lid->sprite ? lid->sprite->LocalBounds().Size() : Vec3{1, 1, 0};
  for (const StickerPlace& sp : Save::L(lv).stickers) {
    SpriteRenderer* s = Art::Spr(sp.id, lid->node, {size.x * sp.x, size.y * sp.y, 0}, 0, 13);
    s->node->SetLocalScale(sp.scale);
    s->node->SetLocalRotation(sp.rot);
  }
  // The bow tied on after the lid, where the level has one: at the lid's top, at the share of
  // its width it takes on the box (0.7 of its 2.2 on a lid 10.2 wide).
  const LevelDef& def = LevelData::Get(lv);
  if (Save::L(lv).stars > 0 && (def.extra == Extra::Bow || def.extra2 == Extra::Bow) && lid->sprite) {
    SpriteRenderer* bow = Art::Spr("p_bow", g, {}, BowShare * w, 13, false, "bow");
    float top = lid->WorldBounds().Max().y - g->Position().y;
    float half = bow->WorldBounds().Size().y / 2;
    bow->node->SetLocalPosition({0, top - BowDrop * w - half, 0});
  }
  for (int i = 0; i < Save::L(lv).stars; i++)
    Art::Spr("ui_star", g, {(i - 1) * 0.36f, -0.42f * w, 0}, 0.34f, 14);
  return g;
}

Seq AlbumScreen::Shimmer(Ref<SpriteRenderer> s) {
  while (s) {
    co_await Wait(1.5f);
    if (!s) break;
    co_await LidStep::Shine(s, 0.5f);
  }
}
