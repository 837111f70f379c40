// The baker packs the foods by the levels that serve them, from a table of its own; a level
// changed without the table lets its foods spread over many pages again, and it fails here.
// Four at most: three of foods, and the stack tray's, whose plain bread a spread starts from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Level/Data.h"

namespace fs = std::filesystem;

TEST(LevelPages, ALevelsFoodsLieOnFourPagesAtMostInBothArtSets) {
  for (const char* folder : {"", "small/"}) {
    std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art" / (std::string(folder) + "atlas.json"));
    nlohmann::json sprites = nlohmann::json::parse(in)["sprites"];
    for (int n = 1; n <= LevelData::Count; n++) {
      std::set<int> pages;
      for (const TrayDef& t : LevelData::Get(n).trays)
        for (const std::string& food : {t.food, t.mixWith}) {
          if (food.empty()) continue;
          for (const std::string& key : {Foods::Raw(food, t.mech), Foods::Placed(food, t.mech)}) {
            ASSERT_TRUE(sprites.contains(key)) << key;
            pages.insert(sprites[key]["page"].get<int>());
          }
        }
      EXPECT_LE(pages.size(), 4u) << "level " << n << " in the set \"" << folder << "\"";
    }
  }
}
