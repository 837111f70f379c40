#pragma once
// Toast: a short message bubble near the bottom of the screen that pops up, stays for a
// moment and goes by itself. It is not modal. It rides on the camera's node, so it stays in
// view, and its life runs on the Tw node on real time, so neither a screen switch nor a
// stopped game clock cuts it short. At most one toast exists: a new one replaces the old.

#include <string>

#include "Core/Engine.h"

class Toast {
 public:
  // Shows `msg` (nothing without a camera), replacing the toast on screen.
  static void Show(const std::string& msg);

  // The toast's node while one is on screen.
  static inline Ref<Node> cur;

 private:
  static Seq Life(Ref<Node> t);
};
