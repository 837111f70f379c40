#include "engine/Texture.h"

#include <GLES2/gl2.h>
#include <stb_image.h>

#include "engine/Log.h"

namespace eng {

namespace {
// Bumped when the GL context is replaced, so stale names are recreated, never reused.
uint64_t gGeneration = 1;
}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba, TextureOptions opt) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->opt_ = opt;
  rgba.resize(size_t(width) * height * 4);
  t->pixels_ = std::move(rgba);
  return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, TextureOptions opt) {
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(1);
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return nullptr;
  std::vector<uint8_t> px(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return Create(w, h, std::move(px), opt);
}

std::shared_ptr<Texture> Texture::WrapGL(unsigned id, int width, int height) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->gl_ = id;
  t->dirty_ = false;
  t->owned_ = false;
  t->generation_ = gGeneration;
  return t;
}

Texture::~Texture() {
  if (owned_ && gl_ && generation_ == gGeneration) glDeleteTextures(1, &gl_);
}

uint8_t Texture::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return 0;
  return pixels_[(size_t(y) * width_ + x) * 4 + 3];
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  rgba.resize(size_t(width_) * height_ * 4);
  pixels_ = std::move(rgba);
  dirty_ = true;
}

unsigned Texture::GLId() {
  if (!owned_) return gl_;
  if (generation_ != gGeneration) {
    gl_ = 0;
    dirty_ = true;
  }
  if (!dirty_) return gl_;
  if (!gl_) {
    glGenTextures(1, &gl_);
    generation_ = gGeneration;
  }
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  GLint mag = opt_.linear ? GL_LINEAR : GL_NEAREST;
  GLint min = opt_.mipmaps ? (opt_.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
  if (opt_.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = opt_.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  dirty_ = false;
  return gl_;
}

void Texture::ForgetAllGL() { gGeneration++; }

}  // namespace eng
