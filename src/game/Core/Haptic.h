#pragma once
// Haptic: short vibrations as touch feedback: a light tick for taps and pick-ups, a medium one
// for a completed action and a longer one for success. It talks to the Android vibrator
// service through the Java bridge and does nothing where the bridge or the service is
// missing, or when the player has switched vibration off. A vibration never fails the game:
// every error of the bridge is swallowed here.

#include "engine/Java.h"

class Haptic {
 public:
  // One vibration of `ms` milliseconds at amplitude `amp` (1..255, the Android one-shot scale).
  // With vibration off in the save record nothing is asked of Java, not even the lookup.
  static void Vibrate(int ms, int amp);

  // Presets.
  static void Light() { Vibrate(12, 60); }
  static void Medium() { Vibrate(22, 140); }
  static void Success() { Vibrate(40, 200); }

  // The one-time lookup of the vibrator service and the API level; Vibrate runs it. When any
  // step fails, `vib` stays none and the lookup is not repeated.
  static void Init();
  // Tests: forgets the lookup, so the next vibration looks again.
  static void Reset();

  static inline eng::JObject vib;   // the vibrator service, or none
  static inline bool init = false;  // the lookup has been attempted
  static inline int sdk = 0;        // Android API level, 0 until read
};
