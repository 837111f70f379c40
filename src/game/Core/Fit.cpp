/*
 * Turns the screen size, or its override, into a camera half height and a usable band in world
 * units, all held in static fields. Setup computes them and records the size and safe area that
 * Changed compares against. Hold, called after a Setup, puts back the band of the fit before it
 * and enlarges the view where needed, and World maps pixels through the camera's current size.
 */
#include "Core/Fit.h"

#include <algorithm>

#include "engine/Graphics.h"
#include "engine/RenderTarget.h"
#include "engine/Screen.h"

namespace {
std::unique_ptr<eng::RenderTarget>& Target() {
  static std::unique_ptr<eng::RenderTarget> t;
  return t;
}
}  // namespace

int Fit::W() { return OverrideRes.x > 0 ? OverrideRes.x : eng::Screen::width; }
int Fit::H() { return OverrideRes.y > 0 ? OverrideRes.y : eng::Screen::height; }

Rect Fit::Safe() {
  if (OverrideRes.x > 0) return {0, EmuInsets.y, float(W()), float(H()) - EmuInsets.x - EmuInsets.y};
  return eng::Screen::safeArea;
}

bool Fit::Changed() { return W() != lw || H() != lh || !(Safe() == lsafe); }

int Fit::ArtWidth(int w, int h) { return int(std::min(float(w), float(h) * DesignW / DesignH)); }

float Fit::PxPerDp(float aspect) {
  if (OverrideRes.x > 0) {
    bool tablet = aspect > 0.62f;
    BannerDp = tablet ? 96 : 56;
    return tablet ? W() / 768.0f : W() * 2.625f / 1080.0f;
  }
  return eng::Screen::dpi > 0 ? eng::Screen::dpi / 160.0f : 2.75f;
}

void Fit::Setup() {
  if (!Cam) Cam = eng::Camera::Main();
  if (!Cam) return;
  SyncTarget();
  // A held screen keeps its band through a second resize too.
  if (!holding) laid = {HalfH, Top, Bottom, BannerTop};
  // laid was taken before the fields below are recomputed, so it holds the previous fit, the one
  // Hold returns to.
  holding = false;

  float h = H() < 2 ? 1.0f : float(H());
  float aspect = float(W()) / h;
  // The half height must be at least 5.4 / aspect for the full width to show: 1080 x 1920 gives
  // 9.6, 1080 x 2400 gives 12.
  HalfH = std::max(5.4f / std::max(aspect, 0.01f), 9.6f);
  Cam->orthoSize = HalfH;

  // Under emulation this call also sets BannerDp, so it must come before BannerPx is computed.
  float pxPerDp = PxPerDp(aspect);
  eng::Screen::emulatedPxPerDp = OverrideRes.x > 0 ? pxPerDp : 0;
  float unitsPerPx = 2 * HalfH / h;
  DpWorld = unitsPerPx * pxPerDp;
  BannerPx = pxPerDp * BannerDp;

  Rect safe = Safe();
  eng::Screen::emulatedSafeArea = OverrideRes.x > 0 ? safe : Rect{};
  float topInset = std::max(float(H()) - (safe.y + safe.h), EmuInsets.x);
  BannerTop = HalfH - unitsPerPx * topInset;
  // With emulation at 1080 x 2400 and a top inset of 100, a pixel is 0.01 units and the banner 56
  // x 2.625 = 147 pixels, so Top is 12 - 2.47 = 9.53.
  Top = HalfH - unitsPerPx * (topInset + BannerPx);
  Bottom = unitsPerPx * std::max(safe.y, EmuInsets.y) - HalfH;

  lw = W();
  lh = H();
  lsafe = safe;
}

void Fit::Hold() {
  if (!Cam) return;
  float h = H() < 2 ? 1.0f : float(H());
  float aspect = float(W()) / h;
  // The whole laid-out band and the design width stay in view.
  HalfH = std::max(laid.halfH, 5.4f / std::max(aspect, 0.01f));
  Cam->orthoSize = HalfH;
  DpWorld = 2 * HalfH / h * PxPerDp(aspect);
  Top = laid.top;
  Bottom = laid.bottom;
  BannerTop = laid.bannerTop;
  holding = true;
}

// The camera draws into a texture of the emulated size, or to the screen without emulation.
void Fit::SyncTarget() {
  auto& t = Target();
  bool want = OverrideRes.x > 0 && OverrideRes.y > 0 && eng::Graphics::Ready();
  if (!want) {
    if (t) Cam->target = nullptr, t.reset();
    return;
  }
  if (!t || t->Width() != OverrideRes.x || t->Height() != OverrideRes.y)
    t = std::make_unique<eng::RenderTarget>(OverrideRes.x, OverrideRes.y);
  // The camera gets a plain pointer to a texture owned here, so it is repointed whenever the
  // texture is replaced.
  Cam->target = t.get();
}

Vec3 Fit::World(Vec2 screen) {
  if (!Cam) return {};
  // Through the fitted size, which is the emulated one when set.
  float w = float(std::max(W(), 1)), h = float(std::max(H(), 1));
  float halfH = Cam->orthoSize, halfW = halfH * w / h;
  Vec3 c = Cam->node->Position();
  // Screen y counts upwards here; the middle of the screen lands on the camera's own position.
  return {c.x + (screen.x / w * 2 - 1) * halfW, c.y + (screen.y / h * 2 - 1) * halfH, 0};
}

void Fit::Reset() {
  if (Cam && Target()) Cam->target = nullptr;
  Target().reset();
  Cam = nullptr;
  HalfH = Top = BannerTop = 9.6f;
  Bottom = -9.6f;
  DpWorld = 0.0263f;
  BannerPx = 0;
  BannerDp = 56;
  OverrideRes = {};
  EmuInsets = {};
  eng::Screen::emulatedPxPerDp = 0;
  eng::Screen::emulatedSafeArea = {};
  lw = lh = -1;
  lsafe = {};
  holding = false;
  laid = {9.6f, 9.6f, -9.6f, 9.6f};
}
