/*
 * Moves a single ant sprite between six fixed holes on one countdown, t. The same countdown
 * measures how long the ant shows and, after a tap, how long it stays away. Tick runs it before
 * looking at the pointer, so a press in the frame of a Peek is tested against the new place. A hit
 * hides the sprite but leaves at alone, so the next Peek still avoids that hole.
 */
#include "Screens/MiniGames/PeekAnt.h"

#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"

namespace {

constexpr float TopRow = 1.6f;      // above Mid
constexpr float BottomRow = -1.8f;  // from Mid
constexpr float HoleBelow = 0.5f;   // the hole's picture sits this far under its position
constexpr float HoleW = 2.4f;
constexpr float AntW = 1.7f;
constexpr float RiseFrom = 0.6f;  // below the hole
constexpr float Stay = 1.8f;      // seconds an untapped ant shows at one hole
constexpr float Back = 0.45f;     // seconds a tapped ant stays away
constexpr float TapRadius = 1.5f;

}  // namespace

void PeekAnt::Setup() {
  goal = 8;
  float mid = Mid();
  for (int i = 0; i < 6; i++) {
    // For i = 4 the column is 4 % 3 - 1 = 0, which gives x = 0 in the bottom row.
    holes[size_t(i)] = {float(i % 3 - 1) * 3, mid + (i < 3 ? TopRow : BottomRow), 0};
    Spr("mg_hole", holes[size_t(i)] - Vec3{0, HoleBelow, 0}, HoleW, 20);
  }
  ant = Spr("p_ant", holes[0], AntW, 40);
  ant->SetEnabled(false);
  MiniGame::Setup();
}

void PeekAnt::Peek() {
  int next = Random::Range(0, 6);
  while (next == at) next = Random::Range(0, 6);
  at = next;

  Node* n = ant->node;
  // A tween still running on the node would overwrite the start position set next.
  Tw::KillTarget(n);
  n->SetLocalPosition(holes[size_t(at)] - Vec3{0, RiseFrom, 0});
  ant->SetEnabled(true);
  Tw::MoveLocal(n, holes[size_t(at)], 0.2f, Ease::OutBack);
  t = Stay;
  Sfx::Play("ant", 0.5f);
}

void PeekAnt::Tick() {
  t -= Time::dt;
  if (t <= 0) Peek();

  if (!ant->Enabled() || !Pointer::Pressed()) return;
  Vec3 p = At(ant);
  if ((Pointer::Pos().XY() - p.XY()).Length() >= TapRadius) return;
  Score(p, "giggle", 0.02f);
  Fx::Hearts(p, 2, 200);
  ant->SetEnabled(false);
  t = Back;
}

BotAct PeekAnt::Bot() { return ant->Enabled() ? BotAct::Tap(At(ant)) : BotAct::Wait(); }

std::vector<std::string> PeekAnt::Sprites() const { return {"mg_hole", "p_ant"}; }
