#pragma once
// Offscreen GL for tests that look at pixels: one SDL offscreen context per test process.
#include "engine/App.h"
#include "engine/Graphics.h"

inline bool EnsureGL() {
  static bool ok = [] {
    eng::AppOptions o;
    o.offscreen = true;
    o.width = 64;
    o.height = 64;
    return eng::App::Init(o);
  }();
  return ok;
}
