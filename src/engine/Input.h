#pragma once
// Input: the device's touches, mouse and back key, as the game reads them. Positions are in
// screen pixels with the origin at the lower left. The app loop feeds it from SDL events;
// tests and the bot inject the same events. Nothing else reads the device.
//
// Every press is seen for at least one frame: a release (touch up or mouse button up) that
// arrives in the frame its press did is held back to the next frame, and the pointer events
// after it wait behind it, so a tap quicker than a frame still reads as a press, then a release.

#include <vector>

#include "engine/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  long long id = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Reading
  static int TouchCount();
  static Touch GetTouch(int index);
  static Vec2 MousePosition();
  static bool MouseButton(int button);  // 0 = primary
  static bool BackDown();               // the back key went down this frame

  static inline bool multiTouch = true;  // false: only the first touch is reported

  // Feeding (app loop, tests, the bot)
  // Ages touches, clears this frame's key presses, then feeds what earlier frames held back.
  static void BeginFrame();
  static void TouchDown(long long id, Vec2 pos);
  static void TouchMove(long long id, Vec2 pos);
  static void TouchUp(long long id, Vec2 pos, bool canceled = false);
  static void MouseMove(Vec2 pos);
  static void MouseButtonEvent(int button, bool down);
  static void BackKey();
  // No touch, button or key held, nothing deferred, multi-touch on (tests).
  static void Reset();
};

}  // namespace eng
