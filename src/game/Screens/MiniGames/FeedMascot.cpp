/*
 * Runs a feeding game: snacks lie in rows of three on a plate and are dragged to the mascot above.
 * Tick passes the remaining snacks to the shared drag code, which calls Drop on release; Drop
 * either refuses the snack or takes it off the list, scores and animates it away. The bot drags
 * the first live snack listed.
 */
#include "Screens/MiniGames/FeedMascot.h"

#include <algorithm>

#include "Core/Fx.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"

namespace {

constexpr float MascotW = 5.2f;
constexpr float SnackW = 2;
constexpr float SnackGap = 2.6f;  // between the snacks of a row
constexpr float RowGap = 1.9f;    // the back row stands this much higher
constexpr float PickRadius = 1.1f;
constexpr float EatRadius = 2.4f;  // from the mascot's centre to the snack's

}  // namespace

void FeedMascot::Setup() {
  goal = 6;
  m = Spr("ui_mascot_wave", {0, Mid() + 2, 0}, MascotW, 40);
  Spr("plate", {0, PlayBot() + 2.6f, 0}, 9.6f, 20);
  for (int i = 0; i < int(F.size()); i++) {
    // i = 4 lands at x = 0, y = PlayBot() + 3.6, in the back row, which is drawn one order behind
    // the front.
    Vec3 p{float(i % 3 - 1) * SnackGap, PlayBot() + 1.7f + float(i / 3) * RowGap, 0};
    foods.push_back(Spr(F[size_t(i)], p, SnackW, i < 3 ? 50 : 49));
  }
  MiniGame::Setup();
}

void FeedMascot::Refit(const Band& was) {
  float mid = Mid() - was.mid, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) {
    Node* n = c.get();
    // The mascot was placed from the middle of the play area, the rest from its bottom.
    n->SetLocalPosition(n->LocalPosition() + Vec3{0, n == m->node ? mid : bot, 0});
  }
}

void FeedMascot::Tick() {
  DragItems(foods, PickRadius, [this](SpriteRenderer* s) { return Drop(s); });
}

bool FeedMascot::Drop(SpriteRenderer* s) {
  Vec3 mouth = At(m);
  if ((At(s).XY() - mouth.XY()).Length() > EatRadius) return false;

  // Eaten: it darts into the mascot, shrinking away, and is gone.
  std::erase(foods, Ref<SpriteRenderer>(s));
  Tw::KillTarget(s->node);
  Tw::Move(s->node, mouth, 0.15f, Ease::OutQuad);
  Ref<Node> snack = s->node;
  // Outlasts the 0.15 s move, so the snack reaches the mascot before it is destroyed; the Ref
  // covers a node already gone by then.
  Tw::Scale(s->node, 0, 0.18f, Ease::OutQuad).OnDone([snack] {
    if (Node* n = snack.Get()) n->Destroy();
  });
  Tw::Squash(m->node, Art::ScaleFor(m->sprite, MascotW), 0.25f, 0.5f);
  Fx::Hearts(mouth + Vec3{0, 1, 0}, 3, 200);
  Score(mouth, "place_soft", 0.05f);
  Sfx::Play("giggle", 0.5f);
  return true;
}

BotAct FeedMascot::Bot() {
  for (const Ref<SpriteRenderer>& r : foods)
    if (SpriteRenderer* s = Live(r)) return BotAct::Drag(At(s), At(m), 0.5f);
  return BotAct::Wait();
}

std::vector<std::string> FeedMascot::Sprites() const {
  std::vector<std::string> s{F.begin(), F.end()};
  s.insert(s.end(), {"ui_mascot_wave", "plate"});
  return s;
}
