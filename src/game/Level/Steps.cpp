/*
 * Lets the player shut the box with its lid and then decorate that lid with stickers. In both
 * steps Run lays out a tray and checks a flag each frame, while OnDrop handles the drops that lead
 * to the flag being set; then the tray leaves. The steps meet in the box: Close stores the lid
 * there, and the sticker step needs it to accept a drop or to save a placement, so the lid must be
 * shut first. Pieces that outlive a step are moved off its root, because cleanup destroys root.
 */
#include "Level/Steps.h"

#include <algorithm>
#include <any>
#include <cassert>
#include <cmath>

#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"
#include "UI/Btn.h"
#include "engine/Renderer.h"

namespace {

// Distance in the screen plane.
float Dist2D(Vec3 a, Vec3 b) { return (a.XY() - b.XY()).Length(); }

// Position of `x` in a list of handles, or -1 when it is not there. Callers that erase by the
// result must rule out -1 first.
template <class T>
int IndexOf(const std::vector<Ref<T>>& v, const T* x) {
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == x) return int(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// LidStep

Seq LidStep::Run() {
  root = Art::Group("lidtray", L->work, {});
  std::vector<ItemEntry> entries{{"lid", Boxes::Lid(L->level), Mech::Drag}};
  std::vector<Food*> spawned = L->SpawnTray(root.Get(), entries, 4.2f, true, "tray_serving");
  assert(spawned.size() == 1);
  lid = spawned.front();
  lid->ready = true;

  while (!closed) co_await NextFrame();
  co_await L->TrayOut(root.Get());
}

// Waits while the lid slides in or flies back, since a drag started then would grab nothing. The
// drop point is the box centre, at distance zero, so OnDrop accepts it.
BotAct LidStep::Bot() {
  if (!lid || lid->placed || !AtHome(lid.Get())) return BotAct::Wait();
  return BotAct::Drag(lid->node->Position(), L->box->Center(), 0.55f);
}

// Any piece but the lid is left to the level screen. For the lid the answer is true even when the
// drop is refused, because ReturnHome has already dealt with it.
bool LidStep::OnDrop(Food* f, Vec3 p) {
  if (!f || f != lid.Get()) return false;

  const Box& box = *L->box;
  // Refused only if both tests fail: a release outside the box still counts when it is within
  // AcceptRadius of the centre.
  if (!box.Inside(p) && Dist2D(p, box.Center()) > AcceptRadius) {
    L->ReturnHome(f);
    return true;
  }

  std::erase_if(L->pickables, [f](const Ref<Food>& r) { return r == f; });
  // Set before the animation starts, so that Bot does not drag the lid a second time while Close
  // is running.
  f->placed = true;
  f->draggable = false;
  // Close runs on the level screen beside Run, which keeps polling until Close sets `closed`.
  L->StartSeq(Close(f));
  return true;
}

// Animates the lid onto the box and then marks the step done. The piece may be destroyed during
// either wait, so it is held by a handle and tested again after each one. Both ways out set
// `closed`; a path that did not would leave Run waiting forever.
Seq LidStep::Close(Food* piece) {
  Ref<Food> f = piece;
  Box& box = *L->box;

  // Onto the box, keeping where it was released.
  f->node->SetParent(box.root, true);
  f->SetOrder(60);
  if (f->shadow) f->shadow->SetEnabled(false);

  Rect b = box.World();
  float sc = Art::ScaleFor(f->sr ? f->sr->sprite : nullptr, b.w);  // as wide as the body
  Vec3 target = box.Center() + Vec3{0, LidOffset(box), 0};

  // Lift and tilt
  Tw::Move(f->node, target + Vec3{0, 1.2f, 0}, 0.18f, Ease::OutQuad);
  Tw::Scale(f->node, sc * 1.08f, 0.18f, Ease::OutQuad);
  Tw::Rot(f->node, -12, 0.18f, Ease::OutQuad);
  Sfx::Play("lid_slide", 0.8f);
  // Slightly longer than the 0.18 second lift, so the lift tweens are over before the drop tweens
  // take hold of the same node.
  co_await Wait(0.2f);

  // Drop
  if (f) {
    Tw::Move(f->node, target, 0.16f, Ease::InQuad);
    Tw::Rot(f->node, 0, 0.16f, Ease::OutQuad);
    Tw::Scale(f->node, sc, 0.16f, Ease::OutQuad);
  }
  co_await Wait(0.16f);

  // A lid that vanished meanwhile cannot shut the box, but the level must still go on.
  if (!f) {
    closed = true;
    co_return;
  }

  // Shut: the food disappears under the lid.
  box.lid = f->node;
  // StickerStep reads both handles: without them InZone rejects every point, Bot waits and Record
  // saves nothing.
  box.lidR = f->sr;
  for (auto& s : box.slots) {
    // Items are switched off rather than destroyed, so the slots keep their handles.
    if (Food* item = s->item.Get()) item->node->SetActive(false);
    if (SpriteRenderer* g = s->ghost.Get()) g->SetEnabled(false);
  }

  Sfx::Play("lid_clack", 1);
  Haptic::Medium();
  Tw::Squash(box.root, box.root->LocalScale().x, 0.12f, 0.35f);
  Fx::Puff({target.x, target.y - 0.35f * b.h, target.z}, {1, 1, 1, 0.7f}, 12, 0.6f, 65);

  closed = true;
  L->StartSeq(Shine(f->sr, 0.6f));
}

// How far above the box centre the lid rests: 8% of the body's height, so 0.2 for a body 2.5 high.
float LidStep::LidOffset(const Box& box) { return 0.08f * box.World().h; }

// Sweeps a light band once across the target in `dur` seconds. Band and mask both hang on the
// target's node, so either may vanish with it between frames; hence the checks on the handles.
Seq LidStep::Shine(Ref<SpriteRenderer> target, float dur) {
  if (!target || !target->sprite) co_return;
  Node* host = target->node;

  // The band: a tilted white bar, drawn just over the target.
  Ref<SpriteRenderer> band =
      Art::Quad(host, {}, {0.5f, 6}, {1, 1, 1, 0.55f}, target->sortingOrder + 1, "shine");
  band->node->SetLocalRotation(-25);
  Vec3 bs = target->sprite->LocalBounds().Size();

  // Only over the sprite's opaque pixels.
  Ref<eng::SpriteMask> mask = host->Add<eng::SpriteMask>();
  mask->sprite = target->sprite;
  band->maskInteraction = eng::MaskInteraction::VisibleInsideMask;
  band->node->SetLocalScale({0.12f * bs.x, 1.6f * bs.y, 1});
  Sfx::Play("shine", 0.6f);

  float k = 0;
  while (band) {
    // Runs from 0.7 sprite widths left of the node to 0.7 right. On a sprite 4 wide that is -2.8
    // to 2.8, beyond the edges at -2 and 2 when the pivot is central.
    band->node->SetLocalPosition({-0.7f * bs.x + 1.4f * bs.x * eng::Clamp01(k), 0, 0});
    co_await NextFrame();
    if (!band) break;
    // The lower bound keeps a zero duration from dividing by zero; the sweep then ends after about
    // one frame.
    k += Time::dt / std::max(dur, 0.0001f);
    if (k >= 1) {
      band->node->Destroy();
      break;
    }
  }
  // Whichever way the sweep ended, the target keeps no mask of ours.
  if (mask) mask->Destroy();
}

// ---------------------------------------------------------------------------------------------
// StickerStep

Seq StickerStep::Run() {
  root = Art::Group("stickers", L->work, {});
  ids = Stickers::Shelf(L->level);

  // The shelf board
  SpriteRenderer* board = Art::Spr("ui_shelf", root.Get(), {0, L->WorkCenter.y - 0.2f, 0}, 10.4f, 30);
  board->drawMode = eng::DrawMode::Sliced;
  board->node->SetLocalScale(1);
  if (board->sprite) board->size = {10.4f, std::min(0.86f * L->WorkH, 5.4f)};

  int n = int(ids.size());
  // Rounds up, so a part-filled last row counts: 9 stickers in 4 columns give (9 + 3) / 4 = 3
  // rows.
  int rows = (n + Cols - 1) / Cols;
  for (int i = 0; i < n; i++) SpawnShelf(i, Cols, rows);

  // Slide in from below; the stickers' homes are already where the shelf comes to rest.
  Vec3 rest = root->Position();
  root->SetPosition(rest - Vec3{0, L->WorkH, 0});
  Tw::Move(root.Get(), rest, 0.5f, Ease::OutBack);
  Sfx::Play("tray_in", 0.7f);

  Btn* b = Btn::Make(
      "b_tick", L->root, {4.05f, Fit::Bottom + 1.15f, 0}, 1.75f, [this] { finished = true; }, 320, "", 6,
      "tick");
  // Hidden until ShowTick, so the step cannot be finished before a sticker has been put on the
  // lid. The button hangs on the level's root, not the step's, and must be destroyed separately.
  b->node->SetActive(false);
  tick = b;

  while (!finished) co_await NextFrame();

  Sfx::Play("ding", 0.8f);
  if (tick) tick->node->Destroy();
  Record();
  co_await L->TrayOut(root.Get());
}

// Places two stickers, then taps the tick.
BotAct StickerStep::Bot() {
  if (onLid.size() > 1 || shelf.empty()) {
    if (tick && tick->node->ActiveInHierarchy()) return BotAct::Tap(tick->node->Position());
    return BotAct::Wait();
  }
  SpriteRenderer* lidR = L->box->lidR.Get();
  if (!lidR) return BotAct::Wait();

  // Two stickers: upper left of the lid centre, then lower right.
  size_t n = onLid.size();
  // Picks different cells: with 8 on the shelf, 0 and then 3. The modulo keeps a short shelf in
  // range: with 2 pieces the second pick is 3 % 2 = 1.
  Food* piece = shelf[(3 * n) % shelf.size()].Get();
  if (!piece || !AtHome(piece)) return BotAct::Wait();
  Vec3 target = lidR->WorldBounds().center + (n == 0 ? Vec3{-1.4f, 0.4f, 0} : Vec3{1.5f, -0.3f, 0});
  return BotAct::Drag(piece->node->Position(), target, 0.55f);
}

// Takes every sticker drop. On the lid's zone the piece is stuck there, or just moved if it was on
// the lid already; elsewhere a lid sticker is peeled off and a shelf sticker goes home.
bool StickerStep::OnDrop(Food* f, Vec3 p) {
  if (!f || f->food != "sticker") return false;
  Box& box = *L->box;

  if (InZone(p)) {
    if (IndexOf(onLid, f) < 0) {
      // From the shelf: its cell gets a fresh copy, so the shelf never runs out.
      int index = IndexOf(shelf, f);
      if (index >= 0) {
        shelf.erase(shelf.begin() + index);
        // Has to come before Stick, which overwrites the piece's home; the copy takes its shelf
        // place from that home.
        Refill(*f, index);
      }
      onLid.push_back(f);
      f->node->SetParent(box.lid.Get(), true);

      // One too many: the oldest leaves `onLid` and the pickables at once, so Record cannot save
      // it while it is still shrinking.
      if (int(onLid.size()) > MaxOnLid) {
        Ref<Food> oldest = onLid.front();
        onLid.erase(onLid.begin());
        if (oldest) {
          Unpick(oldest.Get());
          Tw::Scale(oldest->node, 0, 0.2f, Ease::InBack).OnDone([oldest] {
            if (oldest) oldest->node->Destroy();
          });
        }
      }
    }
    Stick(f, p);

    // A starter sticker becomes the player's own by being used.
    std::string id = IdOf(*f);
    auto& owned = Save::D().stickers;
    if (!id.empty() && std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);

    ShowTick();
    return true;
  }

  int onLidIndex = IndexOf(onLid, f);
  if (box.lidR && onLidIndex >= 0) {
    // Peeled off the lid; its shelf copy stays on the shelf.
    onLid.erase(onLid.begin() + onLidIndex);
    Unpick(f);
    f->node->Destroy();
    Sfx::Play("peel", 0.6f);
    return true;
  }

  L->ReturnHome(f);
  return true;
}

void StickerStep::Cleanup() {
  for (auto& s : shelf)
    if (s) Unpick(s.Get());
  // Stickers on the lid are children of the lid, so they survive the destruction of root; they are
  // only frozen in place.
  for (auto& s : onLid) {
    if (!s) continue;
    Unpick(s.Get());
    s->placed = true;
    s->draggable = false;
  }
  if (tick) tick->node->Destroy();
  Step::Cleanup();
}

// Lays the shelf out again for the new work area. Stickers on the lid are not touched, as they
// move with the box.
void StickerStep::Refit() {
  if (Node* n = root->Find("ui_shelf")) {
    n->SetLocalPosition({0, L->WorkCenter.y - 0.2f, 0});
    auto* board = n->Get<SpriteRenderer>();
    if (board->sprite) board->size = {10.4f, std::min(0.86f * L->WorkH, 5.4f)};
  }
  int rows = (int(ids.size()) + Cols - 1) / Cols;
  for (int i = 0; i < int(shelf.size()); i++)
    if (Food* f = Food::Live(shelf[size_t(i)])) {
      Vec3 pos = ShelfPos(i, Cols, rows);
      // A tween still running would overwrite the pose set below. Setting the full tray scale also
      // completes a refill caught while growing from zero.
      Tw::KillTarget(f->node);
      // Where the shelf comes to rest, wherever its slide has got to.
      f->home = L->work->TransformPoint(pos);
      f->node->SetLocalPosition(pos);
      f->node->SetLocalScale(f->trayScale);
      f->node->SetLocalRotation(0);
    }
  if (Btn* b = tick.Get()) b->node->SetLocalPosition({4.05f, Fit::Bottom + 1.15f, 0});
}

// Cell `i`, row by row from the top left, centred on the work area. With 5 columns, 2 rows and
// WorkH 6 the row step is min(2.52, 2.05) = 2.05, so cell 7 lies at x 0 and 1.225 below
// WorkCenter.y.
Vec3 StickerStep::ShelfPos(int i, int cols, int rows) const {
  float x = (float(i % cols) - (cols - 1) / 2.0f) * 1.95f;
  float rowStep = std::min(0.42f * L->WorkH, 2.05f);
  float y = L->WorkCenter.y - 0.2f + ((rows - 1) / 2.0f - float(i / cols)) * rowStep;
  return {x, y, 0};
}

void StickerStep::SpawnShelf(int i, int cols, int rows) {
  Vec3 pos = ShelfPos(i, cols, rows);
  Food* piece = Food::Make("sticker", ids[i], root.Get(), pos, ShelfSize, Mech::Drag, 40);
  piece->data = ids[i];
  piece->ready = true;
  // Spawned before the shelf slides in, while root rests where it will come back to.
  piece->home = root->TransformPoint(pos);
  if (piece->shadow) piece->shadow->SetEnabled(false);
  shelf.push_back(piece);
  L->pickables.push_back(piece);
}

Seq StickerStep::Pulse() {
  // The step may be gone before the button is: keep a handle of our own.
  Ref<Btn> button = tick;
  while (button) {
    Tw::Punch(button->node, button->baseScale, 0.12f, 0.5f);
    co_await Wait(1.2f);
  }
}

// Describes a sticker relative to the lid, so that it can be redrawn on a lid of another size.
// Offsets are fractions of the unscaled sprite: 1.2 on a lid 6 wide is 0.2. A missing size gives
// 0, and a lid scale of zero gives scale 1.
StickerPlace StickerStep::PlaceOf(const Food& f, const Node& lid, const SpriteRenderer& lidR) {
  StickerPlace sp;
  sp.id = IdOf(f);

  Vec3 local = lid.InverseTransformPoint(f.node->Position());
  Vec3 size = lidR.sprite ? lidR.sprite->LocalBounds().Size() : Vec3{};
  sp.x = size.x > 0 ? local.x / size.x : 0;
  sp.y = size.y > 0 ? local.y / size.y : 0;

  float rot = std::fmod(f.node->Rotation(), 360.0f);
  // fmod keeps the sign, so a tilt of -14 arrives negative and is stored as 346.
  if (rot < 0) rot += 360;
  if (rot >= 360) rot -= 360;  // a tiny negative angle rounds up to 360
  sp.rot = rot;

  float lidScale = lid.LossyScale().x;
  sp.scale = lidScale != 0 ? f.node->LossyScale().x / lidScale : 1;
  return sp;
}

std::string StickerStep::IdOf(const Food& f) {
  // Matches only a stored std::string; data of another type, or none, yields an empty id.
  if (const auto* s = std::any_cast<std::string>(&f.data)) return *s;
  return "";
}

// The inner part of the lid's bounds: 80% of the half width and 70% of the half height. With half
// sizes 3 and 2, a drop counts within 2.4 sideways and 1.4 up or down.
bool StickerStep::InZone(Vec3 p) const {
  SpriteRenderer* lidR = L->box->lidR.Get();
  if (!lidR || !L->box->lid) return false;
  Bounds B = lidR->WorldBounds();
  Vec3 c = B.center, e = B.extents;
  return p.x >= c.x - 0.8f * e.x && p.x < c.x + 0.8f * e.x && p.y >= c.y - 0.7f * e.y &&
         p.y < c.y + 0.7f * e.y;
}

// Puts the copy at the same index the used piece had. Refit relies on this, since it derives each
// piece's cell from its index in `shelf`.
void StickerStep::Refill(const Food& f, int index) {
  std::string id = IdOf(f);
  Food* r = Food::Make("sticker", id, root.Get(), {}, RefillSize, Mech::Drag, 40);
  r->data = id;
  r->home = f.home;
  if (r->shadow) r->shadow->SetEnabled(false);
  shelf.insert(shelf.begin() + index, r);
  L->pickables.push_back(r);

  r->node->SetPosition(f.home);
  r->node->SetLocalScale(0);
  Tw::Scale(r->node, r->trayScale, 0.3f, Ease::OutBack).Delay(0.15f);
}

void StickerStep::Stick(Food* f, Vec3 p) {
  f->home = p;
  // `f` must already be in `onLid`: the first gets order 62 and the third 66, above the lid's 60.
  // An absent piece would get 2 * -1 + 62 = 60, level with the lid.
  f->SetOrder(2 * IndexOf(onLid, f) + 62);
  f->node->SetPosition(p);
  f->tilt = Random::Range(-14.0f, 14.0f);
  f->node->SetLocalRotation(f->tilt);
  float s = 0.95f * f->trayScale;
  f->node->SetLocalScale({1.25f * s, 1.25f * s, 1});
  Tw::Scale(f->node, s, 0.22f, Ease::OutBack);

  Sfx::Play("sticker", 1);
  Haptic::Light();
  Fx::Sparkle(p, 6, 0.5f, 80);
}

void StickerStep::ShowTick() {
  // The early return also ensures that only one Pulse is started. Once shown, the tick stays even
  // if all stickers are peeled off again.
  if (!tick || tick->node->ActiveSelf()) return;
  tick->node->SetActive(true);
  tick->node->SetLocalScale(0);
  Tw::Scale(tick->node, tick->baseScale, 0.35f, Ease::OutBack);
  L->StartSeq(Pulse());
}

void StickerStep::Record() {
  auto& placed = Save::L(L->level).stickers;
  // Cleared before the lid is checked, so finishing with a bare lid replaces the stickers saved by
  // an earlier play with an empty list.
  placed.clear();
  Node* lid = L->box->lid.Get();
  SpriteRenderer* lidR = L->box->lidR.Get();
  if (!lid || !lidR) return;
  for (auto& s : onLid)
    if (s) placed.push_back(PlaceOf(*s, *lid, *lidR));
}

void StickerStep::Unpick(const Food* f) {
  std::erase_if(L->pickables, [f](const Ref<Food>& r) { return r == f; });
}
