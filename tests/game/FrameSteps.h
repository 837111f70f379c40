#pragma once
// Frame stepping for tests that drive whole screens: each frame hands over a page decoded
// ahead (as the app's frame does), delivers the given device events, advances 1/60 s and
// renders that much sound on the loopback device.
#include <cmath>
#include <functional>

#include "Core/Engine.h"
#include "Core/Fit.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Screen.h"

struct FrameSteps {
  static constexpr int Rate = 48000;  // loopback sample rate

  static void Frame(const std::function<void()>& events = {}) {
    eng::Resources::Pump();
    eng::Input::BeginFrame();
    if (events) events();
    Scene::Step(1.0f / 60);
    eng::Audio::Render(Rate / 60);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  static void Seconds(float s) { Frames(int(std::lround(s * 60))); }
  // Screen pixels of a world point on the 1080 x 2400 test screen; through the fitted camera
  // when there is one, so a test may resize the screen.
  static Vec2 Px(Vec3 w) {
    if (eng::Camera* cam = Fit::Cam.Get(); cam && eng::Screen::height > 0) {
      float width = float(eng::Screen::width), height = float(eng::Screen::height);
      float halfH = cam->orthoSize, halfW = halfH * width / height;
      Vec3 c = cam->node->Position();
      return {((w.x - c.x) / halfW + 1) * width / 2, ((w.y - c.y) / halfH + 1) * height / 2};
    }
    return {(w.x / 5.4f + 1) * 540, (w.y / 12 + 1) * 1200};
  }
};
