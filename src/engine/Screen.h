#pragma once
// Screen: the drawable size in pixels, its density and safe area (origin at the lower left),
// kept up to date by the app loop on resize and rotation.

#include "engine/Math.h"

namespace eng {

class Screen {
 public:
  static inline int width = 540;
  static inline int height = 960;
  static inline float dpi = 0;  // 0: the platform reports none
  static inline Rect safeArea{0, 0, 540, 960};
  static inline int targetFrameRate = 60;
  static inline bool neverSleep = false;
  // Pixels per dp while the game emulates another screen (0: use dpi); platform views such
  // as ad banners size themselves by it.
  static inline float emulatedPxPerDp = 0;
  // The emulated screen's safe area in its own pixels (w 0: no emulation); platform views
  // such as ad banners keep to it instead of the window's.
  static inline Rect emulatedSafeArea;

  // Back to the values before the app loop reported any screen (tests, a second run).
  static void Reset() {
    SetSize(540, 960);
    dpi = 0;
    targetFrameRate = 60;
    neverSleep = false;
    emulatedPxPerDp = 0;
    emulatedSafeArea = {};
  }
  // Sets the size; the safe area becomes the whole screen.
  static void SetSize(int w, int h) {
    width = w;
    height = h;
    safeArea = {0, 0, float(w), float(h)};
  }
};

}  // namespace eng
