/*
 * Keeps the enabled cameras in a list, in the order they were enabled, and converts between target
 * pixels and world units.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Node.h"
#include "engine/RenderTarget.h"
#include "engine/Screen.h"

namespace eng {

namespace {
std::vector<Camera*>& Live() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

Camera* Camera::Main() { return Live().empty() ? nullptr : Live().front(); }

void Camera::OnEnable() { Live().push_back(this); }
void Camera::OnDisable() { std::erase(Live(), this); }

int Camera::PixelWidth() const { return target ? target->Width() : Screen::width; }
int Camera::PixelHeight() const { return target ? target->Height() : Screen::height; }

// Pixels become -1..1 across the target and are then scaled by the half sizes. On a 100 × 200
// target with orthoSize 10, halfW is 5, so pixel (100, 100) gives (c.x + 5, c.y).
Vec3 Camera::ScreenToWorld(Vec2 px) const {
  float w = float(std::max(PixelWidth(), 1)), h = float(std::max(PixelHeight(), 1));
  float halfH = orthoSize, halfW = halfH * w / h;
  Vec3 c = node->Position();
  return {c.x + (px.x / w * 2 - 1) * halfW, c.y + (px.y / h * 2 - 1) * halfH, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
  float w = float(std::max(PixelWidth(), 1)), h = float(std::max(PixelHeight(), 1));
  float halfH = orthoSize, halfW = halfH * w / h;
  Vec3 c = node->Position();
  return {((world.x - c.x) / halfW + 1) / 2 * w, ((world.y - c.y) / halfH + 1) / 2 * h};
}

}  // namespace eng
