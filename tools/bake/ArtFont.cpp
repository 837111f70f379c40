// Lettering as shapes: FreeType's glyph outlines (in font units) written as SVG path data.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

// HarfBuzz's view of the face, positions in font units.
struct FontPaths::Kern {
  hb_font_t* font = nullptr;
  // The HarfBuzz font keeps its own reference to hbFace, so the local one is dropped at once.
  // Setting the scale to the em size makes HarfBuzz report positions in font units, the same units
  // as the unscaled outlines, so a single factor converts both to pixels.
  explicit Kern(FT_Face face) {
    hb_face_t* hbFace = hb_ft_face_create_referenced(face);
    font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_scale(font, int(face->units_per_EM), int(face->units_per_EM));
  }
  ~Kern() { hb_font_destroy(font); }
  Kern(const Kern&) = delete;
  Kern& operator=(const Kern&) = delete;
};

namespace {

// Maps font units (y up) to SVG pixels (y down). With k = 0.05 and the origin at (10, 100), the
// point (200, 700) lands at (20, 65).
struct Emit {
  std::string* d;
  double x, y, k;  // pen origin (pixels) and pixels per font unit
  double X(const FT_Vector* p) const { return x + p->x * k; }
  double Y(const FT_Vector* p) const { return y - p->y * k; }
};

// FreeType calls these four while walking an outline, with the Emit as user pointer; a nonzero
// return would stop the walk. Contours get no closing "z", as an SVG fill closes them by itself.
int MoveTo(const FT_Vector* to, void* u) {
  auto* e = static_cast<Emit*>(u);
  *e->d += Fmt("M%.2f %.2f", e->X(to), e->Y(to));
  return 0;
}
int LineTo(const FT_Vector* to, void* u) {
  auto* e = static_cast<Emit*>(u);
  *e->d += Fmt("L%.2f %.2f", e->X(to), e->Y(to));
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* e = static_cast<Emit*>(u);
  *e->d += Fmt("Q%.2f %.2f %.2f %.2f", e->X(c), e->Y(c), e->X(to), e->Y(to));
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* e = static_cast<Emit*>(u);
  *e->d += Fmt("C%.2f %.2f %.2f %.2f %.2f %.2f", e->X(c1), e->Y(c1), e->X(c2), e->Y(c2), e->X(to), e->Y(to));
  return 0;
}

// Latin-1 only: the art letters short words.
std::vector<uint32_t> Codes(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size(); i++) {
    // Unsigned, so that bytes from 0x80 up compare correctly. The two bytes C3 A9 give (3 << 6) |
    // 0x29 = 0xE9; longer sequences and stray continuation bytes are dropped.
    unsigned char c = s[i];
    if (c < 0x80)
      out.push_back(c);
    else if ((c & 0xE0) == 0xC0 && i + 1 < s.size())
      out.push_back(((c & 0x1F) << 6) | (s[++i] & 0x3F));
  }
  return out;
}

}  // namespace

// On failure the constructor returns early with face_ null, which Ok() reports; a library that was
// already opened stays in lib_ for the destructor.
FontPaths::FontPaths(const std::string& fontFile) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return;
  lib_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontFile.c_str(), 0, &face)) return;
  face_ = face;
  kern_ = new Kern(face);
}

// Released in reverse order of creation: the HarfBuzz font refers to the face, and the face
// belongs to the library.
FontPaths::~FontPaths() {
  delete kern_;
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (lib_) FT_Done_FreeType(static_cast<FT_Library>(lib_));
}

// Without a face the result is empty and `advance` is left untouched.
std::string FontPaths::Text(const std::string& text, double x, double y, double size, double* advance) const {
  std::string d;
  if (!face_) return d;
  auto face = static_cast<FT_Face>(face_);
  const double k = size / face->units_per_EM;
  // The two zeros are FreeType's shift and delta: coordinates reach the callbacks unchanged.
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  // Shaped for kerning; one glyph per character, as the lettering was drawn before shaping.
  static const hb_feature_t Off[] = {
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  const std::vector<uint32_t> codes = Codes(text);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_codepoints(buf, codes.data(), int(codes.size()), 0, int(codes.size()));
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
  hb_buffer_set_language(buf, hb_language_from_string("en", -1));
  hb_shape(kern_->font, buf, Off, std::size(Off));
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
  double pen = x;
  for (unsigned i = 0; i < n; i++) {
    // After shaping, `codepoint` holds a glyph index, not a character. A glyph that fails to load
    // is skipped together with its advance.
    if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
    // HarfBuzz offsets point up, so the vertical one is subtracted.
    Emit e{&d, pen + pos[i].x_offset * k, y - pos[i].y_offset * k, k};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &e);
    pen += pos[i].x_advance * k;
  }
  // info and pos point into the buffer, so it has to outlive the loop.
  hb_buffer_destroy(buf);
  if (advance) *advance = pen - x;
  return d;
}

double FontPaths::Width(const std::string& text, double size) const {
  double adv = 0;
  // Builds the path and discards it; adv starts at 0, so a font that did not load gives width 0.
  Text(text, 0, 0, size, &adv);
  return adv;
}

}  // namespace bake::art
