#pragma once
// The drawing kit every generator uses: colours of the game's palette, an SVG text builder with
// the house style (thick soft ink outlines, bright fills with a light top and a gentle shade
// below, a glossy highlight) and path makers for the shapes the art is built from.
//
// All coordinates are pixels of the sprite being drawn, y down, as in SVG.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bake::art {

// A well-scattered pseudo-random number in [0, 1) for index `i` and stream `salt`: the same
// numbers every bake, without the lines a golden-ratio sequence draws across a picture.
inline double Hash(int i, int salt = 0) {
  uint32_t h = uint32_t(i) * 0x9E3779B1u ^ (uint32_t(salt) + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return (h & 0xFFFFFF) / double(0x1000000);
}

// "%g"-style formatting into a std::string.
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct Col {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1

  static Col Hex(const char* hex);  // "#rrggbb"
  std::string Css() const;          // "#rrggbb"
  Col Mix(Col o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  Col Light(double t) const { return Mix({1, 1, 1, a}, t); }
  Col Dark(double t) const { return Mix({0.2, 0.08, 0.3, a}, t); }  // towards a deep ink, not grey
  Col Alpha(double v) const { return {r, g, b, v}; }
};

// The palette (the game's five named colours first) and the other colours the art shares.
namespace pal {
inline const Col Purple{0.55, 0.27, 0.85}, Lime{0.5, 0.85, 0.15}, Cream{1, 0.97, 0.9}, Ink{0.33, 0.16, 0.48},
    Gold{1, 0.82, 0.2};
inline const Col White{1, 1, 1}, Pink{1, 0.56, 0.78}, Rose{1, 0.42, 0.6}, Red{0.97, 0.33, 0.36},
    Orange{1, 0.6, 0.22}, Yellow{1, 0.88, 0.35}, Mint{0.45, 0.88, 0.72}, Sky{0.52, 0.8, 1},
    Blue{0.3, 0.6, 0.98}, Navy{0.28, 0.32, 0.7}, Teal{0.2, 0.72, 0.74}, Green{0.42, 0.78, 0.3},
    Leaf{0.3, 0.66, 0.25}, Brown{0.7, 0.45, 0.28}, Wood{0.86, 0.62, 0.38}, Tan{0.96, 0.8, 0.56},
    Lilac{0.8, 0.7, 1}, Lavender{0.9, 0.86, 0.98}, Grey{0.72, 0.7, 0.78}, Skin{1, 0.84, 0.7};
// The faint see-through body of glass parts, its alpha above the sprite masks' cutoff.
inline const Col Glass{0.88, 0.95, 1, 0.32};
}  // namespace pal

// Path makers (SVG path data).
namespace shape {
std::string RoundRect(double x, double y, double w, double h, double r);
std::string Ellipse(double cx, double cy, double rx, double ry);
std::string Circle(double cx, double cy, double r);
// A star of `points` points, outer radius `r`, inner `ri`, first point straight up, with
// rounded tips when `round` > 0 (pixels).
std::string Star(double cx, double cy, double r, double ri, int points = 5, double round = 0,
                 double rotDeg = 0);
// A heart whose bounding box is about w x w, centred on (cx, cy).
std::string Heart(double cx, double cy, double w);
// A closed smooth curve through the points (Catmull-Rom turned into cubic Béziers).
std::string Smooth(const std::vector<double>& xy);
// A wobbly blob: a circle of radius r whose radius varies by `amp` over `lobes` bumps.
std::string Blob(double cx, double cy, double r, double amp, int lobes, double phase = 0);
// A pill (stadium) shape.
inline std::string Pill(double x, double y, double w, double h) {
  return RoundRect(x, y, w, h, std::min(w, h) / 2);
}
}  // namespace shape

// Builds one SVG document of w x h pixels.
class Svg {
 public:
  Svg(int w, int h);

  int W() const { return w_; }
  int H() const { return h_; }
  // Thick soft outline width for a drawing whose main size is `size` pixels.
  static double Ow(double size) { return std::clamp(size * 0.045, 2.5, 12.0); }

  // A fresh id for a definition ("g12").
  std::string Id();
  // Definitions: gradients (stops as offset/colour pairs), clip paths.
  std::string LinearV(const std::vector<std::pair<double, Col>>& stops, double y0 = 0, double y1 = 1);
  std::string LinearH(const std::vector<std::pair<double, Col>>& stops);
  std::string Radial(const std::vector<std::pair<double, Col>>& stops, double cx = 0.5, double cy = 0.5,
                     double r = 0.5);
  std::string Clip(const std::string& d);

  // Drawing.
  void Raw(const std::string& s) { body_ += s; }
  void Path(const std::string& d, const std::string& fill, const std::string& stroke = "none", double sw = 0,
            double opacity = 1);
  void Path(const std::string& d, Col fill) { Path(d, Css(fill), "none", 0, fill.a); }
  void Path(const std::string& d, Col fill, const std::string& stroke, double sw) {
    Path(d, Css(fill), stroke, sw, fill.a);
  }
  // The house style: `d` filled with `base` (light top, gentle shade at the bottom), an ink
  // outline of width `ow`, and a glossy highlight in its upper part when `gloss`.
  void Soft(const std::string& d, Col base, double ow, bool gloss = true);
  // Outline only (ink), e.g. to close a group of flat shapes.
  void Stroke(const std::string& d, double ow, Col c = pal::Ink);
  // A stroked open line with round caps.
  void Line(const std::string& d, Col c, double sw);
  void Begin(const std::string& attrs);  // <g attrs>
  void End();
  void BeginClip(const std::string& d);  // a group clipped to `d` (patterns on a shape); End() closes it

  std::string Done() const;
  static std::string Css(Col c);

 private:
  int w_, h_;
  int next_ = 0;
  std::string defs_, body_;
};

}  // namespace bake::art
