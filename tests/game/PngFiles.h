#pragma once
// Stand-in pictures written on the fly for tests: plain white, so a sprite's size in world
// units is its size in pixels over 100.

#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace png {

// A white picture of w x h pixels at `file`, in place of any file or link there (a link to a
// shared picture stays untouched).
inline void WriteWhite(const std::filesystem::path& file, int w, int h) {
  std::filesystem::remove(file);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
  stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4);
}

// The same as "<folder>/<key>.png".
inline void WriteWhite(const std::filesystem::path& folder, const std::string& key, int w, int h) {
  WriteWhite(folder / (key + ".png"), w, h);
}

}  // namespace png
