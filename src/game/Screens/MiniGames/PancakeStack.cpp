/*
 * Feeds SlideDrop one pancake at a time: each landing adds to the stack, scores and brings in the
 * next, until the goal is reached.
 */
#include "Screens/MiniGames/PancakeStack.h"

#include "Core/Tw.h"

namespace {

constexpr float BaseUp = 1.4f;  // the first pancake's height above PlayBot
constexpr float PlateDrop = 0.3f;
constexpr float PlateW = 5.5f;
constexpr float StartX = -3.5f;
constexpr float Below = 0.8f;  // the slide runs this far below PlayTop
constexpr float PancakeW = 3.2f;
constexpr int Order = 30;  // plus the pancakes landed before it
constexpr float DropTime = 0.35f;
constexpr float BotWindow = 0.6f;

}  // namespace

PancakeStack::PancakeStack() : SlideDrop({Slide, Turn, DropTime, BotWindow}) {}

void PancakeStack::Setup() {
  goal = 6;
  baseY = PlayBot() + BaseUp;
  Spr("plate", {0, baseY - PlateDrop, 0}, PlateW, 10);
  NewOne();
  MiniGame::Setup();
}

void PancakeStack::NewOne() {
  SlideIn(Spr("mg_pancake", {StartX, PlayTop() - Below, 0}, PancakeW, Order + int(stack.size())));
}

void PancakeStack::Refit(const Band& was) {
  SlideDrop::Refit(was);
  // The base has moved the plate and stack with the bottom edge; later drops must aim at the same
  // shift.
  baseY += PlayBot() - was.bot;
}

// With two pancakes landed, one dropped at x = 3 lands at x = 1.2, 0.9 above baseY.
Vec3 PancakeStack::DropTo(Vec3 p) { return {Keep * p.x, baseY + Layer * float(stack.size()), 0}; }

void PancakeStack::Landed(SpriteRenderer* p, Vec3 at) {
  stack.push_back(p);
  Tw::Squash(p->node, p->node->LocalScale().x, 0.25f, 0.3f);
  Score(at, "plop", 0.05f);
  if (count < goal) NewOne();
}

std::vector<std::string> PancakeStack::Sprites() const { return {"plate", "mg_pancake"}; }
