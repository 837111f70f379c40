/*
 * Stacks sliding scoops on a cone, one at a time: DropTo() picks the landing place and Landed()
 * scores it and brings the next scoop.
 */
#include "Screens/MiniGames/IceCreamTower.h"

#include "Core/Tw.h"

namespace {

constexpr float ConeUp = 2;  // above PlayBot
constexpr float ConeW = 2.6f;
constexpr float StartX = -3.4f;
constexpr float Below = 0.6f;  // the slide runs this far below PlayTop
constexpr float ScoopW = 2.4f;
constexpr int Order = 30;  // plus the scoops dropped before it
constexpr float DropTime = 0.4f;
constexpr float BotWindow = 0.7f;

}  // namespace

IceCreamTower::IceCreamTower() : SlideDrop({Slide, Turn, DropTime, BotWindow}) {}

void IceCreamTower::Setup() {
  goal = 5;
  cone = Spr("mg_cone", {0, PlayBot() + ConeUp, 0}, ConeW, 20);
  NewOne();
  MiniGame::Setup();
}

void IceCreamTower::NewOne() {
  SlideIn(Spr(S2[size_t(n % int(S2.size()))], {StartX, PlayTop() - Below, 0}, ScoopW, Order + n));
}

Vec3 IceCreamTower::DropTo(Vec3 /*let go at*/) {
  // Uses n before raising it: the first scoop lands 1.3 above the cone's centre, the third 1.3 + 2
  // * 1.15 = 3.6.
  Vec3 at = cone->node->LocalPosition() + Vec3{0, FirstUp + Layer * float(n), 0};
  n++;
  return at;
}

void IceCreamTower::Landed(SpriteRenderer* s, Vec3 at) {
  Tw::Squash(s->node, s->node->LocalScale().x, 0.3f, 0.35f);
  Score(at, "plop", 0.06f);
  // Score() has already raised count, so the fifth landing brings no sixth scoop.
  if (count < goal) NewOne();
}

std::vector<std::string> IceCreamTower::Sprites() const {
  std::vector<std::string> s{S2.begin(), S2.end()};
  s.emplace_back("mg_cone");
  return s;
}
