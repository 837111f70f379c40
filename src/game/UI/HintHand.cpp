/*
 * Runs the hint as coroutines that wait on one another. Show asks for a first move, builds the
 * sprites and starts Loop, which sets the scene, awaits Demonstrate and FadeOut, then asks for the
 * next move. Pulse runs beside Loop instead of being awaited. Press scales from baseS, so Loop
 * reads that before the first demonstration.
 */
#include "UI/HintHand.h"

#include <algorithm>
#include <cmath>

#include "Core/Tw.h"

namespace {

constexpr int DotCount = 7;
constexpr float HandW = 1.35f;
constexpr float RingW = 1.8f;
constexpr float DotW = 0.32f;
constexpr float DotAlpha = 0.75f;
// Alpha 0 keeps the ring unseen until Pulse raises it.
constexpr Color RingTint{1, 0.92f, 0.35f, 0};
constexpr float PulseDur = 1.2f;
constexpr float PulseAlpha = 0.75f;

// Stand-in for a missing hand picture: a soft dark dot this wide whose centre sits on the
// fingertip, so the hint still shows where to touch, and presses like the hand would.
constexpr float FingertipW = 0.7f;

SpritePtr Fingertip() {
  SpritePtr dot = Art::Dot();
  // The dot is one unit across; move its pivot so that, at scale FingertipW, its centre lies
  // at -HandOff from the node.
  Vec2 pivot{0.5f + HintHand::HandOff.x / FingertipW, 0.5f + HintHand::HandOff.y / FingertipW};
  return eng::Sprite::Create(dot->texture, dot->rect, pivot, dot->pixelsPerUnit, {}, "fingertip");
}

SpriteRenderer* Dot(Node* parent, const std::string& name, float width, Color c, int order) {
  Node* n = Art::Group(name, parent, {});
  n->SetLocalScale(width / Art::Dot()->Size().x);
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = Art::Dot();
  r->color = c;
  r->sortingOrder = order;
  return r;
}

bool MovesToB(ActKind k) { return k == ActKind::Drag || k == ActKind::Swipe || k == ActKind::DragHold; }
// Swipe is left out: it rubs along a straight line, while the dots lie on the arc that drags
// follow.
bool ShowsPath(ActKind k) { return k == ActKind::Drag || k == ActKind::DragHold; }

}  // namespace

HintHand* HintHand::Show(Node* parent, Next next, int order) {
  if (!next) return nullptr;
  BotAct first = next();
  if (first.IsNone()) return nullptr;

  Node* n = Art::Group("hint", parent, {});
  auto* h = n->Add<HintHand>();
  h->next = std::move(next);
  h->order = order;
  h->Build();
  h->StartSeq(h->Loop(first));
  return h;
}

void HintHand::Place(Vec3 p) { hand->node->SetPosition(p + HandOff); }

void HintHand::Press(bool down) {
  // A new press overrides one still running instead of fighting it.
  Tw::KillTarget(hand->node);
  Tw::Scale(hand->node, down ? 0.82f * baseS : baseS, 0.12f, Ease::OutQuad);
}

Seq HintHand::MoveHand(Vec3 a, Vec3 b, float dur, bool curve) {
  float t = 0;
  while (t < dur) {
    co_await NextFrame();
    t += Time::dt;
    float k = Tw::Apply(Ease::InOutQuad, std::min(1.0f, t / dur));
    Place(curve ? Curve(a, b, k) : eng::Lerp(a, b, k));
  }
  Place(b);
}

// Halfway along, the arc rises by half the control point's lift: for points 5 apart on a level the
// lift is 0.9 and the peak 0.45. The cap takes over at a distance of about 7.8.
Vec3 HintHand::Curve(Vec3 a, Vec3 b, float k) {
  k = eng::Clamp01(k);
  float d = (b - a).XY().Length();
  Vec3 c = (a + b) * 0.5f + Vec3{0, std::min(0.18f * d, 1.4f), 0};
  float u = 1 - k;
  return a * (u * u) + c * (2 * u * k) + b * (k * k);
}

// The ring can be destroyed during a wait, so it is fetched again through ref after each one. The
// scale factor runs from 0.85 to 1.2 and back. Without the final reset the next pulse would take
// the shrunken size as its rest and the ring would dwindle cycle by cycle.
Seq HintHand::Pulse(SpriteRenderer* r) {
  Ref<SpriteRenderer> ref = r;
  if (!r) co_return;
  Vec3 rest = r->node->LocalScale();
  float t = 0;
  while (t < PulseDur) {
    co_await NextFrame();
    SpriteRenderer* s = ref.Get();
    if (!s) co_return;
    t = std::min(PulseDur, t + Time::dt);
    float v = std::sin(eng::Pi * t / PulseDur);
    float f = 0.85f + 0.35f * v;
    s->node->SetLocalScale({rest.x * f, rest.y * f, rest.z});
    s->color.a = std::max(0.0f, PulseAlpha * v);
  }
  if (SpriteRenderer* s = ref.Get()) s->node->SetLocalScale(rest);
}

void HintHand::Build() {
  if (Art::Has("ui_hand")) {
    hand = Art::Spr("ui_hand", node, {}, HandW, order, false, "hand");
  } else {
    hand = Dot(node, "hand", FingertipW, Art::Ink, order);
    hand->sprite = Fingertip();
  }

  ring = Art::Spr("fx_glow", node, {}, RingW, order - 2, false, "ring");
  ring->color = RingTint;

  dots.clear();
  for (int i = 0; i < DotCount; i++) dots.push_back(Dot(node, "dot", DotW, Color{1, 1, 1, 0}, order - 1));
}

Seq HintHand::Loop(BotAct first) {
  // Read once, before any press: a later reading could catch the hand in mid-tween.
  baseS = hand->node->LocalScale().x;
  BotAct act = first;
  while (true) {
    Vec3 start = act.a;
    Vec3 end = MovesToB(act.kind) ? act.b : act.a;

    ring->node->SetPosition(end);
    // The shortest cycle, two taps with fade and pause, lasts about 1.48 s against the pulse's 1.2
    // s, so one pulse ends before the next begins.
    StartSeq(Pulse(ring));

    float dotAlpha = ShowsPath(act.kind) ? DotAlpha : 0;
    for (int i = 0; i < DotCount; i++) {
      // Seven dots at eighths of the arc, 1/8 to 7/8, leave both ends free.
      dots[i]->node->SetPosition(Curve(start, end, float(i + 1) / (DotCount + 1)));
      dots[i]->color.a = dotAlpha;
    }

    hand->color.a = 1;
    Place(start);
    co_await Demonstrate(act, start, end);

    co_await FadeOut(0.25f);
    co_await Wait(0.35f);

    // Ask again every cycle: the right move may have changed, or there may be none left.
    act = next ? next() : BotAct::Wait();
    if (act.IsNone()) {
      node->Destroy();
      co_return;
    }
  }
}

Seq HintHand::Demonstrate(BotAct act, Vec3 start, Vec3 end) {
  switch (act.kind) {
    case ActKind::Hold:
      Press(true);
      // Keeps the hold readable whatever the bot asks for: Smoothie's 1.6 s is shown as 1.4 s.
      co_await Wait(eng::Clamp(act.time, 0.8f, 1.4f));
      Press(false);
      co_await Wait(0.2f);
      break;

    case ActKind::Swipe:
      Press(true);
      for (int pass = 0; pass < 3; pass++) {
        co_await MoveHand(start, end, 0.32f);
        co_await MoveHand(end, start, 0.32f);
      }
      Press(false);
      break;

    case ActKind::Drag:
    case ActKind::DragHold:
      Press(true);
      // Outlasts the 0.12 s press tween, so the hand is fully down before it moves.
      co_await Wait(0.18f);
      co_await MoveHand(start, end, 0.85f, true);
      if (act.kind == ActKind::DragHold) co_await Wiggle(end, 0.9f);
      Press(false);
      co_await Wait(0.15f);
      break;

    default:  // Tap: two taps
      for (int tap = 0; tap < 2; tap++) {
        Press(true);
        co_await Wait(0.16f);
        Press(false);
        co_await Wait(0.28f);
      }
      break;
  }
}

// At 14 radians per second, 0.9 s makes about two full swings, so the hand stops close to `at`.
Seq HintHand::Wiggle(Vec3 at, float dur) {
  float t = 0;
  while (t < dur) {
    co_await NextFrame();
    t += Time::dt;
    Place(at + Vec3{0.35f * std::sin(14 * t), 0, 0});
  }
}

Seq HintHand::FadeOut(float dur) {
  float t = 0;
  while (t < dur) {
    co_await NextFrame();
    t += Time::dt;
    // The last frame can carry t past dur; the clamp makes the fade end at exactly 0. Loop sets
    // the alpha back to 1.
    hand->color.a = std::max(0.0f, 1 - t / dur);
  }
}
