#pragma once
// Camera: the orthographic camera the renderer draws through. The view is centred on the
// camera node's position; `orthoSize` is the half height in world units and the half width
// follows the target's aspect.

#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

class RenderTarget;

class Camera : public Component {
 public:
  float orthoSize = 9.6f;
  Color background{0, 0, 0, 1};
  // Draw into this target instead of the screen (resolution emulation, screenshots).
  RenderTarget* target = nullptr;

  // The first live camera, or null.
  static Camera* Main();

  // Pixel size of what the camera draws into: the target, else the screen.
  int PixelWidth() const;
  int PixelHeight() const;
  // Screen pixels (origin lower left) to world, with z = 0, and back.
  Vec3 ScreenToWorld(Vec2 px) const;
  Vec2 WorldToScreen(Vec3 world) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
