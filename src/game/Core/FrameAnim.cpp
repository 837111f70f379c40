#include "Core/FrameAnim.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// x mod m in 0..m-1, for m > 0 (a negative fps counts backwards).
size_t Wrap(long long x, size_t m) {
  long long r = x % static_cast<long long>(m);
  return static_cast<size_t>(r < 0 ? r + static_cast<long long>(m) : r);
}

}  // namespace

FrameAnim* FrameAnim::Play(SpriteRenderer* r, const std::string& prefix, int n, float fps, float rel,
                           std::vector<int> seq) {
  if (!r || !r->sprite || !Art::Has(prefix + "_1")) return nullptr;
  Bounds still = r->WorldBounds();
  float height = still.Size().y;
  float bottom = still.Min().y;

  Node* node = r->node;
  auto* a = node->Add<FrameAnim>();
  a->r = r;
  a->fps = fps;
  a->seq = std::move(seq);
  // Frame 1 exists, so there is always at least one frame to loop over.
  for (int i = 1; i <= std::max(n, 1); i++) a->fr.push_back(Art::S(prefix + "_" + std::to_string(i)));
  r->sprite = a->fr[0];

  float h = r->WorldBounds().Size().y;
  Vec3 s = node->LocalScale();
  float k = height * rel / std::max(h, 0.01f);
  node->SetLocalScale({s.x * k, s.y * k, s.z});

  Vec3 p = node->Position();
  node->SetPosition({p.x, p.y + bottom - r->WorldBounds().Min().y, p.z});

  // Out of step with other animations started in the same frame.
  a->t = Random::Range(0.0f, 1.0f);
  return a;
}

void FrameAnim::Update() {
  SpriteRenderer* rr = r.Get();
  if (!rr || fr.empty()) return;
  t += Time::dt;
  auto k = static_cast<long long>(t * fps);  // its integer part
  size_t i = Wrap(k, seq.empty() ? fr.size() : seq.size());
  if (!seq.empty()) {
    if (seq[i] < 0 || size_t(seq[i]) >= fr.size()) return;
    i = size_t(seq[i]);
  }
  const SpritePtr& f = fr[i];
  if (f && f != rr->sprite) rr->sprite = f;
}
