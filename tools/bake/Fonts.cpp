// bake fonts: each game font becomes a signed-distance-field atlas and its metrics, in the
// format documented in src/engine/Font.h. FreeType renders every glyph's distance field
// (FT_RENDER_MODE_SDF: 128 on the outline, 128 / Spread per pixel of distance, larger inside),
// stb_rect_pack packs them into the smallest power-of-two page that holds them all, and
// stb_image_write writes the page. Kerning comes from HarfBuzz shaping each pair of glyphs. The
// same fonts give the same bytes.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_ADVANCES_H
#include <hb-ft.h>
#include <hb.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Bake.h"

namespace bake {

namespace {

namespace fs = std::filesystem;

constexpr int EmPx = 64;   // atlas pixels per em
constexpr int Spread = 8;  // distance range in atlas pixels either side of the outline
// Empty pixels around every glyph: filtering at a quad's edge, and a shadow sampled a few
// pixels off the quad, read empty distance rather than a neighbour's.
constexpr int Gap = 4;
constexpr int MaxPage = 4096;

struct FontJob {
  const char* file;  // below the @fontsource folder
  const char* key;   // resource key, without extension
};

constexpr FontJob Jobs[] = {
    {"lilita-one/files/lilita-one-latin-400-normal.woff", "QM/Fonts/LilitaOne SDF"},
    {"fredoka/files/fredoka-latin-700-normal.woff", "QM/Fonts/Fredoka-Bold SDF"},
};

// Printable ASCII, Latin-1 and general punctuation (dashes, quotes, bullet, ellipsis), plus a
// few symbols the latin subsets carry; whatever a font lacks is left out.
std::vector<uint32_t> Charset() {
  std::vector<uint32_t> codes;
  for (uint32_t c = 0x20; c <= 0x7E; c++) codes.push_back(c);
  for (uint32_t c = 0xA0; c <= 0xFF; c++) codes.push_back(c);
  for (uint32_t c = 0x2010; c <= 0x2026; c++) codes.push_back(c);
  for (uint32_t c : {0x0152u, 0x0153u, 0x2039u, 0x203Au, 0x20ACu, 0x2122u, 0x2191u, 0x2193u, 0x2212u})
    codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  return codes;
}

// An 8-bit glyph bitmap, top row first, placed by its offset from the pen (pixels, y up).
struct Bitmap {
  int left = 0, top = 0;
  int w = 0, h = 0;  // 0 for blank glyphs
  std::vector<uint8_t> px;

  uint8_t At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y) * w + x] : 0; }
};

struct BakedGlyph {
  uint32_t code = 0;
  FT_UInt index = 0;
  double advance = 0;       // em
  Bitmap sdf;               // the distance field
  int ax = 0, ay = 0;       // atlas position, pixels, top-left origin
  bool fromBitmap = false;  // distances measured on the rasterised glyph, not its outline
};

class FreeType {
 public:
  FreeType() {
    if (FT_Init_FreeType(&lib_)) lib_ = nullptr;
  }
  ~FreeType() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;

  FT_Library Lib() const { return lib_; }
  FT_Face Open(const std::string& path) {
    if (face_) FT_Done_Face(face_);
    face_ = nullptr;
    if (FT_New_Face(lib_, path.c_str(), 0, &face_)) face_ = nullptr;
    return face_;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Copies the slot's 8-bit bitmap and its placement.
bool Grab(FT_GlyphSlot slot, Bitmap& out) {
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.w = int(bm.width);
  out.h = int(bm.rows);
  out.px.resize(size_t(out.w) * out.h);
  for (int y = 0; y < out.h; y++) {
    const uint8_t* row = bm.pitch >= 0 ? bm.buffer + size_t(y) * bm.pitch
                                       : bm.buffer + size_t(out.h - 1 - y) * size_t(-bm.pitch);
    std::copy(row, row + out.w, out.px.begin() + size_t(y) * out.w);
  }
  return true;
}

// True when the distance field calls a pixel inside (or outside) by a pixel or more that the
// rasterised coverage plainly puts on the other side. Edge pixels are not judged.
bool SignsDisagree(const Bitmap& sdf, const Bitmap& coverage) {
  constexpr int OnePixel = 128 / Spread;
  for (int y = 0; y < sdf.h; y++) {
    for (int x = 0; x < sdf.w; x++) {
      const int d = sdf.At(x, y), c = coverage.At(x + sdf.left - coverage.left, y + coverage.top - sdf.top);
      if ((c > 200 && d < 128 - OnePixel) || (c < 50 && d > 128 + OnePixel)) return true;
    }
  }
  return false;
}

bool LoadOutline(FT_Face face, FT_UInt index) {
  // Unhinted, so the outline (and the bitmap's offset) scales exactly with the em.
  return !FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) &&
         face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// Renders one glyph's distance field; false when FreeType cannot.
bool RenderGlyph(FT_Face face, BakedGlyph& g) {
  FT_Fixed units = 0;
  if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &units)) return false;
  g.advance = double(units) / face->units_per_EM;

  if (!LoadOutline(face, g.index)) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->outline.n_contours == 0) return true;  // blank: advance only
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) || !Grab(slot, g.sdf)) return false;

  // The outline renderer measures to every contour, so where contours overlap (as in fonts
  // instanced from variable ones) it gets the sign wrong inside the glyph. Such a glyph takes
  // its distances from its rasterised coverage instead, which overlaps cannot fool.
  Bitmap coverage;
  if (!LoadOutline(face, g.index) || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) || !Grab(slot, coverage))
    return false;
  if (!SignsDisagree(g.sdf, coverage)) return true;
  g.fromBitmap = true;
  return !FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) && Grab(slot, g.sdf);
}

// Packs the non-blank glyphs into the smallest page (square, or twice as wide as high) that
// holds them; false when even the largest page is too small.
bool Pack(std::vector<BakedGlyph>& glyphs, int& pageW, int& pageH) {
  std::vector<stbrp_rect> rects;
  for (size_t i = 0; i < glyphs.size(); i++)
    if (glyphs[i].sdf.w > 0)
      rects.push_back({int(i), glyphs[i].sdf.w + 2 * Gap, glyphs[i].sdf.h + 2 * Gap, 0, 0, 0});

  for (int h = 64; h <= MaxPage; h *= 2) {
    for (int w : {h, h * 2}) {
      if (w > MaxPage) continue;
      std::vector<stbrp_node> nodes(w);
      stbrp_context ctx;
      stbrp_init_target(&ctx, w, h, nodes.data(), int(nodes.size()));
      if (!stbrp_pack_rects(&ctx, rects.data(), int(rects.size()))) continue;
      for (const stbrp_rect& r : rects) {
        glyphs[r.id].ax = r.x + Gap;
        glyphs[r.id].ay = r.y + Gap;
      }
      pageW = w;
      pageH = h;
      return true;
    }
  }
  return false;
}

// RGBA page, top row first: white, with the distance in alpha.
std::vector<uint8_t> Compose(const std::vector<BakedGlyph>& glyphs, int pageW, int pageH) {
  std::vector<uint8_t> rgba(size_t(pageW) * pageH * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  for (const BakedGlyph& g : glyphs)
    for (int y = 0; y < g.sdf.h; y++)
      for (int x = 0; x < g.sdf.w; x++) rgba[(size_t(g.ay + y) * pageW + g.ax + x) * 4 + 3] = g.sdf.At(x, y);
  return rgba;
}

// Kerning pairs among the baked glyphs, in em, as HarfBuzz shapes each pair: with the font's
// GPOS pair positioning (where web fonts keep it) or its 'kern' table. A pair's kerning is what
// its shaped advances differ from the two glyphs shaped alone, so adjustments a glyph gets in
// any company stay out. Ligatures and contextual forms are off: the game draws one glyph per
// character, and a pair that still does not shape to its two glyphs is left out.
nlohmann::json KerningPairs(FT_Face face, const std::vector<BakedGlyph>& glyphs, size_t& unshaped) {
  nlohmann::json pairs = nlohmann::json::array();
  unshaped = 0;
  hb_face_t* hbFace = hb_ft_face_create_referenced(face);
  hb_font_t* font = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  const int upem = face->units_per_EM;
  hb_font_set_scale(font, upem, upem);  // positions in font units
  hb_buffer_t* buf = hb_buffer_create();
  static const hb_feature_t Off[] = {
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('r', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  // Shaped advance of a run of characters when it comes out as the expected glyphs, else -1.
  auto shaped = [&](std::initializer_list<const BakedGlyph*> run) -> int64_t {
    hb_buffer_clear_contents(buf);
    for (const BakedGlyph* g : run) hb_buffer_add(buf, g->code, 0);
    hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
    hb_buffer_set_language(buf, hb_language_from_string("en", -1));
    hb_shape(font, buf, Off, std::size(Off));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    if (n != run.size()) return -1;
    int64_t advance = 0;
    for (unsigned i = 0; i < n; i++) {
      if (info[i].codepoint != run.begin()[i]->index) return -1;
      advance += pos[i].x_advance;
    }
    return advance;
  };
  std::vector<int64_t> alone;
  alone.reserve(glyphs.size());
  for (const BakedGlyph& g : glyphs) alone.push_back(shaped({&g}));
  // A glyph that does not shape as itself even alone (the soft hyphen, which shapers hide) has
  // no kerning.
  for (size_t i = 0; i < glyphs.size(); i++) {
    if (alone[i] < 0) continue;
    for (size_t j = 0; j < glyphs.size(); j++) {
      if (alone[j] < 0) continue;
      const int64_t both = shaped({&glyphs[i], &glyphs[j]});
      if (both < 0) {
        unshaped++;
        continue;
      }
      const int64_t k = both - alone[i] - alone[j];
      if (k != 0) pairs.push_back({glyphs[i].code, glyphs[j].code, double(k) / upem});
    }
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  return pairs;
}

// The metrics file, one glyph and one kerning pair per line so that re-bakes diff well.
std::string Metrics(FT_Face face, const std::string& name, const std::vector<BakedGlyph>& glyphs,
                    const nlohmann::json& kern, int pageW, int pageH) {
  const double upem = face->units_per_EM;
  nlohmann::ordered_json head;
  head["name"] = name;
  head["emPx"] = EmPx;
  head["spread"] = Spread;
  head["ascender"] = face->ascender / upem;
  head["descender"] = face->descender / upem;
  head["lineHeight"] = face->height / upem;
  head["atlasW"] = pageW;
  head["atlasH"] = pageH;
  std::string out = head.dump();
  out.pop_back();  // reopen the object for the glyph and kerning lists

  out += ",\n\"glyphs\": [\n";
  for (size_t i = 0; i < glyphs.size(); i++) {
    const BakedGlyph& g = glyphs[i];
    nlohmann::ordered_json j;
    j["c"] = g.code;
    j["adv"] = g.advance;
    j["x"] = double(g.sdf.left) / EmPx;
    j["y"] = double(g.sdf.top) / EmPx;
    j["w"] = double(g.sdf.w) / EmPx;
    j["h"] = double(g.sdf.h) / EmPx;
    j["ax"] = g.ax;
    j["ay"] = g.ay;
    j["aw"] = g.sdf.w;
    j["ah"] = g.sdf.h;
    out += "  " + j.dump() + (i + 1 < glyphs.size() ? ",\n" : "\n");
  }
  out += "],\n\"kern\": [\n";
  for (size_t i = 0; i < kern.size(); i++)
    out += "  " + kern[i].dump() + (i + 1 < kern.size() ? ",\n" : "\n");
  out += "]}\n";
  return out;
}

// Writes through a temporary file, so an interrupted bake never leaves a torn resource.
bool WriteText(const fs::path& path, const std::string& text) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f.write(text.data(), std::streamsize(text.size()))) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

bool WritePng(const fs::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
  fs::path tmp = path;
  tmp += ".tmp";
  if (!stbi_write_png(tmp.c_str(), w, h, 4, rgba.data(), w * 4)) return false;
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

std::string Hex(uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

int BakeFont(FreeType& ft, const fs::path& fontsDir, const fs::path& outDir, const FontJob& job) {
  const fs::path src = fontsDir / job.file;
  FT_Face face = ft.Open(src.string());
  if (!face) {
    Fail("cannot open font " + src.string() + " (run npm ci in assets/)");
    return 1;
  }
  if (FT_Set_Pixel_Sizes(face, 0, EmPx)) {
    Fail("cannot size font " + src.string());
    return 1;
  }

  std::vector<BakedGlyph> glyphs;
  for (uint32_t code : Charset()) {
    BakedGlyph g;
    g.code = code;
    g.index = FT_Get_Char_Index(face, code);
    if (g.index == 0) continue;
    if (!RenderGlyph(face, g)) {
      Fail("cannot render U+" + Hex(code) + " of " + src.string());
      return 1;
    }
    glyphs.push_back(std::move(g));
  }
  std::string overlapped;
  for (const BakedGlyph& g : glyphs)
    if (g.fromBitmap) overlapped += " U+" + Hex(g.code);

  int pageW = 0, pageH = 0;
  if (!Pack(glyphs, pageW, pageH)) {
    Fail("glyphs of " + src.string() + " do not fit a " + std::to_string(MaxPage) + " page");
    return 1;
  }

  size_t unshaped = 0;
  const nlohmann::json kern = KerningPairs(face, glyphs, unshaped);
  const size_t kernCount = kern.size();
  const fs::path base = outDir / job.key;
  std::error_code ec;
  fs::create_directories(base.parent_path(), ec);
  const std::string name = base.filename().string();
  fs::path png = base, json = base;
  png += ".png";
  json += ".json";
  // The metrics file goes last: the build treats it as the step's output.
  if (!WritePng(png, pageW, pageH, Compose(glyphs, pageW, pageH)) ||
      !WriteText(json, Metrics(face, name, glyphs, kern, pageW, pageH))) {
    Fail("cannot write " + base.string());
    return 1;
  }
  std::printf("bake fonts: %s: %zu glyphs, %dx%d atlas, %zu kerning pairs\n", name.c_str(), glyphs.size(),
              pageW, pageH, kernCount);
  if (unshaped)
    std::printf("bake fonts: %s: %zu pairs do not shape to their own two glyphs, no kerning\n", name.c_str(),
                unshaped);
  if (!overlapped.empty())
    std::printf("bake fonts: %s: overlapping contours, distances from the bitmap:%s\n", name.c_str(),
                overlapped.c_str());
  return 0;
}

}  // namespace

int BakeFonts(const Args& args) {
  if (!args.Has("fonts") || !args.Has("out")) {
    Fail("fonts needs --fonts <dir of @fontsource> and --out <res dir>");
    return 2;
  }
  FreeType ft;
  if (!ft.Lib()) {
    Fail("cannot start FreeType");
    return 1;
  }
  // Both SDF renderers (from outlines, and from bitmaps for bitmap-only glyphs) share the range.
  FT_Int spread = Spread;
  FT_Property_Set(ft.Lib(), "sdf", "spread", &spread);
  FT_Property_Set(ft.Lib(), "bsdf", "spread", &spread);

  for (const FontJob& job : Jobs)
    if (int rc = BakeFont(ft, args.Get("fonts"), args.Get("out"), job)) return rc;
  return 0;
}

}  // namespace bake
