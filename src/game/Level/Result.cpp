#include "Level/Result.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/FrameAnim.h"
#include "Core/Fx.h"
#include "Core/Game.h"
#include "Core/Haptic.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"

// Screens a floor above the level, reached by name: the app makes their Game::Go.
class MapScreen;
class MiniGameScreen;

namespace {

// A sprite whose scale starts at `from` times its natural one and grows back in `dur`.
Tween& GrowIn(Node* n, float from, float dur) {
  // The natural scale is read before it is changed, so the node must already have its final size.
  // A `from` above 1 works the other way round: the earned stars start at 2.2 times their size and
  // shrink into place.
  Vec3 s = n->LocalScale();
  n->SetLocalScale(s * from);
  return Tw::Scale(n, s, dur, Ease::OutBack);
}

}  // namespace

int Result::StarsFor(int misses) {
  if (misses < 2) return 3;
  if (misses <= 4) return 2;
  return 1;
}

// The sequence

Seq Result::Show(LevelScreen* L) {
  assert(L);
  std::vector<std::string> reward;
  int stars = Grade(L, reward);
  RetireHud(L);

  Photograph(L, Center);
  co_await Wait(0.55f);

  Celebrate(L, Center, stars);
  co_await Wait(0.35f);

  float top = Fit::Top - 1.3f;
  Ribbon(L, top, stars);
  co_await Stars(L, top, stars);
  Kid(L);

  if (!reward.empty()) {
    co_await Wait(0.3f);
    RewardCard(L, reward);
  }

  // The reward card is centred 3.35 above the bottom edge and its rim reaches 1.03 higher, to
  // 4.38. With a card the bonus button therefore moves up to 4.95; without one it takes the card's
  // place.
  float bonusY = Fit::Bottom + (reward.empty() ? 3.35f : 4.95f);
  if (Btn* b = AdBtn::BonusSticker(L->root, {-2.75f, bonusY, 0}, 3.7f, 341, "result_bonus", "bonus")) {
    b->node->SetLocalScale(0);
    Tw::Scale(b->node, b->baseScale, 0.35f, Ease::OutBack);
  }
  co_await Wait(0.4f);

  // Held as a Ref because the pulsing loop below outlives many waits; once the button is destroyed
  // the test ends the sequence instead of touching a dead node.
  Ref<Btn> next = Buttons(L);
  Tw::Punch(next->node, next->baseScale, 0.15f, 0.5f);
  for (;;) {
    co_await Wait(1.6f);
    if (!next) co_return;
    Tw::Punch(next->node, next->baseScale, 0.08f, 0.5f);
  }
}

int Result::Grade(LevelScreen* L, std::vector<std::string>& reward) {
  L->finished = true;
  int stars = StarsFor(L->misses);
  int level = L->level;

  // A replay never lowers what the level already earned.
  LevelSave& ls = Save::L(level);
  ls.stars = std::max(ls.stars, stars);
  SaveData& d = Save::D();
  // The inner min stops at the last level and the outer max keeps a replay from locking levels
  // again: with 7 unlocked, replaying level 3 gives max(7, 4) = 7.
  d.unlocked = std::max(d.unlocked, std::min(level + 1, Save::Levels));
  d.plays++;

  // Uses the stars of this run, not the best ones kept in the save, so a poorer replay of the last
  // level does not count as a finale.
  bool finale = level == Save::Levels && stars == 3;
  reward = Stickers::Unlock(finale ? 3 : 2);
  // The finale sticker is never handed out by Unlock.
  if (finale && std::find(d.stickers.begin(), d.stickers.end(), Stickers::Finale) == d.stickers.end()) {
    d.stickers.emplace_back(Stickers::Finale);
    reward.emplace_back(Stickers::Finale);
  }
  Save::Write();
  return stars;
}

// Sprites fade while texts vanish at once. The nodes stay alive, so the buttons must also be
// switched off or they could still be pressed while invisible.
void Result::RetireHud(LevelScreen* L) {
  if (!L->hud) return;
  std::vector<SpriteRenderer*> sprites;
  L->hud->GetAllInChildren(sprites, true);
  for (auto* r : sprites) Tw::Fade(r, 0, 0.25f, Ease::OutQuad);
  std::vector<TextRenderer*> texts;
  L->hud->GetAllInChildren(texts, true);
  for (auto* t : texts) t->SetEnabled(false);
  std::vector<Btn*> buttons;
  L->hud->GetAllInChildren(buttons, true);
  for (auto* b : buttons) b->interactable = false;
}

// The box, shrunk onto a tilted polaroid over a dimmed screen.
void Result::Photograph(LevelScreen* L, Vec3 center) {
  SpriteRenderer* dim = Art::Quad(L->root, {}, {40, 60}, {0.98f, 0.92f, 1.0f, 0}, 100, "resultDim");
  dim->node->SetPosition({0, 0, 0});
  Tw::Fade(dim, 0.55f, 0.4f, Ease::OutQuad);

  SpriteRenderer* polaroid =
      Art::Spr("ui_polaroid", L->root, center + Vec3(0, -0.3f, 0), 8.2f, 110, false, "polaroid");
  polaroid->node->SetLocalRotation(-3);
  GrowIn(polaroid->node, 0.3f, 0.45f);

  if (Box* box = L->box.get(); box && box->root) {
    Node* b = box->root;
    b->SetParent(L->root, true);
    // Order 120 lifts the box above the polaroid at 110 and the dim at 100.
    Art::SetOrderRecursive(b, 120);
    // NOTE: a box without its body sprite has an empty rectangle; it then stays where it is
    // rather than being scaled by an infinite factor.
    Rect w = box->World();
    if (w.w > 0 && w.h > 0) {
      // The largest scale at which the box fits 6.2 by 5.0: a box 8 wide and 4 high gives
      // min(0.775, 1.25) = 0.775.
      float e = std::min(6.2f / w.w, 5.0f / w.h);
      Vec3 p = b->Position();
      Vec2 c = w.Center();
      // Scaling works about the node's origin, which need not be the middle of the box. The
      // origin's offset from that middle is scaled too, so the middle lands on `center`: with the
      // origin 1 below it and e = 0.775, the node goes to 0.9 - 0.775 = 0.125.
      Vec3 to{center.x + e * (p.x - c.x), center.y + e * (p.y - c.y), center.z + e * p.z};
      Tw::Move(b, to, 0.5f, Ease::OutCubic);
      Tw::Scale(b, e * b->LocalScale().x, 0.5f, Ease::OutCubic);
    }
  }
  Sfx::Play("whoosh", 0.7f);
}

// The camera flash, confetti, the winning music and the mascot's entrance.
void Result::Celebrate(LevelScreen* L, Vec3 center, int stars) {
  SpriteRenderer* flash = Art::Quad(L->root, {}, {40, 60}, {1, 1, 1, 1}, 900, "flash");
  flash->node->SetPosition({0, 0, 0});
  Tw::Fade(flash, 0, 0.45f, Ease::OutQuad);
  Sfx::Play("camera", 1);
  Haptic::Medium();

  Fx::ConfettiBurst(center + Vec3(-3, -2, 0), 30, 1, 300);
  Fx::ConfettiBurst(center + Vec3(3, -2, 0), 30, 1, 300);
  Fx::ConfettiRain(Fit::Top + 1, 50, 300);
  Sfx::Music("music_win");
  Sfx::Play("cheer", 0.9f);
  // Started as a separate sequence, so the ribbon and stars go on while the mascot is still
  // leaping.
  L->StartSeq(Mascot(L, center, stars));
}

void Result::Ribbon(LevelScreen* L, float top, int stars) {
  SpriteRenderer* ribbon = Art::Spr("ui_ribbon", L->root, {0, top, 0}, 7.2f, 320);
  GrowIn(ribbon->node, 0.2f, 0.4f);

  // Level 4 with 3 stars gives 7 % 5 = 2, "SUPER!"; another star count on the same level picks
  // another word.
  const char* word = Words[size_t((stars + L->level) % int(Words.size()))];
  TextRenderer* t = Art::Text(word, L->root, {0, top + 0.12f, 0}, 9, {1, 1, 1, 1}, 322, true, 0.22f);
  t->node->SetLocalScale(0);
  Tw::Scale(t->node, 1, 0.4f, Ease::OutBack).Delay(0.1f);
  Sfx::Play(stars == 3 ? "vo_wow" : "vo_yay", 0.9f);
}

// Three empty stars; the earned ones land on them one after another.
Seq Result::Stars(LevelScreen* L, float top, int stars) {
  for (int i = 0; i < 3; i++) {
    bool mid = i == 1;
    Vec3 pos{float(i - 1) * 2, top - 1.75f + (mid ? 0.35f : 0), 0};
    float size = mid ? MidStarSize : StarSize;
    Art::Spr("ui_star_empty", L->root, pos, size, 318);
    // Unearned stars skip the wait. With one star, the second and third empty ones therefore
    // appear together right after the first has landed.
    if (i >= stars) continue;

    co_await Wait(0.28f);
    SpriteRenderer* s = Art::Spr("ui_star", L->root, pos, size, 319);
    GrowIn(s->node, 2.2f, 0.3f);
    Sfx::Play("star", 1, 1 + 0.15f * float(i), 0);
    Haptic::Light();
    Fx::Sparkle(s->node->Position(), 10, 0.9f, 330);
  }
}

// The zone's kid slides in from the lower right, waves and hops.
void Result::Kid(LevelScreen* L) {
  int zone = L->def.zone;
  assert(zone >= 0 && zone < 4);
  // The assert disappears in builds with NDEBUG; the clamp still keeps the index within the four
  // zones there.
  std::string kid = LevelData::ZoneKid[std::clamp(zone, 0, 3)];
  SpriteRenderer* r = Art::Spr(kid, L->root, {3.15f, Fit::Bottom + 2.7f, 0}, 3.4f, 330);
  FrameAnim::Play(r, kid + "_a", 4, 7, 1.3f, std::vector<int>(KidFrames.begin(), KidFrames.end()));

  Node* n = r->node;
  Vec3 home = n->LocalPosition();
  n->SetLocalPosition(home + Vec3(3, -3, 0));
  Tw::MoveLocal(n, home, 0.5f, Ease::OutBack);
  L->StartSeq(Hop(n));
}

// The stickers just won, fanned out on a card, with their count.
void Result::RewardCard(LevelScreen* L, const std::vector<std::string>& reward) {
  float y = Fit::Bottom + 3.35f;
  int n = int(reward.size());
  CardLayout c = LayoutCard(n);
  Art::Round(L->root, {c.cardX, y, 0}, {c.cardW, CardH}, {1, 0.97f, 0.92f, 1}, 333, "rewardCard");
  Art::Round(L->root, {c.cardX, y, 0}, {c.cardW + 0.16f, CardH + 0.16f}, {0.72f, 0.5f, 0.95f, 1}, 332,
             "rewardRim");

  for (int k = 0; k < n; k++) {
    SpriteRenderer* s =
        Art::Spr(reward[size_t(k)], L->root, {c.firstX + c.pitch * float(k), y, 0}, c.stickerW, 335 + k);
    s->node->SetLocalRotation(-12 * (float(k) - float(n - 1) / 2));
    GrowIn(s->node, 0, 0.35f).Delay(0.12f * float(k));
  }
  Art::Text("+" + std::to_string(n), L->root, {c.countX, y, 0}, 7.5f, Art::Gold, 340, true, 0.25f);
  Sfx::Play("reward", 0.9f);
}

Result::CardLayout Result::LayoutCard(int n) {
  // Up to two stickers stand 1.3 apart on a 4.4 card with the count after them.
  CardLayout c;
  float left = c.cardX - c.cardW / 2;
  c.countX = c.pitch * float(n) - 4 + 0.15f;
  if (n <= 2) return c;

  // More would overlap each other and the count: the card grows to the right, short of the kid,
  // and the stickers shrink only when even that is not room enough.
  float room = CardMaxRight - CardPad - (left + CardPad) - CountGap - CountW;
  float spans = StickerGap * float(n - 1) + 1;  // stickers' extent in sticker widths
  c.stickerW = std::min(c.stickerW, room / spans);
  c.pitch = StickerGap * c.stickerW;
  c.firstX = left + CardPad + c.stickerW / 2;
  c.countX = c.firstX + c.pitch * float(n - 1) + c.stickerW / 2 + CountGap + CountW / 2;
  float right = std::max(left + c.cardW, c.countX + CountW / 2 + CardPad);
  c.cardW = right - left;
  c.cardX = (left + right) / 2;
  return c;
}

// The shelf with replay, next and home; returns the "next" button.
Btn* Result::Buttons(LevelScreen* L) {
  float y = Fit::Bottom + 1.25f;
  SpriteRenderer* shelf = Art::Spr("ui_shelf", L->root, {0, y, 0}, 0, 340);
  if (shelf->sprite) {
    // A sliced sprite is stretched through `size`, which keeps its corners undistorted; the node's
    // scale goes back to 1 so that it does not multiply that size.
    shelf->drawMode = eng::DrawMode::Sliced;
    shelf->node->SetLocalScale(1);
    shelf->size = {9.8f, 2.1f};
  }

  int level = L->level;
  // The button actions copy the level number instead of keeping `L`, so they do not depend on the
  // screen still existing when they run.
  auto replay = [level] {
    Leave(level, [level] {
      Game::PlayingLevel = level;
      Game::Go<LevelScreen>(true);
    });
  };
  Btn::Make("b_replay", L->root, {-3.5f, y, 0}, 1.6f, replay, 345, "", 6, "replay");
  Btn* next = Btn::Make(
      "b_pill_lime", L->root, {0, y, 0}, 4, [level] { Next(level); }, 345, "NEXT", 8, "next");
  Btn::Make(
      "b_home", L->root, {3.5f, y, 0}, 1.6f, [level] { Leave(level, GoMap); }, 345, "", 6, "home");
  return next;
}

Seq Result::Mascot(LevelScreen* L, Vec3 center, int stars) {
  SpriteRenderer* sr =
      Art::Spr("ui_mascot_jump", L->root, {-1.5f, Fit::Bottom - 3, 0}, 4.4f, 600, false, "mascot");
  Ref<SpriteRenderer> r = sr;
  Ref<Node> m = sr->node;
  float big = sr->node->LocalScale().x;
  // The scale at which the sprite, created at size 4.4, has size 2.3 on its perch.
  float small = big * 2.3f / 4.4f;
  Vec3 from = sr->node->Position();
  Vec3 apex = center + Vec3(0, 0.4f, 0);
  Vec3 perch{-4.05f, center.y - 0.9f, 0};
  auto show = [r](const char* key) {
    if (r) r->sprite = Art::S(key);
  };

  // Up from below the screen in an arc bulging left, turning once.
  Sfx::Play("whoosh", 0.6f, 1.25f, 0);
  Tw::Run(
      m.Get(), 0.55f,
      [m, from, apex](float k) {
        if (!m) return;
        // The sine is 0 at both ends and 1 in the middle, so the arc leaves the end points
        // untouched. Halfway from x = -1.5 to 0 the mascot is at -0.75 - 1.6 = -2.35.
        float x = eng::Lerp(from.x, apex.x, k) - 1.6f * std::sin(eng::Pi * k);
        m->SetPosition({x, eng::Lerp(from.y, apex.y, k), eng::Lerp(from.z, apex.z, k)});
        m->SetLocalRotation(360 * k);
      },
      Ease::OutCubic);
  co_await Wait(0.55f);
  if (!m) co_return;

  // A wave at the apex, with hearts.
  m->SetLocalRotation(0);
  show("ui_mascot_wave");
  Tw::Squash(m.Get(), big, 0.22f, 0.45f);
  Haptic::Light();
  Sfx::Play("giggle", 0.9f);
  Fx::Hearts(apex + Vec3(0, 1.6f, 0), stars + 2, 610);
  Fx::Sparkle(apex, 14, 2.4f, 605);
  Fx::Ring(apex, {1, 1, 1, 1}, 5, 599);
  co_await Wait(0.75f);
  if (!m) co_return;

  // A hop down to the perch, shrinking and turning back once.
  show("ui_mascot_jump");
  Tw::Run(
      m.Get(), 0.45f,
      [m, apex, perch, big, small](float k) {
        if (!m) return;
        m->SetPosition(eng::Lerp(apex, perch, k) + Vec3(0, 1.6f * std::sin(eng::Pi * k), 0));
        m->SetLocalScale(eng::Lerp(big, small, eng::Clamp01(k)));
        m->SetLocalRotation(-360 * k);
      },
      Ease::InOutSine);
  // Slightly longer than the 0.45 tween, so the hop is over before the perch position and the tilt
  // are set directly below.
  co_await Wait(0.47f);
  if (!m) co_return;

  // Settled, just above the kid.
  if (r) r->sortingOrder = 331;
  m->SetPosition(perch);
  m->SetLocalRotation(-8);
  show("ui_mascot_wave");
  Tw::Squash(m.Get(), small, 0.25f, 0.4f);
  Fx::Sparkle(perch, 8, 1, 332);
  int n = 1;
  co_await Wait(1.1f);

  // Idle: a little jump every third beat, a tilt and a swell otherwise.
  while (m) {
    show(n % 2 == 1 ? "ui_mascot_wave" : "ui_mascot_jump");
    // Beats 1, 4, 7 and so on jump, while the pose alternates on odd and even beats. Jumps thus
    // come with either pose and the whole pattern repeats after six beats.
    if (n % 3 == 1) {
      Tw::Run(
          m.Get(), 0.42f,
          [m, perch](float k) {
            if (m) m->SetPosition(perch + Vec3(0, 0.7f * std::sin(eng::Pi * k), 0));
          },
          Ease::Linear)
          .OnDone([m, small] { Tw::Squash(m.Get(), small, 0.2f, 0.3f); });
    } else {
      Tw::Rot(m.Get(), n % 2 == 1 ? -12.0f : 8.0f, 0.3f, Ease::InOutSine);
      Tw::Punch(m.Get(), small, 0.08f, 0.3f);
    }
    n++;
    co_await Wait(1.1f);
  }
}

Seq Result::Hop(Node* t) {
  Ref<Node> node = t;
  // The kid's slide-in lasts 0.5 seconds. Starting earlier would take a point on the way as the
  // ground to hop from.
  co_await Wait(0.6f);
  while (node) {
    // The ground is read anew on each round. Up and down take 0.38 of the 1.4 seconds, so the node
    // is back at rest by then and does not climb from hop to hop.
    Vec3 p = node->Position();
    Tw::Move(node.Get(), p + Vec3(0, 0.35f, 0), 0.18f, Ease::OutQuad).OnDone([node, p] {
      if (node) Tw::Move(node.Get(), p, 0.2f, Ease::InQuad);
    });
    co_await Wait(1.4f);
  }
}

// Leaving

void Result::Next(int level) {
  Leave(level, [level] {
    if (OpenNext) return OpenNext(level);
    // The mini-game screen takes the level it follows from PlayingLevel.
    Game::PlayingLevel = level;
    Game::Go<MiniGameScreen>(true);
  });
}

void Result::Leave(int level, std::function<void()> go) {
  Ads::Interstitial("level_" + std::to_string(level), std::move(go));
}

void Result::GoMap() {
  if (OpenMap) return OpenMap();
  Game::Go<MapScreen>(true);
}
