#include "Screens/MiniGames/MilkPour.h"

#include <algorithm>
#include <cmath>

#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"

namespace {

constexpr float GlassGap = 3;
constexpr float GlassDrop = 1.6f;  // below Mid
constexpr float GlassSide = 3;     // the longer side of a glass
constexpr Vec3 JugOffset{0.9f, 2.6f, 0};
constexpr float JugW = 2.6f;
// The milk fills the glass from just above its bottom edge to 0.85 of its height.
constexpr float MilkBottom = 0.42f;
constexpr float MilkTop = 0.85f;
constexpr float MilkMin = 0.01f;
constexpr float TiltSpeed = 20;  // the jug's tilt eases in and out at this rate per second
constexpr float BotHold = 1.5f;
// The stream runs from the spout, at the jug picture's top left, once the jug is nearly tipped.
constexpr Vec2 Spout{-0.44f, 0.38f};  // of the jug picture's size, from its centre
constexpr float StreamW = 0.22f;
constexpr float StreamFrom = 0.8f;  // of the full tilt

// World size of the glass drawn by `g`.
Vec2 GlassSize(const SpriteRenderer* g) {
  if (!g->sprite) return {};
  Vec2 s = g->sprite->Size();
  Vec3 k = g->node->LocalScale();
  return {s.x * k.x, s.y * k.y};
}

}  // namespace

void MilkPour::Setup() {
  goal = Glasses;
  float y = Mid() - GlassDrop;
  for (int i = 0; i < Glasses; i++) {
    SpriteRenderer* g = Spr("mg_glass", {(i - 1) * GlassGap, y, 0}, 0, 52);
    g->node->SetLocalScale(Box::FitScale(g->sprite, GlassSide));
    // The milk shows only within the glass's own outline.
    eng::SpriteMask* mask = g->node->Add<eng::SpriteMask>();
    mask->sprite = g->sprite;
    glasses[size_t(i)] = g;

    Vec2 size = GlassSize(g);
    Vec3 at{(i - 1) * GlassGap, y - MilkBottom * size.y + MilkMin / 2, 0};
    SpriteRenderer* milk = Art::Quad(root, at, {size.x, MilkMin}, {1, 1, 1, 1}, 51, "milk");
    milk->maskInteraction = eng::MaskInteraction::VisibleInsideMask;
    fills[size_t(i)] = milk;
  }
  jug = Spr("mg_jug", JugAt(0), JugW, 60);
  stream = Art::Quad(root, {}, {StreamW, MilkMin}, {1, 1, 1, 1}, 51, "stream");
  stream->SetEnabled(false);
  MiniGame::Setup();
}

Vec3 MilkPour::JugAt(int i) const { return glasses[size_t(i)]->node->LocalPosition() + JugOffset; }

void MilkPour::Tick() {
  if (cur >= Glasses) return;

  bool down = Pointer::Down();
  if (down) {
    held = true;
    lvl = std::min(lvl + PourRate * Time::dt, 1.0f);
    Sfx::Loop("pour", true, 0.5f, 0.9f + 0.4f * lvl);
  } else {
    Sfx::Loop("pour", false, 0.6f, 1);
  }
  float tilt = down ? Tilt : 0;
  float r = jug->node->LocalRotation();
  jug->node->SetLocalRotation(r + (tilt - r) * eng::Clamp01(1 - std::exp(-TiltSpeed * Time::dt)));

  ShowMilk();
  if (lvl >= 1 || (held && !down && lvl > EnoughAt)) Filled();
}

void MilkPour::ShowMilk() {
  SpriteRenderer* g = glasses[size_t(cur)];
  Vec2 size = GlassSize(g);
  float h = std::max(MilkTop * size.y * lvl, MilkMin);
  Vec3 gp = g->node->LocalPosition();
  Node* milk = fills[size_t(cur)]->node;
  milk->SetLocalScale({size.x, h, 1});
  milk->SetLocalPosition({gp.x, gp.y - MilkBottom * size.y + h / 2, 0});

  // The stream runs behind the glass like the milk, so its lower end shows through it; only
  // once the jug has tipped over this glass, not while it travels there.
  bool tipped = Pointer::Down() && jug->sprite && jug->node->LocalRotation() > StreamFrom * Tilt;
  Vec3 top;
  if (tipped) {
    Vec2 js = jug->sprite->Size();
    top = jug->node->TransformPoint({Spout.x * js.x, Spout.y * js.y, 0});
    tipped = std::abs(top.x - gp.x) < size.x / 2;
  }
  stream->SetEnabled(tipped);
  if (!tipped) return;
  float bottom = gp.y - MilkBottom * size.y + h;
  stream->node->SetLocalScale({StreamW, std::max(top.y - bottom, MilkMin), 1});
  stream->node->SetLocalPosition({top.x, (top.y + bottom) / 2, 0});
}

void MilkPour::Filled() {
  SpriteRenderer* g = glasses[size_t(cur)];
  Score(g->node->Position() + Vec3{0, 1, 0}, "ding", 0.1f);
  Tw::Squash(g->node, g->node->LocalScale().x, 0.12f, 0.3f);
  held = false;
  cur++;
  lvl = 0;
  Sfx::Loop("pour", false, 0.6f, 1);
  stream->SetEnabled(false);
  if (cur < Glasses) {
    Tw::MoveLocal(jug->node, JugAt(cur), 0.35f, Ease::OutBack);
    return;
  }
  // Nothing ticks from now on: a jug tipped by a finger still down stands up by itself.
  Tw::Rot(jug->node, 0, 0.3f, Ease::OutQuad);
}

BotAct MilkPour::Bot() {
  if (cur >= Glasses) return BotAct::Wait();
  return BotAct::Hold({0, Mid(), 0}, BotHold);
}

std::vector<std::string> MilkPour::Sprites() const { return {"mg_glass", "mg_jug"}; }
