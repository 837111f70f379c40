/*
 * Arranges a level's food groups as compartments inside the box artwork, puts a ghost on each
 * slot, and finds the slot for a piece at a given point. World measures the body, inner is cut
 * from that, and Plan turns inner into cells and slots, so each must be current before the next
 * runs. Layout throws the old groups and slots away; Refit moves and resizes them, so placed food
 * and slot pointers survive it. Cells and slot positions are in world coordinates, while nodes
 * under foodRoot are placed in its local ones.
 */
#include "Level/Box.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Core/Tw.h"
#include "Level/Food.h"

namespace {

constexpr Color PulseCol{1, 0.92f, 0.4f, 0.85f};
constexpr Color GlowCol{1, 0.93f, 0.45f, 0.9f};

// Nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(float v) {
  float f = std::floor(v);
  float d = v - f;
  int i = int(f);
  if (d > 0.5f) return i + 1;
  if (d < 0.5f) return i;
  return i % 2 == 0 ? i : i + 1;
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

float Dist2D(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

// `r` grown by `pad` on every side holds `p`: left and bottom inclusive, right and top exclusive.
bool Holds(const Rect& r, Vec3 p, float pad) {
  return p.x >= r.x - pad && p.x < r.XMax() + pad && p.y >= r.y - pad && p.y < r.YMax() + pad;
}

// Columns for n cells in a W x H area: cells closest to square, few empty cells.
int ChooseColumns(int n, float W, float H) {
  int best = 1;
  float bestScore = 1e9f;
  for (int i = 1; i <= n; i++) {
    int rows = CeilDiv(n, i);
    // The logarithm rates a cell twice as wide as tall like one twice as tall as wide, and each
    // empty cell costs 0.35. Three cells in a square area: 1 or 3 columns score about 1.1, 2
    // columns score 0.35 and win.
    float score = std::fabs(std::log((W / float(i)) / (H / float(rows)))) + 0.35f * float(i * rows - n);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

}  // namespace

int Group::Placed() const {
  return int(std::count_if(slots.begin(), slots.end(), [](const Slot* s) { return !s->Free(); }));
}

// The body must exist before World can measure it, and inner must be set before Layout plans in
// it. Boxes::Inner gives fractions of the body's rectangle, counted from its lower left corner.
Box::Box(Node* parent, int level_, Vec3 pos, float width_, const LevelDef& def)
    : width(width_), level(level_) {
  root = Art::Group("Box", parent, pos);
  body = Art::Spr(Boxes::Body(level), root, {}, width, 10, false, "body");
  foodRoot = Art::Group("foods", root, {});
  stickerRoot = Art::Group("stickers", root, {});

  BoxRect r = Boxes::Inner(Boxes::Body(level));
  Rect B = World();
  inner = {B.x + r.x * B.w, B.y + r.y * B.h, r.w * B.w, r.h * B.h};
  Layout(LevelData::Groups(def));
}

Vec3 Box::Center() const { return root->Position(); }

Rect Box::World() const {
  if (body->sprite) {
    Bounds b = body->WorldBounds();
    Vec3 lo = b.Min();
    Vec3 size = b.Size();
    return {lo.x, lo.y, size.x, size.y};
  }
  // No artwork yet: a stand-in rectangle the size the body would be drawn at.
  Vec3 c = body->node->Position();
  Vec3 s = body->node->LossyScale();
  float w = width * std::fabs(s.x), h = width * FallbackAspect * std::fabs(s.y);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

// Rebuilds everything from gs, which invalidates every Slot and Group pointer handed out before.
// The ghosts' nodes go first, while the slots still refer to them, and MakeGhost runs last because
// it reads its group's mech.
void Box::Layout(const std::vector<GroupDef>& gs) {
  for (auto& s : slots)
    if (s->ghost) s->ghost->node->Destroy();
  for (auto& n : cellNodes)
    if (n) n->Destroy();
  cellNodes.clear();
  groups.clear();
  slots.clear();
  Plan(gs, groups, slots);
  for (auto& g : groups) Compartment(g->cell);
  for (auto& s : slots) MakeGhost(*s);
}

// Writes only to the two output lists, in the order of gs, so planning the same groups twice
// yields lists that match index by index; Refit depends on that.
void Box::Plan(const std::vector<GroupDef>& gs, std::vector<std::unique_ptr<Group>>& outGroups,
               std::vector<std::unique_ptr<Slot>>& outSlots) const {
  if (gs.empty()) return;

  const int n = int(gs.size());
  const float W = inner.w, H = inner.h;
  const int C = ChooseColumns(n, W, H);
  const int R = CeilDiv(n, C);
  const float cw = W / float(C), ch = H / float(R);
  // Usable area of a cell: 0.16 margin left and right, 0.14 top and bottom.
  const float iw = cw - 0.32f, ih = ch - 0.28f;
  const float aspect = iw / ih;
  const float minSide = std::min(iw, ih);

  for (int k = 0; k < n; k++) {
    const GroupDef& g = gs[size_t(k)];
    int row = k / C, col = k % C;
    float x = inner.x + cw * float(col);
    // Five groups in 3 columns leave 1 empty cell, so the second row moves right by half a cell.
    if (row == R - 1) x += cw * float(R * C - n) / 2;  // centre a short last row
    float y = inner.y + H - ch * float(row + 1);

    auto grp = std::make_unique<Group>();
    grp->food = g.food;
    grp->count = g.count;
    grp->mech = g.mech;
    grp->cell = {x, y, cw, ch};

    const int c = g.count;
    if (c > 0) {
      // Columns follow the area's shape: 6 pieces at aspect 1.5 give sqrt(9) = 3 columns and so 2
      // rows.
      int J = std::clamp(RoundHalfEven(std::sqrt(float(c) * aspect)), 1, c);
      int M = CeilDiv(c, J);
      float f = c < 2 ? 0.92f : c < 5 ? 1.22f : 1.42f;
      float D = f * std::min(iw / float(J), ih / float(M)) * Foods::Size(g.food);
      D = std::min(D, minSide * (c < 2 ? 0.95f : 0.82f));
      // The outer pieces touch the usable sides: width 3, D 1 and J 3 put centres 1 apart, at 0.5,
      // 1.5 and 2.5. A single column has no gap to divide by.
      float sx = J >= 2 ? (iw - D) / float(J - 1) : 0;
      float sy = M >= 2 ? (ih - 0.9f * D) / float(M - 1) : 0;
      const Rect& cell = grp->cell;
      for (int j = 0; j < c; j++) {
        int v = j / J, u = j % J;
        float px, py;
        if (J == 1) {
          px = cell.x + 0.16f + iw / 2;
        } else {
          int empty = v == M - 1 ? J * (v + 1) - c : 0;  // centre a short last row
          px = cell.x + 0.16f + D / 2 + sx * float(u) + sx * float(empty) / 2;
        }
        // Top and bottom rows reach 0.05 D beyond the usable area.
        py = M == 1 ? cell.y + 0.14f + ih / 2 : cell.y + 0.14f + ih - 0.45f * D - sy * float(v);

        auto s = std::make_unique<Slot>();
        s->food = g.food;
        s->group = k;
        s->pos = {px, py, 0};
        s->size = D;
        // The slot list owns the slot; the group borrows a pointer, which stays valid because
        // moving a unique_ptr does not move its object.
        grp->slots.push_back(s.get());
        outSlots.push_back(std::move(s));
      }
    }
    outGroups.push_back(std::move(grp));
  }
}

void Box::Refit(Vec3 pos, float width_) {
  // Laid out as built, before the pop-in's scale, which carries on afterwards.
  Vec3 popped = root->LocalScale();
  // World and Plan work in world units, so a root still scaled by the pop-in would distort every
  // result.
  root->SetLocalScale(1);
  root->SetLocalPosition(pos);
  float k = width_ / width;
  width = width_;
  if (body->sprite) body->node->SetLocalScale(body->node->LocalScale() * k);
  BoxRect r = Boxes::Inner(Boxes::Body(level));
  Rect B = World();
  inner = {B.x + r.x * B.w, B.y + r.y * B.h, r.w * B.w, r.h * B.h};

  // What steps left on the box (the lid, stickers, props) keeps its place on it, in proportion.
  auto scaleAll = [&](Node* n) {
    for (const auto& c : n->Children()) {
      Node* ch = c.get();
      // The body has its new scale already, and the two roots have their children scaled one by
      // one, so scaling them here would apply k twice.
      if (ch == body->node || ch == foodRoot || ch == stickerRoot) continue;
      ch->SetLocalPosition(ch->LocalPosition() * k);
      ch->SetLocalScale(ch->LocalScale() * k);
    }
  };
  scaleAll(root);
  scaleAll(foodRoot);
  scaleAll(stickerRoot);

  // The compartments and places anew, into the same groups and slots.
  std::vector<GroupDef> gs;
  for (auto& g : groups) gs.push_back({g->food, g->count, g->mech});
  std::vector<std::unique_ptr<Group>> ng;
  std::vector<std::unique_ptr<Slot>> ns;
  Plan(gs, ng, ns);
  assert(ng.size() == groups.size() && ns.size() == slots.size());
  for (auto& n : cellNodes)
    if (n) n->Destroy();
  cellNodes.clear();
  for (size_t i = 0; i < groups.size() && i < ng.size(); i++) {
    Group& g = *groups[i];
    g.cell = ng[i]->cell;
    Compartment(g.cell);
    for (int d = 0; d < int(g.dots.size()); d++)
      if (SpriteRenderer* dot = g.dots[size_t(d)].Get()) {
        Tw::KillTarget(dot->node);
        dot->node->SetPosition(DotAt(g, d));
        dot->node->SetLocalScale(Art::ScaleFor(dot->sprite, DotSize));
      }
  }
  for (size_t i = 0; i < slots.size() && i < ns.size(); i++) {
    Slot& s = *slots[i];
    // Kept for the ratio below: a slot growing from 1 to 1.5 multiplies its food's slotScale by
    // 1.5.
    float was = s.size;
    s.pos = ns[i]->pos;
    s.size = ns[i]->size;
    if (SpriteRenderer* g = s.ghost.Get()) {
      Tw::KillTarget(g->node);  // a pulse would put back the old size
      // The killed pulse never runs its done callback, so the resting colour is restored here by
      // hand.
      s.pulse = nullptr;
      g->color = GhostCol;
      g->node->SetPosition(s.pos);
      g->node->SetLocalScale(FitScale(g->sprite, s.size));
    }
    if (Food* f = s.item.Get()) {
      // A piece still landing lands at once.
      Tw::KillTarget(f->node);
      if (was > 0) f->slotScale *= s.size / was;
      f->node->SetPosition(s.pos);
      f->node->SetLocalScale(f->slotScale);
      f->node->SetLocalRotation(0);
    }
  }
  root->SetLocalScale(popped);
}

// Centres the row of dots on the cell: 4 dots sit at -1.5, -0.5, 0.5 and 1.5 times DotGap.
Vec3 Box::DotAt(const Group& g, int i) {
  int c = g.count;
  return {g.cell.x + g.cell.w * 0.5f + (float(i) - float(c - 1) / 2.0f) * DotGap, g.cell.y + DotLift, 0};
}

void Box::Compartment(Rect cell) {
  float w = cell.w - 0.12f, h = cell.h - 0.12f;
  Vec3 centre = foodRoot->InverseTransformPoint({cell.x + 0.06f + w / 2, cell.y + 0.06f + h / 2, 0});
  // The frame ends 0.02 short of the cell in width and height. Orders 11 and 12 put frame and
  // floor above the body at 10 and below the ghosts at 13.
  auto* frame = Art::Round(foodRoot, centre, {w + 0.1f, h + 0.1f}, {1, 1, 1, 0.9f}, 11);
  auto* floor =
      Art::Round(foodRoot, centre + Vec3{0, 0.03f, 0}, {w - 0.04f, h - 0.1f}, {0.84f, 0.81f, 0.92f, 1}, 12);
  cellNodes.emplace_back(frame->node);
  cellNodes.emplace_back(floor->node);
}

void Box::MakeGhost(Slot& s) {
  assert(s.group >= 0 && s.group < int(groups.size()));
  std::string sprite = Foods::Placed(s.food, groups[size_t(s.group)]->mech);
  auto* g =
      Art::Spr(sprite, foodRoot, foodRoot->InverseTransformPoint(s.pos), 0, 13, false, "ghost_" + s.food);
  g->node->SetLocalScale(FitScale(g->sprite, s.size));
  g->color = GhostCol;
  s.ghost = g;
}

// Makes the sprite's longer side equal to size: a 2 by 1 sprite at size 0.5 gets 0.25. No sprite,
// or one without extent, gives 1.
float Box::FitScale(const SpritePtr& sp, float size) {
  if (!sp) return 1;
  Vec2 sz = sp->Size();
  float side = std::max(sz.x, sz.y);
  return side > 0 ? size / side : 1;
}

void Box::HideGhosts(int group, bool hide) {
  if (group < 0 || group >= int(groups.size())) return;
  for (Slot* s : groups[size_t(group)]->slots)
    if (s->Free() && s->ghost) s->ghost->SetEnabled(!hide);
}

Slot* Box::NearestFree(const std::string& food, Vec3 p, float maxDist) const {
  Slot* best = nullptr;
  float bestD = maxDist;
  for (auto& s : slots) {
    if (!s->Free() || s->food != food) continue;
    float d = Dist2D(s->pos, p);
    if (d < bestD) {
      bestD = d;
      best = s.get();
    }
  }
  return best;
}

// Distance sets no limit here, it only ranks the free slots of one cell. When a matching cell is
// full the search goes on, as another cell may hold the same food.
Slot* Box::FreeInOwnCell(const std::string& food, Vec3 p, float pad) const {
  for (auto& g : groups) {
    if (g->food != food || !Holds(g->cell, p, pad)) continue;
    Slot* best = nullptr;
    float bestD = 0;
    for (Slot* s : g->slots) {
      if (!s->Free()) continue;
      float d = Dist2D(s->pos, p);
      if (!best || d < bestD) {
        bestD = d;
        best = s;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

bool Box::InCell(const Slot& s, Vec3 p, float pad) const {
  if (s.group < 0 || s.group >= int(groups.size())) return false;
  return Holds(groups[size_t(s.group)]->cell, p, pad);
}

Slot* Box::AnyFree(const std::string& food) const {
  for (auto& s : slots)
    if (s->Free() && s->food == food) return s.get();
  return nullptr;
}

bool Box::Inside(Vec3 p) const {
  Rect w = World();
  return p.x >= w.x + 0.3f && p.x < w.XMax() - 0.3f && p.y >= w.y && p.y < w.YMax() - 0.3f;
}

int Box::SortOrder(Vec3 p) const {
  // Lower pieces draw in front, 6 steps per unit: 1.5 below the inner top gives 9, so order 29.
  // The result stays within 20 to 55.
  int v = RoundHalfEven(6 * (inner.YMax() - p.y));
  if (v < 0) return 20;
  if (v < 35) return 20 + v;
  return 55;
}

void Box::Pulse(const std::string& food) {
  for (auto& s : slots) {
    if (!s->Free() || s->food != food || !s->ghost || !s->ghost->Enabled()) continue;
    // A flash still running keeps its own resting look; starting another on top would
    // remember a mid-flash colour and scale and leave the ghost stuck with them.
    if (s->pulse) continue;
    Ref<SpriteRenderer> g = s->ghost;
    Color c0 = g->color;
    Vec3 s0 = g->node->LocalScale();
    Tween& tw = Tw::Run(
        g->node, 0.9f,
        [g, c0, s0](float k) {
          if (!g) return;
          // Three humps over the run, zero at both ends, so the flash starts and ends at the
          // resting look.
          float w = std::fabs(std::sin(3 * eng::Pi * k));
          g->color = eng::Lerp(c0, PulseCol, w);
          g->node->SetLocalScale(s0 * (1 + 0.12f * w));
        },
        Ease::Linear);
    tw.OnDone([g, c0, s0] {
      if (!g) return;
      g->color = c0;
      g->node->SetLocalScale(s0);
    });
    s->pulse = &tw;
  }
}

// Accepts null, so the result of a failed search can be passed in directly.
void Box::Glow(Slot* s, bool on) {
  if (!s || !s->ghost) return;
  s->ghost->color = on ? GlowCol : GhostCol;
}
