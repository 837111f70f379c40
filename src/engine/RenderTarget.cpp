/*
 * Builds a framebuffer around a colour texture and wraps that same texture for drawing elsewhere.
 * Construction allocates colour only; NeedStencil, called with each draw's mask use, attaches or
 * drops the stencil on whichever framebuffer is bound. The destructor deletes the GL names, so it
 * needs the context too.
 */
#include "engine/RenderTarget.h"

#include <GLES2/gl2.h>

#include "engine/Log.h"

namespace eng {

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with none uploaded, the texture would be
  // incomplete and sample black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // OpenGL ES 2 requires clamping for sizes that are not powers of two.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ok_)
    Log::Error("[Gfx] render target " + std::to_string(width) + "x" + std::to_string(height) + " incomplete");
  // Leaves framebuffer 0 bound, whatever was bound before.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  texture_ = Texture::WrapGL(color_, width, height);
}

RenderTarget::~RenderTarget() {
  glDeleteFramebuffers(1, &fbo_);
  if (stencil_) glDeleteRenderbuffers(1, &stencil_);
  glDeleteTextures(1, &color_);
}

// Expects the target's framebuffer bound, as the draw pass has it.
void RenderTarget::NeedStencil(bool need) {
  if (!need) {
    // Counts only while a stencil exists: with a limit of 120, the 121st maskless call in a row
    // frees it.
    if (stencil_ && ++stencilIdle_ > StencilIdleFrames) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
      glDeleteRenderbuffers(1, &stencil_);
      stencil_ = 0;
    }
    return;
  }
  stencilIdle_ = 0;
  if (stencil_) return;
  glGenRenderbuffers(1, &stencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
  // On failure stencil_ stays set, so later masked frames return early without logging again.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("[Gfx] render target " + std::to_string(width_) + "x" + std::to_string(height_) +
               " has no stencil: masks draw unclipped");
}

}  // namespace eng
