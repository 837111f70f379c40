// Reading the framebuffer back: pixels, and screenshots written as PNG or JPEG.
#include <GLES2/gl2.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/RenderTarget.h"

namespace eng {

std::vector<uint8_t> Graphics::ReadPixels(int x, int y, int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL reads bottom row first; images start at the top.
  std::vector<uint8_t> flipped(px.size());
  size_t row = size_t(w) * 4;
  for (int j = 0; j < h; j++) std::memcpy(&flipped[size_t(j) * row], &px[size_t(h - 1 - j) * row], row);
  return flipped;
}

bool Graphics::Screenshot(const Camera& cam, const std::string& path, int jpegQuality, std::string* why) {
  int w = cam.PixelWidth(), h = cam.PixelHeight();
  glBindFramebuffer(GL_FRAMEBUFFER, cam.target ? cam.target->Framebuffer() : 0);
  std::vector<uint8_t> px = ReadPixels(0, 0, w, h);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // screenshots are opaque
  auto ends = [&](const char* ext) {
    size_t n = std::strlen(ext);
    return path.size() >= n && std::equal(path.end() - long(n), path.end(), ext,
                                          [](char a, char b) { return std::tolower(a) == b; });
  };
  // Encoded in memory and written here: stb's own file writer does not check its writes, so
  // a full disk would pass for a screenshot.
  std::vector<uint8_t> file;
  auto append = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  int ok = (ends(".jpg") || ends(".jpeg"))
               ? stbi_write_jpg_to_func(append, &file, w, h, 4, px.data(), jpegQuality)
               : stbi_write_png_to_func(append, &file, w, h, 4, px.data(), w * 4);
  errno = 0;
  std::FILE* f = ok ? std::fopen(path.c_str(), "wb") : nullptr;
  bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    std::string reason = !ok     ? "the picture could not be encoded"
                         : errno ? std::strerror(errno)
                                 : "write failed";
    if (why) *why = reason;
    Log::Error("[Gfx] could not write screenshot " + path + ": " + reason);
    if (f) std::remove(path.c_str());
  }
  return written;
}

}  // namespace eng
