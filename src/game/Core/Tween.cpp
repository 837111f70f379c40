/*
 * Chainable setters for a tween's options, which Tw reads at later updates.
 */
#include "Core/Tween.h"

Tween& Tween::OnDone(std::function<void()> a) {
  // Calling an empty function would throw, so it isn't stored.
  if (a) done.push_back(std::move(a));
  return *this;
}

Tween& Tween::Delay(float d) {
  delay = d;
  return *this;
}

Tween& Tween::Tag(std::string s) {
  tag = std::move(s);
  return *this;
}

Tween& Tween::Unscaled() {
  unscaled = true;
  return *this;
}
