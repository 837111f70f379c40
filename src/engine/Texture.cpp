#include "engine/Texture.h"

#include <GLES2/gl2.h>
#include <stb_image.h>
#if defined(LUNCHBOX_SPNG)
#include <spng.h>
#endif
#if defined(LUNCHBOX_WEBP)
#include <webp/decode.h>
#endif

#include <algorithm>

#include "engine/Files.h"
#include "engine/Log.h"

namespace eng {

namespace {
// Bumped when the GL context is replaced, so stale names are recreated, never reused.
uint64_t gGeneration = 1;
TextureTotals gTotals;

size_t GpuBytes(int w, int h, const TextureOptions& opt) {
  return size_t(w) * size_t(h) * (opt.alphaOnly ? 1 : opt.rgb565 ? 2 : 4);
}

// RGBA8 rows to RGB 5:6:5, the top bits of each channel (the baker rounded them already).
std::vector<uint16_t> To565(const uint8_t* rgba, size_t pixels) {
  std::vector<uint16_t> out(pixels);
  for (size_t i = 0; i < pixels; i++, rgba += 4)
    out[i] = uint16_t((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | rgba[2] >> 3);
  return out;
}

}  // namespace

#if defined(LUNCHBOX_SPNG)
namespace {

std::string PngError(int err) {
  return std::string(spng_strerror(err)) + (err == SPNG_IO_EOF ? " (the file is cut short)" : "");
}

// A PNG decoded row by row straight into its place, bottom row first: the only large block
// is the result itself (stb holds the inflated file and a second copy of the image at once).
// Empty when spng cannot read it, with `why`.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& bytes, int& w, int& h, std::string& why) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  spng_ihdr ihdr{};
  size_t size = 0;
  int err = !ctx ? SPNG_EMEM : spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  if (!err) err = spng_get_ihdr(ctx.get(), &ihdr);
  if (!err && (ihdr.height == 0 || ihdr.width > size_t(INT32_MAX) / 4 || ihdr.height > size_t(INT32_MAX))) {
    why = "image size out of range";
    return {};
  }
  if (!err) err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (!err)
    err =
        spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
  if (err) {
    why = PngError(err);
    return {};
  }
  std::vector<uint8_t> px(size);
  size_t row = size / ihdr.height;
  for (spng_row_info info{}; !err && !spng_get_row_info(ctx.get(), &info);)
    err = spng_decode_row(ctx.get(), &px[size_t(ihdr.height - 1 - info.row_num) * row], row);
  // NOTE: every row can be there while the file still ends early (its end cut off); spng only
  // says so when it reads on past the image data.
  if (err == SPNG_EOI) err = spng_decode_chunks(ctx.get());
  if (err) {
    why = PngError(err);
    return {};
  }
  w = int(ihdr.width);
  h = int(ihdr.height);
  return px;
}

}  // namespace
#endif

namespace {

#if defined(LUNCHBOX_WEBP)
bool IsWebP(const std::vector<uint8_t>& b) {
  return b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") &&
         std::equal(b.begin() + 8, b.begin() + 12, "WEBP");
}

// Decoded straight into its place, bottom row first (a negative stride from the last row).
std::vector<uint8_t> DecodeWebP(const std::vector<uint8_t>& bytes, int& w, int& h, std::string& why) {
  if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h)) {
    why = "not a WebP that reads";
    return {};
  }
  const size_t row = size_t(w) * 4;
  std::vector<uint8_t> px(row * size_t(h));
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), px.data() + row * size_t(h - 1), px.size(),
                          -int(row))) {
    why = "a damaged WebP";
    return {};
  }
  return px;
}
#endif

// The pixels of a PNG, WebP or JPEG file, or empty with `why`.
std::vector<uint8_t> DecodeFile(const std::string& path, int& w, int& h, std::string& why) {
  auto bytes = Files::Read(path);
  if (!bytes) {
    why = Files::Exists(path) ? "cannot read the file" : "no such file";
    return {};
  }
  if (bytes->size() > size_t(INT32_MAX)) {
    why = "larger than 2 GB";
    return {};
  }
#if defined(LUNCHBOX_SPNG)
  // A PNG is spng's to judge: stb would take some damaged ones for pictures.
  static constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes->size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes->begin()))
    return DecodePng(*bytes, w, h, why);
#endif
#if defined(LUNCHBOX_WEBP)
  if (IsWebP(*bytes)) return DecodeWebP(*bytes, w, h, why);
#endif
  // Rows are turned bottom first here, not by stb's flip flag: that flag is stb's state for the
  // whole thread, and other readers of the same thread expect pictures top first.
  int n = 0;
  unsigned char* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &n, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    why = std::string("not an image that reads") + (reason ? std::string(" (") + reason + ")" : "");
    return {};
  }
  const size_t row = size_t(w) * 4;
  std::vector<uint8_t> px(row * size_t(h));
  for (int y = 0; y < h; y++) std::copy_n(data + row * size_t(h - 1 - y), row, px.data() + row * size_t(y));
  stbi_image_free(data);
  return px;
}

}  // namespace

std::vector<uint8_t> Texture::Decode(const std::string& path, int& w, int& h, std::string* why) {
  std::string reason;
  std::vector<uint8_t> px = DecodeFile(path, w, h, reason);
  if (px.empty() && why) *why = reason;
  return px;
}

Texture::Texture() { gTotals.count++; }

TextureTotals Texture::Totals() { return gTotals; }

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba,
                                         TextureOptions opt) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->opt_ = opt;
  // Short input is padded with transparent black and long input is cut, so later indexing by width
  // and height stays in range.
  rgba.resize(size_t(width) * height * 4);
  t->pixels_ = std::move(rgba);
  gTotals.cpuBytes += t->pixels_.size();
  return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, TextureOptions opt, std::string* why) {
  int w = 0, h = 0;
  std::vector<uint8_t> px = Decode(path, w, h, why);
  if (px.empty()) return nullptr;
  auto t = Create(w, h, std::move(px), opt);
  t->source_ = path;
  return t;
}

std::shared_ptr<Texture> Texture::Pending(const std::string& path, int width, int height,
                                          TextureOptions opt) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->opt_ = opt;
  t->source_ = path;
  t->pending_ = true;
  return t;
}

void Texture::Fill(std::vector<uint8_t> rgba) {
  // Late pixels are dropped if Reload has already decoded the file, and so are pixels of the wrong
  // size.
  if (!pending_ || rgba.size() != size_t(width_) * height_ * 4) return;
  pending_ = false;
  pixels_ = std::move(rgba);
  gTotals.cpuBytes += pixels_.size();
  dirty_ = true;
}

void Texture::FillGL(unsigned id) {
  if (!pending_ || gl_) {
    glDeleteTextures(1, &id);  // decoded here meanwhile: that copy goes up instead
    return;
  }
  pending_ = false;
  SetGL(id);
  generation_ = gGeneration;
  dirty_ = false;
}

bool Texture::Reload() const {
  if (!pixels_.empty() || source_.empty()) return !pixels_.empty();
  int w = 0, h = 0;
  std::vector<uint8_t> px = Decode(source_, w, h);
  // Pixel indexing and the GL storage rely on the stored size, so a file that now decodes to
  // another size is rejected.
  if (w != width_ || h != height_) return false;
  pixels_ = std::move(px);
  pending_ = false;
  gTotals.cpuBytes += pixels_.size();
  return true;
}

// The totals change only when a name appears or goes away. Deleting the GL texture itself is left
// to the caller.
void Texture::SetGL(unsigned id) {
  if (gl_ && !id) {
    gTotals.uploaded--;
    gTotals.gpuBytes -= GpuBytes(width_, height_, opt_);
  } else if (!gl_ && id) {
    gTotals.uploaded++;
    gTotals.gpuBytes += GpuBytes(width_, height_, opt_);
  }
  gl_ = id;
}

std::shared_ptr<Texture> Texture::WrapGL(unsigned id, int width, int height) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->width_ = width;
  t->height_ = height;
  t->gl_ = id;  // not counted: render targets account for themselves
  t->dirty_ = false;
  t->owned_ = false;
  t->generation_ = gGeneration;
  return t;
}

Texture::~Texture() {
  gTotals.count--;
  gTotals.cpuBytes -= pixels_.size();
  if (!owned_) return;
  // A stale name must not be deleted: the new context may have given the same number to another
  // texture.
  if (gl_ && generation_ == gGeneration) glDeleteTextures(1, &gl_);
  SetGL(0);
}

uint8_t Texture::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !Reload()) return 0;
  return pixels_[(size_t(y) * width_ + x) * 4 + 3];
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  rgba.resize(size_t(width_) * height_ * 4);
  gTotals.cpuBytes -= pixels_.size();
  pixels_ = std::move(rgba);
  gTotals.cpuBytes += pixels_.size();
  source_.clear();  // the file no longer holds these pixels
  dirty_ = true;
  partRows_ = 0;  // an upload under way starts again with these
}

void Texture::Allocate(const void* rgba) {
  if (!gl_) {
    unsigned id = 0;
    glGenTextures(1, &id);
    SetGL(id);
    generation_ = gGeneration;
  }
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (opt_.alphaOnly) {
    std::vector<uint8_t> alpha(size_t(width_) * height_);
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = pixels_[i * 4 + 3];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width_, height_, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  } else if (opt_.rgb565) {
    std::vector<uint16_t> px =
        rgba ? To565(static_cast<const uint8_t*>(rgba), size_t(width_) * height_) : std::vector<uint16_t>();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width_, height_, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 rgba ? px.data() : nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  ApplySampling(opt_);
}

void Texture::ApplySampling(const TextureOptions& opt) {
  GLint mag = opt.linear ? GL_LINEAR : GL_NEAREST;
  GLint min = opt.mipmaps ? (opt.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = opt.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::Uploaded() {
  // Works on the bound texture, so it must run before anything else is bound.
  if (opt_.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  dirty_ = false;
  partRows_ = 0;
  // Pixels without a source file are kept whatever the option says, as nothing could restore them.
  if (!opt_.keepPixels && !source_.empty()) {
    gTotals.cpuBytes -= pixels_.size();
    // Swapping with an empty vector releases the memory, which clear() would not.
    std::vector<uint8_t>().swap(pixels_);
  }
}

void Texture::ForgetStaleGL() {
  // A name from a context since replaced means nothing now: upload afresh.
  if (generation_ == gGeneration) return;
  SetGL(0);
  dirty_ = true;
  partRows_ = 0;
}

void Texture::AddCopy(int id, Rect rect) {
  if (id < 0 || id >= MaxCopies) return;
  copies_ |= 1u << id;
  copyRects_[id] = rect;
}

unsigned Texture::GLId() {
  if (!owned_) return gl_;
  ForgetStaleGL();
  if (!dirty_ || pending_) return gl_;
  if (partRows_ > 0) {
    // The whole image as the budget covers every remaining row, so this one call finishes the
    // upload.
    UploadPart(pixels_.size());
    return gl_;
  }
  if (!Reload()) return gl_;
  Allocate(pixels_.data());
  Uploaded();
  return gl_;
}

bool Texture::UploadPart(size_t maxBytes) {
  if (!owned_ || pending_) return true;
  ForgetStaleGL();
  if (!dirty_) return true;
  size_t row = size_t(width_) * 4;
  // Small textures and alpha-only ones (converted whole) go at once.
  if (partRows_ == 0 && (opt_.alphaOnly || row * height_ <= maxBytes)) {
    GLId();
    return true;
  }
  if (!Reload()) return true;
  if (partRows_ == 0) {
    Allocate(nullptr);
  } else {
    glBindTexture(GL_TEXTURE_2D, gl_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  int rows = int(std::clamp<size_t>(maxBytes / std::max<size_t>(row, 1), 1, size_t(height_ - partRows_)));
  const uint8_t* from = &pixels_[size_t(partRows_) * row];
  if (opt_.rgb565) {
    std::vector<uint16_t> px = To565(from, size_t(width_) * rows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, partRows_, width_, rows, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, partRows_, width_, rows, GL_RGBA, GL_UNSIGNED_BYTE, from);
  }
  partRows_ += rows;
  if (partRows_ < height_) return false;
  Uploaded();
  return true;
}

// Touches no texture directly; each owned one notices the new generation at its next GLId or
// UploadPart.
void Texture::ForgetAllGL() { gGeneration++; }

}  // namespace eng
