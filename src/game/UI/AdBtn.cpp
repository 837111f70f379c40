/*
 * Builds pill buttons whose click requests a rewarded video and pays out in its callback.
 * BonusSticker builds on Make, passing a reward that unlocks a sticker and swaps the button for
 * what ShowWon draws. The callback may outlive the button, so that reward reaches it through a Ref
 * and checks it first.
 */
#include "UI/AdBtn.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Haptic.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Core/Tw.h"
#include "UI/Btn.h"

Btn* AdBtn::Make(Node* parent, Vec3 pos, float width, const std::string& text, const std::string& placement,
                 std::function<void()> onReward, int order, const std::string& id, const std::string& pill,
                 float textSize) {
  // Everything is captured by value because the click runs long after Make has returned. The inner
  // callback holds its own copy of onReward, so it does not depend on the button surviving the
  // video.
  auto click = [placement, onReward = std::move(onReward)] {
    Ads::Rewarded(placement, [onReward](bool ok) {
      if (ok && onReward) onReward();
    });
  };
  Btn* b = Btn::Make(pill, parent, pos, width, std::move(click), order, text, textSize, id);

  // Children sit in the pill's scaled space: divide by its resting scale to stay in world units.
  float s = std::max(b->baseScale, 0.0001f);
  // An empty text leaves no caption to shift. At width 4 the caption moves 0.44 right and the
  // badge sits 1.24 left of centre, 0.8 wide.
  if (b->label) {
    Vec3 p = b->label->node->LocalPosition();
    b->label->node->SetLocalPosition({p.x + 0.11f * width / s, p.y, p.z});
  }
  Art::Spr("ui_ad", b->node, {-0.31f * width / s, 0.03f / s, 0}, 0.2f * width / s, order + 2, false,
           "adIcon");
  return b;
}

Btn* AdBtn::BonusSticker(Node* parent, Vec3 pos, float width, int order, const std::string& placement,
                         const std::string& id, std::function<void(const std::string&)> onGot) {
  if (!Stickers::AnyLocked()) return nullptr;

  // The reward closure is made before the button exists; it finds the button through this.
  auto self = std::make_shared<Ref<Btn>>();
  auto reward = [self, order, onGot = std::move(onGot)] {
    // Granted and saved before the button is looked up, so the early returns below cannot cost the
    // player the sticker.
    std::vector<std::string> won = Stickers::Unlock(1);
    Save::Write();
    Btn* b = self->Get();
    if (!b || b->node->IsDestroying()) return;
    // Place and parent are read before Destroy, as ShowWon needs both.
    Vec3 p = b->node->LocalPosition();
    Node* parent = b->node->Parent();
    b->node->Destroy();
    if (won.empty()) return;
    ShowWon(parent, p, order, won.front());
    if (onGot) onGot(won.front());
  };
  Btn* b =
      Make(parent, pos, width, "FREE +1", placement, std::move(reward), order, id, "b_pill_purple", 5.6f);
  *self = b;
  return b;
}

void AdBtn::ShowWon(Node* parent, Vec3 p, int order, const std::string& key) {
  SpriteRenderer* st = Art::Spr(key, parent, p + Vec3{-0.35f, 0, 0}, 1.3f, order + 2);
  Tw::Punch(st->node, st->node->LocalScale().x, 0.3f, 0.4f);
  Art::Text("+1", parent, p + Vec3{0.85f, 0, 0}, 6.5f, Art::Gold, order + 3, true, 0.25f);
  Sfx::Play("reward", 0.9f);
  Haptic::Vibrate(40, 200);
}
