#include "Level/LevelScreen.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "Level/Result.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"
#include "UI/HintHand.h"
#include "UI/Popup.h"
#include "engine/Resources.h"
namespace {

// Layout
constexpr float BoxW = 10.2f;     // box width when the screen has room
constexpr float BoxGap = 1.6f;    // from the HUD line down to the box's top
constexpr float WorkRoom = 7.4f;  // kept free below the box
constexpr float TrayW = 9.9f;
constexpr int HudOrder = 300;
constexpr float TrackX = -0.3f;    // centre of the progress track on the HUD line
constexpr float PipGap = 0.58f;    // between pip centres while the track has room
constexpr float PipInset = 0.38f;  // from either end of the track to the outer pip's centre
constexpr int HintOrder = 400;

// Hints: idle seconds before the first hint of a step, and before each later one.
constexpr float FirstHint = 1.1f;
constexpr float NextHint = 3.5f;

}  // namespace

// Building

void LevelScreen::Build() {
  assert(Game::PlayingLevel >= 1 && Game::PlayingLevel <= LevelData::Count);
  level = Game::PlayingLevel;
  def = LevelData::Get(level);
  world = Art::Group("world", root, {});
  FitBg(Art::Spr(LevelData::ZoneBg[def.zone], world, {}, 0, 0, false, "bg"));

  // The box hangs below the HUD line and shrinks when it would leave too little room below.
  float top = Fit::Top - BoxGap;
  float width = BoxW;
  std::string body = Boxes::Body(level);
  float height = BoxW * (Art::Has(body) ? Art::AspectH(body) : Box::FallbackAspect);
  float room = top - (Fit::Bottom + WorkRoom);
  if (height > room) {
    width = room / height * BoxW;
    height = room;
  }
  box = std::make_unique<Box>(world, level, Vec3{0, top - height / 2, 0}, width, def);

  float workTop = top - height - 0.2f;
  WorkH = workTop - (Fit::Bottom + 0.35f);
  WorkCenter = {0, (workTop + Fit::Bottom + 0.35f) / 2, 0};
  work = Art::Group("work", world, {});

  BuildHud();
  Sfx::Music(LevelData::ZoneMusic[def.zone]);

  Preload();

  box->root->SetLocalScale(0.85f);
  Tw::Scale(box->root, 1, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("box_land", 0.7f);
  flow = StartSeq(Flow());
}

void LevelScreen::Preload() {
  // What the trays and the lid show, so their pages decode behind the switch's fade rather
  // than in a frame of play. The sticker step's and the result's come after the last tray.
  servingTray = Art::S("tray_serving");
  std::vector<std::string> keys{Boxes::Lid(level)};
  // Each tray's raw and placed looks (a wash tray's dusty fruit, a spread's plain bread), and
  // what it stands on or among (the plate, the sink, the belt).
  // A recipe tray offers the box's other foods, in their plain looks, as decoys.
  bool decoys = std::any_of(def.trays.begin(), def.trays.end(),
                            [](const TrayDef& t) { return t.mech == Mech::Recipe; });
  for (const TrayDef& t : def.trays) {
    for (const std::string& k : LevelData::TrayArt(t.mech))
      if (SpritePtr sp = Art::S(k)) trayArt.push_back(std::move(sp));
    for (const std::string& food : {t.food, t.mixWith})
      if (!food.empty()) {
        keys.push_back(Foods::Raw(food, t.mech));
        keys.push_back(Foods::Placed(food, t.mech));
        if (decoys) keys.push_back(Foods::Sprite(food));
      }
  }
  for (Extra e : {def.extra, def.extra2})
    if (e != Extra::None) keys.push_back("p_napkin");  // the props share one page
  for (const std::string& k : keys)
    if (SpritePtr sp = Art::S(k)) preloaded.push_back(std::move(sp));
}

std::vector<std::string> LevelScreen::LaterArt() const {
  std::string kid = LevelData::ZoneKid[def.zone];
  std::vector<std::string> keys{"ui_shelf",      "ui_polaroid",    "ui_ribbon", "ui_star",
                                "ui_star_empty", "ui_mascot_jump", kid,         kid + "_a_1"};
  // The shelf, and the stickers the result will grant (one more and the finale on the last).
  bool last = level == LevelData::Count;
  for (const std::string& id : Stickers::Shelf(level)) keys.push_back(id);
  for (const std::string& id : Stickers::Upcoming(last ? 3 : 2)) keys.push_back(id);
  if (last) keys.push_back(Stickers::Finale);
  return keys;
}

void LevelScreen::LoadLater() {
  bool was = eng::Resources::Async();
  eng::Resources::SetAsync(Game::AsyncLoads);
  for (const std::string& k : LaterArt())
    if (SpritePtr sp = Art::S(k)) later.push_back(std::move(sp));
  eng::Resources::SetAsync(was);
}

bool LevelScreen::LaterIn() const {
  return std::none_of(later.begin(), later.end(),
                      [](const SpritePtr& s) { return s->texture && s->texture->IsPending(); });
}

void LevelScreen::FitBg(SpriteRenderer* bg) {
  if (!bg || !bg->sprite) return;
  Vec2 s = bg->sprite->Size();
  if (s.x <= 0 || s.y <= 0) return;
  // Cover the whole visible width: a tablet shows more than the design width.
  float visibleW = 2 * Fit::HalfH * float(Fit::W()) / float(std::max(Fit::H(), 1));
  bg->node->SetLocalScale(std::max(std::max(Fit::DesignW, visibleW) / s.x, 2 * Fit::HalfH / s.y));
}

void LevelScreen::BuildHud() {
  int n = int(def.trays.size());
  hud = Art::Group("hud", root, {0, Fit::Top - 0.85f, 0});
  Btn::Make(
      "b_pause", hud, {-4.45f, 0, 0}, 1.25f, [this] { Pause(); }, HudOrder, "", 6, "pause");

  // One pip per tray, one for the lid, one for the stickers, on a track that fits them.
  float w = std::min((n + 2) * 0.62f + 0.9f, 5.4f);
  SpriteRenderer* track = Art::Spr("ui_bar_track", hud, {TrackX, 0, 0}, w, HudOrder);
  track->node->SetLocalScale(1);
  track->drawMode = eng::DrawMode::Sliced;
  track->size = {w, std::max(0.8f, 0.75f * w * Art::AspectH("ui_bar_track"))};
  // Past nine pips the track stops growing, so a longer row closes up to stay inside its caps.
  float gap = std::min(PipGap, (w - 2 * PipInset) / float(n + 1));
  pips.clear();
  for (int i = 0; i < n + 2; i++)
    pips.push_back(
        Art::Spr("ui_pip_off", hud, {TrackX + gap * (i - (n + 1) / 2.0f), 0, 0}, 0.42f, HudOrder + 1));

  Art::Spr("b_pill_purple", hud, {3.95f, 0, 0}, 2.6f, HudOrder);
  Art::Text("LEVEL " + std::to_string(level), hud, {3.95f, 0.05f, 0}, 5.2f, Color::White(), HudOrder + 2,
            true, 0.22f);
}

void LevelScreen::PipDone() {
  if (pipDone >= int(pips.size())) return;
  SpriteRenderer* pip = pips[pipDone];
  pip->sprite = Art::S("ui_pip_on");
  pipDone++;
  Tw::Punch(pip->node, pip->node->LocalScale().x, 0.5f, 0.35f);
  Sfx::Play("pip", 0.6f, 1 + 0.05f * pipDone, 0);
  Fx::Sparkle(pip->node->Position(), 6, 0.4f, 320);
  if (box) {
    Fx::Sparkle(box->Center(), 10, 1.2f, 90);
    Sfx::Play("group_done", 0.5f);
  }
}

// The frame

void LevelScreen::Tick() {
  if (finished) return;
  if (StepHalted()) {
    HushLoops();
    return;
  }
  RestoreLoops();
  if (step) step->Tick();
  Gestures();

  if (Pointer::Down()) return;
  idle += Time::dt;
  if (idle > (stepHinted ? NextHint : FirstHint) && step && !hint) ShowHint();
}

bool LevelScreen::StepHalted() const { return paused || Popup::Top(); }

void LevelScreen::HushLoops() {
  for (auto& [id, src] : Sfx::I()->loops) {
    if (!src->IsPlaying() || src->Volume() <= 0) continue;
    hushed[id] = {src->Volume(), src->Pitch()};
    Sfx::Loop(id, true, 0, src->Pitch());
  }
}

void LevelScreen::RestoreLoops() {
  if (hushed.empty()) return;
  auto& loops = Sfx::I()->loops;
  for (const auto& [id, h] : hushed)
    if (auto it = loops.find(id); it != loops.end() && it->second->IsPlaying())
      Sfx::Loop(id, true, h.vol, h.pitch);
  hushed.clear();
}

// Hints and the bot

void LevelScreen::ShowHint() {
  Ref<LevelScreen> self = this;
  HintHand* h = HintHand::Show(
      root,
      [self] {
        LevelScreen* s = self.Get();
        if (!s || !s->step || s->paused || s->finished) return BotAct::Wait();
        return s->step->Bot();
      },
      HintOrder);
  if (!h) return;
  stepHinted = true;
  hint = h->node;
}

void LevelScreen::HideHint() {
  if (Node* h = hint.Get()) h->Destroy();
  hint = nullptr;
}

BotAct LevelScreen::BotNext() const {
  if (!step || paused) return BotAct::Wait();
  return step->Bot();
}

// Trays

std::vector<Food*> LevelScreen::SpawnTray(Node* parent, const std::vector<ItemEntry>& items, float itemSize,
                                          bool tray, const std::string& traySprite) {
  // The piece area, in world units.
  Rect area{-4.3f, WorkCenter.y - 0.15f - 0.38f * WorkH, 8.6f, 0.76f * WorkH};
  if (tray) {
    SpriteRenderer* t = Art::Spr(traySprite, parent, {0, WorkCenter.y - 0.15f, 0}, TrayW, 30, false, "tray");
    float h = t->WorldBounds().Size().y;
    if (h > 0.94f * WorkH) t->node->SetLocalScale(t->node->LocalScale().x * 0.94f * WorkH / h);
    Bounds b = t->WorldBounds();
    Vec3 c = b.center, z = b.Size();
    // NOTE: a tray whose picture is missing has no size; its pieces take the area of a tray-less
    // layout rather than all landing on one point.
    if (z.x > 0 && z.y > 0) area = {c.x - 0.4f * z.x, c.y - 0.34f * z.y, 0.8f * z.x, 0.66f * z.y};
  }

  std::vector<Food*> out;
  int k = int(items.size());
  if (k > 0) {
    int cols = k < 4 ? k : k <= 6 ? 3 : std::min((k + 1) / 2, 5);
    int rows = (k + cols - 1) / cols;
    Vec2 cell{area.w / cols, area.h / rows};
    float size = itemSize > 0 ? itemSize : eng::Clamp(0.9f * std::min(cell.x, cell.y), 1.4f, 2.8f);
    Vec3 centre = parent->InverseTransformPoint(Vec3(area.Center()));
    for (int i = 0; i < k; i++) {
      int m = i / cols;
      int inRow = std::min(cols, k - cols * m);
      Vec3 pos = centre + Vec3{cell.x * (i % cols - (inRow - 1) / 2.0f), cell.y * ((rows - 1) / 2.0f - m), 0};
      // Lower rows draw over upper ones.
      Food* f = Food::Make(items[i].food, items[i].sprite, parent, pos, size, items[i].mech, 35 + 2 * m);
      out.push_back(f);
      pickables.push_back(f);
    }
  }

  // The tray rises from below and its pieces pop up one after another.
  Vec3 rest = parent->LocalPosition();
  parent->SetLocalPosition(rest - Vec3{0, WorkH, 0});
  Tw::MoveLocal(parent, rest, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tray_in", 0.7f);
  for (int i = 0; i < int(out.size()); i++) {
    Food* f = out[i];
    f->node->SetLocalScale(0.3f * f->trayScale);
    Tw::Scale(f->node, f->trayScale, 0.35f, Ease::OutBack).Delay(0.25f + 0.04f * i);
  }
  return out;
}

Seq LevelScreen::TrayOut(Node* parent) {
  if (!parent || parent->IsDestroying()) co_return;
  Sfx::Play("tray_out", 0.6f);
  Tw::MoveLocal(parent, parent->LocalPosition() - Vec3{12, 0, 0}, 0.4f, Ease::InBack);
  co_await Wait(0.42f);
}

Seq LevelScreen::UntilFilled(std::vector<std::string> foods) {
  auto filled = [this, foods] {
    for (auto& s : box->slots)
      if (s->Free() && std::find(foods.begin(), foods.end(), s->food) != foods.end()) return false;
    return true;
  };
  if (filled()) co_return;
  co_await Until(filled);
}

// Pause

void LevelScreen::Pause() {
  if (paused || finished) return;
  CancelDrag();
  paused = true;
  Time::timeScale = 0;
  Sfx::Duck(0.4f);

  Ref<LevelScreen> self = this;
  Popup* p = Popup::Open("PAUSE", 7.2f, 8.8f);
  Ref<Popup> pr = p;
  auto resume = [self, pr] {
    if (LevelScreen* s = self.Get()) s->Resume(pr.Get());
  };
  p->onBack = resume;
  p->Button("b_pill_lime", {0, 2.45f, 0}, 4.6f, resume, "RESUME", 7, "resume");
  p->Button(
      "b_replay", {-1.35f, 0.6f, 0}, 1.7f,
      [] {
        Time::timeScale = 1;
        Sfx::Duck(1);
        Game::Go<LevelScreen>(true);  // the same level: PlayingLevel is unchanged
      },
      "", 6, "replay");
  p->Button(
      "b_home", {1.35f, 0.6f, 0}, 1.7f,
      [] {
        Time::timeScale = 1;
        Sfx::Duck(1);
        GoMap();
      },
      "", 6, "home");
  Btn* skip = AdBtn::Make(
      p->panel, {0, -1.2f, 0}, 4.6f, "SKIP LEVEL", "skip_level",
      [self] {
        if (LevelScreen* s = self.Get()) s->SkipLevel();
      },
      p->order + 5, "skip", "b_pill_purple", 5.2f);
  if (skip) skip->layer = p->layer;
  p->IconToggles(-2.95f);
}

void LevelScreen::Resume(Popup* p) {
  if (p) p->Close();
  paused = false;
  Time::timeScale = 1;
  Sfx::Duck(1);
}

void LevelScreen::AutoPause() {
  if (!paused && !finished && !Popup::Top()) Pause();
}

void LevelScreen::SkipLevel() {
  LevelSave& s = Save::L(level);
  s.stars = std::max(s.stars, 1);
  SaveData& d = Save::D();
  d.unlocked = std::max(d.unlocked, std::min(level + 1, LevelData::Count));
  Save::Write();

  Time::timeScale = 1;
  Sfx::Duck(1);
  finished = true;
  if (level >= LevelData::Count) {
    GoMap();
    return;
  }
  Game::PlayingLevel = level + 1;
  Game::Go<LevelScreen>(true);
}

void LevelScreen::GoMap() { Result::GoMap(); }

void LevelScreen::OnDestroy() {
  // Leaving through the pause popup must never leave the game frozen.
  Time::timeScale = 1;
  Dragging = nullptr;
}
