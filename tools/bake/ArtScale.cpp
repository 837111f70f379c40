// Smaller copies of drawn sprites for narrow screens, and opaque pictures rounded to 16 bits a
// pixel. A scaled sprite keeps its size in world units: its pixels per unit and its nine-slice
// border shrink with it, and its rect may end part way into its last pixel.

#include <algorithm>
#include <cmath>

#include "Art.h"

namespace bake::art {

namespace {

// Weights of the source pixels under each destination pixel along one axis: destination pixel
// i covers source [i / s, (i + 1) / s), each source pixel weighted by its overlap. Beyond the
// source the edge pixel stands in (the part of the last pixel past the rect).
struct Tap {
  int from = 0;
  std::vector<double> w;
};

std::vector<Tap> Taps(int dstN, double s) {
  std::vector<Tap> taps(static_cast<size_t>(dstN));
  for (int i = 0; i < dstN; i++) {
    double a = i / s, b = (i + 1) / s;
    Tap& t = taps[size_t(i)];
    t.from = int(std::floor(a));
    for (int k = t.from; k < b; k++) t.w.push_back(std::min<double>(b, k + 1) - std::max<double>(a, k));
  }
  return taps;
}

}  // namespace

Drawn Scaled(const Drawn& d, double s, double listPpu) {
  Drawn out = d;
  const Image& src = d.img;
  double ppu = d.ppu > 0 ? d.ppu : listPpu;
  out.ppu = ppu * s;
  out.rw = (d.rw > 0 ? d.rw : src.w) * s;
  out.rh = (d.rh > 0 ? d.rh : src.h) * s;
  for (double& b : out.border) b *= s;
  const int w = std::max(1, int(std::ceil(out.rw - 1e-6))), h = std::max(1, int(std::ceil(out.rh - 1e-6)));
  std::vector<Tap> tx = Taps(w, s), ty = Taps(h, s);
  out.img = Image(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Colour weighted by alpha, so clear pixels lend no colour to their neighbours; where
      // everything is clear, the plain average keeps the colour bled into the margins.
      double acc[4] = {0, 0, 0, 0}, plain[3] = {0, 0, 0}, total = 0;
      const Tap &a = tx[size_t(x)], &b = ty[size_t(y)];
      for (size_t j = 0; j < b.w.size(); j++)
        for (size_t i = 0; i < a.w.size(); i++) {
          const uint8_t* p =
              src.At(std::min(a.from + int(i), src.w - 1), std::min(b.from + int(j), src.h - 1));
          double wt = a.w[i] * b.w[j], al = p[3] / 255.0;
          for (int c = 0; c < 3; c++) acc[c] += wt * al * p[c], plain[c] += wt * p[c];
          acc[3] += wt * al;
          total += wt;
        }
      uint8_t* q = out.img.At(x, y);
      for (int c = 0; c < 3; c++)
        q[c] =
            uint8_t(std::lround(std::clamp(acc[3] > 1e-9 ? acc[c] / acc[3] : plain[c] / total, 0.0, 255.0)));
      q[3] = uint8_t(std::lround(std::clamp(acc[3] / total * 255, 0.0, 255.0)));
    }
  return out;
}

void RoundTo565(Image& img) {
  // A 4 x 4 ordered dither: a gradient turns into a fine mix of neighbouring levels instead
  // of bands. Levels are those a 5:6:5 texture expands back to, so upload changes nothing.
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      uint8_t* p = img.At(x, y);
      double d = (Bayer[y & 3][x & 3] + 0.5) / 16 - 0.5;
      for (int c = 0; c < 3; c++) {
        int bits = c == 1 ? 6 : 5, top = (1 << bits) - 1;
        int k = std::clamp(int(std::lround(p[c] * top / 255.0 + d)), 0, top);
        p[c] = uint8_t(k << (8 - bits) | k >> (2 * bits - 8));
      }
    }
}

}  // namespace bake::art
