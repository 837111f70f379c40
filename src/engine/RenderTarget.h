#pragma once
// RenderTarget: an offscreen colour buffer with a stencil, drawn into instead of the screen.
// Needs a current GL context.

#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace eng {

class RenderTarget {
 public:
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned Framebuffer() const { return fbo_; }
  bool Valid() const { return fbo_ != 0 && ok_; }
  // The colour buffer as a texture (for drawing the target on screen).
  std::shared_ptr<Texture> ColorTexture() const { return texture_; }

 private:
  int width_, height_;
  unsigned fbo_ = 0, color_ = 0, stencil_ = 0;
  bool ok_ = false;
  std::shared_ptr<Texture> texture_;
};

}  // namespace eng
