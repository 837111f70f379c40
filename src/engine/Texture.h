#pragma once
// Texture: RGBA8 pixels with row 0 at the bottom (so pixel (x, y) counts from the lower left,
// as sprites and generated textures do). The GL texture is created lazily on first draw, so
// textures can be made and inspected without a GL context (headless tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

struct TextureOptions {
  bool linear = true;  // bilinear filtering, else nearest
  bool clamp = true;   // clamp to edge, else repeat
  bool mipmaps = false;
  // Keep the CPU copy after upload. Without it, a texture loaded from a file frees its pixels
  // once they are on the GPU and decodes the file again if they are ever needed.
  bool keepPixels = true;
  // Upload the alpha channel alone (one byte a pixel, read back as black with that alpha):
  // for textures whose colour nobody samples, such as distance-field fonts.
  bool alphaOnly = false;
  // Upload as 16-bit RGB 5:6:5 (two bytes a pixel), alpha dropped: for opaque pictures whose
  // pixels were already quantised to that depth (dithered by the baker), so nothing changes.
  bool rgb565 = false;
};

// What textures hold right now, over all of them.
struct TextureTotals {
  int count = 0;        // live textures
  size_t cpuBytes = 0;  // pixels held in memory
  int uploaded = 0;     // textures with a GL name
  size_t gpuBytes = 0;  // pixels uploaded (width x height x 4 each, x 2 at 5:6:5, x 1 alpha only)
};

class Texture {
 public:
  // `rgba` holds width * height * 4 bytes, bottom row first.
  static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba,
                                         TextureOptions opt = {});
  // Loads a PNG, WebP or JPEG file (flipped so that row 0 is the bottom); null on failure, with
  // `why` when given.
  static std::shared_ptr<Texture> Load(const std::string& path, TextureOptions opt = {},
                                       std::string* why = nullptr);
  // A texture of `path` whose pixels are being decoded elsewhere: it draws nothing until Fill
  // gives it them (or a pixel is asked for, which decodes the file at once).
  static std::shared_ptr<Texture> Pending(const std::string& path, int width, int height,
                                          TextureOptions opt = {});
  // Decodes a PNG, WebP or JPEG file with row 0 at the bottom; empty on failure, with `why` when
  // given. A PNG cut short anywhere, its end included, is a failure. Any thread.
  static std::vector<uint8_t> Decode(const std::string& path, int& width, int& height,
                                     std::string* why = nullptr);
  // Sets the bound GL texture's filtering and wrapping as `opt` asks.
  static void ApplySampling(const TextureOptions& opt);
  ~Texture();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TextureOptions& Options() const { return opt_; }
  // CPU copy of the pixels; empty once uploaded without keepPixels.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Alpha of pixel (x, y), 0..255; 0 outside. Decodes the file again if the copy was freed.
  uint8_t AlphaAt(int x, int y) const;
  // Replaces the pixels; uploaded again before the next draw.
  void SetPixels(std::vector<uint8_t> rgba);
  // The decoded pixels of a pending texture (ignored when it is no longer pending).
  void Fill(std::vector<uint8_t> rgba);
  // A pending texture takes a GL name whose pixels were uploaded elsewhere (the browser's own
  // decoder, bound with this texture's filtering); the texture owns it from then on.
  void FillGL(unsigned id);
  // Not drawable yet: its pixels are on their way, or only part of them are on the GPU.
  bool IsPending() const { return pending_ || partRows_ > 0; }

  // The GL name, uploading first when needed (the rest of a part upload too). Only call with a
  // current GL context.
  unsigned GLId();
  // Uploads the next rows, about `maxBytes` of them, so a big texture reaches the GPU over a
  // few frames instead of stalling one; true once it is all there (or nothing was due).
  bool UploadPart(size_t maxBytes);
  // Wraps a GL texture made elsewhere (render targets); not owned.
  static std::shared_ptr<Texture> WrapGL(unsigned id, int width, int height);
  // Forget GL names without deleting them (the context went away).
  static void ForgetAllGL();

  static TextureTotals Totals();

  // Shared shapes (the white square, the soft dot...) this texture holds a copy of, so that a
  // sprite of one (Sprite::copy) can draw from it with whatever else draws from here. `rect`
  // in texture pixels, origin at the lower left. Ids are small, below MaxCopies.
  static constexpr int MaxCopies = 8;
  void AddCopy(int id, Rect rect);
  const Rect* CopyOf(int id) const {
    return id >= 0 && id < MaxCopies && (copies_ >> id & 1u) ? &copyRects_[id] : nullptr;
  }

 private:
  Texture();
  // Pixels from `source_` again, when the copy was freed.
  bool Reload() const;
  void SetGL(unsigned id);
  void ForgetStaleGL();
  // Creates the GL texture at its size, bound, with its filtering and wrapping.
  void Allocate(const void* rgba);
  // After the last row is up: mipmaps, and the CPU copy dropped where it is not kept.
  void Uploaded();

  int width_ = 0, height_ = 0;
  TextureOptions opt_;
  std::string source_;  // the file it was loaded from, if any
  mutable std::vector<uint8_t> pixels_;
  unsigned gl_ = 0;
  bool dirty_ = true;
  bool owned_ = true;
  uint64_t generation_ = 0;  // GL context generation the name belongs to
  mutable bool pending_ = false;
  int partRows_ = 0;     // rows uploaded so far of an upload in parts; 0 when none is under way
  unsigned copies_ = 0;  // bit per copy id held
  Rect copyRects_[MaxCopies];
};

}  // namespace eng
