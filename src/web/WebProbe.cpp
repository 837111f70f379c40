// What the page's test asks of the running game: the buttons that would answer a tap now, by
// id, with their centres as fractions of the canvas from its top left, as JSON; where the band
// the screen is laid out in stands on the canvas; and a checksum of an atlas page's pixels as the
// GPU holds them. Read only, but for the page it holds while it loads.

#include <GLES2/gl2.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* lunchbox_buttons() {
  static std::string out;
  nlohmann::json list = nlohmann::json::array();
  eng::Camera* cam = Fit::Cam.Get();
  float w = float(std::max(Fit::W(), 1)), h = float(std::max(Fit::H(), 1));
  if (cam) {
    float halfH = cam->orthoSize, halfW = halfH * w / h;
    Vec3 c = cam->node->Position();
    for (Btn* b : Btn::All) {
      if (b->layer < Btn::TopLayer || !b->interactable) continue;
      Vec3 p = b->node->Position();
      list.push_back({{"id", b->id},
                      {"x", ((p.x - c.x) / halfW + 1) / 2},
                      {"y", 1 - ((p.y - c.y) / halfH + 1) / 2},
                      {"canvas", {w, h}}});
    }
  }
  out = list.dump();
  return out.c_str();
}

// The usable band (Fit::Top to Fit::Bottom) and the design width as fractions of the canvas,
// from its top left: a screen that a turn left laid out for another shape shows here whether
// any of it fell off the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lunchbox_band() {
  static std::string out;
  nlohmann::json band = nlohmann::json::object();
  if (eng::Camera* cam = Fit::Cam.Get()) {
    float w = float(std::max(Fit::W(), 1)), h = float(std::max(Fit::H(), 1));
    float halfH = cam->orthoSize, halfW = halfH * w / h;
    float cy = cam->node->Position().y;
    band = {{"top", 1 - ((Fit::Top - cy) / halfH + 1) / 2},
            {"bottom", 1 - ((Fit::Bottom - cy) / halfH + 1) / 2},
            {"width", Fit::DesignW / (2 * halfW)},
            {"held", Fit::Holding()}};
  }
  out = band.dump();
  return out.c_str();
}

namespace {

// FNV-1a over RGBA bytes in the order given (rows bottom first, as GL reads them back).
uint32_t PixelSum(const std::vector<uint8_t>& px) {
  uint32_t sum = 2166136261u;
  for (uint8_t b : px) sum = (sum ^ b) * 16777619u;
  return sum;
}

// The bound texture's pixels through a framebuffer; empty when it cannot be read.
std::vector<uint8_t> ReadBack(unsigned tex, int w, int h) {
  GLint was = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &was);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  std::vector<uint8_t> px;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    px.resize(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(was));
  glDeleteFramebuffers(1, &fbo);
  return px;
}

}  // namespace

// The page of sprite `key` (under QM/Art), held from the first call until it is on the GPU:
// {"state": "pending"} until then, then its size, the checksum of its pixels
// read back from the GPU ("gpu", the browser's decode) and of the file `file` (under the
// resource folder) decoded here ("wasm", the fallback's decode); always the art set in use. An
// empty key lets it go.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lunchbox_page_sum(const char* key, const char* file) {
  static std::string out, heldKey;
  static std::shared_ptr<eng::Sprite> held;
  if (heldKey != key) {
    heldKey = key;
    // Async, as a screen's pages load: the browser decodes it (between screens the game would
    // decode it itself).
    bool async = eng::Resources::Async();
    eng::Resources::SetAsync(true);
    held = heldKey.empty() ? nullptr : eng::Resources::LoadSprite("QM/Art/" + heldKey);
    eng::Resources::SetAsync(async);
  }
  nlohmann::json r;
  if (!held) {
    r = {{"state", heldKey.empty() ? "released" : "missing"}};
  } else if (held->texture->IsPending()) {
    r = {{"state", "pending"}};
  } else {
    eng::Texture& t = *held->texture;
    int w = 0, h = 0;
    std::vector<uint8_t> decoded = eng::Texture::Decode(eng::Resources::Root() + "/" + file, w, h);
    std::vector<uint8_t> gpu = ReadBack(t.GLId(), t.Width(), t.Height());
    r = {{"state", "ready"},
         {"w", t.Width()},
         {"h", t.Height()},
         {"gpu", gpu.empty() ? nullptr : nlohmann::json(PixelSum(gpu))},
         {"wasm", decoded.empty() || w != t.Width() || h != t.Height() ? nullptr
                                                                       : nlohmann::json(PixelSum(decoded))}};
  }
  r["set"] = eng::Resources::ArtSet();
  out = r.dump();
  return out.c_str();
}
