#pragma once
// Pointer: the game's one pointer, in world coordinates, with a pressed state. It merges the
// first touch, the mouse and the autoplay bot's injected input; every control, drag and tap
// reads it rather than the device.
//
// Sampling is lazy and happens at most once per frame, on the first query of the frame, so
// every caller in a frame sees the same values. Pressed and Released compare with the
// previous sample, which is the previous frame as long as something queries every frame (the
// buttons do). A press that begins and ends between two samples is not seen; a tap within one
// frame is not such a press, since the device layer shows its release a frame after its press.

#include "Core/Engine.h"

class Pointer {
 public:
  // Reading. Each getter samples first; callers never call Sample themselves.
  static void Sample();
  static Vec3 Pos();       // world position, z 0 for touch and mouse
  static bool Down();      // down now
  static bool Pressed();   // went down at this sample
  static bool Released();  // went up at this sample

  // Bot injection. While BotControl is true the device is ignored entirely and the pointer
  // follows the values last given to BotSet, from the next sample on.
  static inline bool BotControl = false;
  static void BotSet(Vec3 world, bool isDown);

  // Back to the state before the first sample, bot control off (tests).
  static void Reset();

 private:
  static inline Vec3 pos;
  static inline bool down = false;
  static inline bool prev = false;
  static inline int frame = -1;  // frame of the last sample
  static inline Vec3 botPos;
  static inline bool botDown = false;
};
