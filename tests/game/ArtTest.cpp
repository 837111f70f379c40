// The art factory: sprite lookup and its warnings, sizing, generated sprites, texts.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "PngFiles.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

struct ArtTest : testing::Test {
  fs::path dir;
  std::vector<std::string> warnings;
  // The sink that was installed before SetUp, kept so TearDown can reinstall it.
  eng::Log::Sink old;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("art_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    // No atlas pages: a loose file only (a missing manifest would be named as missing).
    std::ofstream(dir / "QM/Art/atlas.json") << R"({"pages": [], "sprites": {}})";
    // A 200 x 100 pixel sprite: 2 x 1 world units at 100 pixels per unit.
    png::WriteWhite(dir / "QM/Art/wide.png", 200, 100);
    eng::Resources::SetRoot(dir.string());
    old = eng::Log::SetSink([this](eng::LogLevel l, std::string_view s) {
      if (l == eng::LogLevel::Warning) warnings.emplace_back(s);
    });
  }
  void TearDown() override {
    eng::Log::SetSink(old);
    Scene::Clear();
    fs::remove_all(dir);
  }
};

}  // namespace

TEST_F(ArtTest, EmptyKeyGivesNothingAndMissingKeyWarnsOnce) {
  EXPECT_EQ(Art::S(""), nullptr);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(Art::S("nope"), nullptr);
  EXPECT_FALSE(Art::Has("nope"));
  // S and Has have both asked for the key by now, yet the list must hold exactly one entry.
  EXPECT_EQ(warnings, std::vector<std::string>{"[Art] missing sprite nope"});
  EXPECT_NE(Art::S("wide"), nullptr);
  EXPECT_EQ(Art::S("wide"), Art::S("wide")) << "cached";
}

TEST_F(ArtTest, SprSizesByWidthOrHeight) {
  Node* root = Node::Create("root");
  EXPECT_FLOAT_EQ(Art::Spr("wide", root, {}, 0, 1)->node->LocalScale().x, 1) << "natural size";
  // The sprite is 2 units wide, so a width of 4 needs scale 4 / 2 = 2.
  EXPECT_FLOAT_EQ(Art::Spr("wide", root, {}, 4, 1)->node->LocalScale().x, 2);
  // The last argument sizes by height: 4 / 1 = 4.
  EXPECT_FLOAT_EQ(Art::Spr("wide", root, {}, 4, 1, true)->node->LocalScale().x, 4);
  // A missing sprite still yields a usable renderer with its name, position and order, at scale 1
  // because there is no size to divide by.
  auto* missing = Art::Spr("nope", root, {1, 2, 0}, 4, 7);
  EXPECT_EQ(missing->sprite, nullptr);
  EXPECT_EQ(missing->node->name, "nope");
  EXPECT_FLOAT_EQ(missing->node->LocalScale().x, 1);
  EXPECT_EQ(missing->sortingOrder, 7);
  // Height over width, 1 / 2; without a sprite the ratio falls back to 1.
  EXPECT_FLOAT_EQ(Art::AspectH("wide"), 0.5f);
  EXPECT_FLOAT_EQ(Art::AspectH("nope"), 1);
  EXPECT_FLOAT_EQ(Art::ScaleFor(Art::S("wide"), 3), 1.5f);
}

TEST_F(ArtTest, GeneratedSprites) {
  EXPECT_EQ(Art::White()->Size(), (Vec2{1, 1}));
  EXPECT_NEAR(Art::Dot()->Size().x, 1, 1e-6);
  auto& tex = *Art::RoundSprite()->texture;
  EXPECT_EQ(tex.Width(), 64);
  EXPECT_EQ(Art::RoundSprite()->border.left, 22);
  // Inside the straight parts fully opaque, the outermost corner pixel transparent, the
  // edge of the corner circle half covered.
  EXPECT_EQ(tex.AlphaAt(32, 0), 255);
  EXPECT_EQ(tex.AlphaAt(0, 0), 0);
  EXPECT_EQ(tex.AlphaAt(63, 63), 0);
  EXPECT_EQ(Art::Dot()->texture->AlphaAt(31, 31), 255);
  EXPECT_EQ(Art::Dot()->texture->AlphaAt(0, 0), 0);
}

TEST_F(ArtTest, RoundIsSlicedWithFixedCorners) {
  auto* pill = Art::Round(Node::Create("p"), {}, {1, 0.44f}, Art::Ink, 3);
  EXPECT_EQ(pill->drawMode, eng::DrawMode::Sliced);
  EXPECT_EQ(pill->size, (Vec2{1, 0.44f}));
  // The size goes into the renderer and not into the node's scale, which would stretch the corners
  // as well.
  EXPECT_FLOAT_EQ(pill->node->LocalScale().x, 1);
  // Corner radius in world units: the border over pixels per unit. Half the pill's height,
  // so its ends are full half circles.
  auto& s = *pill->sprite;
  EXPECT_FLOAT_EQ(s.border.top / s.pixelsPerUnit, 0.22f);
  // Both borders together fill the whole height of 0.44, leaving no straight part at the sides.
  EXPECT_FLOAT_EQ(s.border.bottom / s.pixelsPerUnit + s.border.top / s.pixelsPerUnit, 0.44f);
}

TEST_F(ArtTest, TextsKeepTheirOwnOutlines) {
  Node* root = Node::Create("root");
  auto* a = Art::Text("A", root, {}, 5, Art::Gold, 10);
  auto* b = Art::Text("B", root, {}, 5, Art::Gold, 10, true, 0.4f, Art::Lime);
  auto* c = Art::Text("C", root, {}, 5, Art::Ink, 10, false, 0, {}, 6);
  // Changed after all three exist: a must keep its 0.22, which fails if texts share outline
  // settings.
  b->outlineWidth = 0.1f;
  EXPECT_FLOAT_EQ(a->outlineWidth, 0.22f);
  EXPECT_EQ(a->outlineColor, (Color{0.36f, 0.16f, 0.52f, 1}));
  EXPECT_TRUE(a->underlay);
  EXPECT_EQ(a->underlayOffset, (Vec2{0, -0.6f}));
  EXPECT_EQ(b->outlineColor, Art::Lime);
  EXPECT_FALSE(c->underlay);
  EXPECT_EQ(c->outlineWidth, 0);
  EXPECT_TRUE(c->wrap);
  // The last argument, 6, turns wrapping on and becomes the box width; a, made without it, gets a
  // width of 20.
  EXPECT_EQ(c->box, (Vec2{6, 4}));
  EXPECT_FALSE(a->wrap);
  EXPECT_EQ(a->box, (Vec2{20, 4}));
}

TEST_F(ArtTest, SetOrderRecursiveReachesTextsAndInactiveChildren) {
  Node* root = Node::Create("root");
  auto* s = Art::Quad(root, {}, {1, 1}, Art::Lime, 10);
  Node* hidden = Art::Group("hidden", root, {});
  auto* t = Art::Text("x", hidden, {}, 5, Art::Ink, 12);
  // Switched off before the call, so a walk that skips inactive nodes would leave the text at 12.
  hidden->SetActive(false);
  // The value is added to each order, not assigned: 10 becomes 110 and 12 becomes 112, so the
  // layers keep their sequence.
  Art::SetOrderRecursive(root, 100);
  EXPECT_EQ(s->sortingOrder, 110);
  EXPECT_EQ(t->sortingOrder, 112);
}

// The baked tile, dot and white square are the generated ones, pixel for pixel, with the same
// size, pivot and slicing, and so is each of their copies. Every page holds the square, and
// every page but a background's the tile and dot too.
TEST_F(ArtTest, BakedShapesAndTheirCopiesMatchTheGeneratedOnes) {
  std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  ASSERT_TRUE(in) << "no baked atlas";
  auto manifest = nlohmann::json::parse(in);
  struct Case {
    const char* key;
    SpritePtr generated;  // made here, where the resource folder has no baked copy
  };
  const Case cases[] = {
      {"gen_round", Art::RoundSprite()}, {"gen_dot", Art::Dot()}, {"gen_white", Art::GeneratedWhite()}};
  const size_t pages = manifest["pages"].size();
  // The shape keys found on each page, filled while the places are checked and judged at the end.
  std::vector<std::set<std::string>> held(pages);
  for (const Case& c : cases) {
    ASSERT_TRUE(manifest["sprites"].contains(c.key)) << c.key;
    const auto& e = manifest["sprites"][c.key];
    const auto& rect = e["rect"];
    int w = rect[2], h = rect[3];
    const eng::Sprite& g = *c.generated;
    ASSERT_EQ(w, int(g.rect.w)) << c.key;
    ASSERT_EQ(h, int(g.rect.h)) << c.key;
    EXPECT_FLOAT_EQ(e["ppu"].get<float>(), g.pixelsPerUnit) << c.key;
    EXPECT_FLOAT_EQ(e["pivot"][0].get<float>(), g.pivot.x) << c.key;
    EXPECT_FLOAT_EQ(e["pivot"][1].get<float>(), g.pivot.y) << c.key;
    EXPECT_EQ(e["border"][0].get<int>(), int(g.border.left)) << c.key;
    EXPECT_EQ(e["border"][1].get<int>(), int(g.border.bottom)) << c.key;
    // Every place is page, x, y. Copies carry no size of their own and are read with the width and
    // height of the main entry.
    std::vector<std::array<int, 3>> places{{e["page"].get<int>(), rect[0].get<int>(), rect[1].get<int>()}};
    for (const auto& copy : manifest["copies"][c.key]) places.push_back({copy[0], copy[1], copy[2]});
    for (const auto& [page, x0, y0] : places) {
      // Must come before the page number is used as an index into held and the page list.
      ASSERT_LT(size_t(page), pages) << c.key;
      EXPECT_TRUE(held[size_t(page)].insert(c.key).second) << c.key << " twice on page " << page;
      std::string file =
          (fs::path(LUNCHBOX_TEST_RES) / "QM/Art" / manifest["pages"][page].get<std::string>()).string();
      int pw = 0, ph = 0, n = 0;
      // The 4 forces four channels per pixel, whatever the file stores, which the offsets below
      // rely on.
      unsigned char* px = stbi_load(file.c_str(), &pw, &ph, &n, 4);
      ASSERT_NE(px, nullptr) << file;
      // The rectangle has to lie within the page, or the loop would read past the pixel buffer.
      ASSERT_LE(x0 + w, pw) << file;
      ASSERT_LE(y0 + h, ph) << file;
      int mismatches = 0;
      // With y0 = 10 and h = 64, texture row 0 is page row 73 and texture row 63 is page row 10.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          // The page counts rows from the top, the texture from the bottom.
          const unsigned char* p = &px[(size_t(y0 + h - 1 - y) * pw + x0 + x) * 4];
          // Colour must be full white even where alpha is 0; a pixel counts once however many
          // channels differ.
          mismatches += p[3] != g.texture->AlphaAt(x, y) || p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
      stbi_image_free(px);
      EXPECT_EQ(mismatches, 0) << c.key << " on " << file;
    }
  }
  std::set<int> backgrounds;
  // Finding the prefix at position 0 means the key starts with it.
  for (const auto& [key, e] : manifest["sprites"].items())
    if (key.rfind("bg_", 0) == 0) backgrounds.insert(e["page"].get<int>());
  for (size_t p = 0; p < pages; p++) {
    EXPECT_TRUE(held[p].count("gen_white")) << "page " << p;
    // Only the three case keys are ever inserted, so a count of 3 means all of them are there.
    if (!backgrounds.count(int(p))) EXPECT_EQ(held[p].size(), 3u) << "page " << p;
  }
}
