#include "Mechanics/WashTray.h"

#include <algorithm>
#include <cmath>

#include "Core/Art.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"

namespace {

constexpr float SinkX = 2.55f;
constexpr float PlateX = -2.9f;
constexpr int PieceOrder = 35;
constexpr float MeterLift = 1.2f;  // the bar rides this far above the piece
constexpr float FillW = 1.8f;      // the fill's full width; it grows from the left end
// How far the stretched plate reaches past the pieces' centres, in cells: above the top row
// (its feet well inside the rim) and below the bottom row (the whole piece on it).
constexpr float PlateOver = 0.3f;
constexpr float PlateUnder = 0.7f;

// Distance in the screen plane.
float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

Vec3 InUnitDisc() {
  while (true) {
    Vec3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0};
    if (p.XY().Length() <= 1) return p;
  }
}

// The screen does not tick its step while it is paused or a popup is up (and hushes the stream
// then), and the piece that was held has been let go: the bar goes, from here, every frame.
Seq HideMeterWhileHalted(Ref<LevelScreen> screen, Ref<Node> meter) {
  while (LevelScreen* s = screen.Get()) {
    if (Node* m = meter.Get(); m && s->StepHalted()) m->SetActive(false);
    co_await NextFrame();
  }
}

}  // namespace

WashTray::~WashTray() { hideMeter.Stop(); }

// Step overrides

Seq WashTray::Run() {
  root = Art::Group("wash", L->work, {});
  float y = L->WorkCenter.y;
  sinkC = {SinkX, y + 0.35f, 0};

  Art::Spr("p_sink", root.Get(), {SinkX, y, 0}, 4.6f, 31);
  Art::Spr("p_tap", root.Get(), sinkC + Vec3{1, 1.7f, 0}, 1.9f, 33);
  water = Art::Spr("p_water", root.Get(), sinkC + Vec3{0.25f, 0.65f, 0}, 0.75f, 32);
  water->color = {1, 1, 1, 0.85f};
  waterScale = water->node->LocalScale().x;
  plate = Art::Spr("plate", root.Get(), {PlateX, y, 0}, 4.4f, 30);
  SpawnPieces();

  Node* m = Art::Group("meter", root.Get(), {});
  m->SetActive(false);
  meter = m;
  Art::Spr("ui_bar_track", m, {}, 2, 220);
  meterFill = Art::Spr("ui_bar_fill", m, {-0.95f, 0, 0}, FillW, 221);
  meterFill->color = {0.55f, 0.85f, 1, 1};
  if (meterFill->sprite) meterFill->node->SetLocalPosition({-0.9f, 0, 0});

  // Up from below.
  Vec3 rest = root->LocalPosition();
  root->SetLocalPosition(rest - Vec3{0, L->WorkH, 0});
  Tw::MoveLocal(root.Get(), rest, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tray_in", 0.7f);

  hideMeter = L->StartSeq(HideMeterWhileHalted(L, meter));

  co_await L->UntilFilled({t.food});
  hideMeter.Stop();
  Sfx::Loop("water", false, 0.6f, 1);
  co_await Wait(0.25f);
  co_await L->TrayOut(root.Get());
}

void WashTray::Tick() {
  if (SpriteRenderer* w = water.Get()) {
    Vec3 s = w->node->LocalScale();
    s.y *= 1 + 0.004f * std::sin(30 * float(Time::time));
    w->node->SetLocalScale({s.x, s.y, 1});
  }

  Food* d = Washing();
  Sfx::Loop("water", d != nullptr, 0.45f, 1);
  if (Node* m = meter.Get()) m->SetActive(d != nullptr);
  if (d) Wash(*d);

  // The movement is measured frame to frame within one drag: a new drag starts from rest,
  // wherever the last one ended.
  if (Food* f = Food::Live(LevelScreen::Dragging)) {
    lastPos = f->node->Position();
    lastDragged = f;
  } else {
    lastDragged = nullptr;
  }
}

BotAct WashTray::Bot() {
  for (const Ref<Food>& r : items) {
    Food* f = Food::Live(r);
    if (f && !f->placed && !f->ready) return BotAct::DragHold(f->node->Position(), Stream(), 2.6f);
  }
  return BotDragToBox();
}

void WashTray::OnRejected(Food* f) {
  if (!f || f->ready) return;
  Mechanics::ShakeThenHome(L, f, 0.12f);
  if (SpriteRenderer* w = water.Get()) Tw::Punch(w->node, waterScale, 0.25f, 0.4f);
}

void WashTray::Cleanup() {
  hideMeter.Stop();
  Sfx::Loop("water", false, 0.6f, 1);
  DragTray::Cleanup();
}

std::vector<ItemEntry> WashTray::Items() {
  std::vector<ItemEntry> out;
  for (int i = 0; i < t.count; i++) out.push_back({t.food, Foods::Raw(t.food, Mech::Wash), Mech::Wash});
  return out;
}

Food* WashTray::Washing() const {
  Food* d = Food::Live(LevelScreen::Dragging);
  if (!d || d->ready || d->mech != Mech::Wash) return nullptr;
  return Dist(d->node->Position(), Stream()) < radius ? d : nullptr;
}

// Washing

void WashTray::SpawnPieces() {
  std::vector<ItemEntry> entries = Items();
  int n = int(entries.size());
  if (n == 0) return;
  int cols = n > 4 ? 2 : 1;
  int rows = (n + cols - 1) / cols;
  float c = std::min(0.85f * L->WorkH / rows, 1.7f);
  for (int i = 0; i < n; i++) {
    int col = i % cols, row = i / cols;
    bool alone = cols == 2 && i == n - 1 && n % 2 == 1;
    float x = n <= 4 || alone ? PlateX : c * (col - 0.5f) * 1.05f + PlateX;
    float y = L->WorkCenter.y + c * ((rows - 1) / 2.0f - row) * 0.92f;
    Food* f = Food::Make(entries[i].food, entries[i].sprite, root.Get(), {x, y, 0}, c, Mech::Wash,
                         2 * row + PieceOrder);
    f->ready = false;
    items.push_back(f);
    L->pickables.push_back(f);
  }
  FitPlate(c);
}

void WashTray::FitPlate(float cell) {
  SpriteRenderer* p = plate.Get();
  if (!p || !p->sprite || items.empty()) return;
  float top = -1e9f, bottom = 1e9f;
  for (const Ref<Food>& r : items) {
    float y = r->node->LocalPosition().y;
    top = std::max(top, y), bottom = std::min(bottom, y);
  }
  top += PlateOver * cell;
  bottom -= PlateUnder * cell;
  float h = p->WorldBounds().Size().y;
  if (top - bottom <= h) return;
  Vec3 s = p->node->LocalScale();
  p->node->SetLocalScale({s.x, s.y * (top - bottom) / h, 1});
  p->node->SetLocalPosition({PlateX, (top + bottom) / 2, 0});
}

void WashTray::ShowMeter(const Food& d) {
  meter->SetPosition(d.node->Position() + Vec3{0, MeterLift, 0});
  SpriteRenderer* fill = meterFill.Get();
  if (!fill) return;
  float p = eng::Clamp01(d.progress);
  float s = Art::ScaleFor(fill->sprite, FillW);
  fill->node->SetLocalScale({std::max(p, 0.01f) * s, s, 1});
  fill->node->SetLocalPosition({0.9f * p - 0.9f, 0, 0});
}

void WashTray::Wash(Food& d) {
  Vec3 pos = d.node->Position();
  Vec3 from = lastDragged == &d ? lastPos : pos;
  d.progress += Dist(pos, from) * MoveRate + Time::dt * StillRate;
  ShowMeter(d);

  if (Random::Chance(0.25f)) Fx::Drops(pos, 1, 205);
  if (Random::Chance(0.08f)) Fx::Puff(pos + InUnitDisc() * 0.4f, {1, 1, 1, 0.8f}, 1, 0.35f, 206);  // foam

  if (d.progress < 1) return;
  d.ready = true;
  // The clean sprite at the size shown now, the pick-up's swell included; back on the plate
  // it rests at the size it had there.
  float lift = d.node->LocalScale().x / std::max(d.trayScale, 0.0001f);
  d.SetSprite(Foods::Sprite(d.food), true);
  d.trayScale /= std::max(lift, 0.0001f);
  Fx::Sparkle(pos, 9, 0.7f, 210);
  Sfx::Play("clean", 0.9f);
  Haptic::Medium();
  Tw::Squash(d.node, d.node->LocalScale().x, 0.2f, 0.35f);
}
