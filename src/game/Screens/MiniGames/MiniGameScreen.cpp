/*
 * Carries one mini-game from its intro popup to its reward. Build makes the game and starts the
 * Flow coroutine, which waits for "PLAY", calls the game's Setup, polls Done and hands over to
 * Reward, while Tick separately drives the game and the idle hint frame by frame. The two meet in
 * the game's Ready flag, which holds play back until Setup, and in `finished`, which stops ticks
 * and bot moves once the reward begins.
 */
#include "Screens/MiniGames/MiniGameScreen.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>
#include <typeinfo>

#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MiniGames/BalloonParty.h"
#include "Screens/MiniGames/BubblePop.h"
#include "Screens/MiniGames/ColourBaskets.h"
#include "Screens/MiniGames/CookieDecorate.h"
#include "Screens/MiniGames/FeedMascot.h"
#include "Screens/MiniGames/FruitCatch.h"
#include "Screens/MiniGames/HiddenSnacks.h"
#include "Screens/MiniGames/IceCreamTower.h"
#include "Screens/MiniGames/JuiceSqueeze.h"
#include "Screens/MiniGames/MemoryMatch.h"
#include "Screens/MiniGames/MilkPour.h"
#include "Screens/MiniGames/PancakeStack.h"
#include "Screens/MiniGames/PeekAnt.h"
#include "Screens/MiniGames/PizzaToppings.h"
#include "Screens/MiniGames/PopcornPop.h"
#include "Screens/MiniGames/Smoothie.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"
#include "UI/HintHand.h"
#include "UI/Popup.h"

namespace {

constexpr Color White{1, 1, 1, 1};

// HUD, in the HUD group's space. The fill grows right from a fixed left edge.
constexpr int HudOrder = 300;
constexpr float BarY = -1.55f;
constexpr Vec2 TrackSize{6.2f, 0.85f};
constexpr float FillH = 0.62f;
// Equal to FillH, so an empty bar still shows a stub as wide as it is tall.
constexpr float FillMin = 0.62f;
constexpr float FillMax = 5.95f;
constexpr float FillLeft = -2.98f;

// Hints: the first one comes 0.6 s into play when the player does not touch.
constexpr float HintIdle = 3.5f;
constexpr float FirstIdle = 2.9f;
constexpr int HintOrder = 480;

// The reward panel.
constexpr int RewardOrder = 450;
constexpr std::array<float, 3> StarX{-1.9f, 0, 1.9f};
constexpr std::array<float, 3> StarY{2.3f, 2.6f, 2.3f};
constexpr std::array<float, 3> StarW{1.5f, 1.8f, 1.5f};

// Makes `n` swell in from nothing to the scale it has now.
Tween& GrowIn(Node* n, float dur, Ease e) {
  // The target is read here, so size the node before calling this. The zero scale is set at once,
  // which keeps a node with a delayed tween unseen until its turn.
  Vec3 s = n->LocalScale();
  n->SetLocalScale(0);
  return Tw::Scale(n, s, dur, e);
}

template <class T>
std::unique_ptr<MiniGame> New() {
  return std::make_unique<T>();
}

// The game of each index, in the order of the level it follows.
constexpr std::array<std::unique_ptr<MiniGame> (*)(), MiniGameScreen::Count> Makers{
    New<BubblePop>,     New<FruitCatch>,     New<FeedMascot>,    New<MilkPour>,
    New<MemoryMatch>,   New<CookieDecorate>, New<ColourBaskets>, New<PizzaToppings>,
    New<JuiceSqueeze>,  New<PeekAnt>,        New<PancakeStack>,  New<PopcornPop>,
    New<IceCreamTower>, New<HiddenSnacks>,   New<Smoothie>,      New<BalloonParty>,
};

}  // namespace

// The factory

std::unique_ptr<MiniGame> MiniGameScreen::Make(int i) {
  return Makers[size_t(std::clamp(i, 0, Count - 1))]();
}

int MiniGameScreen::Index() const { return std::clamp(after, 1, Count) - 1; }

// Screen

void MiniGameScreen::Build() {
  Cur = this;
  int g = Index();
  // Four games in a row share a background: indices 0 to 3 take entry 0, 12 to 15 entry 3.
  LevelScreen::FitBg(Art::Spr(LevelData::ZoneBg[g / 4], root, {}, 0, 0, false, "bg"));
  Art::Quad(root, {}, {40, 60}, {1, 0.97f, 1, 0.25f}, 1, "veil");

  game = Make(g);
  const MiniGame& made = *game;
  Log::Info("[MiniGame] game " + Game::Demangle(typeid(made).name()));
  game->S = this;
  game->root = Art::Group("game", root, {});
  band = MiniGame::Now();
  Preload();

  hudT = Art::Group("hud", root, {0, Fit::Top - 0.9f, 0});
  Art::Spr("ui_ribbon", hudT, {}, 6, HudOrder);
  Art::Text(Names[size_t(g)], hudT, {0, 0.1f, 0}, 7.5f, White, HudOrder + 1, true, 0.22f);
  LoadingScreen::Slice(Art::Spr("ui_bar_track", hudT, {0, BarY, 0}, 0, HudOrder), TrackSize.x, TrackSize.y);
  bar = Art::Spr("ui_bar_fill", hudT, {0, BarY, 0}, 0, HudOrder + 1);
  LoadingScreen::Slice(bar, 0.6f, FillH);
  // The stub sits at the track's left edge from the start, not only once play begins.
  Progress(0);
  // The intro popup carries the same title on its own ribbon: the HUD waits behind it.
  hudT->SetActive(false);

  Sfx::Music("music_party");
  StartSeq(Flow());
}

void MiniGameScreen::Preload() {
  std::vector<std::string> keys = game->Sprites();
  // Every point sparkles; the reward shows stars on a panel and the sticker Unlock will grant.
  keys.insert(keys.end(), {"fx_sparkle", "ui_panel", "ui_star"});
  // Follows the same choice as Reward: a sticker while any is locked, else the jumping mascot.
  std::optional<std::string> prize = Stickers::AnyLocked() ? Stickers::NextLocked() : std::nullopt;
  keys.push_back(prize ? *prize : "ui_mascot_jump");
  for (const std::string& k : keys)
    if (SpritePtr sp = Art::S(k)) preloaded.push_back(std::move(sp));
}

void MiniGameScreen::Tick() {
  // An open popup stops the idle count as well as the game, so no hint comes up behind it.
  if (!game || finished || Popup::Top()) return;
  if (game->Ready) game->Tick();

  if (Pointer::Down()) {
    idle = 0;
    HideHint();
    return;
  }
  idle += Time::dt;
  // idle stays above the limit while nobody touches, so the check on `hint` is what prevents a new
  // hand every frame.
  if (idle > HintIdle && !hint && game->Ready) ShowHint();
}

void MiniGameScreen::Back() { Game::Go<MapScreen>(true); }

void MiniGameScreen::Relayout() {
  MiniGame::Anchor a = game ? game->Anchored() : MiniGame::Anchor::None;
  bool playing = game && game->Ready;
  // band is left alone here, because the game still stands where the old one put it.
  if (finished || (playing && a == MiniGame::Anchor::None)) {
    View::Relayout();
    return;
  }
  HideHint();
  idle = 0;
  if (Node* bg = root->Find("bg")) LevelScreen::FitBg(bg->Get<SpriteRenderer>());
  if (hudT) hudT->SetLocalPosition({0, Fit::Top - 0.9f, 0});
  // Before "PLAY" nothing of the game is built yet: it builds for the new shape.
  if (playing && a == MiniGame::Anchor::Mid)
    game->root->SetLocalPosition(game->root->LocalPosition() + Vec3{0, MiniGame::Mid() - band.mid, 0});
  else if (playing) {
    // Items in flight are heading for homes in the old band, so they must be standing there before
    // Refit shifts things.
    game->SettleDrags();
    game->Refit(band);
  }
  // Last, since both branches above measure their shift against the old band; left stale, the next
  // turn would add this shift again.
  band = MiniGame::Now();
}

void MiniGameScreen::OnDestroy() {
  // Another screen may have taken Cur in its Build by now, and its pointer must survive.
  if (Cur == this) Cur = nullptr;
}

// The flow

Seq MiniGameScreen::Flow() {
  int g = Index();
  // Shared with the popup's callbacks, which may outlive this sequence's frame.
  auto go = std::make_shared<bool>(false);

  Popup* p = Popup::Open(Names[size_t(g)], 7.4f, 8.6f, {}, 0.3f);
  Ref<Popup> popup = p;
  auto play = [go, popup] {
    *go = true;
    if (Popup* q = popup.Get()) q->Close();
  };
  // Going back from the popup starts the game, just as "PLAY" does.
  p->onBack = play;
  SpriteRenderer* icon = p->Sprite(Icons[size_t(g)], {0, 1.4f, 0}, 3.2f, 6);
  Tw::Punch(icon->node, icon->node->LocalScale().x, 0.12f, 0.6f);
  p->Label(Words[size_t(g)], {0, -1, 0}, 9, Art::Gold);
  SpriteRenderer* hand = p->Sprite("ui_hand", {0.6f, 0.6f, 0}, 1.6f, 9);
  StartSeq(HandDemo(hand->node, Gestures[size_t(g)]));
  p->Button("b_pill_lime", {0, -2.9f, 0}, 4.4f, play, "PLAY", 9, "mg_play");

  co_await Until([go] { return *go; });
  if (Node* h = hudT) {
    h->SetActive(true);
    h->SetLocalScale(0.2f);
    Tw::Scale(h, 1, 0.35f, Ease::OutBack).Tag("screen");
  }
  co_await Wait(0.25f);

  game->Setup();
  // Play begins with 2.9 s already on the clock, which leaves 0.6 s to the 3.5 s limit.
  idle = FirstIdle;

  // Done needs Ready, so a game whose Setup skips the base Setup would wait here for good. Tick
  // goes on during the half second that follows and can bring the hand back, hence the second
  // HideHint in Reward.
  co_await Until([this] { return game->Done(); });
  HideHint();
  co_await Wait(0.5f);
  co_await Reward();
}

// The node is placed by its centre, so it moves by half of each gain in width to keep the left
// edge at FillLeft. At p = 0.5 the width is 2.975 and the centre -1.4925, which puts the left edge
// at -2.98.
void MiniGameScreen::Progress(float p) {
  if (!bar) return;
  float w = std::max(std::clamp(p, 0.0f, 1.0f) * FillMax, FillMin);
  bar->size = {w, FillH};
  bar->node->SetLocalPosition({w / 2 + FillLeft, BarY, 0});
}

Seq MiniGameScreen::Reward() {
  // Set before the first wait, so no tick or bot move reaches the game under the panel.
  finished = true;
  HideHint();
  Sfx::Play("tada", 0.9f);
  Sfx::Play("cheer", 0.8f);
  Haptic::Success();
  Fx::ConfettiRain(Fit::Top + 1, 60, 500);

  Node* panel = Art::Group("reward", root, {});
  SpriteRenderer* veil = Art::Quad(panel, {}, {40, 60}, {0.98f, 0.92f, 1.0f, 0}, RewardOrder, "veil");
  Tw::Fade(veil, 0.6f, 0.3f, Ease::OutQuad);
  LoadingScreen::Slice(Art::Spr("ui_panel", panel, {0, -0.2f, 0}, 0, RewardOrder + 10), 7.4f, 8.8f);
  Art::Spr("ui_ribbon", panel, {0, 4.2f, 0}, 6.6f, RewardOrder + 12);
  Art::Text("GREAT!", panel, {0, 4.3f, 0}, 8, White, RewardOrder + 13, true, 0.22f);

  // Always three stars: a mini-game is never graded.
  for (int k = 0; k < 3; k++) {
    SpriteRenderer* star = Art::Spr("ui_star", panel, {StarX[size_t(k)], StarY[size_t(k)], 0},
                                    StarW[size_t(k)], RewardOrder + 14);
    GrowIn(star->node, 0.3f, Ease::OutBack).Delay(0.2f * float(k));
    StartSeq(Ding(k));
  }

  // The prize, saved at once so that leaving right away keeps it.
  std::vector<std::string> won = Stickers::Unlock(1);
  Save::Write();
  if (!won.empty()) {
    SpriteRenderer* st = Art::Spr(won.front(), panel, {}, 2.3f, RewardOrder + 15);
    // The third star starts at 0.4 s and takes 0.3 s, so the sticker begins to swell just as that
    // star is full size.
    GrowIn(st->node, 0.5f, Ease::OutElastic).Delay(0.7f);
    Art::Text("+1", panel, {1.6f, 0.7f, 0}, 7, Art::Gold, RewardOrder + 16, true, 0.25f);
  } else {
    Art::Spr("ui_mascot_jump", panel, {}, 2.6f, RewardOrder + 15);
  }

  co_await Wait(0.9f);
  AdBtn::BonusSticker(panel, {0, -1.75f, 0}, 3.9f, RewardOrder + 20, "minigame_bonus", "mg_bonus");
  // The interstitial's callback may come when this screen is gone; the Ref then yields null and
  // nothing happens.
  Ref<MiniGameScreen> self = this;
  std::string placement = "minigame_" + std::to_string(after);
  Ref<Btn> next = Btn::Make(
      "b_pill_lime", panel, {0, -3.3f, 0}, 4.2f,
      [self, placement] {
        Ads::InterstitialIfOwed(placement, [self] {
          if (MiniGameScreen* s = self.Get()) s->Next();
        });
      },
      RewardOrder + 20, "NEXT", 8, "mg_next");

  // Nudges "NEXT" every 1.4 s until the button is destroyed, which empties the Ref and ends the
  // sequence.
  for (;;) {
    co_await Wait(1.4f);
    if (!next) co_return;
    Tw::Punch(next->node, next->baseScale, 0.08f, 0.45f);
  }
}

// Uses the same 0.2 s step as the stars' delays in Reward, so each chime starts with its star.
Seq MiniGameScreen::Ding(int k) {
  co_await Wait(0.2f * float(k));
  Sfx::Play("star", 0.9f, 1 + 0.15f * float(k), 0);
}

void MiniGameScreen::Next() {
  // Taken from the clamped index, not from `after`: after level 5 the index is 4, level is 5 and
  // level 6 comes next; 16 or more goes to the map.
  int level = Index() + 1;
  if (level < Count) {
    Game::PlayingLevel = level + 1;
    Game::Go<LevelScreen>(true);
    return;
  }
  Game::Go<MapScreen>(true, [](MapScreen* m) { m->showGameComplete = true; });
}

// Each pass plays one gesture relative to the starting position and scale, so repeats do not
// drift. The popup can close during any wait, so the Ref is tested again after a wait before the
// node is touched.
Seq MiniGameScreen::HandDemo(Node* h, char g) {
  Ref<Node> hand = h;
  if (!hand) co_return;
  Vec3 p0 = h->LocalPosition();
  float s = h->LocalScale().x;
  while (hand) {
    Node* n = hand.Get();
    switch (g) {
      case 'd':
        n->SetLocalPosition(p0 + Vec3{-1.6f, -0.4f, 0});
        Tw::MoveLocal(n, p0 + Vec3{1.3f, 0.5f, 0}, 0.8f, Ease::InOutQuad).Unscaled();
        co_await WaitReal(1.1f);
        break;
      case 'm':
        Tw::MoveLocal(n, p0 + Vec3{-1.4f, 0, 0}, 0.5f, Ease::InOutSine).Unscaled();
        co_await WaitReal(0.55f);
        if (!hand) co_return;
        Tw::MoveLocal(hand.Get(), p0 + Vec3{1.4f, 0, 0}, 0.5f, Ease::InOutSine).Unscaled();
        co_await WaitReal(0.55f);
        break;
      case 'h':
        Tw::Scale(n, 0.85f * s, 0.15f, Ease::OutQuad).Unscaled();
        co_await WaitReal(1);
        if (!hand) co_return;
        Tw::Scale(hand.Get(), s, 0.15f, Ease::OutQuad).Unscaled();
        co_await WaitReal(0.4f);
        break;
      // A tap, for 't' and any letter not handled above: a quick press and release every 0.6 s.
      default:
        Tw::Scale(n, 0.82f * s, 0.1f, Ease::OutQuad).Unscaled();
        co_await WaitReal(0.15f);
        if (!hand) co_return;
        Tw::Scale(hand.Get(), s, 0.15f, Ease::OutQuad).Unscaled();
        co_await WaitReal(0.45f);
        break;
    }
  }
}

// Hints and the bot

void MiniGameScreen::ShowHint() {
  Ref<MiniGameScreen> self = this;
  HintHand* h = HintHand::Show(
      root,
      [self] {
        MiniGameScreen* s = self.Get();
        return s ? s->BotNext() : BotAct::Wait();
      },
      HintOrder);
  // With no hand returned, `hint` stays empty and Tick asks again next frame.
  if (h) hint = h->node;
}

void MiniGameScreen::HideHint() {
  if (Node* h = hint.Get()) h->Destroy();
  // Cleared by hand so that Tick sees no hint from this moment on.
  hint = nullptr;
}

BotAct MiniGameScreen::BotNext() const {
  // Before Ready the game has not built the things its Bot would look at.
  if (!game || !game->Ready || finished) return BotAct::Wait();
  return game->Bot();
}
