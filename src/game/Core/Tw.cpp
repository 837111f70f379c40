/*
 * Makes tweens, steps them once a frame and drops them when they end. The creating functions wrap
 * a getter and setter in a step closure and pass it to Run, which fills a Tween and has Admit park
 * it in `add`. Update moves `add` into `list` and calls Advance for each entry, which runs the
 * clock, the easing curve, the step and finally the callbacks. Stopping a tween only sets its
 * `killed` flag, so it can be done from inside a callback while the list is being walked.
 */
#include "Core/Tw.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "engine/Renderer.h"

namespace {

// Held as a Ref, not a pointer, so that I() notices when the component is gone and makes another.
Ref<Tw> instance;

// Logs the exception being handled; call only inside a catch block.
void LogFailure(std::string_view what) {
  std::string line = "[Tw] " + std::string(what) + " failed";
  try {
    // Rethrows the exception in flight to learn its type. With none in flight, this would
    // terminate the program.
    throw;
  } catch (const std::exception& e) {
    Log::Error(line + ": " + e.what());
  } catch (...) {
    Log::Error(line);
  }
}

// A tween that ends at the next update without completing: what a property tween on a
// missing node amounts to.
Tween& Stillborn(float dur, Ease e) {
  // Goes through Run so that callers still get a real tween to chain modifiers on. Advance tests
  // `killed` first, so neither step nor callbacks run.
  Tween& tw = Tw::Run(nullptr, dur, nullptr, e);
  tw.killed = true;
  return tw;
}

// A property tween: reads the start with `get` on its first step, then writes
// from + (to - from) * k unclamped, so overshooting curves overshoot.
template <class T, class Get, class Set>
Tween& Property(Node* t, T to, float dur, Ease e, Get get, Set set) {
  if (!t) return Stillborn(dur, e);
  Ref<Node> node = t;
  // `from` lives in the closure between frames, hence `mutable`. From 2 to 6, an eased k of 1.1
  // writes 6.4.
  auto step = [node, to, get, set, from = std::optional<T>()](float k) mutable {
    Node* n = node.Get();
    if (!n) return;
    if (!from) from = get(n);
    set(n, *from + (to - *from) * k);
  };
  return Tw::Run(t, dur, std::move(step), e);
}

// The angle in (-180, 180].
float SignedAngle(float degrees) {
  // fmod keeps the sign and stays within 360 either way, so one correction is enough: 350 gives
  // -10, -190 gives 170, and -180 becomes 180.
  float a = std::fmod(degrees, 360.0f);
  if (a > 180)
    a -= 360;
  else if (a <= -180)
    a += 360;
  return a;
}

// Points into the renderer, so it must not be kept across frames. Null for a null renderer or one
// of another kind.
Color* ColorOf(eng::Renderer* r) {
  if (auto* s = dynamic_cast<eng::SpriteRenderer*>(r)) return &s->color;
  if (auto* t = dynamic_cast<eng::TextRenderer*>(r)) return &t->color;
  return nullptr;
}

}  // namespace

Tw* Tw::I() {
  Tw* tw = instance.Get();
  // A node marked for destruction can still be reached through the Ref, and new tweens would be
  // lost with it, so both component and node are asked.
  if (tw && !tw->IsDestroying() && !tw->node->IsDestroying()) return tw;
  instance = Node::Create("[Tw]")->Add<Tw>();
  return instance.Get();
}

// The tween stays at one heap address while its owner moves from `add` to `list`, so the returned
// reference survives both vectors growing.
Tween& Tw::Admit(std::unique_ptr<Tween> tw) {
  Tween& ref = *tw;
  I()->add.push_back(std::move(tw));
  return ref;
}

// Creating tweens

Tween& Tw::Run(Node* target, float dur, std::function<void(float)> step, Ease e) {
  auto tw = std::make_unique<Tween>();
  tw->target = target;
  // Remembered apart from `target`, because a null target alone can't tell "never had a node" from
  // "node destroyed".
  tw->hasTarget_ = target != nullptr;
  // Advance divides by `dur`, so it must stay above zero.
  tw->dur = std::max(dur, 0.0001f);
  tw->step = std::move(step);
  tw->ease = e;
  return Admit(std::move(tw));
}

Tween& Tw::Move(Node* t, Vec3 to, float dur, Ease e) {
  return Property(
      t, to, dur, e, [](Node* n) { return n->Position(); }, [](Node* n, Vec3 v) { n->SetPosition(v); });
}

Tween& Tw::MoveLocal(Node* t, Vec3 to, float dur, Ease e) {
  return Property(
      t, to, dur, e, [](Node* n) { return n->LocalPosition(); },
      [](Node* n, Vec3 v) { n->SetLocalPosition(v); });
}

Tween& Tw::Scale(Node* t, Vec3 to, float dur, Ease e) {
  return Property(
      t, to, dur, e, [](Node* n) { return n->LocalScale(); }, [](Node* n, Vec3 v) { n->SetLocalScale(v); });
}

Tween& Tw::Scale(Node* t, float to, float dur, Ease e) { return Scale(t, Vec3(to, to, to), dur, e); }

// Only the start angle is normalised. From 170 to -170 the node turns back through 340 degrees,
// not forward through 20.
Tween& Tw::Rot(Node* t, float toZ, float dur, Ease e) {
  return Property(
      t, toZ, dur, e, [](Node* n) { return SignedAngle(n->LocalRotation()); },
      [](Node* n, float z) { n->SetLocalRotation(z); });
}

Tween& Tw::Fade(eng::Renderer* r, float to, float dur, Ease e) {
  if (!r) return Stillborn(dur, e);
  Ref<eng::Renderer> renderer = r;
  auto step = [renderer, to, from = std::optional<float>()](float k) mutable {
    Color* c = ColorOf(renderer.Get());
    if (!c) return;
    if (!from) from = c->a;
    c->a = *from + (to - *from) * k;
  };
  // With the renderer's node as target, KillTarget on that node stops the fade too.
  return Run(r->node, dur, std::move(step), e);
}

// Shape effects

void Tw::Squash(Node* t, float baseScale, float amount, float dur) {
  if (!t) return;
  Ref<Node> node = t;
  float b = baseScale, a = amount;
  // At k = 0.2 the sine peaks, so the default amount gives s = 0.18 * 0.8 = 0.144: 1.144 b wide
  // and 0.856 b high.
  auto step = [node, b, a](float k) {
    if (!node) return;
    float s = a * (1 - k) * std::sin(2.5f * eng::Pi * k);
    node->SetLocalScale({b * (1 + s), b * (1 - s), 1});
  };
  // The wobble is zero at k = 1, but the steps wrote z as 1; this puts all three axes at b.
  Run(t, dur, step, Ease::Linear).OnDone([node, b] {
    if (node) node->SetLocalScale({b, b, b});
  });
}

void Tw::Punch(Node* t, float baseScale, float amount, float dur) {
  if (!t) return;
  Ref<Node> node = t;
  float b = baseScale, a = amount;
  // Peaks at k = 0.5 with b * (1 + a), 1.15 b by default. The callback then removes the sine's
  // rounding error.
  auto step = [node, b, a](float k) {
    if (!node) return;
    float s = b * (1 + a * std::sin(eng::Pi * k));
    node->SetLocalScale({s, s, s});
  };
  Run(t, dur, step, Ease::Linear).OnDone([node, b] {
    if (node) node->SetLocalScale({b, b, b});
  });
}

void Tw::Shake(Node* t, float amount, float dur) {
  if (!t) return;
  Ref<Node> node = t;
  Vec3 base = t->LocalPosition();
  float a = amount;
  // Offsets from the stored base, not from the current position, so nothing accumulates. The
  // factor 1 - k brings the offset to zero at the end.
  auto step = [node, base, a](float k) {
    if (!node) return;
    node->SetLocalPosition(base + Vec3(a * (1 - k) * std::sin(40 * k), 0, 0));
  };
  Run(t, dur, step, Ease::Linear).OnDone([node, base] {
    if (node) node->SetLocalPosition(base);
  });
}

// Easing

float Tw::Apply(Ease e, float x) {
  // c3 = c1 + 1 makes the back curves meet their ends: OutBack at x = 0 is 1 - c3 + c1 = 0. At x =
  // 0.5 it is already about 1.09, past the target.
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (e) {
    case Ease::OutQuad: return 1 - (1 - x) * (1 - x);
    case Ease::InQuad: return x * x;
    case Ease::InOutQuad: return x < 0.5f ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2;
    case Ease::OutBack: {
      float u = x - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutElastic:
      if (x <= 0) return 0;
      // The formula gives about 1.0005 here, so the end is pinned for the step to land exactly on
      // its target.
      if (x >= 1) return 1;
      return std::pow(2.0f, -10 * x) * std::sin((10 * x - 0.75f) * (2 * eng::Pi / 3)) + 1;
    case Ease::OutBounce: {
      // n equals d * d, so neighbouring arcs meet at exactly 1; between them the curve dips to
      // 0.75, 0.9375 and 0.984375.
      constexpr float n = 7.5625f, d = 2.75f;
      if (x < 1 / d) return n * x * x;
      if (x < 2 / d) return n * (x - 1.5f / d) * (x - 1.5f / d) + 0.75f;
      if (x < 2.5f / d) return n * (x - 2.25f / d) * (x - 2.25f / d) + 0.9375f;
      return n * (x - 2.625f / d) * (x - 2.625f / d) + 0.984375f;
    }
    case Ease::InBack: return c3 * x * x * x - c1 * x * x;
    case Ease::OutCubic: return 1 - (1 - x) * (1 - x) * (1 - x);
    case Ease::InOutSine: return -(std::cos(eng::Pi * x) - 1) / 2;
    case Ease::Linear:
    default: return x;
  }
}

// Stopping

void Tw::KillTag(std::string_view tag) {
  if (tag.empty()) return;
  Tw* tw = I();
  // Entries can be null when this is called from a callback, since Advance empties slots during
  // the walk.
  for (auto* v : {&tw->list, &tw->add})
    for (auto& p : *v)
      if (p && p->tag == tag) p->killed = true;
}

void Tw::KillTarget(Node* t) {
  if (!t) return;
  Tw* tw = I();
  for (auto* v : {&tw->list, &tw->add})
    for (auto& p : *v)
      if (p && p->target.Get() == t) p->killed = true;
}

// Sequences and diagnostics

SeqHandle Tw::Co(Seq e) { return I()->StartSeq(std::move(e)); }

// A killed tween still counts until an update removes it.
size_t Tw::Count() {
  Tw* tw = I();
  auto live = [](const auto& p) { return p != nullptr; };
  return size_t(std::count_if(tw->list.begin(), tw->list.end(), live) +
                std::count_if(tw->add.begin(), tw->add.end(), live));
}

// Per-frame update

void Tw::Update() {
  // Tweens made during the walk go to `add`, so `list` doesn't grow under it and indexes stay
  // valid.
  for (auto& tw : add) list.push_back(std::move(tw));
  add.clear();

  // Newest first; finished slots are emptied during the walk and compacted after it, since
  // callbacks may kill tweens anywhere in the list.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i]) Advance(*list[i], i);
  std::erase_if(list, [](const auto& p) { return !p; });
}

// `tw` is the object owned by list[index], so it must not be touched once that slot is reset.
void Tw::Advance(Tween& tw, size_t index) {
  if (tw.killed || (tw.hasTarget_ && !tw.target)) {
    list[index].reset();
    return;
  }

  float dt = tw.unscaled ? Time::unscaledDt : Time::dt;
  // The frame that uses up the delay doesn't start the clock, and its surplus is dropped: a delay
  // of 0.1 at 0.03 a frame waits four updates and steps on the fifth.
  if (tw.delay > 0) {
    tw.delay -= dt;
    return;
  }

  tw.t += dt;
  float p = eng::Clamp01(tw.t / tw.dur);
  if (tw.step) {
    try {
      tw.step(Apply(tw.ease, p));
    } catch (...) {
      LogFailure("step");
      tw.killed = true;  // still completes below when it has reached the end
    }
  }
  // `killed` isn't tested again here, so a kill made from inside the last step doesn't hold back
  // the callbacks.
  if (p < 1) return;

  // Out of the list before the callbacks run; each callback is contained on its own.
  std::unique_ptr<Tween> finished = std::move(list[index]);
  // Moved to a local so that an OnDone call from a callback can't disturb this loop. `finished`
  // keeps the tween alive until the callbacks return.
  auto callbacks = std::move(finished->done);
  for (auto& a : callbacks) {
    try {
      a();
    } catch (...) {
      LogFailure("done callback");
    }
  }
}
