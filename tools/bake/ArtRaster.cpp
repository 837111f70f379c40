// Drawing one key of the list: its SVG layers rendered by librsvg into a cairo image, the
// outline rings grown around the drawing, then converted from cairo's premultiplied BGRA to
// straight RGBA, trimmed and with the colour of the edge pixels spread into the transparent
// ones (so bilinear filtering at a sprite's edge does not darken it).

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

// Looks at the alpha byte of each RGBA pixel and stops at the first one below 255. An image
// without pixels counts as opaque.
bool Image::Opaque() const {
  for (size_t i = 3; i < px.size(); i += 4)
    if (px[i] != 255) return false;
  return true;
}

// The table is built once, on the first call, and shared from then on. The registration calls are
// explicit, so a new group of generators has to be added to this list to be found.
const std::map<std::string, Generator>& Generators() {
  static const std::map<std::string, Generator> all = [] {
    std::map<std::string, Generator> g;
    AddUiGenerators(g);
    AddFoodGenerators(g);
    AddPropGenerators(g);
    AddMiniGameGenerators(g);
    AddBoxGenerators(g);
    AddCharacterGenerators(g);
    AddSceneGenerators(g);
    return g;
  }();
  return all;
}

Col ColArg(const GenCtx& c, const char* name, Col fallback) {
  std::string s = c.Str(name, "");
  return s.empty() ? fallback : Col::Hex(s.c_str());
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// RGB to HSL and back, all 0..1.
void ToHsl(double r, double g, double b, double& h, double& s, double& l) {
  // Hue comes from the largest channel, as an offset within its sixth of the colour circle.
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  // Greys have no hue, and d would be 0 in the divisions below.
  if (mx == mn) {
    h = s = 0;
    return;
  }
  double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  // Up to here h counts sixths. For (1, 0, 0.5) it is -0.5 + 6 = 5.5, which becomes 0.917.
  h /= 6;
}

// Wraps t by one turn at most, which is enough because FromHsl passes a hue in 0..1 plus or minus
// a third.
double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Col FromHsl(double h, double s, double l) {
  if (s == 0) return {l, l, l};
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  return {HueChannel(p, q, h + 1.0 / 3), HueChannel(p, q, h), HueChannel(p, q, h - 1.0 / 3)};
}

// Emoji recolouring: explicit "#from": "#to" pairs, or every colour turned to one hue.
std::string Recolor(std::string svg, const nlohmann::json& layer) {
  // Each key is used as a regular expression, ignoring case. The pairs run one after another on
  // the same text, so a colour written by one pair can be changed again by a later one.
  if (layer.contains("recolor")) {
    for (auto& [from, to] : layer["recolor"].items()) {
      std::regex re(from, std::regex::icase);
      svg = std::regex_replace(svg, re, to.get<std::string>());
    }
  }
  if (layer.contains("hue")) {
    // The hue is given in degrees, 0 to 360, and "sat" multiplies the saturation. Lightness is
    // kept, and a grey has saturation 0, so black, white and greys stay as they are.
    double hue = layer["hue"].get<double>() / 360, satK = layer.value("sat", 1.0);
    // Colour values only, never "url(#id)" references.
    static const std::regex re(
        "((?:fill|stroke|stop-color|color)\\s*[=:]\\s*\"?)#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\\b");
    // The result is built in a separate string because the match iterators point into svg, which
    // must not change while they are in use.
    std::string out;
    auto begin = std::sregex_iterator(svg.begin(), svg.end(), re);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      std::string hex = (*it)[2].str();
      // Short colours repeat each digit, so #abc becomes #aabbcc.
      if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
      Col c = Col::Hex(hex.c_str());
      double h, s, l;
      ToHsl(c.r, c.g, c.b, h, s, l);
      Col n = FromHsl(hue, std::clamp(s * satK, 0.0, 1.0), l);
      out += svg.substr(last, it->position() - last) + (*it)[1].str() + n.Css();
      last = it->position() + it->length();
    }
    svg = out + svg.substr(last);
  }
  return svg;
}

// Owns the librsvg handle and releases it once, hence no copying. Parsing and rendering failures
// both become exceptions, with the message copied before the GError is freed.
struct Handle {
  RsvgHandle* h = nullptr;
  explicit Handle(const std::string& svg) {
    GError* err = nullptr;
    h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!h) {
      std::string why = err ? err->message : "unknown error";
      if (err) g_error_free(err);
      throw std::runtime_error("bad SVG: " + why);
    }
  }
  ~Handle() {
    if (h) g_object_unref(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  void Render(cairo_t* cr, RsvgRectangle vp) const {
    GError* err = nullptr;
    if (!rsvg_handle_render_document(h, cr, &vp, &err)) {
      std::string why = err ? err->message : "unknown error";
      if (err) g_error_free(err);
      throw std::runtime_error("cannot render SVG: " + why);
    }
  }
};

// Owns an image surface, which cairo creates fully transparent, and its drawing context. The
// context is destroyed before the surface it draws on.
struct Surface {
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  Surface(int w, int h) {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(s);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// Exact squared Euclidean distance transform of one row or column (Felzenszwalb & Huttenlocher).
void Edt1(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
  // Finds the lowest of the parabolas f[p] + (q - p)^2 at each q. v lists the parabolas that form
  // the lower edge and z the points where one takes over from the next. The row must not be empty,
  // v needs n places and z needs n + 1.
  const int n = int(f.size());
  const double inf = std::numeric_limits<double>::infinity();
  int k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  // The position where the parabolas of q and p meet. The values have to be finite, since infinity
  // minus infinity would give no number.
  auto cross = [&](int q, int p) {
    return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
  };
  for (int q = 1; q < n; q++) {
    // A new parabola removes those it hides. For f = {0, 9, 1}, parabola 2 meets parabola 1 at
    // -2.5, before its start at 5, so 1 is dropped; 2 then takes over from 0 at 1.25 and the
    // result is {0, 1, 1}.
    double s = cross(q, v[k]);
    while (s <= z[k]) s = cross(q, v[--k]);  // z[0] is -infinity, so this stops at k = 0
    k++;
    v[k] = q;
    z[k] = s;
    z[k + 1] = inf;
  }
  k = 0;
  for (int q = 0; q < n; q++) {
    while (z[k + 1] < q) k++;
    d[q] = (q - v[k]) * double(q - v[k]) + f[v[k]];
  }
}

// Distance (pixels) from every pixel to the nearest pixel whose alpha is at least half.
std::vector<double> DistanceToInside(const uint8_t* argb, int w, int h, int stride) {
  // Stands for "no inside pixel here": finite, as Edt1 needs, yet far above any real squared
  // distance. An empty drawing ends up with distances near a million, so no ring appears.
  const double big = 1e12;
  std::vector<double> grid(size_t(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      grid[size_t(y) * w + x] = argb[size_t(y) * stride + x * 4 + 3] >= 128 ? 0 : big;
  int n = std::max(w, h);
  std::vector<double> f(n), d(n), z(n + 1);
  std::vector<int> v(n);
  // Columns first, then rows over the column results, which together give the exact distance in
  // two dimensions. The values stay squared until the rows are done.
  for (int x = 0; x < w; x++) {
    // Edt1 takes its length from f, so f and d are resized for each direction while v and z keep
    // the size of the longer side.
    f.resize(h), d.resize(h);
    for (int y = 0; y < h; y++) f[y] = grid[size_t(y) * w + x];
    Edt1(f, d, v, z);
    for (int y = 0; y < h; y++) grid[size_t(y) * w + x] = d[y];
  }
  for (int y = 0; y < h; y++) {
    f.assign(grid.begin() + size_t(y) * w, grid.begin() + size_t(y + 1) * w);
    d.resize(w);
    Edt1(f, d, v, z);
    for (int x = 0; x < w; x++) grid[size_t(y) * w + x] = std::sqrt(d[x]);
  }
  return grid;
}

struct Ring {
  double width;
  Col color;
};

// Grows rings (inside out) around the drawing: each ring lies under everything inside it.
void AddRings(cairo_surface_t* s, const std::vector<Ring>& rings) {
  if (rings.empty()) return;
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  // Measured once, before any pixel changes, so the rings do not count as part of the drawing.
  std::vector<double> dist = DistanceToInside(data, w, h, stride);
  std::vector<double> radius;
  double r = 0;
  // Running sums turn widths into outer radii: rings of 3 and 2 pixels end at 3 and 5.
  for (const Ring& ring : rings) radius.push_back(r += ring.width);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint8_t* p = data + size_t(y) * stride + x * 4;  // B, G, R, A premultiplied
      double d = dist[size_t(y) * w + x];
      // Start from the outermost ring and lay each inner one over it, then the drawing.
      double cb = 0, cg = 0, cr = 0, ca = 0;
      for (int i = int(rings.size()) - 1; i >= 0; i--) {
        // Gives each ring an edge one pixel soft: for a radius of 3 the cover is 1 at distance
        // 2.5, 0.5 at 3 and 0 at 3.5. There is no inner limit, so rings also lie under the
        // drawing's soft edge and its translucent parts.
        double cov = std::clamp(radius[i] + 0.5 - d, 0.0, 1.0) * rings[i].color.a;
        if (cov <= 0) continue;
        cb = rings[i].color.b * cov + cb * (1 - cov);
        cg = rings[i].color.g * cov + cg * (1 - cov);
        cr = rings[i].color.r * cov + cr * (1 - cov);
        ca = cov + ca * (1 - cov);
      }
      // The drawing is premultiplied already, so its colour is added whole and the rings fill only
      // the share it leaves open.
      double a = p[3] / 255.0;
      p[0] = uint8_t(std::lround(std::clamp(p[0] + cb * 255 * (1 - a), 0.0, 255.0)));
      p[1] = uint8_t(std::lround(std::clamp(p[1] + cg * 255 * (1 - a), 0.0, 255.0)));
      p[2] = uint8_t(std::lround(std::clamp(p[2] + cr * 255 * (1 - a), 0.0, 255.0)));
      p[3] = uint8_t(std::lround(std::clamp(p[3] + ca * 255 * (1 - a), 0.0, 255.0)));
    }
  }
  cairo_surface_mark_dirty(s);
}

Image ToStraight(cairo_surface_t* s) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  Image img(w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const uint8_t* p = data + size_t(y) * stride + x * 4;
      uint8_t* q = img.At(x, y);
      int a = p[3];
      // Nothing can be divided by an alpha of 0; Bleed colours such pixels near the edge later.
      if (a == 0) continue;
      // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128 =
      // 128. The limit of 255 catches channels that rounding has left above their alpha.
      q[0] = uint8_t(std::min(255, (p[2] * 255 + a / 2) / a));
      q[1] = uint8_t(std::min(255, (p[1] * 255 + a / 2) / a));
      q[2] = uint8_t(std::min(255, (p[0] * 255 + a / 2) / a));
      q[3] = uint8_t(a);
    }
  }
  return img;
}

// Crops empty margins, keeping `keep` empty pixels on each side.
Image Trim(const Image& img, int keep) {
  int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (img.At(x, y)[3] > 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  // A fully transparent picture has no bounds and is returned at full size.
  if (x1 < 0) return img;
  // The margin ends at the canvas, so a drawing that touches the border keeps fewer empty pixels
  // there.
  x0 = std::max(0, x0 - keep), y0 = std::max(0, y0 - keep);
  x1 = std::min(img.w - 1, x1 + keep), y1 = std::min(img.h - 1, y1 + keep);
  Image out(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = 0; y < out.h; y++) std::copy_n(img.At(x0, y0 + y), size_t(out.w) * 4, out.At(0, y));
  return out;
}

// Gives fully transparent pixels next to drawn ones the average colour of those neighbours,
// a few pixels deep.
void Bleed(Image& img, int passes = 3) {
  std::vector<uint8_t> known(size_t(img.w) * img.h);
  for (size_t i = 0; i < known.size(); i++) known[i] = img.px[i * 4 + 3] > 0;
  for (int pass = 0; pass < passes; pass++) {
    // New pixels are marked in a copy, so a pass reads only colours known before it began. The
    // colour spreads one pixel per pass in every direction, whatever the scan order. Alpha stays 0
    // throughout.
    std::vector<uint8_t> next = known;
    for (int y = 0; y < img.h; y++) {
      for (int x = 0; x < img.w; x++) {
        if (known[size_t(y) * img.w + x]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h || !known[size_t(ny) * img.w + nx]) continue;
            const uint8_t* q = img.At(nx, ny);
            sum[0] += q[0], sum[1] += q[1], sum[2] += q[2], n++;
          }
        if (!n) continue;
        uint8_t* p = img.At(x, y);
        for (int c = 0; c < 3; c++) p[c] = uint8_t(sum[c] / n);
        next[size_t(y) * img.w + x] = 1;
      }
    }
    known.swap(next);
  }
}

// Emoji are measured in a probe space: the 36-unit drawing at ProbeScale pixels per unit,
// centred in a canvas with room to turn, turned and mirrored about the canvas centre.
constexpr double ProbeScale = 4, ProbeSize = 36 * ProbeScale * 1.5;

// Used both to measure and to draw, so the measured box always fits what is drawn. The emoji is
// mirrored first and turned second, as cairo applies the last transform first. Its side is 144
// pixels and its diagonal 204, so it fits the canvas of 216 at any angle.
void DrawEmojiInProbe(cairo_t* cr, const Handle& handle, const nlohmann::json& layer) {
  cairo_translate(cr, ProbeSize / 2, ProbeSize / 2);
  if (layer.contains("rotate")) cairo_rotate(cr, layer["rotate"].get<double>() * M_PI / 180);
  if (layer.value("flip", false)) cairo_scale(cr, -1, 1);
  const double side = 36 * ProbeScale;
  handle.Render(cr, {-side / 2, -side / 2, side, side});
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // probe pixels
  double w() const { return x1 - x0; }
  double h() const { return y1 - y0; }
};

// The extent of what the emoji draws, in probe pixels.
Box ProbeEmoji(const Handle& handle, const nlohmann::json& layer) {
  const int n = int(ProbeSize);
  Surface probe(n, n);
  DrawEmojiInProbe(probe.cr, handle, layer);
  cairo_surface_flush(probe.s);
  const uint8_t* d = cairo_image_surface_get_data(probe.s);
  const int stride = cairo_image_surface_get_stride(probe.s);
  int x0 = n, y0 = n, x1 = -1, y1 = -1;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++)
      if (d[size_t(y) * stride + x * 4 + 3] > 8)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  // An emoji that draws nothing yields the whole canvas, so the scale in DrawSprite stays
  // sensible.
  if (x1 < 0) return {0, 0, double(n), double(n)};
  // The far edges are exclusive: pixels 10 to 19 give 10 and 20, a width of 10.
  return {double(x0), double(y0), double(x1 + 1), double(y1 + 1)};
}

struct Source {
  std::string svg;
  bool emoji = false;
  std::optional<Rect01> inner;
};

Source LoadSource(const nlohmann::json& layer, const nlohmann::json& entry, int w, int h, const Env& env) {
  Source src;
  const std::string key = entry.at("key").get<std::string>();
  if (layer.contains("emoji")) {
    src.emoji = true;
    src.svg = Recolor(ReadFile(env.emojiDir() + "/" + layer["emoji"].get<std::string>() + ".svg"), layer);
  } else if (layer.contains("gen")) {
    const std::string name = layer["gen"].get<std::string>();
    auto it = Generators().find(name);
    if (it == Generators().end()) throw std::runtime_error("no generator \"" + name + "\"");
    static const nlohmann::json none = nlohmann::json::object();
    // A layer's own args replace those of the entry as a whole; the two are not merged.
    const nlohmann::json& args = layer.contains("args")   ? layer["args"]
                                 : entry.contains("args") ? entry["args"]
                                                          : none;
    GenOut out = it->second(GenCtx{key, w, h, args, env});
    src.svg = std::move(out.svg);
    src.inner = out.inner;
  } else if (layer.contains("file")) {
    src.svg = ReadFile(env.assets + "/art/" + layer["file"].get<std::string>());
  } else {
    throw std::runtime_error("no source (emoji, gen, file or layers)");
  }
  return src;
}

std::vector<Ring> RingsOf(const nlohmann::json& entry, bool emoji, int w, int h) {
  std::vector<Ring> rings;
  // Without "outline" an emoji gets one ink ring of 2.8% of the longer side, kept within 2 to 9
  // pixels: 4 at 128, 9 at 512. An empty "outline" list turns it off.
  if (!entry.contains("outline")) {
    if (emoji) rings.push_back({std::round(std::clamp(std::max(w, h) * 0.028, 2.0, 9.0)), pal::Ink});
    return rings;
  }
  for (auto& r : entry["outline"])
    rings.push_back({r.at(0).get<double>(), Col::Hex(r.at(1).get<std::string>().c_str())});
  return rings;
}

}  // namespace

Image RenderSvgText(const std::string& svg, int w, int h) {
  Handle handle(svg);
  Surface surf(w, h);
  handle.Render(surf.cr, {0, 0, double(w), double(h)});
  return ToStraight(surf.s);
}

Drawn DrawSprite(const nlohmann::json& entry, const Env& env) {
  Drawn out;
  out.key = entry.at("key").get<std::string>();
  const int w = entry.at("w").get<int>();
  const int h = entry.value("h", w);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) throw std::runtime_error("bad size");

  // An entry without "layers" is its own single layer, so the source keys may stand directly in
  // the entry.
  std::vector<nlohmann::json> layers;
  if (entry.contains("layers"))
    layers.assign(entry["layers"].begin(), entry["layers"].end());
  else
    layers.push_back(entry);
  if (layers.empty()) throw std::runtime_error("empty layer list");
  // The first layer alone decides the default outline and the default trimming.
  const bool emoji = layers[0].contains("emoji");
  const std::vector<Ring> rings = RingsOf(entry, emoji, w, h);
  double ringSum = 0;
  for (const Ring& r : rings) ringSum += r.width;

  Surface surf(w, h);
  for (const nlohmann::json& layer : layers) {
    Source src = LoadSource(layer, entry, w, h, env);
    // If several layers give an inner area, the last one wins.
    if (src.inner) out.inner = src.inner;
    Handle handle(src.svg);

    cairo_t* cr = surf.cr;
    cairo_save(cr);
    // The layer is drawn into a group of its own, so that the operator below acts on the finished
    // layer and not on each shape in it.
    cairo_push_group(cr);
    if (src.emoji) {
      // Emoji are fitted by what they draw (turned as asked) into the canvas, less room for
      // the outline: measured on a small raster, as an SVG's own extents may include shapes
      // that draw nothing.
      const double pad = ringSum + 2;
      Box drawn = ProbeEmoji(handle, layer);
      // The tighter direction sets the scale. On a 128 canvas with a 4 pixel ring, pad is 6 and
      // 116 pixels remain, so a drawing of 144 x 100 is scaled by 0.81. A "scale" above 1 can push
      // it into the room kept for the outline.
      double k =
          std::min((w - 2 * pad) / std::max(drawn.w(), 1.0), (h - 2 * pad) / std::max(drawn.h(), 1.0)) *
          layer.value("scale", 1.0);
      double ox = 0, oy = 0;
      if (layer.contains("offset"))
        ox = layer["offset"][0].get<double>() * w, oy = layer["offset"][1].get<double>() * h;
      // Read from the bottom up: the middle of the measured box goes to the origin, is scaled
      // there, then moves to the canvas centre plus the offset, which is a fraction of the canvas
      // size.
      cairo_translate(cr, w / 2.0 + ox, h / 2.0 + oy);
      cairo_scale(cr, k, k);
      cairo_translate(cr, -(drawn.x0 + drawn.x1) / 2, -(drawn.y0 + drawn.y1) / 2);
      DrawEmojiInProbe(cr, handle, layer);
    } else {
      cairo_translate(cr, w / 2.0, h / 2.0);
      if (layer.contains("rotate")) cairo_rotate(cr, layer["rotate"].get<double>() * M_PI / 180);
      if (layer.value("flip", false)) cairo_scale(cr, -1, 1);
      cairo_translate(cr, -w / 2.0, -h / 2.0);
      handle.Render(cr, {0, 0, double(w), double(h)});
    }
    cairo_pop_group_to_source(cr);
    // With "atop" a layer shows only where earlier layers have painted, so it has no effect on the
    // first layer.
    cairo_set_operator(
        cr, layer.value("op", std::string("over")) == "atop" ? CAIRO_OPERATOR_ATOP : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // Done after all layers are joined, so the outline follows their common shape.
  AddRings(surf.s, rings);

  out.img = ToStraight(surf.s);
  // Trimming comes before Bleed, so colour is spread only into pixels that are kept.
  if (entry.value("trim", emoji)) out.img = Trim(out.img, 1);
  Bleed(out.img);
  if (entry.contains("pivot"))
    out.pivot[0] = entry["pivot"][0].get<double>(), out.pivot[1] = entry["pivot"][1].get<double>();
  if (entry.contains("border"))
    for (int i = 0; i < 4; i++) out.border[i] = entry["border"][i].get<int>();
  return out;
}

}  // namespace bake::art
