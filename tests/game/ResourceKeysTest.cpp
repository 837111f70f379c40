// Every sprite and sound the game can ask for resolves to a baked resource: the keys its own
// tables produce, and every key written as a literal in the game's code. A key added to the
// code without art or sound fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Core/Stickers.h"
#include "Level/Data.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

bool IsSprite(const std::string& key) { return eng::Resources::LoadSprite("QM/Art/" + key) != nullptr; }
bool IsSound(const std::string& id) { return !eng::Resources::AudioPath("QM/Audio/" + id).empty(); }

// Every string literal of the game's sources that matches `pattern` (its first group).
std::set<std::string> Literals(const std::regex& pattern) {
  std::set<std::string> found;
  for (auto& e : fs::recursive_directory_iterator(fs::path(LUNCHBOX_SOURCE_DIR) / "src/game")) {
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      found.insert((*it)[1]);
  }
  return found;
}

}  // namespace

TEST(ResourceKeys, TheGamesTablesResolve) {
  std::set<std::string> sprites, sounds;
  const Mech mechs[] = {Mech::Drag,   Mech::Conveyor, Mech::Rotate, Mech::Recipe, Mech::Wash,   Mech::Stack,
                        Mech::Spread, Mech::Peel,     Mech::Mixed,  Mech::Count,  Mech::Hidden, Mech::Cloth};
  for (auto& food : Foods::All()) {
    for (Mech m : mechs) sprites.insert({Foods::Raw(food, m), Foods::Placed(food, m)});
    sounds.insert({"pick_" + Foods::Foley(food), "place_" + Foods::Foley(food)});
  }
  for (int n = 1; n <= LevelData::Count; n++) sprites.insert({Boxes::Body(n), Boxes::Lid(n)});
  for (int i = 0; i < Stickers::Total; i++) sprites.insert(Stickers::Id(i));
  for (int z = 0; z < 4; z++) {
    sprites.insert(LevelData::ZoneBg[z]);
    std::string kid = LevelData::ZoneKid[z];
    sprites.insert(kid);
    for (int f = 1; f <= 4; f++) sprites.insert(kid + "_a_" + std::to_string(f));
    sounds.insert(LevelData::ZoneMusic[z]);
  }
  for (int f = 1; f <= 8; f++) sprites.insert({"mi_" + std::to_string(f), "mw_" + std::to_string(f)});
  sounds.insert({"vo_wow", "vo_yay", "music_menu", "music_win"});

  for (auto& k : sprites) EXPECT_TRUE(IsSprite(k)) << "sprite " << k;
  for (auto& k : sounds) EXPECT_TRUE(IsSound(k)) << "sound " << k;
}

TEST(ResourceKeys, EveryKeyWrittenInTheCodeResolves) {
  // Sounds: the ids passed to the sound service.
  std::set<std::string> sounds = Literals(std::regex(R"(Sfx::(?:Play|Loop|Music)\(\s*"([a-z0-9_]+)\")"));
  ASSERT_GT(sounds.size(), 20u) << "the pattern finds the game's sounds";
  for (auto& id : sounds)
    if (id.back() != '_') EXPECT_TRUE(IsSound(id)) << "sound " << id;

  // Sprites: literals shaped like art keys. A few sound ids share those prefixes; a literal
  // must be one or the other. Literals ending in "_" are prefixes the code completes.
  std::set<std::string> keys = Literals(
      std::regex(R"x("((?:b|bg|ui|fx|f|v|p|mg|st|box|lid|ch|mi|mw|tray|cover)_[a-z0-9_]*|plate|icepack)")x"));
  ASSERT_GT(keys.size(), 40u) << "the pattern finds the game's sprites";
  // Button ids the bot presses may look like keys too ("mg_play").
  std::set<std::string> ids = Literals(std::regex(R"((?:Press|Find)\(\s*"([a-z0-9_]+)\")"));
  ids.merge(Literals(std::regex(R"x(BonusSticker\([^;]*"([a-z0-9_]+)"\))x")));
  for (auto& k : keys) {
    if (k.back() == '_' || ids.count(k)) continue;
    EXPECT_TRUE(IsSprite(k) || IsSound(k)) << "no art or sound for \"" << k << "\"";
  }
}
