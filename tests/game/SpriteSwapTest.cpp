// Sprites that replace another on the same renderer at the same scale: the food looks before
// and after their mechanic (dusty and clean, unpeeled and peeled, plain and spread), the lit
// candle and the mini-game swaps. Such a pair must be baked at one pixel size, or the swap
// makes the piece jump in size (popped corn covering the whole pan).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "Level/Data.h"

namespace {

struct Baked {
  float w = 0, h = 0;  // world units at scale 1
};

Baked Size(const nlohmann::json& sprites, const std::string& key) {
  const nlohmann::json& s = sprites.at(key);
  float ppu = s.value("ppu", 100.0f);
  return {s["rect"][2].get<float>() / ppu, s["rect"][3].get<float>() / ppu};
}

// Every raw look a level's tray starts with, and what it turns into.
std::set<std::pair<std::string, std::string>> FoodSwaps() {
  std::set<std::pair<std::string, std::string>> pairs;
  for (int n = 1; n <= LevelData::Count; n++)
    for (const GroupDef& g : LevelData::Groups(LevelData::Get(n))) {
      std::string raw = Foods::Raw(g.food, g.mech), placed = Foods::Placed(g.food, g.mech);
      if (raw != placed) pairs.emplace(raw, placed);
    }
  return pairs;
}

}  // namespace

TEST(SpriteSwap, AReplacingSpriteIsBakedAtTheSizeOfTheOneItReplaces) {
  std::ifstream in(std::string(LUNCHBOX_TEST_RES) + "/QM/Art/atlas.json");
  ASSERT_TRUE(in) << "the baked manifest";
  nlohmann::json sprites = nlohmann::json::parse(in, nullptr, true, true)["sprites"];

  std::set<std::pair<std::string, std::string>> pairs = FoodSwaps();
  for (const char* raw : {"v_orange_dusty", "v_orange_unpeeled", "v_bread_plain"})
    EXPECT_TRUE(std::ranges::any_of(pairs, [raw](const auto& p) { return p.first == raw; }))
        << raw << " is played";
  pairs.insert(
      {{"p_candle", "p_candle_lit"}, {"mg_blender", "mg_blender_full"}, {"mg_kernel", "mg_popcorn"}});

  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(from + " -> " + to);
    ASSERT_TRUE(sprites.contains(from));
    ASSERT_TRUE(sprites.contains(to));
    Baked a = Size(sprites, from), b = Size(sprites, to);
    EXPECT_NEAR(b.w, a.w, 0.03f * a.w);
    EXPECT_NEAR(b.h, a.h, 0.03f * a.h);
  }
}
