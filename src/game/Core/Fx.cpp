/*
 * Runs short-lived sprite particles from a pool held by one scene component. The static effects
 * choose art, velocity, life and order, take a particle through Get and append it to live. Update
 * then moves, fades and ends the particles, hiding a finished one's node and passing it to free
 * for a later Get. Spawning creates the component on demand, while Clear, Live and Free only use
 * one that already exists.
 */
#include "Core/Fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

Ref<Fx> instance;

// The art for `key`, or the soft dot while it is missing (listed, but its page unreadable).
SpritePtr OrDot(const std::string& key) {
  SpritePtr s = Art::Has(key) ? Art::S(key) : nullptr;
  return s ? s : Art::Dot();
}

// The scale that makes `s` `width` world units wide.
float WidthScale(const SpritePtr& s, float width) { return width / std::max(s->Size().x, 0.01f); }

}  // namespace

Fx* Fx::I() {
  Fx* fx = instance.Get();
  // A component or node already being destroyed counts as gone, so new particles are not attached
  // to a node that is about to disappear.
  if (fx && !fx->IsDestroying() && !fx->node->IsDestroying()) return fx;
  instance = Node::Create("[Fx]")->Add<Fx>();
  return instance.Get();
}

Node* Fx::Alive(const P& p) {
  Node* n = p.t.Get();
  if (!n || n->IsDestroying() || !p.r) return nullptr;
  return n;
}

Fx::P Fx::Get(const SpritePtr& s, int order) {
  P p;
  // Pooled particles whose node or renderer has been destroyed are thrown away here. Emptying p
  // after each reject makes the test below build a new node when the pool runs out.
  while (!free.empty()) {
    p = std::move(free.back());
    free.pop_back();
    if (Alive(p)) break;
    p = P{};
  }
  if (!Alive(p)) {
    // Particles live in the Fx node's space, which stays at the origin, unrotated and
    // unscaled: local and world coordinates are the same.
    Node* n = Node::Create("p", node);
    p.t = n;
    p.r = n->Add<SpriteRenderer>();
  }
  p.t->SetActive(true);
  p.r->sprite = s;
  p.r->sortingOrder = order;
  // Of the motion and fade fields only these two get defaults. A reused particle still carries its
  // old velocity, life, spin, gravity, s0, colour and transform, so an effect must set those it
  // depends on.
  p.drag = 0;
  p.fade = true;
  return p;
}

void Fx::Spawn(const SpritePtr& s, Vec3 pos, Vec3 v, float size, Color c, float life, float grav, float spin,
               int order, float drag, bool fade) {
  Fx* fx = I();
  P p = fx->Get(s, order);
  p.t->SetLocalPosition(pos);
  p.v = v;
  p.life = p.max = life;
  p.spin = spin;
  p.grav = grav;
  p.s0 = size;
  p.drag = drag;
  p.fade = fade;
  p.r->color = c;
  p.t->SetLocalScale(size);
  p.t->SetLocalRotation(Random::Range(0.0f, 360.0f));
  fx->live.push_back(std::move(p));
}

void Fx::Sparkle(Vec3 pos, int n, float radius, int order) {
  SpritePtr star = OrDot("fx_sparkle");
  for (int i = 0; i < n; i++) {
    // Even spacing plus jitter: with n = 8 the stars sit 45 degrees apart, each shifted by up to
    // about 17. When n is 0 the loop does not run, so nothing divides by it.
    float a = float(i) * 2 * std::numbers::pi_v<float> / float(n) + Random::Range(-0.3f, 0.3f);
    Vec3 d{std::cos(a), std::sin(a), 0};
    float speed = Random::Range(2.5f, 4.5f);
    float w = Random::Range(0.25f, 0.5f);
    Spawn(star, pos + d * 0.1f, d * (speed * radius), WidthScale(star, w), {1, 1, 1, 1},
          Random::Range(0.35f, 0.6f), 0, float(Random::Range(-200, 200)), order, 4);
  }
  // One order lower, so this brief flash lies behind the stars.
  Spawn(Art::Dot(), pos, {}, 2.2f * radius, {1, 1, 0.8f, 0.7f}, 0.25f, 0, 0, order - 1);
}

void Fx::Confetto(P p) {
  p.t->SetLocalScale({Random::Range(0.12f, 0.2f), Random::Range(0.22f, 0.32f), 1});
  p.r->color = Confetti[size_t(Random::Range(0, int(Confetti.size())))];
  // A positive s0 makes Update leave the scale alone, which preserves the uneven strip shape set
  // above.
  p.s0 = 1;
  live.push_back(std::move(p));
}

void Fx::ConfettiBurst(Vec3 pos, int n, float power, int order) {
  Fx* fx = I();
  for (int i = 0; i < n; i++) {
    Vec3 v{Random::Range(-1.0f, 1.0f) * 5 * power, Random::Range(5.0f, 11.0f) * power, 0};
    P p = fx->Get(Art::White(), order);
    p.v = v;
    p.t->SetLocalPosition(pos);
    p.life = p.max = Random::Range(1.6f, 2.6f);
    p.grav = -12;
    p.spin = float(Random::Range(-500, 500));
    p.drag = 1.2f;
    fx->Confetto(std::move(p));
  }
}

void Fx::ConfettiRain(float top, int n, int order) {
  Fx* fx = I();
  for (int i = 0; i < n; i++) {
    // The x range spans the design width, and the staggered heights let the strips enter over time
    // instead of as one row.
    Vec3 pos{Random::Range(-5.4f, 5.4f), top + Random::Range(0.0f, 4.0f), 0};
    Vec3 v{Random::Range(-1.0f, 1.0f), Random::Range(-3.0f, -1.0f), 0};
    P p = fx->Get(Art::White(), order);
    p.v = v;
    p.t->SetLocalPosition(pos);
    p.life = p.max = Random::Range(3.0f, 4.5f);
    p.grav = -1.5f;
    p.spin = float(Random::Range(-400, 400));
    p.drag = 0.3f;
    fx->Confetto(std::move(p));
  }
}

void Fx::Puff(Vec3 pos, Color c, int n, float size, int order) {
  for (int i = 0; i < n; i++) {
    // A uniformly random direction, as the normalised direction of a point in the unit circle.
    float a = Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
    Vec3 d{std::cos(a), std::sin(a), 0};
    float speed = Random::Range(1.0f, 2.5f);
    Spawn(Art::Dot(), pos + d * 0.2f, d * speed, size * Random::Range(0.5f, 1.0f), c,
          Random::Range(0.35f, 0.6f), 0, 0, order, 3);
  }
}

void Fx::Hearts(Vec3 pos, int n, int order) {
  SpritePtr heart = OrDot("fx_heart");
  for (int i = 0; i < n; i++) {
    Vec3 at{pos.x + Random::Range(-0.4f, 0.4f), pos.y, pos.z};
    Vec3 v{Random::Range(-0.6f, 0.6f), Random::Range(1.8f, 2.6f), 0};
    Spawn(heart, at, v, WidthScale(heart, 0.35f), {1, 1, 1, 1}, 0.9f, 0, float(Random::Range(-30, 30)), order,
          1);
  }
}

void Fx::Drops(Vec3 pos, int n, int order) {
  for (int i = 0; i < n; i++) {
    Vec3 v{Random::Range(-1.5f, 1.5f), Random::Range(1.0f, 3.0f), 0};
    Spawn(Art::Dot(), pos, v, Random::Range(0.12f, 0.22f), {0.6f, 0.85f, 1, 0.9f}, 0.6f, -9, 0, order);
  }
}

void Fx::Bits(Vec3 pos, Color c, int n, int order) {
  for (int i = 0; i < n; i++) {
    Vec3 v{Random::Range(-2.0f, 2.0f), Random::Range(1.0f, 3.5f), 0};
    Spawn(Art::Dot(), pos, v, Random::Range(0.1f, 0.2f), c, 0.6f, -10, 0, order);
  }
}

void Fx::Ring(Vec3 pos, Color c, float size, int order) {
  Fx* fx = I();
  // Like confetti, the ring keeps its pooled node's rotation: the dot is round anyway.
  P p = fx->Get(Art::Dot(), order);
  p.t->SetLocalPosition(pos);
  p.t->SetLocalScale(0.3f);
  p.r->color = c;
  p.v = {};
  p.life = p.max = 0.35f;
  p.spin = 0;
  p.grav = 0;
  // The negative sign is what marks a ring for Update. With size 2 the scale is 0.3 at the start,
  // 1.15 at half life and 2 at the end.
  p.s0 = -std::abs(size);
  fx->live.push_back(std::move(p));
}

void Fx::Clear() {
  Fx* fx = instance.Get();
  if (!fx) return;
  for (P& p : fx->live) {
    if (Node* n = Alive(p)) {
      n->SetActive(false);
      // Moving leaves an emptied entry behind in live, so the list is cleared only after the loop;
      // particles with a destroyed node are simply dropped.
      fx->free.push_back(std::move(p));
    }
  }
  fx->live.clear();
}

// The span looks straight into the vector, so it must not be kept across a spawn, an Update or a
// Clear.
std::span<const Fx::P> Fx::Live() {
  Fx* fx = instance.Get();
  return fx ? std::span<const P>(fx->live) : std::span<const P>();
}

std::span<const Fx::P> Fx::Free() {
  Fx* fx = instance.Get();
  return fx ? std::span<const P>(fx->free) : std::span<const P>();
}

void Fx::Update() {
  const float dt = Time::dt;
  // Newest first, so that an ended particle can take the last one's place cheaply.
  for (size_t i = live.size(); i-- > 0;) {
    P& p = live[i];
    p.life -= dt;
    Node* n = Alive(p);
    if (p.life <= 0 || !n) {
      if (n) {
        n->SetActive(false);
        free.push_back(std::move(p));
      }
      // The last particle was already updated this frame, because the loop runs downwards, so
      // moving it into slot i skips none. The test avoids moving an element onto itself.
      if (i + 1 != live.size()) live[i] = std::move(live.back());
      live.pop_back();
      continue;
    }

    p.v.y += dt * p.grav;
    // The floor of 0 makes a long frame stop the particle instead of reversing it: dt 0.5 with
    // drag 4 would otherwise give a factor of -1.
    if (p.drag > 0) p.v *= std::max(0.0f, 1 - dt * p.drag);
    n->SetLocalPosition(n->LocalPosition() + p.v * dt);
    n->SetLocalRotation(n->LocalRotation() + dt * p.spin);

    // Life starts equal to max and is still above 0 here, so the division is sound. Fading takes
    // the smaller alpha, so a tint of 0.9 holds until k drops below about 0.41.
    float k = p.life / p.max;
    // A ring grows from 0.3 at spawn to |s0| as it ends.
    if (p.s0 < 0) n->SetLocalScale(std::clamp(k, 0.0f, 1.0f) * (0.3f - std::abs(p.s0)) + std::abs(p.s0));
    // Full tint alpha for the first 55 % of the life, then linearly down to 0 at the end.
    if (p.fade) p.r->color.a = std::min(p.r->color.a, std::clamp(2.2f * k, 0.0f, 1.0f));
  }
}
