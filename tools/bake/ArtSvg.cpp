/*
 * Builds SVG drawings as plain text. The shape functions turn pixel coordinates into path data
 * strings, and the Svg methods wrap those strings in elements. Gradients and clip paths collect in
 * defs_ and come back as a "url(#id)" reference to pass on as a fill or clip, while drawn elements
 * collect in body_. Body order is paint order, so later calls cover earlier ones. Done joins both
 * buffers but closes no groups, so each Begin or BeginClip needs its End first.
 */
#include "ArtSvg.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace bake::art {

// Formats into a stack buffer first. vsnprintf returns the full length without the terminator, so
// a longer result is measured by the first pass and written by a second.
std::string Fmt(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // A length of exactly 1024 takes the slow path, as the terminator would not fit. A formatting
  // error (negative n) gives an empty string.
  if (n < int(sizeof buf)) return std::string(buf, n < 0 ? 0 : n);
  std::string big(size_t(n) + 1, '\0');
  // The first pass used up the argument list, so it must be started again.
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(n);
  return big;
}

Col Col::Hex(const char* hex) {
  // The comparison adds 1 to skip a leading '#', which is therefore optional. "#ff8000" gives r =
  // 1, g = 128/255, b = 0.
  unsigned v = unsigned(std::strtoul(hex + (hex[0] == '#'), nullptr, 16));
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1};
}

std::string Col::Css() const {
  // Clamping keeps each channel to two hex digits: 0.5 becomes 128, written 80, and 1.2 becomes
  // ff. Alpha is not part of the result, so callers write opacity separately.
  auto c = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return Fmt("#%02x%02x%02x", c(r), c(g), c(b));
}

namespace shape {

std::string RoundRect(double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, so the straight edges never run backwards: 40 x 20
  // with r = 15 uses 10, leaving vertical edges of length zero.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  if (r <= 0) return Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", x, y, w, h, -w);
  return Fmt(
      "M%.2f %.2fH%.2fA%.2f %.2f 0 0 1 %.2f %.2fV%.2fA%.2f %.2f 0 0 1 %.2f %.2fH%.2fA%.2f %.2f 0 0 1 %.2f "
      "%.2fV%.2fA%.2f "
      "%.2f 0 0 1 %.2f %.2fz",
      x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h, x + r, r, r, x, y + h - r,
      y + r, r, r, x + r, y);
}

std::string Ellipse(double cx, double cy, double rx, double ry) {
  // Two half arcs, left to right and back, because SVG drops an arc whose start and end coincide.
  return Fmt("M%.2f %.2fA%.2f %.2f 0 1 0 %.2f %.2fA%.2f %.2f 0 1 0 %.2f %.2fz", cx - rx, cy, rx, ry, cx + rx,
             cy, rx, ry, cx - rx, cy);
}

std::string Circle(double cx, double cy, double r) { return Ellipse(cx, cy, r, r); }

std::string Star(double cx, double cy, double r, double ri, int points, double round, double rotDeg) {
  std::vector<double> xy;
  const double rot = rotDeg * M_PI / 180;
  for (int i = 0; i < points * 2; i++) {
    // Vertices alternate outer (even) and inner (odd), pi / points apart: 36 degrees for five
    // points. With y down, -pi/2 is straight up.
    double a = -M_PI / 2 + rot + i * M_PI / points;
    double rr = i % 2 ? ri : r;
    xy.push_back(cx + rr * std::cos(a));
    xy.push_back(cy + rr * std::sin(a));
  }
  if (round <= 0) {
    std::string d = Fmt("M%.2f %.2f", xy[0], xy[1]);
    for (size_t i = 2; i < xy.size(); i += 2) d += Fmt("L%.2f %.2f", xy[i], xy[i + 1]);
    return d + "z";
  }
  // Rounded tips: cut each outer corner and bridge it with a quadratic curve.
  std::string d;
  size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; i++) {
    double px = xy[2 * ((i + n - 1) % n)], py = xy[2 * ((i + n - 1) % n) + 1];
    double x = xy[2 * i], y = xy[2 * i + 1];
    double nx = xy[2 * ((i + 1) % n)], ny = xy[2 * ((i + 1) % n) + 1];
    // Inner corners are cut half as far as the tips, so an edge gives up 1.5 * round in total and
    // must be longer than that for its cuts not to cross.
    double k = i % 2 ? round * 0.5 : round;
    double l1 = std::hypot(x - px, y - py), l2 = std::hypot(nx - x, ny - y);
    double ax = x + (px - x) * k / l1, ay = y + (py - y) * k / l1;
    double bx = x + (nx - x) * k / l2, by = y + (ny - y) * k / l2;
    d += Fmt("%s%.2f %.2fQ%.2f %.2f %.2f %.2f", i == 0 ? "M" : "L", ax, ay, x, y, bx, by);
  }
  return d + "z";
}

std::string Heart(double cx, double cy, double w) {
  double s = w / 2;
  double top = cy - s * 0.55, bottom = cy + s * 0.95;
  // Four cubics from the bottom tip: up the left side, over the left lobe to the notch, then the
  // mirror image back. For w = 100 and cy = 0 the tip is at y = 47.5 and the notch at -25.
  return Fmt(
      "M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f "
      "%.2fC%.2f %.2f "
      "%.2f %.2f %.2f %.2fz",
      cx, bottom,                                                                      //
      cx - s * 0.35, bottom - s * 0.35, cx - s, cy + s * 0.15, cx - s, top + s * 0.3,  //
      cx - s, top - s * 0.45, cx - s * 0.1, top - s * 0.55, cx, top + s * 0.05,        //
      cx + s * 0.1, top - s * 0.55, cx + s, top - s * 0.45, cx + s, top + s * 0.3,     //
      cx + s, cy + s * 0.15, cx + s * 0.35, bottom - s * 0.35, cx, bottom);
}

std::string Smooth(const std::vector<double>& xy) {
  size_t n = xy.size() / 2;
  if (n < 3) return "";
  // Indices wrap round, which closes the curve. Callers add n - 1 rather than subtract 1, as
  // size_t would underflow at 0.
  auto P = [&](size_t i, int c) { return xy[2 * (i % n) + c]; };
  std::string d = Fmt("M%.2f %.2f", P(0, 0), P(0, 1));
  for (size_t i = 0; i < n; i++) {
    double x0 = P(i + n - 1, 0), y0 = P(i + n - 1, 1), x1 = P(i, 0), y1 = P(i, 1);
    double x2 = P(i + 1, 0), y2 = P(i + 1, 1), x3 = P(i + 2, 0), y3 = P(i + 2, 1);
    // Each control point lies a sixth of the way along the vector between its point's two
    // neighbours, so both segments meeting there share a tangent. Neighbours (0, 0) and (60, 30)
    // give an offset of (10, 5).
    d += Fmt("C%.2f %.2f %.2f %.2f %.2f %.2f", x1 + (x2 - x0) / 6, y1 + (y2 - y0) / 6, x2 - (x3 - x1) / 6,
             y2 - (y3 - y1) / 6, x2, y2);
  }
  return d + "z";
}

std::string Blob(double cx, double cy, double r, double amp, int lobes, double phase) {
  std::vector<double> xy;
  // At least six samples per lobe, and never fewer than 24: 3 lobes use 24, 5 use 30.
  int n = std::max(lobes * 6, 24);
  for (int i = 0; i < n; i++) {
    double a = i * 2 * M_PI / n;
    double rr = r + amp * std::cos(lobes * a + phase);
    xy.push_back(cx + rr * std::cos(a));
    xy.push_back(cy + rr * std::sin(a));
  }
  return Smooth(xy);
}

}  // namespace shape

Svg::Svg(int w, int h) : w_(w), h_(h) {}

// Gradients and clips share one counter, so ids are unique within a document but repeat between
// Svg objects.
std::string Svg::Id() { return Fmt("g%d", next_++); }

std::string Svg::Css(Col c) { return c.Css(); }

namespace {
std::string Stops(const std::vector<std::pair<double, Col>>& stops) {
  std::string s;
  for (auto& [o, c] : stops)
    s += Fmt("<stop offset=\"%.3f\" stop-color=\"%s\" stop-opacity=\"%.3f\"/>", o, c.Css().c_str(), c.a);
  return s;
}
}  // namespace

// y0 and y1 are fractions of the filled shape's bounding box, SVG's default gradient units, not
// pixels.
std::string Svg::LinearV(const std::vector<std::pair<double, Col>>& stops, double y0, double y1) {
  std::string id = Id();
  defs_ += Fmt("<linearGradient id=\"%s\" x1=\"0\" y1=\"%.3f\" x2=\"0\" y2=\"%.3f\">", id.c_str(), y0, y1) +
           Stops(stops) + "</linearGradient>";
  return "url(#" + id + ")";
}

std::string Svg::LinearH(const std::vector<std::pair<double, Col>>& stops) {
  std::string id = Id();
  defs_ += Fmt("<linearGradient id=\"%s\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">", id.c_str()) + Stops(stops) +
           "</linearGradient>";
  return "url(#" + id + ")";
}

std::string Svg::Radial(const std::vector<std::pair<double, Col>>& stops, double cx, double cy, double r) {
  std::string id = Id();
  defs_ += Fmt("<radialGradient id=\"%s\" cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\">", id.c_str(), cx, cy, r) +
           Stops(stops) + "</radialGradient>";
  return "url(#" + id + ")";
}

// Unlike gradients, `d` is in drawing coordinates, the default units of a clipPath.
std::string Svg::Clip(const std::string& d) {
  std::string id = Id();
  defs_ += "<clipPath id=\"" + id + "\"><path d=\"" + d + "\"/></clipPath>";
  return "url(#" + id + ")";
}

void Svg::Path(const std::string& d, const std::string& fill, const std::string& stroke, double sw,
               double opacity) {
  body_ += "<path d=\"" + d + "\" fill=\"" + fill + "\"";
  if (opacity < 1) body_ += Fmt(" opacity=\"%.3f\"", opacity);
  if (stroke != "none" && sw > 0)
    body_ += Fmt(" stroke=\"%s\" stroke-width=\"%.2f\" stroke-linejoin=\"round\" stroke-linecap=\"round\"",
                 stroke.c_str(), sw);
  body_ += "/>";
}

void Svg::Soft(const std::string& d, Col base, double ow, bool gloss) {
  std::string fill = LinearV({{0, base.Light(0.28)}, {0.55, base}, {1, base.Dark(0.16)}});
  Path(d, fill, "none", 0, base.a);
  // A soft white sheen over the upper part of the shape (the gradient spans the shape's box).
  if (gloss) Path(d, LinearV({{0, Col{1, 1, 1, 0.42}}, {0.5, Col{1, 1, 1, 0}}}));
  // The outline comes last, over fill and sheen. It is centred on the path, so half of `ow` lies
  // outside the shape.
  if (ow > 0) Stroke(d, ow);
}

void Svg::Stroke(const std::string& d, double ow, Col c) { Path(d, "none", Css(c), ow); }

void Svg::Line(const std::string& d, Col c, double sw) {
  body_ +=
      Fmt("<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.2f\" stroke-linecap=\"round\" "
          "stroke-linejoin=\"round\"",
          d.c_str(), Css(c).c_str(), sw);
  if (c.a < 1) body_ += Fmt(" stroke-opacity=\"%.3f\"", c.a);
  body_ += "/>";
}

void Svg::Begin(const std::string& attrs) { body_ += "<g " + attrs + ">"; }

void Svg::End() { body_ += "</g>"; }

// Clip writes to defs_ and Begin to body_, so the definition never lands inside the open group.
void Svg::BeginClip(const std::string& d) { Begin("clip-path=\"" + Clip(d) + "\""); }

std::string Svg::Done() const {
  return Fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">",
             w_, h_, w_, h_) +
         "<defs>" + defs_ + "</defs>" + body_ + "</svg>";
}

}  // namespace bake::art
