// The compiled-in level data: the food catalog, the sixteen recipes and their compartments,
// and the box names and floor rectangles read from "QM/Data/boxes".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Level/Data.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

// Checks the food, mechanic, level and box lookups against fixed expected values, so a change to
// the level data has to be made here too. The plain tests call static lookups and need no set-up.
// The box tests go through a fixture that points the resource root at a temporary folder and
// collects warnings. There a test writes its table before its first Boxes::Inner call, since that
// call loads the file and later calls answer from memory. Their expectations therefore need a
// table that has not been loaded yet when the test starts.
TEST(Foods, CatalogOrderAndSpelling) {
  const auto& all = Foods::All();
  ASSERT_EQ(all.size(), 40u);
  EXPECT_EQ(all.front(), "Donut");
  EXPECT_EQ(all[11], "Pastery");
  EXPECT_EQ(all.back(), "Waffle");
  // The sprite key is not the lower-cased food name: the catalog says "Pastery", the picture
  // "f_pastry". Lookups must use the catalog's spelling.
  EXPECT_EQ(Foods::Sprite("Pastery"), "f_pastry");
  EXPECT_EQ(Foods::Sprite("TriangularSandwich"), "f_trisandwich");
  EXPECT_EQ(Foods::Sprite("Burger"), "f_burger");
}

TEST(Foods, SizeAndFoleyWithDefaults) {
  struct Case {
    const char* food;
    const char* sprite;
    float size;
    const char* foley;
  };
  const Case cases[] = {
      {"Berry", "f_berry", 0.8f, "juicy"},
      {"Salad", "f_salad", 1.15f, "juicy"},
      {"Burger", "f_burger", 1.15f, "wrap"},
      {"Cubes", "f_cubes", 0.8f, "soft"},
      {"Waffle", "f_waffle", 1, "crunch"},
      {"Donut", "f_donut", 1, "soft"},
      // Not in the catalog, by name or by case: the defaults, no failure.
      {"Pizza", "f_cookie", 1, "soft"},
      {"burger", "f_cookie", 1, "soft"},
      {"", "f_cookie", 1, "soft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    EXPECT_EQ(Foods::Sprite(c.food), c.sprite);
    EXPECT_FLOAT_EQ(Foods::Size(c.food), c.size);
    EXPECT_EQ(Foods::Foley(c.food), c.foley);
  }
}

// A food without a picture of its own for a mechanic still gets one: Donut falls back to the dusty
// strawberry for Wash and the unpeeled orange for Peel. Drag needs no raw state, so it gives the
// normal sprite.
TEST(Foods, RawAndPlacedByMechanic) {
  EXPECT_EQ(Foods::Raw("Orange", Mech::Wash), "v_orange_dusty");
  EXPECT_EQ(Foods::Raw("Strawberry", Mech::Wash), "v_strawberry_dusty");
  EXPECT_EQ(Foods::Raw("Donut", Mech::Wash), "v_strawberry_dusty");
  EXPECT_EQ(Foods::Raw("Orange", Mech::Peel), "v_orange_unpeeled");
  EXPECT_EQ(Foods::Raw("Donut", Mech::Peel), "v_orange_unpeeled");
  EXPECT_EQ(Foods::Raw("Bread", Mech::Spread), "v_bread_plain");
  EXPECT_EQ(Foods::Raw("JamBiscuit", Mech::Spread), "v_biscuit_plain");
  EXPECT_EQ(Foods::Raw("Orange", Mech::Drag), "f_orange");

  EXPECT_EQ(Foods::Placed("Orange", Mech::Peel), "v_orange_peeled");
  EXPECT_EQ(Foods::Placed("Orange", Mech::Wash), "f_orange");
  EXPECT_EQ(Foods::Placed("Strawberry", Mech::Peel), "f_strawberry");
  // Lower-case "orange" is not a catalog name, so the peeled picture is not chosen and the default
  // sprite comes back.
  EXPECT_EQ(Foods::Placed("orange", Mech::Peel), "f_cookie");
}

TEST(Mechs, NamesRoundTripAndAreCaseSensitive) {
  // The loop covers the values from 0 up to Cloth; a mechanic added after Cloth is only tested
  // once this bound moves.
  for (int i = 0; i <= int(Mech::Cloth); i++) EXPECT_EQ(MechFromName(MechName(Mech(i))), Mech(i));
  EXPECT_STREQ(MechName(Mech::Mixed), "Mixed");
  EXPECT_EQ(MechFromName("drag"), std::nullopt);
  EXPECT_EQ(MechFromName(""), std::nullopt);
}

TEST(LevelData, SixteenLevelsSummary) {
  struct Row {
    int trays, compartments, pieces;
    Extra extra, extra2;
  };
  // Row n - 1 belongs to level n. Compartments exceed trays where a level has a mixed tray, as in
  // level 7 with 7 trays and 8 compartments.
  const Row rows[16] = {
      {6, 6, 25, Extra::None, Extra::None},     {6, 6, 12, Extra::Napkin, Extra::None},
      {6, 6, 14, Extra::JuiceBox, Extra::None}, {6, 6, 20, Extra::Shine, Extra::None},
      {6, 6, 12, Extra::Pour, Extra::None},     {6, 6, 24, Extra::Shake, Extra::None},
      {7, 8, 17, Extra::IcePack, Extra::None},  {7, 7, 14, Extra::Note, Extra::None},
      {6, 6, 16, Extra::Ant, Extra::None},      {7, 7, 19, Extra::Pour, Extra::None},
      {6, 6, 11, Extra::Shine, Extra::None},    {4, 5, 26, Extra::Note, Extra::None},
      {4, 4, 15, Extra::Candle, Extra::None},   {8, 9, 16, Extra::Sprinkles, Extra::None},
      {4, 4, 15, Extra::Bow, Extra::None},      {6, 6, 8, Extra::Candle, Extra::Bow},
  };
  for (int n = 1; n <= LevelData::Count; n++) {
    SCOPED_TRACE("level " + std::to_string(n));
    const LevelDef& L = LevelData::Get(n);
    const Row& r = rows[n - 1];
    auto gs = LevelData::Groups(L);
    int pieces = 0;
    // Summed over compartments rather than trays, so both foods of a mixed tray count: the one in
    // level 7 adds 2 + 3 = 5 pieces.
    for (const auto& g : gs) pieces += g.count;
    EXPECT_EQ(L.n, n);
    // Integer division puts four levels in a zone: levels 1 to 4 give 0, level 5 gives 1 and level
    // 16 gives 3.
    EXPECT_EQ(L.zone, (n - 1) / 4);
    EXPECT_EQ(int(L.trays.size()), r.trays);
    EXPECT_EQ(int(gs.size()), r.compartments);
    EXPECT_EQ(pieces, r.pieces);
    EXPECT_EQ(L.extra, r.extra);
    EXPECT_EQ(L.extra2, r.extra2);
  }
}

TEST(LevelData, EveryFoodOccursAndNoLevelRepeatsOne) {
  std::set<std::string> seen;
  for (int n = 1; n <= LevelData::Count; n++) {
    std::set<std::string> inLevel;
    for (const auto& g : LevelData::Groups(LevelData::Get(n))) {
      EXPECT_TRUE(inLevel.insert(g.food).second) << g.food << " twice in level " << n;
      // "f_cookie" is also the answer for unknown names, so any food other than Cookie that maps
      // to it is misspelled or absent from the catalog.
      EXPECT_EQ(Foods::Sprite(g.food) == "f_cookie", g.food == "Cookie") << g.food << " not in the catalog";
      seen.insert(g.food);
    }
  }
  // Comparing whole sets fails both ways: for a catalog food that no level uses and for a level
  // food outside the catalog.
  EXPECT_EQ(seen, std::set<std::string>(Foods::All().begin(), Foods::All().end()));
}

// The mixed tray at index 2 becomes groups 2 and 3, each with its own count and both marked Mixed.
// Later groups shift by one, so the tray at index 3 is group 4.
TEST(LevelData, MixedTraysGiveTwoCompartments) {
  const LevelDef& L7 = LevelData::Get(7);
  const TrayDef& mixed = L7.trays[2];
  EXPECT_EQ(mixed.food, "BlueBerry");
  EXPECT_EQ(mixed.count, 2);
  EXPECT_EQ(mixed.mech, Mech::Mixed);
  EXPECT_EQ(mixed.mixWith, "Berry");
  EXPECT_EQ(mixed.mixCount, 3);
  EXPECT_TRUE(L7.trays[0].mixWith.empty());
  EXPECT_EQ(L7.trays[0].mixCount, 0);

  auto gs = LevelData::Groups(L7);
  ASSERT_EQ(gs.size(), 8u);
  EXPECT_EQ(gs[1].food, "Bread");
  EXPECT_EQ(gs[1].mech, Mech::Spread);
  EXPECT_EQ(gs[2].food, "BlueBerry");
  EXPECT_EQ(gs[2].count, 2);
  EXPECT_EQ(gs[2].mech, Mech::Mixed);
  EXPECT_EQ(gs[3].food, "Berry");
  EXPECT_EQ(gs[3].count, 3);
  EXPECT_EQ(gs[3].mech, Mech::Mixed);
  EXPECT_EQ(gs[4].food, "Strawberry");
  EXPECT_EQ(gs[4].mech, Mech::Wash);

  auto g14 = LevelData::Groups(LevelData::Get(14));
  ASSERT_EQ(g14.size(), 9u);
  EXPECT_EQ(g14[2].food, "Cookie");
  EXPECT_EQ(g14[3].food, "ChocoChip");
  EXPECT_EQ(g14[3].mech, Mech::Mixed);
  EXPECT_EQ(g14.back().food, "Cream");
}

TEST(LevelData, OnlyLevelSixteenHasASecondExtra) {
  for (int n = 1; n < LevelData::Count; n++) EXPECT_EQ(LevelData::Get(n).extra2, Extra::None) << n;
  EXPECT_EQ(LevelData::Get(16).extra, Extra::Candle);
  EXPECT_EQ(LevelData::Get(16).extra2, Extra::Bow);
}

// Both addresses are taken before either level is read, so fetching level 16 must not move or
// rebuild level 1. Code that holds a LevelDef by reference or pointer depends on this.
TEST(LevelData, GetBuildsOnceAndKeepsTheList) {
  const LevelDef* first = &LevelData::Get(1);
  const LevelDef* last = &LevelData::Get(16);
  EXPECT_EQ(first->n, 1);
  EXPECT_EQ(last->n, 16);
  EXPECT_EQ(first->trays.front().food, "Donut");
  EXPECT_EQ(last->trays.front().mech, Mech::Stack);
  EXPECT_EQ(&LevelData::Get(1), first) << "the list is not rebuilt";
}

// The tables are indexed by zone, not by level: levels 5, 12 and 16 read entries 1, 2 and 3.
TEST(LevelData, ZoneTables) {
  EXPECT_STREQ(LevelData::ZoneBg[LevelData::Get(5).zone], "bg_school");
  EXPECT_STREQ(LevelData::ZoneMusic[LevelData::Get(12).zone], "music_picnic");
  EXPECT_STREQ(LevelData::ZoneKid[LevelData::Get(16).zone], "ch_boy2");
}

namespace {

struct BoxesTest : testing::Test {
  fs::path dir;
  std::vector<std::string> warnings;
  eng::Log::Sink old;

  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("boxes_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Data");
    eng::Resources::SetRoot(dir.string());
    old = eng::Log::SetSink([this](eng::LogLevel l, std::string_view s) {
      // Other log levels are dropped, so the tests can compare the exact number of warnings. The
      // text is copied because the view need not outlive the call.
      if (l == eng::LogLevel::Warning) warnings.emplace_back(s);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
    eng::Log::SetSink(old);
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on return. A
  // second call replaces the earlier contents.
  void WriteTable(const std::string& json) { std::ofstream(dir / "QM/Data/boxes.json") << json; }
  static void ExpectRect(const BoxRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
  }
};

}  // namespace

TEST_F(BoxesTest, SpriteNamesHaveTwoDigits) {
  EXPECT_EQ(Boxes::Body(9), "box_09");
  EXPECT_EQ(Boxes::Lid(9), "lid_09");
  EXPECT_EQ(Boxes::Body(12), "box_12");
  EXPECT_EQ(Boxes::Lid(16), "lid_16");
}

TEST_F(BoxesTest, NoTableGivesTheDefaultWithOneLineNamingTheFile) {
  ExpectRect(Boxes::Inner("box_01"), 0.15f, 0.2f, 0.7f, 0.55f);
  ExpectRect(Boxes::Inner("box_02"), 0.15f, 0.2f, 0.7f, 0.55f);
  // Two lookups but one warning: the failed load is remembered and not tried again for box_02.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "[Resources] missing " + (dir / "QM/Data/boxes.json").string());
}

TEST_F(BoxesTest, LaterRecordWinsAndMissingIdsDefault) {
  WriteTable(R"({"boxes": [
      {"id": "box_02", "x": 0.1, "y": 0.1, "w": 0.5, "h": 0.5},
      {"id": "box_03", "x": 0.2, "y": 0.3, "w": 0.6, "h": 0.4},
      {"id": "box_02", "x": 0.12, "y": 0.22, "w": 0.76, "h": 0.6}]})");
  ExpectRect(Boxes::Inner("box_02"), 0.12f, 0.22f, 0.76f, 0.6f);
  ExpectRect(Boxes::Inner("box_03"), 0.2f, 0.3f, 0.6f, 0.4f);
  ExpectRect(Boxes::Inner("box_04"), 0.15f, 0.2f, 0.7f, 0.55f);

  // Loaded once per run: a changed file is not read again.
  WriteTable(R"({"boxes": []})");
  ExpectRect(Boxes::Inner("box_03"), 0.2f, 0.3f, 0.6f, 0.4f);
}

// Every number must be a finite fraction that keeps the rectangle on the body sprite; a record
// that breaks it is dropped, the others stay, and one line says so.
TEST_F(BoxesTest, NumbersOutOfRangeDropTheirRecordWithOneWarning) {
  // The faults in order: 1e300 overflows a float, y is negative, 0.6 + 0.5 = 1.1 passes the right
  // edge, the width is zero, the height is text, and -1e-300 is negative but shrinks to zero in a
  // float. Only box_07 fits, ending at 0.8 across and 0.7 up.
  WriteTable(R"({"boxes": [
      {"id": "box_01", "x": 1e300, "y": 0.1, "w": 0.5, "h": 0.5},
      {"id": "box_02", "x": 0.1, "y": -0.5, "w": 0.5, "h": 0.5},
      {"id": "box_03", "x": 0.6, "y": 0.1, "w": 0.5, "h": 0.5},
      {"id": "box_04", "x": 0.1, "y": 0.1, "w": 0, "h": 0.5},
      {"id": "box_05", "x": 0.1, "y": 0.1, "w": 0.5, "h": "big"},
      {"id": "box_06", "x": 0.1, "y": 0.1, "w": 0.5, "h": -1e-300},
      {"id": "box_07", "x": 0.2, "y": 0.3, "w": 0.6, "h": 0.4}]})");
  for (const char* id : {"box_01", "box_02", "box_03", "box_04", "box_05", "box_06"}) {
    SCOPED_TRACE(id);
    ExpectRect(Boxes::Inner(id), 0.15f, 0.2f, 0.7f, 0.55f);
  }
  ExpectRect(Boxes::Inner("box_07"), 0.2f, 0.3f, 0.6f, 0.4f);
  ASSERT_EQ(warnings.size(), 1u);
  // The six dropped records share one line, which gives their number and names at least box_01.
  EXPECT_NE(warnings[0].find("6 record"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("box_01"), std::string::npos) << warnings[0];
}

TEST_F(BoxesTest, UnreadableTableWarnsOnceAndDefaults) {
  // The text breaks off inside the first record, so the table as a whole fails to parse and every
  // id gets the default.
  WriteTable("{\"boxes\": [ {\"id\": ");
  ExpectRect(Boxes::Inner("box_01"), 0.15f, 0.2f, 0.7f, 0.55f);
  ExpectRect(Boxes::Inner("box_02"), 0.15f, 0.2f, 0.7f, 0.55f);
  EXPECT_EQ(warnings.size(), 1u);
}
