// The baked atlas, read back through the resource loader: every key of the art list is there,
// with the size, pivot and nine-slice border the list asks for, the rect pointing at the right
// drawing (not flipped), and the box floor table within its sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json KeyList() {
  std::ifstream in(fs::path(LUNCHBOX_SOURCE_DIR) / "assets/art/keys.json");
  return nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
}

struct AtlasTest : testing::Test {
  void SetUp() override { eng::Resources::SetRoot(LUNCHBOX_TEST_RES); }
  void TearDown() override { eng::Resources::SetScreenWidth(0); }
};

}  // namespace

TEST_F(AtlasTest, EveryListedKeyLoadsAtItsListedSize) {
  nlohmann::json list = KeyList();
  ASSERT_GT(list["sprites"].size(), 200u);
  for (const auto& e : list["sprites"]) {
    const std::string key = e["key"];
    auto s = eng::Resources::LoadSprite("QM/Art/" + key);
    ASSERT_NE(s, nullptr) << key;
    EXPECT_EQ(s->name, key);
    const int w = e["w"], h = e.value("h", w);
    if (key.starts_with("bg_")) {
      // A background keeps two thirds of its pixels, at its listed size in the world.
      EXPECT_NEAR(s->pixelsPerUnit, 200.0f / 3, 1e-3) << key;
      EXPECT_NEAR(s->rect.w, w * 2.0f / 3, 0.01f) << key;
      EXPECT_NEAR(s->rect.h, h * 2.0f / 3, 0.01f) << key;
      EXPECT_NEAR(s->Size().x, w / 100.0f, 1e-3) << key;
      EXPECT_NEAR(s->Size().y, h / 100.0f, 1e-3) << key;
      continue;
    }
    EXPECT_FLOAT_EQ(s->pixelsPerUnit, 100) << key;
    const bool emoji = e.contains("emoji") || (e.contains("layers") && e["layers"][0].contains("emoji"));
    if (emoji) {
      // Fitted into w x h and trimmed: the longer side fills it to within the trim margin.
      EXPECT_LE(s->rect.w, w) << key;
      EXPECT_LE(s->rect.h, h) << key;
      EXPECT_GE(std::max(s->rect.w, s->rect.h), std::max(w, h) - 6) << key;
    } else {
      EXPECT_EQ(s->rect.w, w) << key;
      EXPECT_EQ(s->rect.h, h) << key;
    }
  }
}

TEST_F(AtlasTest, SpritesOfEachKindCarryTheirGeometry) {
  struct Case {
    const char* key;
    float w, h;  // world units at 100 pixels per unit; 0 where an emoji's trim decides
    float border[4];
  } cases[] = {
      {"ui_panel", 2, 2, {70, 70, 70, 70}},        {"b_pill_purple", 5.2f, 1.8f, {90, 60, 90, 60}},
      {"ui_bar_track", 3, 0.6f, {30, 30, 30, 30}}, {"bg_home", 10.8f, 24, {0, 0, 0, 0}},
      {"box_07", 10.2f, 6.73f, {0, 0, 0, 0}},      {"f_donut", 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto s = eng::Resources::LoadSprite(std::string("QM/Art/") + c.key);
    ASSERT_NE(s, nullptr) << c.key;
    if (c.w > 0) {
      EXPECT_NEAR(s->Size().x, c.w, 1e-4) << c.key;
      EXPECT_NEAR(s->Size().y, c.h, 1e-4) << c.key;
    }
    EXPECT_FLOAT_EQ(s->pivot.x, 0.5f) << c.key;
    EXPECT_FLOAT_EQ(s->pivot.y, 0.5f) << c.key;
    EXPECT_EQ(s->border.left, c.border[0]) << c.key;
    EXPECT_EQ(s->border.bottom, c.border[1]) << c.key;
    EXPECT_EQ(s->border.right, c.border[2]) << c.key;
    EXPECT_EQ(s->border.top, c.border[3]) << c.key;
  }
  // An emoji food: its longer side is the listed 280 pixels (2.8 units), less the trim.
  auto donut = eng::Resources::LoadSprite("QM/Art/f_donut");
  EXPECT_NEAR(std::max(donut->Size().x, donut->Size().y), 2.8f, 0.06f);
}

TEST_F(AtlasTest, RectsPointAtTheDrawingTheRightWayUp) {
  // The unlit candle leaves room above it for the flame: empty at the top, wax at the bottom.
  auto candle = eng::Resources::LoadSprite("QM/Art/p_candle");
  ASSERT_NE(candle, nullptr);
  const float top = candle->Size().y / 2;
  EXPECT_EQ(candle->AlphaAt({0.3f, top - 0.05f}), 0) << "top corner is empty";
  EXPECT_GT(candle->AlphaAt({0, -top + 0.4f}), 0.9f) << "the wax near the bottom is drawn";
  // A panel: solid in the middle, empty outside its rounded corner.
  auto panel = eng::Resources::LoadSprite("QM/Art/ui_panel");
  EXPECT_GT(panel->AlphaAt({0, 0}), 0.99f);
  EXPECT_EQ(panel->AlphaAt({-0.99f, 0.99f}), 0);
  // Backgrounds are opaque to their edges.
  auto bg = eng::Resources::LoadSprite("QM/Art/bg_map");
  EXPECT_GT(bg->AlphaAt({-bg->Size().x / 2 + 0.01f, bg->Size().y / 2 - 0.01f}), 0.99f);
}

TEST_F(AtlasTest, BoxFloorsLieInsideEveryBody) {
  auto text = eng::Resources::LoadText("QM/Data/boxes");
  ASSERT_TRUE(text);
  auto boxes = nlohmann::json::parse(*text).at("boxes");
  ASSERT_EQ(boxes.size(), 16u);
  for (int n = 1; n <= 16; n++) {
    char id[8];
    std::snprintf(id, sizeof id, "box_%02d", n);
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b["id"] == id; });
    ASSERT_NE(it, boxes.end()) << id;
    double x = (*it)["x"], y = (*it)["y"], w = (*it)["w"], h = (*it)["h"];
    EXPECT_GT(x, 0) << id;
    EXPECT_GT(y, 0) << id;
    EXPECT_LT(x + w, 1) << id;
    EXPECT_LT(y + h, 1) << id;
    EXPECT_GT(w * h, 0.3) << id << ": the floor is most of the box";
    // The floor is drawn there: its middle is opaque in the body sprite.
    auto body = eng::Resources::LoadSprite(std::string("QM/Art/") + id);
    ASSERT_NE(body, nullptr) << id;
    eng::Vec2 size = body->Size();
    EXPECT_GT(body->AlphaAt({float((x + w / 2 - 0.5) * size.x), float((y + h / 2 - 0.5) * size.y)}), 0.99f)
        << id;
    auto lid = eng::Resources::LoadSprite(std::string("QM/Art/lid_") + (id + 4));
    ASSERT_NE(lid, nullptr) << id;
    EXPECT_FLOAT_EQ(lid->rect.w, body->rect.w) << "a lid is as wide as its body";
  }
}

// A level's result shows its box's lid, the polaroid and the mascot; their pages hold little
// else, so the result stays light: a lid has its page to itself (a level shows one, the album
// all), as has the polaroid, and the mascot's two poses (which the menu and the map show too)
// share one page with nothing else.
TEST_F(AtlasTest, ALidThePolaroidAndTheMascotsPosesHaveTheirOwnPages) {
  std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  nlohmann::json sprites = nlohmann::json::parse(in)["sprites"];
  std::map<int, std::vector<std::string>> pages;
  for (const auto& [key, e] : sprites.items()) pages[e["page"].get<int>()].push_back(key);
  for (int n = 1; n <= 16; n++) {
    char id[8];
    std::snprintf(id, sizeof id, "lid_%02d", n);
    ASSERT_TRUE(sprites.contains(id)) << id;
    for (const std::string& other : pages[sprites[id]["page"].get<int>()])
      EXPECT_EQ(other, id) << id << " shares its page with " << other;
  }
  ASSERT_TRUE(sprites.contains("ui_polaroid"));
  EXPECT_EQ(pages[sprites["ui_polaroid"]["page"].get<int>()], std::vector<std::string>{"ui_polaroid"});
  ASSERT_TRUE(sprites.contains("ui_mascot_jump"));
  std::vector<std::string> poses = pages[sprites["ui_mascot_jump"]["page"].get<int>()];
  std::sort(poses.begin(), poses.end());
  EXPECT_EQ(poses, (std::vector<std::string>{"ui_mascot_jump", "ui_mascot_wave"}));
}

// Stickers are collected in order, and a level's shelf shows ten collected one after another:
// any such ten lie on two pages at most, and those pages hold stickers only.
TEST_F(AtlasTest, TenStickersInARowLieOnTwoPagesOfStickers) {
  std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  nlohmann::json sprites = nlohmann::json::parse(in)["sprites"];
  auto id = [](int n) {
    char s[8];
    std::snprintf(s, sizeof s, "st_%02d", n);
    return std::string(s);
  };
  std::set<int> stickerPages;
  for (int n = 1; n <= 40; n++) {
    ASSERT_TRUE(sprites.contains(id(n))) << id(n);
    stickerPages.insert(sprites[id(n)]["page"].get<int>());
  }
  for (const auto& [key, e] : sprites.items())
    if (stickerPages.count(e["page"].get<int>())) EXPECT_EQ(key.rfind("st_", 0), 0u) << key;
  for (int first = 1; first + 9 <= 40; first++) {
    std::set<int> pages;
    for (int n = first; n < first + 10; n++) pages.insert(sprites[id(n)]["page"].get<int>());
    EXPECT_LE(pages.size(), 2u) << "from " << id(first);
  }
}

// A narrow screen loads the two-thirds set: the same keys at the same world sizes, pivots and
// (world) borders, from pages a little under half the bytes; a wide one keeps the full set.
TEST_F(AtlasTest, ANarrowScreenLoadsTheSmallerSetAtTheSameWorldSizes) {
  std::map<std::string, std::shared_ptr<eng::Sprite>> full;
  nlohmann::json list = KeyList();
  for (const auto& e : list["sprites"]) {
    auto s = eng::Resources::LoadSprite("QM/Art/" + e["key"].get<std::string>());
    ASSERT_NE(s, nullptr);
    full.emplace(s->name, s);
  }
  for (int width : {720, 540}) {
    eng::Resources::SetScreenWidth(width);
    EXPECT_EQ(eng::Resources::ArtSet(), "small") << width;
    double fullPx = 0, smallPx = 0;
    for (const auto& [key, fp] : full) {
      const eng::Sprite& f = *fp;
      auto s = eng::Resources::LoadSprite("QM/Art/" + key);
      ASSERT_NE(s, nullptr) << key;
      EXPECT_NEAR(s->Size().x, f.Size().x, 1e-3) << key;
      EXPECT_NEAR(s->Size().y, f.Size().y, 1e-3) << key;
      EXPECT_FLOAT_EQ(s->pivot.x, f.pivot.x) << key;
      EXPECT_NEAR(s->border.left / s->pixelsPerUnit, f.border.left / f.pixelsPerUnit, 1e-3) << key;
      EXPECT_NEAR(s->border.top / s->pixelsPerUnit, f.border.top / f.pixelsPerUnit, 1e-3) << key;
      EXPECT_LE(s->rect.w, f.rect.w) << key;
      fullPx += double(f.rect.w) * f.rect.h;
      smallPx += double(s->rect.w) * s->rect.h;
    }
    EXPECT_LT(smallPx, 0.5 * fullPx);
  }
  eng::Resources::SetScreenWidth(1080);
  EXPECT_EQ(eng::Resources::ArtSet(), "");
}

// Pages marked for 16-bit upload are the opaque pictures alone on their page, and their pixels
// sit on 5:6:5 levels already, so the upload changes none.
TEST_F(AtlasTest, SixteenBitPagesAreOpaqueBackgroundsOnTheirLevels) {
  for (const char* folder : {"", "small/"}) {
    std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art" / (std::string(folder) + "atlas.json"));
    nlohmann::json m = nlohmann::json::parse(in);
    ASSERT_FALSE(m["rgb565"].empty()) << folder;
    for (const auto& [key, e] : m["sprites"].items())
      if (std::find(m["rgb565"].begin(), m["rgb565"].end(), e["page"]) != m["rgb565"].end())
        EXPECT_EQ(key.rfind("bg_", 0), 0u) << key << " on a 16-bit page";
    int w = 0, h = 0;
    std::string page = std::string(LUNCHBOX_TEST_RES) + "/QM/Art/" + folder +
                       m["pages"][m["rgb565"][0].get<size_t>()].get<std::string>();
    std::vector<uint8_t> px = eng::Texture::Decode(page, w, h);
    ASSERT_FALSE(px.empty()) << page;
    for (size_t i = 0; i < px.size(); i += size_t(4) * 97) {
      EXPECT_EQ(px[i + 3], 255);
      EXPECT_EQ(px[i], uint8_t((px[i] >> 3) << 3 | px[i] >> 5)) << page << " at " << i / 4;
      EXPECT_EQ(px[i + 1], uint8_t((px[i + 1] >> 2) << 2 | px[i + 1] >> 6)) << page << " at " << i / 4;
    }
  }
}

// The stack tray lays buns, fillings and bread on a plate, alternating between them: drawn
// from two pages, every layer would be a draw of its own. The plate lies under them all (one
// draw more) and has a page of its own, so the trays and screens that show it without them
// hold no page of layers.
TEST_F(AtlasTest, TheStackTraysPiecesShareOnePageAndThePlateHasItsOwn) {
  std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art/atlas.json");
  nlohmann::json sprites = nlohmann::json::parse(in)["sprites"];
  const char* pieces[] = {"f_burger",    "f_bunies_top", "v_bun_bottom", "v_bread_plain",
                          "p_bread_top", "p_cheese",     "p_lettuce",    "p_tomato"};
  ASSERT_TRUE(sprites.contains(pieces[0]));
  int page = sprites[pieces[0]]["page"];
  for (const char* k : pieces) {
    ASSERT_TRUE(sprites.contains(k)) << k;
    EXPECT_EQ(sprites[k]["page"].get<int>(), page) << k;
  }
  ASSERT_TRUE(sprites.contains("plate"));
  for (const auto& [key, e] : sprites.items())
    if (key != "plate") EXPECT_NE(e["page"], sprites["plate"]["page"]) << key << " is on the plate's page";
}

// The loader tells each page where its copies of the shared shapes lie, the right way up: the
// pixels there are the shape's own, on a background's page too, whose picture still ends
// where it did.
TEST_F(AtlasTest, PagesKnowWhereTheirCopiesOfTheSharedShapesLie) {
  const char* shapes[] = {"gen_white", "gen_dot", "gen_round"};
  const char* keys[] = {"b_pause", "f_berry", "box_05", "lid_01", "st_01", "ch_boy1_a_1", "bg_map"};
  for (const char* k : keys) {
    auto sprite = eng::Resources::LoadSprite(std::string("QM/Art/") + k);
    ASSERT_NE(sprite, nullptr) << k;
    const eng::Texture& page = *sprite->texture;
    int found = 0;
    for (const char* shape : shapes) {
      auto original = eng::Resources::LoadSprite(std::string("QM/Art/") + shape);
      ASSERT_NE(original, nullptr) << shape;
      ASSERT_EQ(original->copy, eng::Resources::CopyOf(std::string("QM/Art/") + shape)) << shape;
      const eng::Rect* at = page.CopyOf(original->copy);
      if (!at) continue;
      found++;
      ASSERT_EQ(at->w, original->rect.w) << shape;
      int off = 0;
      for (int y = 0; y < int(at->h); y++)
        for (int x = 0; x < int(at->w); x++)
          off += page.AlphaAt(int(at->x) + x, int(at->y) + y) !=
                 original->texture->AlphaAt(int(original->rect.x) + x, int(original->rect.y) + y);
      EXPECT_EQ(off, 0) << shape << " on the page of " << k;
    }
    EXPECT_EQ(found, std::string(k) == "bg_map" ? 1 : 3) << k;
  }
  auto bg = eng::Resources::LoadSprite("QM/Art/bg_map");
  EXPECT_GT(bg->AlphaAt({bg->Size().x / 2 - 0.01f, -bg->Size().y / 2 + 0.01f}), 0.99f);
  EXPECT_EQ(bg->rect.y, float(bg->texture->Height()) - bg->rect.h) << "the picture starts at the top";
}
