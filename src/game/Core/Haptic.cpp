/*
 * Gates each vibration on the player's setting, then on a lookup done lazily.
 */
#include "Core/Haptic.h"

#include <exception>

#include "Core/Save.h"

void Haptic::Vibrate(int ms, int amp) {
  if (!Save::D().vibration) return;
  Init();
  if (!vib) return;
  try {
    eng::Java::Vibrate(vib, ms, amp, sdk);
  } catch (const std::exception&) {
    // A failed vibration only means no vibration.
  }
}

void Haptic::Init() {
  if (init) return;
  init = true;
  try {
    vib = eng::Java::Vibrator();
    sdk = eng::Java::SdkInt();
  } catch (const std::exception&) {
    // Drops a service found before SdkInt threw, so Vibrate never runs with sdk unread.
    vib.Reset();
  }
}

void Haptic::Reset() {
  vib.Reset();
  init = false;
  sdk = 0;
}
