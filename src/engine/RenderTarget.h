#pragma once
// RenderTarget: an offscreen colour buffer, drawn into instead of the screen, with a stencil
// while masks draw into it. Needs a current GL context.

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

  // A frame's draw says whether it uses masks. The stencil is made for the first frame that
  // does and let go once a while of frames has gone without: at a tall phone's size it is
  // 2.6 MB that most screens never touch.
  void NeedStencil(bool need);
  bool HasStencil() const { return stencil_ != 0; }
  static constexpr int StencilIdleFrames = 120;

 private:
  int width_, height_;
  unsigned fbo_ = 0, color_ = 0, stencil_ = 0;
  bool ok_ = false;
  int stencilIdle_ = 0;  // frames drawn without masks since the stencil was last used
  std::shared_ptr<Texture> texture_;
};

}  // namespace eng
