/*
 * Turns one real delta per frame into both clocks, the scaled and the unscaled.
 */
#include "engine/Time.h"

#include <algorithm>

namespace eng {

void Time::Advance(double measured) {
  // A capture rate bypasses maxDt: 2 gives 0.5 s. A negative measurement counts as 0.
  double real = captureFramerate > 0 ? 1.0 / captureFramerate : std::clamp(measured, 0.0, double(maxDt));
  unscaledDt = float(real);
  dt = float(real * timeScale);
  realtime += real;
  time += real * timeScale;
  frameCount++;
}

void Time::Reset() {
  dt = unscaledDt = 0;
  timeScale = 1;
  captureFramerate = 0;
  maxDt = 1.0f / 3;
  time = realtime = 0;
  frameCount = 0;
}

}  // namespace eng
