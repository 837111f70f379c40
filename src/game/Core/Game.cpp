/*
 * Carries a screen change visually, either by moving the fader's alpha or by laying a still
 * picture of the old screen over the new one. For the second way, Snapshot renders the camera into
 * a texture kept in the game object, and CrossFade must then run on the cover it returned, since
 * it frees that texture at the end. Both fades run on unscaled time, so a stopped game clock does
 * not hold them up. The rest names types, stretches backgrounds after a resize and passes platform
 * requests on.
 */
#include "Core/Game.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"

std::string Game::Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on failure
  // the raw name is used.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
  std::string name = status == 0 && out ? out.get() : mangled;
  // Only the class's own name, without namespaces.
  if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
  return name;
}

namespace {
// Grows every background under `n` until it covers the view around where it stands.
void CoverBackgrounds(Node* n) {
  for (const auto& child : n->Children()) {
    if (child->name == "bg")
      if (auto* r = child->Get<SpriteRenderer>(); r && r->sprite) {
        Vec2 s = r->sprite->Size();
        Vec3 at = child->Position();
        float halfW = Fit::HalfH * float(Fit::W()) / float(std::max(Fit::H(), 1));
        if (s.x > 0 && s.y > 0) {
          // The background is centred at `at`, so its half size must reach the far edge of the
          // view: with halfW 3, at.x 1 and a sprite 4 wide, (3 + 1) * 2 / 4 gives 2. The larger
          // ratio of the two axes wins, leaving no gap on either.
          float k = std::max((halfW + std::abs(at.x)) * 2 / s.x, (Fit::HalfH + std::abs(at.y)) * 2 / s.y);
          // Only ever grows: a background already scaled larger keeps its scale.
          child->SetLocalScale(std::max(child->LocalScale().x, k));
        }
      }
    CoverBackgrounds(child.get());
  }
}
}  // namespace

void View::Relayout() {
  Fit::Hold();
  if (root) CoverBackgrounds(root);
}

void Game::OnDestroy() {
  // An instance that has since been replaced must not clear the pointer to its successor.
  if (instance.Get() == this) instance = nullptr;
}

Seq Game::FadeTo(float a, float t) {
  if (!fader) co_return;
  float a0 = fader->color.a;
  float k = 0;
  SetFade(a0);
  co_await NextFrame();
  for (;;) {
    k += Time::unscaledDt / t;
    if (k >= 1) {
      SetFade(a);
      co_return;
    }
    // Going from 0.2 to 1, k = 0.5 gives 0.6.
    SetFade(a0 + k * (a - a0));
    co_await NextFrame();
  }
}

void Game::SetFade(float a) {
  if (fader) fader->color.a = a;
}

SpriteRenderer* Game::Snapshot() {
  eng::Camera* cam = Fit::Cam.Get();
  if (!cam || !eng::Graphics::Ready()) return nullptr;
  int w = cam->PixelWidth(), h = cam->PixelHeight();
  if (w < 1 || h < 1) return nullptr;
  auto target = std::make_unique<eng::RenderTarget>(w, h);
  if (!target->Valid()) return nullptr;
  eng::RenderTarget* was = cam->target;
  cam->target = target.get();
  eng::Graphics::Render(*cam);
  // Put back at once, or later frames would still draw into the texture instead of the camera's
  // former target.
  cam->target = was;

  // One texel a pixel over the whole view.
  float halfW = cam->orthoSize * float(w) / float(h);
  // Pixels per unit equal h / (2 * orthoSize), so 1000 pixels at orthoSize 5 give 100 and the
  // unscaled quad fills the view exactly.
  auto sprite = eng::Sprite::Create(target->ColorTexture(), {0, 0, float(w), float(h)}, {0.5f, 0.5f},
                                    float(w) / (2 * halfW));
  SpriteRenderer* r = Art::Quad(cam->node, {0, 0, 4}, {1, 1}, Color::White(),
                                fader ? fader->sortingOrder : 5000, "snapshot", std::move(sprite));
  // The sprite draws from this target's texture, so the target has to outlive the cover.
  snapshot = std::move(target);
  return r;
}

Seq Game::CrossFade(Ref<SpriteRenderer> cover, float t) {
  // The cover is tested again after each frame, as it may be destroyed while the fade waits.
  for (float k = 0; cover && k < 1; k += Time::unscaledDt / t) {
    cover->color.a = 1 - k;
    co_await NextFrame();
  }
  if (cover) cover->node->Destroy();
  co_await NextFrame();  // gone from the draw before its texture goes
  snapshot.reset();
}

void Game::Rate() {
  Ads::SkipNextResume();
  eng::Platform::OpenURL(std::string("market://details?id=") + AppId);
}

bool Game::IsIOS() { return ForceIOS ? *ForceIOS : eng::Platform::IsIOS(); }

bool Game::CanQuit() { return !IsIOS() && !eng::Platform::IsBrowser(); }

void Game::Quit() { eng::Platform::MoveTaskToBack(); }
