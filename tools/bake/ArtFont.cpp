// Lettering as shapes: FreeType's glyph outlines (in font units) written as SVG path data.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H

#include <string>
#include <vector>

#include "Art.h"
#include "ArtSvg.h"
#include "Gpos.h"

namespace bake::art {

struct FontPaths::Kern {
  bool table = false;
  GposKerning gpos;
  explicit Kern(std::vector<uint8_t> t) : gpos(std::move(t)) {}
};

namespace {

struct Emit {
  std::string* d;
  double x, y, k;  // pen origin (pixels) and pixels per font unit
  double X(const FT_Vector* p) const { return x + p->x * k; }
  double Y(const FT_Vector* p) const { return y - p->y * k; }
};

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

std::vector<uint8_t> GposOf(FT_Face face) {
  FT_ULong size = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> table(size);
  if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, table.data(), &size)) return {};
  return table;
}

// Latin-1 only: the art letters short words.
std::vector<uint32_t> Codes(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = s[i];
    if (c < 0x80)
      out.push_back(c);
    else if ((c & 0xE0) == 0xC0 && i + 1 < s.size())
      out.push_back(((c & 0x1F) << 6) | (s[++i] & 0x3F));
  }
  return out;
}

}  // namespace

FontPaths::FontPaths(const std::string& fontFile) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return;
  lib_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontFile.c_str(), 0, &face)) return;
  face_ = face;
  kern_ = new Kern(FT_HAS_KERNING(face) ? std::vector<uint8_t>{} : GposOf(face));
  kern_->table = FT_HAS_KERNING(face);
}

FontPaths::~FontPaths() {
  delete kern_;
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (lib_) FT_Done_FreeType(static_cast<FT_Library>(lib_));
}

std::string FontPaths::Text(const std::string& text, double x, double y, double size, double* advance) const {
  std::string d;
  if (!face_) return d;
  auto face = static_cast<FT_Face>(face_);
  const double k = size / face->units_per_EM;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  double pen = x;
  FT_UInt prev = 0;
  for (uint32_t code : Codes(text)) {
    FT_UInt gi = FT_Get_Char_Index(face, code);
    if (prev && gi) {
      if (kern_->table) {
        FT_Vector kv{};
        if (!FT_Get_Kerning(face, prev, gi, FT_KERNING_UNSCALED, &kv)) pen += kv.x * k;
      } else if (kern_->gpos.Valid() && prev <= 0xFFFF && gi <= 0xFFFF) {
        pen += kern_->gpos.Get(uint16_t(prev), uint16_t(gi)) * k;
      }
    }
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
    Emit e{&d, pen, y, k};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &e);
    pen += face->glyph->advance.x * k;
    prev = gi;
  }
  if (advance) *advance = pen - x;
  return d;
}

double FontPaths::Width(const std::string& text, double size) const {
  double adv = 0;
  Text(text, 0, 0, size, &adv);
  return adv;
}

}  // namespace bake::art
