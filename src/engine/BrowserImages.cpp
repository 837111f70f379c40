#include "engine/BrowserImages.h"

#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#include <emscripten.h>

#include <deque>

#include "engine/Files.h"
#include "engine/Texture.h"

// The page's side: a table of bitmaps by job id (Module.lbImages). Row 0 at the bottom and
// straight alpha, as the game's own decoder gives them; no colour conversion, so the pixels are
// the file's.
// clang-format off
EM_JS(int, lb_image_start, (int id, const unsigned char* bytes, int size), {
  if (typeof createImageBitmap !== 'function') return 0;
  const images = Module.lbImages || (Module.lbImages = {});
  images[id] = undefined;
  const blob = new Blob([HEAPU8.slice(bytes, bytes + size)]);
  createImageBitmap(blob, { imageOrientation: 'flipY', premultiplyAlpha: 'none', colorSpaceConversion: 'none' })
    .then(function(b) { images[id] = b; }, function() { images[id] = null; });
  return 1;
});

// 0 on its way, 1 ready, -1 failed.
EM_JS(int, lb_image_state, (int id), {
  const b = Module.lbImages[id];
  return b === undefined ? 0 : b === null ? -1 : 1;
});

// Uploads the bitmap into the bound texture, then lets it go. False when WebGL refused it.
EM_JS(int, lb_image_upload, (int id), {
  const b = Module.lbImages[id];
  delete Module.lbImages[id];
  try {
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, b);
    return GLctx.getError() === 0 ? 1 : 0;
  } catch (e) {
    return 0;
  } finally {
    b.close();
  }
});

EM_JS(void, lb_image_drop, (int id), {
  const b = Module.lbImages[id];
  delete Module.lbImages[id];
  if (b) b.close();
});
// clang-format on

namespace eng::BrowserImages {

namespace {

struct Job {
  int id;
  std::weak_ptr<Texture> tex;
  std::string path;
};

std::deque<Job> gJobs;
int gNext = 1;

// A texture of the bitmap's pixels with the texture's own filtering and wrapping.
bool Upload(Job& j, Texture& t) {
  unsigned id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  if (!lb_image_upload(j.id)) {
    glDeleteTextures(1, &id);
    return false;
  }
  const TextureOptions& o = t.Options();
  GLint mag = o.linear ? GL_LINEAR : GL_NEAREST;
  GLint min = o.mipmaps ? (o.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = o.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (o.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  t.FillGL(id);
  return true;
}

}  // namespace

bool Add(const std::weak_ptr<Texture>& tex, const std::string& path) {
  auto t = tex.lock();
  // Alpha-only textures are converted by the game; only whole RGBA pages come here.
  if (!t || t->Options().alphaOnly) return false;
  auto bytes = Files::Read(path);
  if (!bytes || bytes->empty()) return false;
  int id = gNext++;
  if (!lb_image_start(id, bytes->data(), int(bytes->size()))) return false;
  gJobs.push_back({id, tex, path});
  return true;
}

void Pump(bool oneAtATime, void (*fallback)(const std::weak_ptr<Texture>&, const std::string&)) {
  // In order: the screen's first pages first, and one upload a frame behind the fade.
  while (!gJobs.empty()) {
    Job& j = gJobs.front();
    int state = lb_image_state(j.id);
    if (state == 0) return;
    Job job = std::move(j);
    gJobs.pop_front();
    auto t = job.tex.lock();
    if (!t || !t->IsPending()) {
      lb_image_drop(job.id);
      continue;
    }
    if (state < 0 || !Upload(job, *t)) {
      if (state > 0) lb_image_drop(job.id);
      fallback(job.tex, job.path);
      continue;
    }
    if (oneAtATime) return;
  }
}

int Pending() { return int(gJobs.size()); }

}  // namespace eng::BrowserImages

#endif
