#include "Mechanics/ConveyorTray.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Art.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

constexpr float BeltW = 11.4f;  // the tiles cover at least this width, centred
constexpr float TileH = 1.15f;
constexpr float TileDrop = 0.95f;  // tile centres below the ride line
constexpr float AwningX = 4.75f;
constexpr float AwningLift = 0.15f;
constexpr float AwningW = 1.5f;
constexpr float PieceSize = 1.9f;
constexpr float Bob = 0.06f;  // the pieces' ride bob, at most
// Past the awnings' outer edges the pieces fade out, so a tablet, which shows beyond the
// belt's ends, never sees one appear from nothing or vanish at the loop's ends.
constexpr float FadeFrom = AwningX + AwningW / 2;
constexpr float FadeTo = 6.4f;
constexpr float Pull = 12;  // per second, toward the belt place
constexpr float HumVol = 0.35f;
constexpr float HumOffVol = 0.6f;
constexpr int BeltOrder = 30;
constexpr int PieceOrder = 40;
constexpr int AwningOrder = 64;
// The moving parts, in a tile's own proportions: the surface band's middle above the tile
// centre and its slats; the two rollers' axles below it.
constexpr float SurfaceLift = 0.2f;  // of the tile height
constexpr float SlatH = 0.32f;       // of the tile height
constexpr float SlatW = 0.22f;       // of the tile width
constexpr float RollerDrop = 0.22f;  // of the tile height
constexpr float RollerR = 0.15f;     // of the tile height
constexpr Color SlatCol{0.7f, 0.62f, 0.77f, 1};
constexpr Color SpokeCol{0.33f, 0.16f, 0.48f, 1};

// Opacity of a piece at belt coordinate x.
float Shown(float x) { return eng::Clamp01((FadeTo - std::abs(x)) / (FadeTo - FadeFrom)); }

}  // namespace

Seq ConveyorTray::Run() {
  root = Art::Group("conveyor", L->work, {});
  beltY = L->WorkCenter.y - 0.4f;

  // Tiles 1.15 high, side by side, in a strip centred on x = 0.
  float w = TileH / std::max(Art::AspectH("p_conveyor"), 0.05f);
  int m = int(std::ceil(BeltW / w));
  for (int j = 0; j < m; j++) {
    float x = w * (float(j) + 0.5f) - BeltW / 2 - (w * float(m) - BeltW) / 2;
    Art::Spr("p_conveyor", root.Get(), {x, beltY - TileDrop, 0}, w, BeltOrder, false, "belt");
  }
  LayMotion(w, m);
  // Over the pieces, so they pass under.
  Art::Spr("p_awning", root.Get(), {-AwningX, beltY + AwningLift, 0}, AwningW, AwningOrder);
  Art::Spr("p_awning", root.Get(), {AwningX, beltY + AwningLift, 0}, AwningW, AwningOrder)->flipX = true;

  // The pieces start at the left end of the loop, spaced evenly.
  int n = t.count;
  for (int i = 0; i < n; i++) {
    std::string food = t.food;
    bool decoy = food.starts_with('#');
    if (decoy) food.erase(0, 1);
    float x = span / float(std::max(n + 1, 4)) * float(i) - span / 2;
    Food* f = Food::Make(food, Foods::Sprite(food), root.Get(), {x, beltY, 0}, PieceSize, Mech::Conveyor,
                         PieceOrder);
    f->decoy = decoy;
    f->lockToConveyor = true;
    belt.push_back(f);
    xs[f] = x;
    L->pickables.push_back(f);
    if (f->shadow) shadowAlpha = f->shadow->color.a;
    Show(f, Shown(x));
  }

  Sfx::Loop("conveyor", true, HumVol, 1);
  Vec3 rest = root->Position();
  root->SetPosition(rest - Vec3{0, L->WorkH, 0});
  Tw::Move(root.Get(), rest, 0.5f, Ease::OutBack).Tag("screen");

  co_await L->UntilFilled({t.food});
  Sfx::Loop("conveyor", false, HumOffVol, 1);
  co_await Wait(0.2f);
  co_await L->TrayOut(root.Get());
}

void ConveyorTray::Tick() {
  if (!root) return;
  float dt = Time::dt;
  float step = Stopped() ? 0 : speed * dt;
  RunMotion(step);
  float k = eng::Clamp01(1 - std::exp(-Pull * dt));
  Food* dragged = Food::Live(LevelScreen::Dragging);
  for (const Ref<Food>& r : belt) {
    Food* f = Food::Live(r);
    if (!f || f->placed) continue;
    float& x = xs[f];
    x += step;
    bool wrapped = x > span / 2;
    if (wrapped) x -= span;
    if (f == dragged) {
      Show(f, 1);
      continue;
    }
    Show(f, Shown(x));

    // NOTE: a piece that wraps jumps with its place from the right end to the left, out of
    // sight, instead of gliding back across the whole belt.
    Vec3 p = f->node->Position();
    if (wrapped) p.x -= span;
    f->node->SetPosition(eng::Lerp(p, Home(f), k));
  }
}

BotAct ConveyorTray::Bot() {
  if (!root || !L->box) return BotAct::Wait();
  for (const Ref<Food>& r : belt) {
    Food* f = Food::Live(r);
    if (!f || f->placed || f->decoy) continue;
    Vec3 home = Home(f);
    if (std::abs(home.x) > BotReach) continue;
    if (Slot* s = L->box->AnyFree(f->food)) return BotAct::Drag(home, s->pos, 0.45f);
  }
  return BotAct::Wait();
}

void ConveyorTray::Refit() {
  float y = L->WorkCenter.y - 0.4f;
  float dy = y - beltY;
  beltY = y;
  if (!root) return;
  // Tiles, awnings, slats, spokes and the pieces all hang from the ride line; the pieces keep
  // their belt coordinates.
  for (const auto& c : root->Children()) c->SetLocalPosition(c->LocalPosition() + Vec3{0, dy, 0});
  for (const Ref<Food>& r : belt)
    if (Food* f = Food::Live(r); f && !f->placed) f->home.y += dy;
}

void ConveyorTray::Cleanup() {
  Sfx::Loop("conveyor", false, HumOffVol, 1);
  Step::Cleanup();
}

Vec3 ConveyorTray::Home(const Food* f) const {
  Vec3 R = root ? root->Position() : Vec3{};
  auto it = xs.find(f);
  float x = it == xs.end() ? 0 : it->second;
  return {R.x + x, R.y + beltY + Bob * std::abs(std::sin(3 * x)), R.z};
}

void ConveyorTray::LayMotion(float tileW, int tiles) {
  stripR = tileW * float(tiles) / 2;
  stripL = -stripR;
  pitch = tileW / 3;
  float y = beltY - TileDrop;
  for (int i = 0; i < 3 * tiles; i++)
    slats.push_back(Art::Quad(root.Get(), {0, y + SurfaceLift * TileH, 0}, {SlatW * tileW, SlatH * TileH},
                              SlatCol, BeltOrder + 1, "slat"));
  for (int j = 0; j < 2 * tiles; j++) {
    float x = stripL + tileW * (0.25f + 0.5f * float(j));
    spokes.push_back(Art::Quad(root.Get(), {x, y - RollerDrop * TileH, 0}, {1.6f * RollerR * TileH, 0.05f},
                               SpokeCol, BeltOrder + 1, "spoke"));
  }
  RunMotion(0);
}

void ConveyorTray::RunMotion(float step) {
  float loop = pitch * float(slats.size());
  if (loop <= 0) return;
  shift = std::fmod(shift + step, loop);
  float half = SlatW * pitch * 1.5f;  // half a slat's width
  for (size_t i = 0; i < slats.size(); i++) {
    SpriteRenderer* r = slats[i].Get();
    if (!r) continue;
    float x = stripL + std::fmod(pitch * (float(i) + 0.5f) + shift, loop);
    Vec3 p = r->node->LocalPosition();
    r->node->SetLocalPosition({x, p.y, p.z});
    // A slat shows only on the belt; it passes round the end rather than past it.
    r->SetEnabled(x - half > stripL && x + half < stripR);
  }
  // The surface runs to the right over the rollers, so they turn clockwise.
  float turn = -shift / (RollerR * TileH) * 180 / 3.14159265f;
  for (const Ref<SpriteRenderer>& r : spokes)
    if (r) r->node->SetLocalRotation(turn);
}

void ConveyorTray::Show(Food* f, float a) const {
  if (f->sr) f->sr->color.a = a;
  if (f->shadow) f->shadow->color.a = shadowAlpha * a;
}

bool ConveyorTray::Stopped() const {
  if (!Pointer::Down()) return false;
  if (Food::Live(LevelScreen::Dragging)) return true;
  Food* pressed = Food::Live(L->pressFood);
  return pressed &&
         std::any_of(belt.begin(), belt.end(), [pressed](const Ref<Food>& r) { return r == pressed; });
}
