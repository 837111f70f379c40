#pragma once
// Texture: RGBA8 pixels with row 0 at the bottom (so pixel (x, y) counts from the lower left,
// as sprites and generated textures do). The GL texture is created lazily on first draw, so
// textures can be made and inspected without a GL context (headless tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct TextureOptions {
  bool linear = true;   // bilinear filtering, else nearest
  bool clamp = true;    // clamp to edge, else repeat
  bool mipmaps = false;
};

class Texture {
 public:
  // `rgba` holds width * height * 4 bytes, bottom row first.
  static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba,
                                         TextureOptions opt = {});
  // Loads a PNG or JPEG file (flipped so that row 0 is the bottom); null on failure.
  static std::shared_ptr<Texture> Load(const std::string& path, TextureOptions opt = {});
  ~Texture();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TextureOptions& Options() const { return opt_; }
  // CPU copy of the pixels (kept for hit tests and re-uploads after a context loss).
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Alpha of pixel (x, y), 0..255; 0 outside.
  uint8_t AlphaAt(int x, int y) const;
  // Replaces the pixels; uploaded again before the next draw.
  void SetPixels(std::vector<uint8_t> rgba);

  // The GL name, uploading first when needed. Only call with a current GL context.
  unsigned GLId();
  // Wraps a GL texture made elsewhere (render targets); not owned.
  static std::shared_ptr<Texture> WrapGL(unsigned id, int width, int height);
  // Forget GL names without deleting them (the context went away).
  static void ForgetAllGL();

 private:
  Texture() = default;
  int width_ = 0, height_ = 0;
  TextureOptions opt_;
  std::vector<uint8_t> pixels_;
  unsigned gl_ = 0;
  bool dirty_ = true;
  bool owned_ = true;
  uint64_t generation_ = 0;  // GL context generation the name belongs to
};

}  // namespace eng
