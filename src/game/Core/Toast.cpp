#include "Core/Toast.h"

#include <algorithm>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"

namespace {

constexpr float GrowTime = 0.18f;  // real seconds
constexpr float HoldTime = 1.5f;
constexpr float ShrinkTime = 0.2f;

}  // namespace

void Toast::Show(const std::string& msg) {
  if (Node* old = cur.Get()) old->Destroy();
  cur.Reset();
  eng::Camera* cam = Fit::Cam.Get();
  if (!cam) return;

  Node* t = Art::Group("toast", cam->node, {0, Fit::Bottom + 3.2f, 5});
  Art::Round(t, {}, {8.6f, 1.25f}, {0.27f, 0.12f, 0.42f, 0.94f}, 4950, "toastBg");
  Art::Text(msg, t, {0, 0.03f, 0}, 5, {1, 1, 1, 1}, 4951, true, 0);
  t->SetLocalScale(0.7f);
  cur = t;

  Sfx::Play("locked", 0.6f, 1, 0.06f, 0.04f);
  Tw::Co(Life(t));
}

// Each step first checks the node: a newer toast may have destroyed it, and from then on
// this one leaves it alone.
Seq Toast::Life(Ref<Node> t) {
  for (float k = 0;; k += Time::unscaledDt / GrowTime) {
    if (!t || t->IsDestroying()) co_return;
    t->SetLocalScale(0.7f + 0.3f * std::min(k, 1.0f));
    if (k >= 1) break;
    co_await NextFrame();
  }

  co_await WaitReal(HoldTime);

  for (float k = 0;; k += Time::unscaledDt / ShrinkTime) {
    if (!t || t->IsDestroying()) co_return;
    t->SetLocalScale(1 - std::min(k, 1.0f));
    if (k >= 1) break;
    co_await NextFrame();
  }
  t->Destroy();
}
