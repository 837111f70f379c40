#pragma once
// Frame time. Game time is scaled by timeScale; "real" time is the unscaled clock, which
// advances by the measured frame delta, by exactly 1/captureFramerate when that is set, or by
// the fixed step tests choose. Everything that says "real seconds" reads realtime.

namespace eng {

class Time {
 public:
  static inline float dt = 0;                // scaled seconds of this frame
  static inline float unscaledDt = 0;        // real seconds of this frame
  static inline float timeScale = 1;         // 0 pauses game time
  static inline float captureFramerate = 0;  // > 0: every frame lasts exactly 1/rate
  static inline float maxDt = 1.0f / 3;      // a long stall counts as at most this much
  static inline double time = 0;             // game seconds since start
  static inline double realtime = 0;         // real seconds since start
  static inline int frameCount = 0;          // frames begun so far; the first frame is 1

  // Begins a frame whose measured real duration was `measured` seconds.
  static void Advance(double measured);
  // Back to the state before the first frame (tests).
  static void Reset();
};

}  // namespace eng
