#pragma once
// A 1080 x 2400 phone with a fitted camera (half height 12, half width 5.4, 100 px per unit)
// and frames stepped at 60 Hz with input fed in between, for tests that drive the pointer.

#include <gtest/gtest.h>

#include <functional>

#include "Core/Fit.h"
#include "Core/Pointer.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Screen.h"

struct PointerFixture : testing::Test {
  void SetUp() override {
    eng::Screen::SetSize(1080, 2400);
    Node::Create("cam")->Add<eng::Camera>();
    Fit::Setup();
  }
  void TearDown() override { Scene::Clear(); }

  // Screen pixels of a world point.
  static Vec2 Px(Vec3 w) { return {(w.x / 5.4f + 1) * 540, (w.y / 12 + 1) * 1200}; }

  // One frame: the device events of the frame, then the frame itself.
  static void Frame(const std::function<void()>& events = {}) {
    eng::Input::BeginFrame();
    if (events) events();
    Scene::Step(1.0f / 60);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }

  // Finger 1, in world coordinates, each in a frame of its own.
  static void TouchDown(Vec3 w) {
    Frame([&] { eng::Input::TouchDown(1, Px(w)); });
  }
  static void TouchMove(Vec3 w) {
    Frame([&] { eng::Input::TouchMove(1, Px(w)); });
  }
  static void TouchUp(Vec3 w, bool canceled = false) {
    Frame([&] { eng::Input::TouchUp(1, Px(w), canceled); });
  }
};
