// The shared shapes the game can generate at run time, drawn here with the same formulas so
// they land on atlas pages: the rounded tile, the soft dot and the white square. The atlas
// puts a copy of each on every page, so they draw with whatever page is at hand (the rounded
// tile and the white square sit on the HUD's page, the dot on the foods'). The fader keeps a
// generated white: it draws from the first frame, before any page is in.

#include <algorithm>
#include <cmath>

#include "Art.h"

namespace bake::art {

namespace {

// A white sprite of `size` pixels whose alpha is alpha(x, y) for pixel (x, y) counted from the
// lower left (the image itself is stored top row first).
template <class F>
Drawn Shape(const char* key, int size, int ppu, std::array<int, 4> border, F alpha) {
  Drawn d;
  d.key = key;
  d.img = Image(size, size);
  d.ppu = ppu;
  std::copy(border.begin(), border.end(), d.border);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      uint8_t* p = d.img.At(x, size - 1 - y);
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(std::lround(std::clamp(alpha(x, y), 0.0f, 1.0f) * 255));
    }
  return d;
}

}  // namespace

std::vector<Drawn> ProceduralSprites() {
  std::vector<Drawn> out;
  out.push_back(Shape("gen_round", 64, 100, {22, 22, 22, 22}, [](int x, int y) {
    float dx = std::max({22 - (x + 0.5f), (x + 0.5f) - 42, 0.0f});
    float dy = std::max({22 - (y + 0.5f), (y + 0.5f) - 42, 0.0f});
    return 22.5f - std::sqrt(dx * dx + dy * dy);
  }));
  auto dot = [](int x, int y) {
    float r = std::hypot(x - 31.5f, y - 31.5f);
    float s = std::clamp(1 - r / 32, 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
  };
  out.push_back(Shape("gen_dot", 64, 64, {}, dot));
  // Edge pixels are repeated into the padding, so the square reads white up to its border.
  out.push_back(Shape("gen_white", 4, 4, {}, [](int, int) { return 1.0f; }));
  return out;
}

std::vector<Drawn> Silhouettes(const std::vector<Drawn>& drawn) {
  std::vector<Drawn> out;
  for (const Drawn& d : drawn) {
    if (d.key != "p_bottle") continue;
    // The juice poured into the bottle fills where the glass is more than faintly drawn.
    Drawn fill = d;
    fill.key = d.key + "_fill";
    for (size_t i = 0; i < fill.img.px.size(); i += 4) {
      uint8_t* p = &fill.img.px[i];
      p[3] = p[3] >= 51 ? 255 : 0;
      p[0] = p[1] = p[2] = 255;
    }
    out.push_back(std::move(fill));
  }
  return out;
}

}  // namespace bake::art
