#include "engine/BrowserImages.h"

#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#include <emscripten.h>

#include <algorithm>
#include <deque>

#include "engine/Files.h"
#include "engine/Texture.h"

// The page's side: a table of decoded pages by job id (Module.lbImages), each cut into bands of
// `rows` rows that go up one a call. Row 0 at the bottom and straight alpha, as the game's own
// decoder gives them; no colour conversion and no premultiplying, so the pixels are the file's
// (PNG or WebP). An opaque page baked at 16 bits a pixel (`rgb565`) goes up at that depth, its
// values exact.
// clang-format off
EM_JS(int, lb_image_start, (int id, const unsigned char* bytes, int size, int rows, int rgb565), {
  if (typeof createImageBitmap !== 'function') return 0;
  const images = Module.lbImages || (Module.lbImages = {});
  images[id] = undefined;
  const blob = new Blob([HEAPU8.slice(bytes, bytes + size)]);
  const exact = { premultiplyAlpha: 'none', colorSpaceConversion: 'none' };
  createImageBitmap(blob, Object.assign({ imageOrientation: 'flipY' }, exact))
    .then(function(b) {
      // Each cut needs the options again: by default a cut is premultiplied, and WebGL's upload
      // then divides it back out, losing the colour of every part-transparent pixel.
      const cuts = [];
      for (let y = 0; y < b.height; y += rows) cuts.push(createImageBitmap(b, 0, y, b.width, Math.min(rows, b.height - y), exact));
      return Promise.all(cuts).then(function(bands) {
        images[id] = { w: b.width, h: b.height, rows: rows, bands: bands, next: 0, rgb565: rgb565 };
        b.close();
      });
    })
    .catch(function() { images[id] = null; });
  return 1;
});

// 0 on its way, 1 ready, -1 failed.
EM_JS(int, lb_image_state, (int id), {
  const b = Module.lbImages[id];
  return b === undefined ? 0 : b === null ? -1 : 1;
});

// Uploads the next band into the bound texture (made at the page's size with the first): 1 while
// bands are left, 0 once the page is all up, -1 when WebGL threw.
EM_JS(int, lb_image_upload, (int id), {
  const img = Module.lbImages[id];
  const gl = GLctx;
  try {
    const format = img.rgb565 ? gl.RGB : gl.RGBA;
    const type = img.rgb565 ? gl.UNSIGNED_SHORT_5_6_5 : gl.UNSIGNED_BYTE;
    if (img.next === 0) gl.texImage2D(gl.TEXTURE_2D, 0, format, img.w, img.h, 0, format, type, null);
    const band = img.bands[img.next];
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, img.next * img.rows, format, type, band);
    band.close();
    img.bands[img.next++] = null;
    // No getError here: it would wait for the GPU to finish everything sent so far.
    return img.next < img.bands.length ? 1 : 0;
  } catch (e) {
    return -1;
  }
});

EM_JS(void, lb_image_drop, (int id), {
  const img = Module.lbImages[id];
  delete Module.lbImages[id];
  if (img) for (const b of img.bands) if (b) b.close();
});
// clang-format on

namespace eng::BrowserImages {

namespace {

// What a frame sends of a page while something is on screen: a quarter of a big one.
constexpr int kBandBytes = 4 << 20;

struct Job {
  int id;
  std::weak_ptr<Texture> tex;
  std::string path;
  unsigned gl = 0;  // made with the first band
};

std::deque<Job> gJobs;
int gNext = 1;

// The texture of a page, with the texture's own filtering and wrapping, bound.
unsigned Make(const Texture& t) {
  unsigned id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  Texture::ApplySampling(t.Options());
  return id;
}

// Drops the front job, its bitmaps and its part-made texture.
void Drop() {
  Job& j = gJobs.front();
  lb_image_drop(j.id);
  if (j.gl) glDeleteTextures(1, &j.gl);
  gJobs.pop_front();
}

}  // namespace

bool Add(const std::weak_ptr<Texture>& tex, const std::string& path) {
  auto t = tex.lock();
  // Alpha-only textures are converted by the game; only whole colour pages come here.
  if (!t || t->Options().alphaOnly || t->Width() <= 0 || t->Height() <= 0) return false;
  auto bytes = Files::Read(path);
  if (!bytes || bytes->empty()) return false;
  int id = gNext++;
  int rows = std::max(1, kBandBytes / (t->Width() * 4));
  if (!lb_image_start(id, bytes->data(), int(bytes->size()), rows, t->Options().rgb565 ? 1 : 0)) return false;
  gJobs.push_back({id, tex, path});
  return true;
}

void Pump(bool oneAtATime, void (*fallback)(const std::weak_ptr<Texture>&, const std::string&)) {
  // In order: the screen's first pages first.
  while (!gJobs.empty()) {
    Job& j = gJobs.front();
    int state = lb_image_state(j.id);
    if (state == 0) return;
    auto t = j.tex.lock();
    if (!t || !t->IsPending()) {
      Drop();
      continue;
    }
    int left = -1;
    if (state > 0) {
      if (!j.gl)
        j.gl = Make(*t);
      else
        glBindTexture(GL_TEXTURE_2D, j.gl);
      left = lb_image_upload(j.id);
    }
    if (left < 0) {  // the browser could not decode it, or WebGL refused it: decoded here
      auto tex = j.tex;
      std::string path = j.path;
      Drop();
      fallback(tex, path);
      continue;
    }
    if (left == 0) {
      if (t->Options().mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
      unsigned gl = j.gl;
      j.gl = 0;
      Drop();
      t->FillGL(gl);
    }
    if (oneAtATime) return;
  }
}

int Pending() { return int(gJobs.size()); }

bool Waiting() { return !gJobs.empty() && lb_image_state(gJobs.front().id) == 0; }

}  // namespace eng::BrowserImages

#endif
