// bake --sheet FILE: a contact sheet of every baked sprite, read back from the atlas manifest
// and pages exactly as the game loads them, each scaled into a cell over a checkerboard with its
// key lettered under it and its nine-slice border marked. Options: --res <res dir> (the
// build's by default), --filter <key prefixes, comma-separated>, --cols <n>, --cell <pixels>.

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "Art.h"
#include "ArtSvg.h"
#include "Bake.h"

#ifndef BAKE_DEFAULT_RES
// Used only when the build does not define its own path; being relative, it is then resolved from
// the directory the tool is run in.
#define BAKE_DEFAULT_RES "res"
#endif
#ifndef BAKE_DEFAULT_ASSETS
#define BAKE_DEFAULT_ASSETS "assets"
#endif

namespace bake {

namespace {

// One decoded atlas page. Pixel (x, y) starts at byte (y * w + x) * 4 of px, so px must hold w * h
// * 4 bytes.
struct Page {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // straight RGBA, top row first
};

// A cairo surface (premultiplied) holding rect r of a page.
cairo_surface_t* Crop(const Page& p, int x, int y, int w, int h) {
  // The rectangle must lie inside the page, as nothing here checks it; BakeSheet does so before
  // calling. The caller owns the returned surface and has to destroy it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  uint8_t* d = cairo_image_surface_get_data(s);
  // Rows are stepped by cairo's own stride, since cairo decides how long a row is in memory.
  int stride = cairo_image_surface_get_stride(s);
  for (int row = 0; row < h; row++)
    for (int col = 0; col < w; col++) {
      const uint8_t* q = &p.px[(size_t(y + row) * p.w + x + col) * 4];
      uint8_t* o = d + size_t(row) * stride + size_t(col) * 4;
      int a = q[3];
      // ARGB32 is one native 32-bit word, so on a little-endian machine its bytes run blue, green,
      // red, alpha. Each colour is multiplied by alpha as cairo expects: 200 at alpha 128 becomes
      // 200 * 128 / 255 = 100.
      o[0] = uint8_t(q[2] * a / 255), o[1] = uint8_t(q[1] * a / 255), o[2] = uint8_t(q[0] * a / 255),
      o[3] = uint8_t(a);
    }
  // The pixels were written directly to memory, so cairo has to be told before it draws from the
  // surface.
  cairo_surface_mark_dirty(s);
  return s;
}

void Checker(cairo_t* cr, double x, double y, double w, double h, double sq) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // Squares are drawn whole as long as they start inside the area; the clip cuts off what hangs
  // over the right and bottom edges.
  cairo_clip(cr);
  for (int j = 0; j * sq < h; j++)
    for (int i = 0; i * sq < w; i++) {
      bool dark = (i + j) % 2;
      cairo_set_source_rgb(cr, dark ? 0.86 : 0.93, dark ? 0.84 : 0.92, dark ? 0.9 : 0.96);
      cairo_rectangle(cr, x + i * sq, y + j * sq, sq, sq);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

// Letters `text` centred at (cx, baseline) in the ink colour.
void Label(cairo_t* cr, const art::FontPaths& font, const std::string& text, double cx, double baseline,
           double size, double maxW) {
  double w = font.Width(text, size);
  // A label too wide is shrunk in proportion: 340 wide with 170 allowed halves the size.
  if (w > maxW) size *= maxW / w, w = maxW;
  std::string d = font.Text(text, 0, size, size);
  // Two spare pixels in width, and 0.3 of the size below the baseline for descenders.
  int sw = int(std::ceil(w)) + 2, sh = int(std::ceil(size * 1.3));
  std::string svg = art::Fmt(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\"><path d=\"%s\" "
      "fill=\"#54297a\"/></svg>",
      sw, sh, d.c_str());
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    if (err) g_error_free(err);
    return;
  }
  // The viewport has the SVG's own size, so nothing is rescaled. The baseline lies `size` below
  // its top, hence baseline - size.
  RsvgRectangle vp{cx - w / 2, baseline - size, double(sw), double(sh)};
  rsvg_handle_render_document(h, cr, &vp, &err);
  if (err) g_error_free(err);
  g_object_unref(h);
}

}  // namespace

int BakeSheet(const Args& args) {
  const std::string file = args.Get("sheet");
  // Exit code 2 marks wrong usage; failures later on return 1.
  if (file.empty() || file == "1") {
    Fail("sheet needs --sheet <png file>");
    return 2;
  }
  // --res wins over --out, and the built-in default applies when neither is given.
  const std::string res = args.Get("res", args.Get("out", BAKE_DEFAULT_RES));
  const std::string artDir = res + "/QM/Art/";
  std::ifstream in(artDir + "atlas.json");
  if (!in) {
    Fail("sheet: no " + artDir + "atlas.json (run bake art first)");
    return 1;
  }
  nlohmann::json manifest;
  try {
    manifest = nlohmann::json::parse(in);
  } catch (const std::exception& ex) {
    Fail(std::string("sheet: bad manifest: ") + ex.what());
    return 1;
  }
  std::vector<Page> pages;
  for (auto& name : manifest.at("pages")) {
    Page p;
    int n = 0;
    // Asking for 4 channels makes stb_image expand every page to RGBA, whatever the file holds; n
    // only receives the file's own channel count.
    unsigned char* data = stbi_load((artDir + name.get<std::string>()).c_str(), &p.w, &p.h, &n, 4);
    if (!data) {
      Fail("sheet: cannot read page " + name.get<std::string>());
      return 1;
    }
    p.px.assign(data, data + size_t(p.w) * p.h * 4);
    stbi_image_free(data);
    pages.push_back(std::move(p));
  }

  // Comma-separated key prefixes; none for every sprite.
  std::vector<std::string> prefixes;
  // Takes one prefix off the front per turn: "a_,b_" gives "a_", then "b_", and then f is empty. A
  // trailing comma adds nothing.
  for (std::string f = args.Get("filter"); !f.empty();) {
    size_t comma = f.find(',');
    prefixes.push_back(f.substr(0, comma));
    f = comma == std::string::npos ? "" : f.substr(comma + 1);
  }
  std::vector<std::pair<std::string, nlohmann::json>> sprites;
  for (auto& [key, v] : manifest.at("sprites").items()) {
    bool match = prefixes.empty();
    // rfind with position 0 can match only at the start of the key, which makes it a prefix test.
    for (const std::string& p : prefixes) match |= key.rfind(p, 0) == 0;
    if (match) sprites.emplace_back(key, v);
  }
  if (sprites.empty()) {
    Fail("sheet: no sprite matches");
    return 1;
  }
  const int cols = std::clamp(std::atoi(args.Get("cols", "12").c_str()), 1, 64);
  // atoi yields 0 for text that is no number, which the clamp raises to 40. That minimum also
  // keeps cell - 6 below positive.
  const int cell = std::clamp(std::atoi(args.Get("cell", "170").c_str()), 40, 2048);
  const int labelH = std::max(14, cell / 7), gap = 8;
  // Rounds up, so a part-filled last row counts: 25 sprites in 12 columns give 36 / 12 = 3 rows.
  const int rows = int((sprites.size() + cols - 1) / cols);
  const int W = cols * (cell + gap) + gap, H = rows * (cell + labelH + gap) + gap;

  art::FontPaths font(
      args.Get("font", std::string(BAKE_DEFAULT_ASSETS) +
                           "/node_modules/@fontsource/fredoka/files/fredoka-latin-700-normal.woff"));
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 1, 0.97, 0.93);
  cairo_paint(cr);
  for (size_t i = 0; i < sprites.size(); i++) {
    const auto& [key, v] = sprites[i];
    // With the defaults labelH is 24, so sprite 13 falls in column 1, row 1, at x = 8 + 178 = 186
    // and y = 8 + 202 = 210.
    const double cx = gap + (i % cols) * (cell + gap), cy = gap + (i / cols) * (cell + labelH + gap);
    Checker(cr, cx, cy, cell, cell, cell / 10.0);
    int page = v.at("page").get<int>();
    auto r = v.at("rect");
    int x = r[0].get<int>(), y = r[1].get<int>(), w = r[2].get<int>(), h = r[3].get<int>();
    // Guards Crop's unchecked reads. A rejected sprite leaves its checkerboard cell empty, and the
    // others keep their places.
    if (page < 0 || page >= int(pages.size()) || x < 0 || y < 0 || x + w > pages[page].w ||
        y + h > pages[page].h) {
      Fail("sheet: " + key + " lies outside its page");
      continue;
    }
    cairo_surface_t* img = Crop(pages[page], x, y, w, h);
    // Shrinks to fit with 3 pixels free on each side but never enlarges. A 400x200 sprite in a 170
    // cell gets k = 164 / 400 = 0.41 and is drawn 164x82.
    double k = std::min(1.0, std::min((cell - 6.0) / w, (cell - 6.0) / h));
    double ox = cx + (cell - w * k) / 2, oy = cy + (cell - h * k) / 2;
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, k, k);
    // The source is placed in the coordinates current at this call, so the translate and scale
    // must come first; the filter belongs to this source and must follow it.
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
    // The nine-slice border: where the stretchable middle begins.
    auto b = v.value("border", nlohmann::json::array({0, 0, 0, 0}));
    if (b[0].get<int>() || b[1].get<int>() || b[2].get<int>() || b[3].get<int>()) {
      cairo_set_source_rgba(cr, 1, 0.1, 0.3, 0.8);
      cairo_set_line_width(cr, 1);
      // The border is ordered left, bottom, right, top, in unscaled sprite pixels. With w = 100, a
      // right border of 20 and k = 0.5, the right line falls at ox + 40.
      double l = ox + b[0].get<int>() * k, rr = ox + (w - b[2].get<int>()) * k;
      double t = oy + b[3].get<int>() * k, bb = oy + (h - b[1].get<int>()) * k;
      cairo_move_to(cr, l, oy), cairo_line_to(cr, l, oy + h * k);
      cairo_move_to(cr, rr, oy), cairo_line_to(cr, rr, oy + h * k);
      cairo_move_to(cr, ox, t), cairo_line_to(cr, ox + w * k, t);
      cairo_move_to(cr, ox, bb), cairo_line_to(cr, ox + w * k, bb);
      cairo_stroke(cr);
    }
    // Without a usable font the sheet is still drawn, just with no labels.
    if (font.Ok())
      Label(cr, font, key + art::Fmt(" %dx%d", w, h), cx + cell / 2.0, cy + cell + labelH * 0.8,
            labelH * 0.78, cell);
  }
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(sheet, file.c_str());
  cairo_surface_destroy(sheet);
  if (st != CAIRO_STATUS_SUCCESS) {
    Fail("sheet: cannot write " + file);
    return 1;
  }
  std::printf("bake sheet: %zu sprites -> %s\n", sprites.size(), file.c_str());
  return 0;
}

}  // namespace bake
