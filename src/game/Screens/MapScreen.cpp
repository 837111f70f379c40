#include "Screens/MapScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Haptic.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Screens/AlbumScreen.h"
#include "Screens/MenuScreen.h"
#include "UI/AdBtn.h"
#include "UI/Btn.h"
#include "UI/Popup.h"

namespace {

// Nodes
constexpr float NodeSize = 1.35f;
constexpr int NodeOrder = 50;
constexpr float StarW = 0.45f;
constexpr float StarGap = 0.42f;
constexpr float StarDrop = 0.78f;   // outer stars' centres below the node's; the middle one 0.08 lower
constexpr float StarTucked = 0.6f;  // the same, tucked against the rim when a neighbour is near
// A column beside the node, when rows meet neighbours: its centres this far aside, a little
// raised, closer together than a row's.
constexpr float StarSide = 0.85f;
constexpr float ColumnLift = 0.08f;
constexpr float ColumnGap = 0.38f;
constexpr Color LockedLabel{1, 1, 1, 0.85f};

// Nodes keep this far from the sides, above the bottom and below the top bar.
constexpr float SideMargin = 0.8f;
constexpr float BottomMargin = 1;
constexpr float TopMargin = 2.2f;

constexpr float MascotW = 1.5f;
constexpr Vec2 MascotOff{1.05f, 0.85f};  // from the current node, mirrored as room allows
constexpr float MascotBeside = 1.25f;    // level with the node, when above and below are taken
constexpr float MascotBody = 0.8f;       // of its picture's size, what must keep clear
constexpr float MascotSlack = 0.1f;      // how far its body may reach into a node's disc
constexpr float HopHeight = 0.3f;
constexpr int MascotOrder = 60;

// The top bar: its line below Fit::Top, and the size of its round buttons.
constexpr float BarY = 0.9f;
constexpr float BarButton = 1.25f;
constexpr int BarOrder = 100;

float Base(const Btn* b) { return std::max(b->baseScale, 0.0001f); }

}  // namespace

std::vector<std::string> MapScreen::Sprites() {
  return {"bg_map",  "ui_mascot_jump", "ui_node_grey", "ui_node_green", "ui_node_purple", "ui_lock",
          "ui_star", "ui_star_empty",  "b_home",       "b_album",       "fx_glow",        "b_pill_purple"};
}

const std::array<Vec2, 16> MapScreen::Nodes{{
    {0.486f, 0.080f},
    {0.569f, 0.161f},
    {0.439f, 0.231f},
    {0.276f, 0.276f},
    {0.336f, 0.352f},
    {0.500f, 0.393f},
    {0.662f, 0.437f},
    {0.662f, 0.530f},
    {0.503f, 0.574f},
    {0.342f, 0.607f},
    {0.346f, 0.674f},
    {0.519f, 0.706f},
    {0.664f, 0.748f},
    {0.501f, 0.793f},
    {0.326f, 0.820f},
    {0.421f, 0.861f},
}};

// Screen

void MapScreen::Build() {
  Layout();
  Sfx::Music("music_menu");
  if (showGameComplete) {
    // The popup shows every kid, each from a page of its own: they decode behind the fade.
    for (const char* k : {"ui_medal", "ui_chefhat"}) preloaded.push_back(Art::S(k));
    for (int k = 0; k < 4; k++) preloaded.push_back(Art::S(LevelData::ZoneKid[k]));
    StartSeq(GameComplete());
  }
  // All it can show, also a state not on screen yet (a spot that opens, a star that fills),
  // decodes now, behind the fade.
  for (const std::string& k : Sprites())
    if (SpritePtr s = Art::S(k)) preloaded.push_back(std::move(s));
}

// A turned or resized screen: built again for its new shape, as a fresh start would be.
void MapScreen::Relayout() {
  for (const auto& child : root->Children()) child->Destroy();
  Layout();
}

void MapScreen::Layout() {
  bg = Art::Spr("bg_map", root, {}, 0, 0, false, "bg");
  LevelScreen::FitBg(bg);

  TopBar();  // first: the stars and the mascot keep clear of it
  int c = Current();
  for (int lv = 1; lv <= LevelData::Count; lv++) {
    Btn* b = MakeNode(lv);
    if (lv == c) StartSeq(Glow(b));
  }

  SpriteRenderer* mascot = Art::Spr("ui_mascot_jump", root, {}, MascotW, MascotOrder, false, "mascot");
  Vec3 size = mascot->WorldBounds().Size();
  mascot->node->SetPosition(MascotPos(c - 1, {size.x, size.y + HopHeight}));
  StartSeq(Hop(mascot->node));
}

void MapScreen::Back() { Game::Go<MenuScreen>(true); }

int MapScreen::Current() { return std::clamp(Save::D().unlocked, 1, LevelData::Count); }

Vec3 MapScreen::NodePos(int i) const {
  Vec2 lo{SideMargin - Fit::HalfW, Fit::Bottom + BottomMargin};
  Vec2 hi{Fit::HalfW - SideMargin, Fit::Top - TopMargin};
  Vec2 p = RawPos(i);
  float x = p.x < lo.x ? lo.x : (p.x > hi.x ? hi.x : p.x);

  // NOTE: clamping each node on its own would stack the nodes past the band's edge on top of
  // each other (on a 16:9 phone under the banner, levels 14 to 16; on a tablet also 12 and
  // 1, 2), and a tap would then start a level other than the one on top. When the path does
  // not fit the band, its height is squeezed into it instead, keeping every node's order.
  float y0 = 1e30f, y1 = -1e30f;
  for (int k = 0; k < int(Nodes.size()); k++) {
    float y = RawPos(k).y;
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  float top = std::min(y1, hi.y), bottom = std::max(y0, lo.y);
  if ((y0 >= lo.y && y1 <= hi.y) || y1 - y0 <= 0 || top < bottom) {
    float y = p.y < lo.y ? lo.y : (p.y > hi.y ? hi.y : p.y);
    return {x, y, 0};
  }
  return {x, bottom + (p.y - y0) * (top - bottom) / (y1 - y0), 0};
}

Vec2 MapScreen::RawPos(int i) const {
  Vec2 f = Nodes[size_t(std::clamp(i, 0, int(Nodes.size()) - 1))];
  f = {std::clamp(f.x, 0.0f, 1.0f), std::clamp(f.y, 0.0f, 1.0f)};

  // Without the picture the nodes spread over the whole screen rather than piling up.
  Vec2 m{-Fit::HalfW, -Fit::HalfH}, s{2 * Fit::HalfW, 2 * Fit::HalfH};
  if (bg && bg->sprite) {
    Bounds b = bg->WorldBounds();
    m = b.Min().XY();
    s = b.Size().XY();
  }
  return {m.x + s.x * f.x, m.y + s.y * f.y};
}

Btn* MapScreen::MakeNode(int lv) {
  Vec3 p = NodePos(lv - 1);
  const LevelSave& save = Save::L(lv);
  bool locked = lv > Save::D().unlocked;
  bool done = save.stars > 0;
  const char* sprite = locked ? "ui_node_grey" : (done ? "ui_node_green" : "ui_node_purple");
  Btn* b = Btn::Make(
      sprite, root, p, NodeSize, [lv] { Play(lv); }, NodeOrder, std::to_string(lv), 6.5f,
      "node_" + std::to_string(lv));

  if (locked) {
    // Still pressable, so it can shake; the shake is its only feedback.
    b->onClick = [b, lv, p] { LockedTap(b, lv, p); };
    b->sfx.clear();
    float s = Base(b);
    Art::Spr("ui_lock", b->node, {0.45f / s, -0.45f / s, 0}, 0.55f / s, NodeOrder + 2);
    if (b->label) b->label->color = LockedLabel;
  }

  if (done) {
    std::vector<Rect> stars = StarSpots(lv - 1);
    for (int i = 0; i < 3; i++) {
      Vec2 c = stars[size_t(i)].Center();
      Art::Spr(i < save.stars ? "ui_star" : "ui_star_empty", root, {c.x, c.y, 0}, StarW, NodeOrder + 3);
      starRects.push_back(stars[size_t(i)]);
    }
  }
  return b;
}

std::vector<Rect> MapScreen::StarSpots(int i) const {
  Vec3 p = NodePos(i);
  auto at = [](float x, float y) { return Rect{x - StarW / 2, y - StarW / 2, StarW, StarW}; };
  // A row under the node (the middle star lower, a smile) or over it (the middle one higher),
  // or a column beside it (the middle one further out).
  auto row = [&](float drop) {
    std::vector<Rect> r;
    float sign = drop > 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 3; k++)
      r.push_back(at(p.x + float(k - 1) * StarGap, p.y - drop - sign * (k == 1 ? 0.08f : 0)));
    return r;
  };
  auto column = [&](float side) {
    std::vector<Rect> r;
    for (int k = 0; k < 3; k++)
      r.push_back(
          at(p.x + side * (StarSide + (k == 1 ? 0.08f : 0)), p.y + ColumnLift + float(1 - k) * ColumnGap));
    return r;
  };
  const std::vector<Rect> spots[] = {row(StarDrop),    row(StarTucked), row(-StarDrop),
                                     row(-StarTucked), column(1),       column(-1)};
  for (const std::vector<Rect>& s : spots)
    if (std::all_of(s.begin(), s.end(), [&](const Rect& r) { return Clear(r, i); })) return s;
  return spots[1];
}

bool MapScreen::Clear(const Rect& r, int ownNode) const {
  return NodesCovered(r, ownNode) == 0 &&
         std::none_of(starRects.begin(), starRects.end(), [&r](const Rect& o) { return Meets(r, o); }) &&
         !OnBar(r);
}

bool MapScreen::Meets(const Rect& a, const Rect& b) {
  return a.x < b.XMax() && a.XMax() > b.x && a.y < b.YMax() && a.YMax() > b.y;
}

bool MapScreen::OnBar(const Rect& r) const {
  return std::any_of(barRects.begin(), barRects.end(), [&r](const Rect& o) { return Meets(r, o); });
}

float MapScreen::NodesCovered(const Rect& r, int ownNode) const {
  // The nodes are round: how deep the rectangle reaches into each one's disc, summed.
  float depth = 0;
  for (int k = 0; k < int(Nodes.size()); k++) {
    if (k == ownNode) continue;
    Vec3 q = NodePos(k);
    Vec2 near{std::clamp(q.x, r.x, r.XMax()), std::clamp(q.y, r.y, r.YMax())};
    depth += std::max(0.0f, NodeSize / 2 - (near - q.XY()).Length());
  }
  return depth;
}

Vec3 MapScreen::MascotPos(int i, Vec2 size) const {
  Vec3 p = NodePos(i);
  const Vec2 offs[] = {{-MascotOff.x, MascotOff.y},  MascotOff,
                       {-MascotBeside, 0},           {MascotBeside, 0},
                       {-MascotOff.x, -MascotOff.y}, {MascotOff.x, -MascotOff.y},
                       {-2 * MascotOff.x, 0},        {2 * MascotOff.x, 0}};
  // The first spot clear of everything; where the path is crowded (the top of a squeezed map),
  // the one reaching least into other nodes, but never onto the top bar.
  Vec3 best = p + Vec3{-MascotOff.x, MascotOff.y, 0};
  float bestCost = 1e30f;
  for (Vec2 o : offs) {
    Vec2 c{p.x + o.x, p.y + o.y};
    // It bobs upwards from where it stands; its picture has a margin round the body.
    Vec2 body = size * MascotBody;
    Rect r{c.x - body.x / 2, c.y - (size.y - HopHeight) / 2 + (size.y - body.y) / 2, body.x, body.y};
    if (std::fabs(c.x) + size.x / 2 > Fit::HalfW || OnBar(r)) continue;
    float cost =
        NodesCovered(r, i) +
        (std::any_of(starRects.begin(), starRects.end(), [&r](const Rect& s) { return Meets(r, s); }) ? 0.5f
                                                                                                      : 0);
    if (cost <= MascotSlack) return {c.x, c.y, 0};
    if (cost < bestCost) bestCost = cost, best = {c.x, c.y, 0};
  }
  return best;
}

void MapScreen::LockedTap(Btn* b, int lv, Vec3 home) {
  Sfx::Play("locked", 0.8f);
  // A shake starts from wherever the node is; a second tap mid-shake would leave it off its place.
  b->node->SetLocalPosition(home);
  Tw::Shake(b->node, 0.1f, 0.35f);
  if (lv == Save::D().unlocked + 1) UnlockAsk(lv);
}

void MapScreen::TopBar() {
  float y = Fit::Top - BarY;
  Btn* home = Btn::Make(
      "b_home", root, {-4.4f, y, 0}, BarButton, [] { Game::Go<MenuScreen>(true); }, BarOrder, "", 6, "home");
  Btn* album = Btn::Make(
      "b_album", root, {4.4f, y, 0}, BarButton, [] { Game::Go<AlbumScreen>(true); }, BarOrder, "", 6,
      "album");
  SpriteRenderer* pill = Art::Spr("b_pill_purple", root, {0, y, 0}, 3.4f, BarOrder, false, "starPill");
  barRects.clear();
  for (const SpriteRenderer* r : {home->sr, album->sr, pill}) {
    Bounds b = r->WorldBounds();
    if (b.Size().x > 0) barRects.push_back({b.Min().x, b.Min().y, b.Size().x, b.Size().y});
  }
  Art::Spr("ui_star", root, {-0.85f, y, 0}, 0.75f, BarOrder + 1, false, "starIcon");
  Art::Text(std::to_string(Save::TotalStars()) + "/48", root, {0.35f, y + 0.03f, 0}, 5.5f, {1, 1, 1, 1},
            BarOrder + 2, true, 0.22f)
      ->node->name = "starCount";
}

// Sequences

Seq MapScreen::Glow(Btn* b) {
  Ref<Btn> btn = b;
  Art::Spr("fx_glow", b->node, {}, 2.4f / Base(b), NodeOrder - 1);
  while (Btn* live = btn.Get()) {
    Tw::Punch(live->node, live->baseScale, 0.1f, 0.6f);
    co_await Wait(1);
  }
}

Seq MapScreen::Hop(Node* t) {
  Ref<Node> node = t;
  Vec3 p0 = t->LocalPosition();
  while (node) {
    float lift = HopHeight * std::fabs(std::sin(3 * float(Time::time)));
    node->SetLocalPosition(p0 + Vec3{0, lift, 0});
    co_await NextFrame();
  }
}

Seq MapScreen::GameComplete() {
  co_await Wait(0.4f);
  Popup* p = Popup::Open("CHEF!", 8.6f, 9.6f);
  p->Sprite("ui_medal", {0, 2.3f, 0}, 2.4f, 6);
  p->Sprite("ui_chefhat", {1.9f, 3, 0}, 1.5f, 7);
  for (int k = 0; k < 4; k++) p->Sprite(LevelData::ZoneKid[k], {1.8f * k - 2.7f, -0.9f, 0}, 2.1f, 6 + k);
  Ref<Popup> self = p;
  p->Button(
      "b_tick", {0, -3.6f, 0}, 1.7f,
      [self] {
        if (self) self->Close();
      },
      "", 6, "complete_ok");

  Fx::ConfettiRain(Fit::Top + 1, 80, 2500);
  Sfx::Play("cheer", 1.0f);
  Sfx::Play("fanfare", 0.9f);
  Haptic::Success();
}

// Leaving and unlocking

void MapScreen::Play(int lv) {
  Game::PlayingLevel = lv;
  Game::Go<LevelScreen>(true);
}

void MapScreen::UnlockAsk(int lv) {
  Popup* p = Popup::Open("LEVEL " + std::to_string(lv), 6.8f, 5.8f);
  p->closeOnBackdrop = true;  // without a back key (iOS) the ad must not be the only way out
  p->Sprite("ui_lock", {0, 0.95f, 0}, 1.7f, 6);
  Ref<Popup> self = p;
  auto reward = [self, lv] {
    SaveData& d = Save::D();
    d.unlocked = std::max(d.unlocked, lv);
    Save::Write();
    if (self) self->Close();
    Sfx::Play("reward", 0.9f);
    Play(lv);
  };
  Btn* b = AdBtn::Make(p->panel, {0, -1.35f, 0}, 4.6f, "UNLOCK", "unlock_level", std::move(reward),
                       p->order + 5, "unlock", "b_pill_purple", 5.6f);
  b->layer = p->layer;
}
