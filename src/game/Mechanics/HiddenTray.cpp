#include "Mechanics/HiddenTray.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"

namespace {

constexpr Color MatCol{1, 0.93f, 0.96f, 0.95f};
constexpr Color RimCol{1, 0.75f, 0.86f, 1};
constexpr Color PuffCol{1, 1, 1, 0.8f};
constexpr float MatW = 10.2f;
constexpr float PieceSize = 1.5f;
constexpr float PieceDrop = 0.1f;  // a piece sits this far below its cover's centre
constexpr int CoverOrder = 60;
constexpr int PieceOrder = 40;
constexpr int FxOrder = 70;

float Dist2D(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

}  // namespace

Seq HiddenTray::Run() {
  root = Art::Group("hidden", L->work, {});
  int n = std::min(t.count + 1, MaxCovers);
  std::vector<int> perm(n);
  for (int i = 0; i < n; i++) perm[i] = i;
  Mechanics::Shuffle(perm);

  Vec2 mat{MatW, 0.92f * L->WorkH};
  Art::Round(root.Get(), {0, L->WorkCenter.y, 0}, mat, MatCol, 31, "mat");
  Art::Round(root.Get(), {0, L->WorkCenter.y, 0}, mat + Vec2{0.2f, 0.2f}, RimCol, 30, "matRim");

  items.clear();
  for (int i = 0; i < n; i++) {
    Spot at = SpotFor(i, n);
    SpriteRenderer* cover =
        Art::Spr(i % 2 == 0 ? "p_bowl" : "p_napkin", root.Get(), at.pos, at.size, CoverOrder, false, "cover");
    covers.push_back(cover);
    laid.push_back(cover);
    pieceAt.emplace_back();

    int slot = int(std::find(perm.begin(), perm.end(), i) - perm.begin());
    if (slot >= t.count) continue;
    Food* piece = Food::Make(t.food, Foods::Sprite(t.food), root.Get(), at.pos - Vec3{0, PieceDrop, 0},
                             PieceSize, Mech::Hidden, PieceOrder);
    piece->node->SetActive(false);
    items.push_back(piece);
    L->pickables.push_back(piece);
    under[cover] = piece;
    pieceAt.back() = piece;
  }

  // Slide in from below.
  Vec3 rest = root->Position();
  root->SetPosition(rest - Vec3{0, L->WorkH, 0});
  Tw::Move(root.Get(), rest, 0.5f, Ease::OutBack).Tag("screen");
  Sfx::Play("tray_in", 0.7f);

  co_await L->UntilFilled({t.food});
  co_await Wait(0.25f);
  co_await L->TrayOut(root.Get());
}

HiddenTray::Spot HiddenTray::SpotFor(int i, int n) const {
  int cols = n <= 3 ? n : (n + 1) / 2;
  int rows = (n + cols - 1) / cols;
  float cw = std::min(9.4f / float(cols), 3.1f);
  float ch = std::min(0.8f * L->WorkH / float(rows), 2.7f);
  // Every row is centred on its own, so a short last row sits in the middle.
  int r = i / cols;
  int k = std::min(cols, n - r * cols);
  float x = cw * (float(i % cols) - float(k - 1) / 2);
  float y = L->WorkCenter.y + (float(rows - 1) / 2 - float(r)) * ch;
  return {{x, y, 0}, 0.95f * std::min(cw, ch)};
}

void HiddenTray::Refit() {
  Node* r = root.Get();
  if (!r) return;
  Vec2 mat{MatW, 0.92f * L->WorkH};
  for (auto [name, size] : {std::pair{"mat", mat}, std::pair{"matRim", mat + Vec2{0.2f, 0.2f}}})
    if (Node* m = r->Find(name)) {
      m->SetLocalPosition({0, L->WorkCenter.y, 0});
      if (auto* sr = m->Get<SpriteRenderer>()) sr->size = size;
    }

  int n = int(laid.size());
  for (int i = 0; i < n; i++) {
    Spot at = SpotFor(i, n);
    // A lifted cover floats off from where it was.
    SpriteRenderer* c = laid[size_t(i)].Get();
    if (c && std::any_of(covers.begin(), covers.end(),
                         [c](const Ref<SpriteRenderer>& d) { return d.Get() == c; })) {
      c->node->SetLocalPosition(at.pos);
      c->node->SetLocalScale(Art::ScaleFor(c->sprite, at.size));
    }
    // Those in the box, or gone elsewhere, have their places there.
    Food* f = Food::Live(pieceAt[size_t(i)]);
    if (!f || f->placed || f->node->Parent() != r) continue;
    Vec3 p = at.pos - Vec3{0, PieceDrop, 0};
    if (f->node->ActiveSelf()) {  // a trip home or the pop-up would take it back to the old place
      Tw::KillTarget(f->node);
      f->node->SetLocalScale(f->trayScale);
    }
    f->node->SetLocalPosition(p);
    f->home = r->Parent()->TransformPoint(p);  // the mat at rest is where the work area is
  }
}

BotAct HiddenTray::Bot() {
  // Nothing to do while the mat slides in (a tap would miss the moving covers) or once every
  // piece is packed and the mat is on its way out.
  if (!L || !L->box || !L->box->AnyFree(t.food)) return BotAct::Wait();
  if (Node* r = root.Get(); r && r->Position().XY().Length() > 0.05f) return BotAct::Wait();
  // A piece still under its cover is named too: the drag presses just below the cover's
  // centre, which hits no piece and lifts the cover.
  if (BotAct a = BotDragToBox(); !a.IsNone()) return a;
  for (const Ref<SpriteRenderer>& c : covers)
    if (c && under.contains(c.Get())) return BotAct::Tap(c->node->Position());
  for (const Ref<SpriteRenderer>& c : covers)
    if (c) return BotAct::Tap(c->node->Position());
  return BotAct::Wait();
}

void HiddenTray::OnTapWorld(Vec3 p) {
  for (const Ref<SpriteRenderer>& c : covers) {
    if (!c || !c->Enabled() || Dist2D(c->node->Position(), p) >= LiftRadius) continue;
    Lift(c.Get());
    return;
  }
}

void HiddenTray::Lift(SpriteRenderer* c) {
  std::erase_if(covers, [c](const Ref<SpriteRenderer>& r) { return r.Get() == c; });
  Haptic::Light();

  Vec3 at = c->node->Position();
  Ref<Node> node = c->node;
  Tw::Move(c->node, at + Vec3{0, 1.6f, 0}, 0.3f, Ease::OutQuad);
  Tw::Fade(c, 0, 0.35f, Ease::OutQuad).OnDone([node] {
    if (Node* n = node.Get()) n->Destroy();
  });

  auto it = under.find(c);
  Food* piece = it == under.end() ? nullptr : Food::Live(it->second);
  if (!piece) {
    Sfx::Play("giggle", 0.9f);
    Fx::Puff(at, PuffCol, 8, 0.5f, FxOrder);
    return;
  }
  piece->node->SetActive(true);
  piece->node->SetLocalScale(0.3f * piece->trayScale);
  Tw::Scale(piece->node, piece->trayScale, 0.35f, Ease::OutBack);
  Sfx::Play("found", 0.9f);
  Fx::Sparkle(piece->node->Position(), 6, 0.5f, FxOrder);
}
