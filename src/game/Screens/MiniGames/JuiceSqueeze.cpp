#include "Screens/MiniGames/JuiceSqueeze.h"

#include <algorithm>

#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Tw.h"
#include "Level/Box.h"

namespace {

constexpr float OrangeW = 3.6f;
constexpr float OrangeUp = 2;      // above Mid
constexpr float GlassDown = 2.6f;  // below Mid
constexpr float GlassSide = 3.6f;
constexpr float Reach = 2.2f;   // a press this near the orange's centre squeezes it, the edge too
constexpr float Full = 0.85f;   // of the glass's height, at the goal
constexpr float Floor = 0.42f;  // the juice's foot, below the glass's centre, in glass heights
constexpr float MinH = 0.01f;
constexpr Color Juice{1, 0.65f, 0.15f, 0.9f};
constexpr Color Pulp{1, 0.7f, 0.2f, 1};

}  // namespace

void JuiceSqueeze::Setup() {
  goal = 10;
  float mid = Mid();
  orange = Spr("f_orange", {0, mid + OrangeUp, 0}, OrangeW, 50);
  orangeScale = orange->node->LocalScale().x;

  glass = Spr("mg_glass", {0, mid - GlassDown, 0}, 0, 42);
  glass->node->SetLocalScale(Box::FitScale(glass->sprite, GlassSide));
  auto* mask = glass->node->Add<eng::SpriteMask>();
  mask->sprite = glass->sprite;

  fill = Art::Quad(root, glass->node->LocalPosition(), {glass->WorldBounds().Size().x, MinH}, Juice, 41,
                   "juice");
  fill->maskInteraction = eng::MaskInteraction::VisibleInsideMask;
  Pour();
  MiniGame::Setup();
}

void JuiceSqueeze::Pour() {
  Vec3 size = glass->WorldBounds().Size();
  // Squeezes in the moment after the goal still count, but the glass is full at the goal.
  float k = float(std::min(count, goal)) / float(std::max(goal, 1));
  float h = std::max(Full * size.y * k, MinH);
  Vec3 g = glass->node->LocalPosition();
  fill->node->SetLocalScale({size.x, h, 1});
  fill->node->SetLocalPosition({g.x, g.y - Floor * size.y + h / 2, 0});
}

void JuiceSqueeze::Tick() {
  if (!Pointer::Pressed()) return;
  Vec3 at = At(orange);
  if ((Pointer::Pos().XY() - at.XY()).Length() > Reach) return;

  Tw::KillTarget(orange->node);
  Tw::Squash(orange->node, orangeScale, 0.3f, 0.3f);
  Fx::Drops(at + Vec3{0, -1, 0}, 4, 60);
  Fx::Bits(at, Pulp, 4, 60);
  Score(at, "place_juicy", 0.04f);
  Pour();
}

BotAct JuiceSqueeze::Bot() { return BotAct::Tap(At(orange)); }

std::vector<std::string> JuiceSqueeze::Sprites() const { return {"f_orange", "mg_glass"}; }
