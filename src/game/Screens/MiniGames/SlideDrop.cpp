/*
 * Tick slides the current piece until a press, then a tween takes it to the spot DropTo gives and
 * Landed is called. SlideIn starts the next round.
 */
#include "Screens/MiniGames/SlideDrop.h"

#include <cmath>

#include "Core/Pointer.h"
#include "Core/Tw.h"

void SlideDrop::SlideIn(SpriteRenderer* piece) {
  moving = piece;
  dropping = false;
}

void SlideDrop::Tick() {
  if (dropping || !moving) return;

  Vec3 p = moving->node->LocalPosition();
  p.x += dir * motion.slide * Time::dt;
  if (std::abs(p.x) > motion.turn) dir = -dir;
  moving->node->SetLocalPosition(p);

  if (!Pointer::Pressed()) return;
  dropping = true;
  Vec3 at = DropTo(p);
  Ref<SpriteRenderer> piece = moving;
  Tw::MoveLocal(moving->node, at, motion.dropTime, Ease::InQuad).OnDone([this, piece, at] {
    if (SpriteRenderer* r = Live(piece)) {
      // Cleared before Landed, which may call SlideIn with the next piece; clearing it afterwards
      // would lose that piece.
      moving = nullptr;
      Landed(r, at);
    }
  });
}

void SlideDrop::Refit(const Band& was) {
  float top = PlayTop() - was.top, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children()) {
    Node* n = c.get();
    n->SetLocalPosition(n->LocalPosition() + Vec3{0, moving && n == moving->node ? top : bot, 0});
  }
}

BotAct SlideDrop::Bot() {
  if (!moving || dropping || std::abs(moving->node->LocalPosition().x) >= motion.botWindow)
    return BotAct::Wait();
  return BotAct::Tap({});
}
