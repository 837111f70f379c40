#pragma once
// Fit: fits the portrait design world (10.8 x 19.2 units, centred on the origin) to the
// screen. The full design width is always visible; the usable band runs from Bottom to Top,
// below the top safe inset and the banner reserve. Every screen lays itself out from these.
//
// Resolution emulation (a test hook): OverrideRes replaces the screen size, EmuInsets the
// top (x) and bottom (y) insets, and the camera then draws into a texture of that size.

#include <memory>

#include "Core/Engine.h"
#include "engine/Camera.h"

namespace eng {
class RenderTarget;
}

class Fit {
 public:
  static constexpr float DesignW = 10.8f;
  static constexpr float DesignH = 19.2f;
  static constexpr float HalfW = 5.4f;  // whatever the screen: wider screens show more

  // Published by Setup (world units unless stated), with their values before the first fit.
  static inline Ref<eng::Camera> Cam;
  static inline float HalfH = 9.6f;
  static inline float Top = 9.6f;
  static inline float Bottom = -9.6f;
  static inline float BannerTop = 9.6f;
  static inline float DpWorld = 0.0263f;
  static inline float BannerPx = 0;  // screen pixels
  static inline float BannerDp = 56;
  static float BannerH() { return BannerTop - Top; }

  // Emulation
  static inline eng::Vec2Int OverrideRes;
  static inline Vec2 EmuInsets;  // x = top inset, y = bottom inset, pixels

  // Screen as the fit sees it: the emulated size when set.
  static int W();
  static int H();
  // The pixels the design width spans on a w x h screen: what sharpness its art needs (a
  // screen wider than the design's aspect shows it by height).
  static int ArtWidth(int w, int h);
  static Rect Safe();  // pixels, origin lower left
  static bool Changed();

  static void Setup();
  // A screen in the middle of its play that cannot lay itself out again keeps the band it was
  // laid out for after a resize: the camera draws that whole band, at a smaller scale where the
  // new shape is lower, until the next screen fits the new shape (Setup ends the hold).
  static void Hold();
  static bool Holding() { return holding; }
  // Screen pixels to world, z = 0.
  static Vec3 World(Vec2 screen);

  // Back to the values before the first fit (tests).
  static void Reset();

 private:
  struct Band {
    float halfH, top, bottom, bannerTop;
  };
  static inline int lw = -1, lh = -1;
  static inline Band laid{9.6f, 9.6f, -9.6f, 9.6f};  // the band the screen was laid out for
  static inline bool holding = false;
  static float PxPerDp(float aspect);
  static inline Rect lsafe;
  static void SyncTarget();
};
