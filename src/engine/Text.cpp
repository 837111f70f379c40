// TextRenderer layout: UTF-8 text into glyph quads in the node's local space.
//
// Units: the font's metrics are in em; a font size of 10 gives an em of one world unit, so
// scale = fontSize / 10 local units per em. Lines break at '\n' and, with wrap on, at the
// space before a word that would cross the box width (a word wider than the box keeps a line
// of its own). Each line is placed by its advance width (trailing spaces not counted): centred
// on x = 0, or against the box's left or right edge. The block of lines is centred on y = 0
// from the first line's ascender to the last line's descender, one lineHeight apart.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Renderer.h"

namespace eng {

namespace {

constexpr uint32_t Space = 0x20;
constexpr uint32_t Replacement = 0xFFFD;
constexpr float FallbackSpaceAdvance = 0.25f;  // em, for a font without a space glyph

bool IsSpace(uint32_t c) { return c == Space || c == 0xA0 || (c >= 0x2000 && c <= 0x200A); }

// Malformed or overlong sequences decode as U+FFFD, one per bad byte; no font has that glyph,
// so they are skipped like any other missing character.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = uint8_t(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; k++) {
      const auto cb = uint8_t(s[i + k]);
      ok = (cb & 0xC0) == 0x80;
      c = (c << 6) | (cb & 0x3F);
    }
    static constexpr uint32_t MinOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= MinOfLength[len] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    out.push_back(ok ? c : Replacement);
    i += ok ? len : 1;
  }
  return out;
}

// Advances a pen along code points, in em. Missing glyphs take no room; a missing space
// takes the font's space advance.
class Pen {
 public:
  explicit Pen(const Font& font) : font_(&font) {
    const Glyph* space = font.Find(Space);
    spaceAdvance_ = space ? space->advance : FallbackSpaceAdvance;
  }

  // The glyph to draw for `c` (null when there is none) and the pen position to draw it at.
  const Glyph* Step(uint32_t c, float& drawAt) {
    const Glyph* g = font_->Find(c);
    if (!g) {
      if (IsSpace(c)) {
        x_ += spaceAdvance_;
        prev_ = 0;
      }
      drawAt = x_;
      return nullptr;
    }
    if (prev_) x_ += font_->Kerning(prev_, c);
    drawAt = x_;
    x_ += g->advance;
    prev_ = c;
    return g;
  }
  float X() const { return x_; }

 private:
  const Font* font_;
  float spaceAdvance_ = 0;
  float x_ = 0;
  uint32_t prev_ = 0;  // last drawn code, for kerning
};

// Advance width of a run in em, trailing spaces not counted.
float LineWidth(const Font& font, const std::vector<uint32_t>& line) {
  Pen pen(font);
  float width = 0, at = 0;
  for (uint32_t c : line) {
    pen.Step(c, at);
    if (!IsSpace(c)) width = pen.X();
  }
  return width;
}

// Splits one paragraph (no '\n') into lines no wider than maxWidth em, breaking at spaces.
void WrapParagraph(const Font& font, const std::vector<uint32_t>& para, float maxWidth,
                   std::vector<std::vector<uint32_t>>& lines) {
  std::vector<uint32_t> line;
  Pen pen(font);             // at the end of `line`
  bool lineHasWord = false;  // leading spaces alone never make a line of their own
  size_t i = 0;
  while (i < para.size()) {
    // The next gap of spaces and the word after it.
    size_t wordStart = i;
    while (wordStart < para.size() && para[wordStart] == Space) wordStart++;
    size_t wordEnd = wordStart;
    while (wordEnd < para.size() && para[wordEnd] != Space) wordEnd++;

    Pen trial = pen;
    float at = 0;
    for (size_t k = i; k < wordEnd; k++) trial.Step(para[k], at);
    const bool fits = trial.X() <= maxWidth + 1e-4f;
    if (!fits && lineHasWord && wordEnd > wordStart) {
      // The gap becomes the break; the word starts the next line.
      lines.push_back(std::move(line));
      line.assign(para.begin() + wordStart, para.begin() + wordEnd);
      pen = Pen(font);
      for (uint32_t c : line) pen.Step(c, at);
    } else {
      line.insert(line.end(), para.begin() + i, para.begin() + wordEnd);
      pen = trial;
    }
    lineHasWord = lineHasWord || wordEnd > wordStart;
    i = wordEnd;
  }
  lines.push_back(std::move(line));
}

std::vector<std::vector<uint32_t>> BreakLines(const Font& font, const std::vector<uint32_t>& codes, bool wrap,
                                              float maxWidth) {
  std::vector<std::vector<uint32_t>> lines;
  std::vector<uint32_t> para;
  auto flush = [&] {
    if (wrap)
      WrapParagraph(font, para, maxWidth, lines);
    else
      lines.push_back(para);
    para.clear();
  };
  for (uint32_t c : codes) {
    if (c == '\n')
      flush();
    else if (c != '\r')
      para.push_back(c);
  }
  flush();
  return lines;
}

}  // namespace

Bounds TextRenderer::TextBounds() {
  Quads();
  return bounds_;
}

const std::vector<TextRenderer::Quad>& TextRenderer::Quads() {
  if (text != lText_ || font != lFont_ || fontSize != lSize_ || wrap != lWrap_ || box != lBox_ ||
      align != lAlign_)
    Relayout();
  return quads_;
}

void TextRenderer::Relayout() {
  lText_ = text;
  lFont_ = font;
  lSize_ = fontSize;
  lWrap_ = wrap;
  lBox_ = box;
  lAlign_ = align;
  quads_.clear();
  bounds_ = {};
  if (!font || text.empty() || fontSize <= 0) return;

  const float scale = fontSize / 10;
  const auto lines = BreakLines(*font, DecodeUtf8(text), wrap, box.x / scale);
  const float lineStep = font->lineHeight * scale;
  float baseline =
      (float(lines.size() - 1) * font->lineHeight - font->ascender - font->descender) / 2 * scale;

  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const auto& line : lines) {
    const float width = LineWidth(*font, line) * scale;
    const float left = align == TextAlign::Left    ? -box.x / 2
                       : align == TextAlign::Right ? box.x / 2 - width
                                                   : -width / 2;
    Pen pen(*font);
    for (uint32_t c : line) {
      float at = 0;
      const Glyph* g = pen.Step(c, at);
      if (!g || g->w <= 0 || g->h <= 0) continue;
      Quad q;
      q.p0 = {left + (at + g->x) * scale, baseline + (g->y - g->h) * scale};
      q.p1 = {left + (at + g->x + g->w) * scale, baseline + g->y * scale};
      q.uv0 = g->uv0;
      q.uv1 = g->uv1;
      quads_.push_back(q);
      lo = {std::min(lo.x, q.p0.x), std::min(lo.y, q.p0.y)};
      hi = {std::max(hi.x, q.p1.x), std::max(hi.y, q.p1.y)};
    }
    baseline -= lineStep;
  }
  if (quads_.empty()) return;
  Vec2 mid = (lo + hi) * 0.5f;
  bounds_ = {{mid.x, mid.y, 0}, {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, 0}};
}

}  // namespace eng
