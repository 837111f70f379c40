// SDF fonts as baked by tools/bake, and TextRenderer layout: em scale, alignment, vertical
// centring, line breaks, wrapping, missing glyphs and the layout cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

const std::string FontDir = std::string(LUNCHBOX_TEST_RES) + "/QM/Fonts/";

std::shared_ptr<Font> Lilita() {
  static auto f = Font::Load(FontDir + "LilitaOne SDF");
  return f;
}

// A font made in code: glyphs 'A', 'V', 'W' (half an em wide), no space glyph, one
// kerning pair, so layout rules can be checked without the atlas.
std::shared_ptr<Font> MadeFont() {
  auto f = std::make_shared<Font>();
  f->ascender = 0.8f;
  f->descender = -0.2f;
  f->lineHeight = 1.25f;
  for (uint32_t c : {'A', 'V', 'W'}) f->glyphs[c] = Glyph{c, 0.5f, 0, 0.7f, 0.5f, 0.7f, {0, 0}, {1, 1}};
  f->kerning[(uint64_t('A') << 32) | 'V'] = -0.1f;
  return f;
}

// Advance width in em of an ASCII run, kerning included.
float Advance(const Font& f, std::string_view s) {
  float w = 0;
  for (size_t i = 0; i < s.size(); i++) {
    w += f.Find(uint8_t(s[i]))->advance;
    if (i > 0) w += f.Kerning(uint8_t(s[i - 1]), uint8_t(s[i]));
  }
  return w;
}

struct TextFixture : testing::Test {
  TextRenderer* t = nullptr;
  void SetUp() override {
    ASSERT_TRUE(Lilita()) << "baked font missing in " << FontDir;
    t = Node::Create("t")->Add<TextRenderer>();
    t->font = Lilita();
  }
  void TearDown() override { Scene::Clear(); }

  // How many quads sit on each line, top to bottom (a line starts where the quads' tops drop
  // by more than half a line).
  std::vector<int> QuadsPerLine() {
    std::vector<int> counts;
    const float half = 0.5f * Lilita()->lineHeight * t->fontSize / 10;
    float lineTop = 0;
    for (const auto& q : t->Quads()) {
      if (counts.empty() || q.p1.y < lineTop - half) {
        counts.push_back(0);
        lineTop = q.p1.y;
      }
      counts.back()++;
    }
    return counts;
  }
};

}  // namespace

TEST(Font, BakedFontsLoadWithTheirMetricsAndGlyphs) {
  struct Case {
    const char* key;
    float ascender, descender, lineHeight;
    float kernAV;  // the fonts' own pair kerning (from their GPOS tables)
  };
  for (const Case& c : {Case{"LilitaOne SDF", 0.923f, -0.22f, 1.143f, -0.04f},
                        Case{"Fredoka-Bold SDF", 0.974f, -0.236f, 1.21f, -0.15f}}) {
    SCOPED_TRACE(c.key);
    auto f = Font::Load(FontDir + c.key);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, c.key);
    EXPECT_FLOAT_EQ(f->ascender, c.ascender);
    EXPECT_FLOAT_EQ(f->descender, c.descender);
    EXPECT_FLOAT_EQ(f->lineHeight, c.lineHeight);
    EXPECT_EQ(f->emPx, 64);
    EXPECT_EQ(f->spread, 8);
    ASSERT_TRUE(f->atlas);
    for (uint32_t code = 32; code <= 126; code++) EXPECT_TRUE(f->Find(code)) << "U+" << code;
    // × · • … é ’ “ ” – —
    for (uint32_t code : {0xD7u, 0xB7u, 0x2022u, 0x2026u, 0xE9u, 0x2019u, 0x201Cu, 0x201Du, 0x2013u, 0x2014u})
      EXPECT_TRUE(f->Find(code)) << "U+" << std::hex << code;
    EXPECT_FALSE(f->Find(0x4E2D));
    EXPECT_EQ(f->Find(' ')->w, 0) << "a space has no quad";
    EXPECT_FLOAT_EQ(f->Kerning('A', 'V'), c.kernAV);
    EXPECT_EQ(f->Kerning('H', 'H'), 0);
    EXPECT_FLOAT_EQ(f->Kerning('A', 'V'), c.kernAV);
    EXPECT_EQ(f->Kerning('H', 'H'), 0);
  }
}

// The uv rect must land on the glyph in the bottom-up texture: its middle inside the outline
// (alpha above the edge's 128) and its corners a whole spread outside (alpha near 0).
TEST(Font, GlyphUvsFrameTheirDistanceFieldInTheAtlas) {
  auto f = Lilita();
  ASSERT_TRUE(f);
  const Texture& atlas = *f->atlas;
  auto alpha = [&](Vec2 uv) { return atlas.AlphaAt(int(uv.x * atlas.Width()), int(uv.y * atlas.Height())); };
  for (uint32_t code : {'H', 'I', 'l', '-', '.', 'O'}) {
    SCOPED_TRACE(std::string(1, char(code)));
    const Glyph* g = f->Find(code);
    ASSERT_TRUE(g);
    Vec2 inset = Vec2{1.5f / atlas.Width(), 1.5f / atlas.Height()};
    Vec2 mid = (g->uv0 + g->uv1) * 0.5f;
    if (code == 'O')
      EXPECT_LT(alpha(mid), 128) << "the counter of O is outside";
    else
      EXPECT_GT(alpha(mid), 128);
    for (Vec2 corner : {g->uv0 + inset, g->uv1 - inset, Vec2{g->uv0.x, g->uv1.y} + Vec2{inset.x, -inset.y},
                        Vec2{g->uv1.x, g->uv0.y} + Vec2{-inset.x, inset.y}})
      EXPECT_LT(alpha(corner), 16);
    // Quad size in em matches the atlas rect at emPx pixels per em.
    EXPECT_NEAR((g->uv1.x - g->uv0.x) * atlas.Width(), g->w * f->emPx, 1e-3);
    EXPECT_NEAR((g->uv1.y - g->uv0.y) * atlas.Height(), g->h * f->emPx, 1e-3);
  }
}

TEST(Font, BadFilesLoadAsNull) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "lunchbox_font_test";
  fs::create_directories(dir);
  std::ifstream in(FontDir + "LilitaOne SDF.json");
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string good = buf.str();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };

  struct Case {
    const char* what;
    std::string json;
    bool withPng, loads;
  };
  const Case cases[] = {
      {"the good copy", good, true, true},
      {"no atlas image", good, false, false},
      {"not json", "{\"name\": \"x\", ", true, false},
      {"field missing", replaced("\"ascender\"", "\"asc\""), true, false},
      {"atlas size differs from the image", replaced("\"atlasH\":1024", "\"atlasH\":2048"), true, false},
      {"rect outside the atlas", replaced("\"ax\":", "\"ax\":9999"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = dir / "F";
    fs::remove(base.string() + ".png");
    std::ofstream(base.string() + ".json", std::ios::trunc) << c.json;
    if (c.withPng) fs::copy_file(FontDir + "LilitaOne SDF.png", base.string() + ".png");
    EXPECT_EQ(bool(Font::Load(base.string())), c.loads);
  }
  EXPECT_FALSE(Font::Load((dir / "none").string()));
  fs::remove_all(dir);
}

// Size 10 = one world unit per em: the quad of "H" is its cap height plus the spread's margin
// above and below, and every coordinate scales linearly with the size.
TEST_F(TextFixture, SizeTenGivesAnEmOfOneWorldUnit) {
  const Font& f = *Lilita();
  const float margin = f.spread / f.emPx;  // em either side of the ink
  t->text = "H";
  const float capHeight = t->TextBounds().Size().y - 2 * margin;
  EXPECT_NEAR(capHeight, 0.704f, 1.5f / f.emPx) << "Lilita One's cap height is 704/1000 em";

  t->text = "HH";
  const float twoWide = t->TextBounds().Size().x;
  t->text = "H";
  EXPECT_NEAR(twoWide - t->TextBounds().Size().x, Advance(f, "HH") - Advance(f, "H"), 1e-4);

  t->text = "Lunch box!\nYum";
  const std::vector<TextRenderer::Quad> at10 = t->Quads();
  for (float size : {5.0f, 20.0f, 37.5f}) {
    t->fontSize = size;
    const auto& q = t->Quads();
    ASSERT_EQ(q.size(), at10.size());
    const float k = size / 10;
    for (size_t i = 0; i < q.size(); i++) {
      EXPECT_NEAR(q[i].p0.x, at10[i].p0.x * k, 1e-4);
      EXPECT_NEAR(q[i].p0.y, at10[i].p0.y * k, 1e-4);
      EXPECT_NEAR(q[i].p1.x, at10[i].p1.x * k, 1e-4);
      EXPECT_NEAR(q[i].p1.y, at10[i].p1.y * k, 1e-4);
      EXPECT_EQ(q[i].uv0, at10[i].uv0);
    }
  }
}

TEST_F(TextFixture, QuadsFollowReadingOrderWithTheGlyphsUvs) {
  t->text = "Ab\xC3\xA9\xC3\x97";  // "Abé×"
  const auto& q = t->Quads();
  ASSERT_EQ(q.size(), 4u);
  const uint32_t codes[] = {'A', 'b', 0xE9, 0xD7};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(q[i].uv0, Lilita()->Find(codes[i])->uv0);
    EXPECT_EQ(q[i].uv1, Lilita()->Find(codes[i])->uv1);
    if (i > 0) {
      EXPECT_GT(q[i].p0.x, q[i - 1].p0.x);
    }
  }
}

// Centre: each line's advance width centred on x = 0. Left and Right: against the box edge.
// Vertically the block runs from the first line's ascender to the last line's descender.
TEST_F(TextFixture, AlignsLinesInTheBoxAndCentresTheBlock) {
  const Font& f = *Lilita();
  const float s = 2;  // font size 20
  t->fontSize = 20;
  t->box = {12, 4};
  t->text = "LEVEL 12\nGo";
  const float width0 = Advance(f, "LEVEL 12") * s, width1 = Advance(f, "Go") * s;
  const float baseline0 = (f.lineHeight - f.ascender - f.descender) / 2 * s;

  struct Case {
    TextAlign align;
    float left0, left1;  // expected pen start of each line
  };
  for (const Case& c : {Case{TextAlign::Center, -width0 / 2, -width1 / 2}, Case{TextAlign::Left, -6, -6},
                        Case{TextAlign::Right, 6 - width0, 6 - width1}}) {
    SCOPED_TRACE(int(c.align));
    t->align = c.align;
    const auto& q = t->Quads();
    ASSERT_EQ(q.size(), 9u);
    const Glyph& L = *f.Find('L');
    const Glyph& G = *f.Find('G');
    EXPECT_NEAR(q[0].p0.x, c.left0 + L.x * s, 1e-4);
    EXPECT_NEAR(q[0].p1.y, baseline0 + L.y * s, 1e-4);
    EXPECT_NEAR(q[7].p0.x, c.left1 + G.x * s, 1e-4);
    EXPECT_NEAR(q[7].p1.y, baseline0 - f.lineHeight * s + G.y * s, 1e-4);
  }

  // Trailing spaces take no part in the alignment.
  t->text = "LEVEL 12  \nGo ";
  t->align = TextAlign::Right;
  EXPECT_NEAR(t->Quads()[0].p0.x, 6 - width0 + f.Find('L')->x * s, 1e-4);
  EXPECT_NEAR(t->Quads()[7].p0.x, 6 - width1 + f.Find('G')->x * s, 1e-4);

  // One centred line of capitals sits on the origin: up to the side bearings across, and
  // up and down because this font's cap height is close to its ascender plus descender.
  t->align = TextAlign::Center;
  t->text = "HOH";
  Bounds b = t->TextBounds();
  EXPECT_NEAR(b.center.x, 0, 0.02f * s);
  EXPECT_NEAR(b.center.y, 0, 0.02f * s);
  EXPECT_EQ(b.extents.z, 0);
}

TEST_F(TextFixture, NewlinesBreakLinesAndEmptyLinesCount) {
  struct Case {
    const char* text;
    std::vector<int> perLine;
    int lines;  // for the block's vertical centring
  };
  const Case cases[] = {
      {"AB\nC", {2, 1}, 2},
      {"A\n\nB", {1, 1}, 3},
      {"A\r\nB", {1, 1}, 2},
      {"AB\n", {2}, 2},
  };
  const Font& f = *Lilita();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->text = c.text;
    EXPECT_EQ(QuadsPerLine(), c.perLine);
    // The first quad's baseline: the block of `lines` lines is centred on 0.
    const Glyph& g = *f.Find(uint8_t(c.text[0]));
    const float baseline = ((c.lines - 1) * f.lineHeight - f.ascender - f.descender) / 2;
    EXPECT_NEAR(t->Quads()[0].p1.y, baseline + g.y, 1e-4);
  }
}

TEST_F(TextFixture, WrapsWordsAtTheBoxWidth) {
  const Font& f = *Lilita();
  const float pair = Advance(f, "aa bb");  // size 10: em = world unit
  struct Case {
    const char* text;
    float boxW;
    bool wrap;
    std::vector<int> perLine;
  };
  const Case cases[] = {
      {"aa bb cc", pair + 0.01f, true, {4, 2}},
      {"aa bb aa", pair - 0.01f, true, {2, 2, 2}},
      {"aa bb cc", pair - 0.01f, false, {6}},
      {"aa  bb", 0.01f, true, {2, 2}},                     // the gap of spaces is the break
      {"  aa bb", 0.01f, true, {2, 2}},                    // leading spaces stay with the word
      {"a pineapplepie b", 1.0f, true, {1, 12, 1}},        // a long word keeps its own line
      {"aa bb\ncc dd ee", pair + 0.01f, true, {4, 4, 2}},  // wrapping restarts at a newline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxW));
    t->text = c.text;
    t->box = {c.boxW, 4};
    t->wrap = c.wrap;
    EXPECT_EQ(QuadsPerLine(), c.perLine);
    // No empty lines either: the block is centred as exactly that many lines.
    const float baseline = ((c.perLine.size() - 1) * f.lineHeight - f.ascender - f.descender) / 2;
    EXPECT_NEAR(t->Quads()[0].p1.y, baseline + f.Find('a')->y, 1e-4);
  }

  // Wrapped lines are centred one by one.
  t->text = "aa bb cc";
  t->box = {pair + 0.01f, 4};
  t->wrap = true;
  const auto& q = t->Quads();
  ASSERT_EQ(q.size(), 6u);
  EXPECT_NEAR(q[0].p0.x, -pair / 2 + f.Find('a')->x, 1e-4);
  EXPECT_NEAR(q[4].p0.x, -Advance(f, "cc") / 2 + f.Find('c')->x, 1e-4);
}

TEST_F(TextFixture, MissingGlyphsAreSkippedAndSpacesStillAdvance) {
  t->text = "A B";
  const std::vector<TextRenderer::Quad> plain = t->Quads();
  t->text = "A\xE4\xB8\xAD\xFF B";  // a CJK letter the font lacks and a stray byte
  const auto& q = t->Quads();
  ASSERT_EQ(q.size(), plain.size());
  for (size_t i = 0; i < q.size(); i++) EXPECT_EQ(q[i].p0, plain[i].p0);

  t->text = "\xE4\xB8\xAD  \xE4\xB8\xAD";
  EXPECT_TRUE(t->Quads().empty());
  Bounds b = t->TextBounds();
  EXPECT_EQ(b.center, Vec3{});
  EXPECT_EQ(b.extents, Vec3{});

  // A font without a space glyph still spaces words (a quarter em), and kerns its pairs.
  t->font = MadeFont();
  t->align = TextAlign::Left;
  t->box = {10, 4};
  t->text = "A W";
  ASSERT_EQ(t->Quads().size(), 2u);
  EXPECT_NEAR(t->Quads()[1].p0.x - t->Quads()[0].p0.x, 0.5f + 0.25f, 1e-5);
  t->text = "AVW";
  ASSERT_EQ(t->Quads().size(), 3u);
  EXPECT_NEAR(t->Quads()[1].p0.x - t->Quads()[0].p0.x, 0.5f - 0.1f, 1e-5);
  EXPECT_NEAR(t->Quads()[2].p0.x - t->Quads()[1].p0.x, 0.5f, 1e-5);
}

TEST_F(TextFixture, NothingToDrawWithoutFontOrText) {
  t->text = "Hello";
  EXPECT_FALSE(t->Quads().empty());
  t->font = nullptr;
  EXPECT_TRUE(t->Quads().empty());
  EXPECT_EQ(t->TextBounds().extents, Vec3{});
  t->font = Lilita();
  t->text = "";
  EXPECT_TRUE(t->Quads().empty());
  t->text = "Hello";
  t->fontSize = 0;
  EXPECT_TRUE(t->Quads().empty());
}

// The layout is cached: a change the renderer cannot see (the font edited in place) shows only
// once one of its own layout inputs changes.
TEST_F(TextFixture, RelayoutsOnlyWhenALayoutInputChanges) {
  auto font = MadeFont();
  t->font = font;
  t->text = "AW";
  t->align = TextAlign::Left;
  const float x1 = t->Quads()[1].p0.x;
  const Bounds b = t->TextBounds();
  font->glyphs['A'].advance = 0.9f;  // invisible to the cache
  EXPECT_EQ(t->Quads()[1].p0.x, x1);
  EXPECT_EQ(t->TextBounds().center, b.center);
  EXPECT_EQ(t->TextBounds().extents, b.extents);

  struct Case {
    const char* what;
    void (*change)(TextRenderer&);
  };
  const Case cases[] = {
      {"text", [](TextRenderer& r) { r.text = "AWA"; }},
      {"size", [](TextRenderer& r) { r.fontSize = 10.5f; }},
      {"wrap", [](TextRenderer& r) { r.wrap = true; }},
      {"box", [](TextRenderer& r) { r.box.y = 5; }},
      {"align", [](TextRenderer& r) { r.align = TextAlign::Right; }},
      {"font", [](TextRenderer& r) { r.font = std::make_shared<Font>(*r.font); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->font = font;
    t->text = "AW";
    t->fontSize = 10;
    t->wrap = false;
    t->box = {20, 4};
    t->align = TextAlign::Left;
    font->glyphs['A'].advance = 0.5f;
    const float before = t->Quads()[1].p0.x - t->Quads()[0].p0.x;
    EXPECT_NEAR(before, 0.5f, 1e-5);
    font->glyphs['A'].advance = 0.9f;
    EXPECT_EQ(t->Quads()[1].p0.x - t->Quads()[0].p0.x, before);
    c.change(*t);
    EXPECT_NEAR(t->Quads()[1].p0.x - t->Quads()[0].p0.x, 0.9f * t->fontSize / 10, 1e-5);
  }
}
