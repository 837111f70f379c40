// Resource files from outside: every number of the atlas manifest is checked before use, and
// each missing or unreadable file is logged once by name and counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a resource root of its own and collects whatever the engine logs at a level
// other than Info. The process id in the folder name keeps two runs at the same time out of each
// other's files. SetUp sets the root before a test writes its files, so the tests count on the
// engine reading them at lookup and not inside SetRoot.
struct ResourceFiles : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("res_files_" + std::to_string(getpid()));
  std::vector<std::string> warnings;
  eng::Log::Sink old;

  void SetUp() override {
    fs::create_directories(dir / "QM/Art");
    eng::Resources::SetRoot(dir.string());
    old = eng::Log::SetSink([this](eng::LogLevel l, std::string_view s) {
      if (l != eng::LogLevel::Info) warnings.emplace_back(s);
    });
  }
  void TearDown() override {
    // The sink's lambda holds this fixture, so the old sink has to be back before the fixture
    // dies, or a later log line would write into a dead vector.
    eng::Log::SetSink(old);
    fs::remove_all(dir);
  }
};

}  // namespace

TEST_F(ResourceFiles, ManifestEntriesWithBadNumbersAreLeftOutWithOneWarning) {
  // Each entry after the first breaks one rule. With a single page listed, index 1 is already out
  // of range, and a border of 11 does not fit a rect 10 pixels wide.
  std::ofstream(dir / "QM/Art/atlas.json") << R"({"pages": ["p0.png"], "sprites": {
      "good":      {"page": 0, "rect": [0, 0, 10, 20], "ppu": 100, "border": [1, 1, 1, 1]},
      "huge_page": {"page": 1e10, "rect": [0, 0, 10, 20]},
      "neg_page":  {"page": -1, "rect": [0, 0, 10, 20]},
      "half_page": {"page": 0.5, "rect": [0, 0, 10, 20]},
      "no_page":   {"page": 1, "rect": [0, 0, 10, 20]},
      "str_page":  {"page": "0", "rect": [0, 0, 10, 20]},
      "big_rect":  {"page": 0, "rect": [0, 0, 1e300, 20]},
      "neg_rect":  {"page": 0, "rect": [-5, 0, 10, 20]},
      "flat_rect": {"page": 0, "rect": [0, 0, 0, 20]},
      "short":     {"page": 0, "rect": [0, 0]},
      "zero_ppu":  {"page": 0, "rect": [0, 0, 10, 20], "ppu": 0},
      "big_ppu":   {"page": 0, "rect": [0, 0, 10, 20], "ppu": 1e300},
      "pivot":     {"page": 0, "rect": [0, 0, 10, 20], "pivot": [1e30, 0.5]},
      "border":    {"page": 0, "rect": [0, 0, 10, 20], "border": [0, 0, 11, 0]}}})";
  EXPECT_TRUE(eng::Resources::HasSprite("QM/Art/good"));
  auto size = eng::Resources::SpriteSize("QM/Art/good");
  ASSERT_TRUE(size);
  // 10 pixels at 100 per unit make 0.1 units. p0.png is never written, so the size comes from the
  // manifest alone.
  EXPECT_FLOAT_EQ(size->x, 0.1f);
  for (const char* key : {"huge_page", "neg_page", "half_page", "no_page", "str_page", "big_rect", "neg_rect",
                          "flat_rect", "short", "zero_ppu", "big_ppu", "pivot", "border"}) {
    EXPECT_FALSE(eng::Resources::HasSprite(std::string("QM/Art/") + key)) << key;
    EXPECT_FALSE(eng::Resources::SpriteSize(std::string("QM/Art/") + key)) << key;
  }
  ASSERT_EQ(warnings.size(), 1u);
  // The 13 bad entries share one warning that carries their count, and asking for them by key adds
  // no more.
  EXPECT_NE(warnings[0].find("13 sprite"), std::string::npos) << warnings[0];
}

TEST_F(ResourceFiles, EachMissingFileIsLoggedOnceByNameAndCounted) {
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(eng::Resources::LoadFont("QM/Fonts/Nope SDF"), nullptr);
    EXPECT_EQ(eng::Resources::AudioPath("QM/Audio/pop"), "");
    EXPECT_FALSE(eng::Resources::LoadText("QM/Data/boxes"));
  }
  // Nine lookups leave three entries, in the order of the first round. The sound is reported by
  // its folder, which SetUp does not create.
  const std::vector<std::string> want = {(dir / "QM/Fonts/Nope SDF.json").string(),
                                         "folder " + (dir / "QM/Audio").string(),
                                         (dir / "QM/Data/boxes.json").string()};
  EXPECT_EQ(eng::Resources::Missing(), want);
  ASSERT_EQ(warnings.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(warnings[i], "[Resources] missing " + want[i]);

  // A font whose files are there but do not read is named as unreadable.
  fs::create_directories(dir / "QM/Fonts");
  // Well-formed JSON with a number where the name goes, so it is the content that fails and not
  // the parse.
  std::ofstream(dir / "QM/Fonts/Bad SDF.json") << "{\"name\": 3}";
  EXPECT_EQ(eng::Resources::LoadFont("QM/Fonts/Bad SDF"), nullptr);
  ASSERT_EQ(eng::Resources::Missing().size(), 4u);
  EXPECT_NE(eng::Resources::Missing().back().find("unreadable"), std::string::npos);

  // A new root starts a new count.
  eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
  // The four entries gathered under the old root are gone.
  EXPECT_TRUE(eng::Resources::Missing().empty());
}
