/*
 * Folds the bot, the first touch or the mouse, in that order of precedence, into one position and
 * down flag; press and release are the edges between the last two samples.
 */
#include "Core/Pointer.h"

#include "Core/Fit.h"
#include "engine/Input.h"

void Pointer::Sample() {
  if (frame == Time::frameCount) return;
  frame = Time::frameCount;
  // Must precede the early returns below, which overwrite down.
  prev = down;

  if (BotControl) {
    pos = botPos;
    down = botDown;
    return;
  }

  if (eng::Input::TouchCount() > 0) {
    // A touch that ended or was cancelled this frame still reports where it lifted.
    eng::Touch t = eng::Input::GetTouch(0);
    pos = Fit::World(t.position);
    down = t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Canceled;
    return;
  }

  pos = Fit::World(eng::Input::MousePosition());
  down = eng::Input::MouseButton(0);
}

Vec3 Pointer::Pos() {
  Sample();
  return pos;
}

bool Pointer::Down() {
  Sample();
  return down;
}

bool Pointer::Pressed() {
  Sample();
  return down && !prev;
}

bool Pointer::Released() {
  Sample();
  return !down && prev;
}

void Pointer::BotSet(Vec3 world, bool isDown) {
  botPos = world;
  botDown = isDown;
}

void Pointer::Reset() {
  BotControl = false;
  pos = {};
  down = prev = false;
  // Differs from any counted frame, so the next query samples afresh.
  frame = -1;
  botPos = {};
  botDown = false;
}
