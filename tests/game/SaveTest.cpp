// The save record: defaults, the stored JSON form, repair of damaged texts, level access and
// the daily gift.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "FullDevice.h"
#include "game/SaveFixture.h"

namespace {

using eng::Prefs;
namespace fs = std::filesystem;

// The exact text a fresh record is stored as.
std::string FreshJson() {
  std::string levels;
  // The comma goes in front of entries other than the first (i = 0), so the sixteen empty levels
  // join without a trailing comma, which would make the text differ from the stored one.
  for (int i = 0; i < 16; i++) levels += std::string(i ? "," : "") + R"({"stars":0,"stickers":[]})";
  return R"({"version":1,"unlocked":1,"levels":[)" + levels +
         R"(],"stickers":["st_01","st_02","st_03","st_04","st_05","st_06"],"music":true,"sound":true,)"
         R"("vibration":true,"tutorialDone":false,"lastDaily":"","plays":0})";
}

// Passing position 0 to rfind lets it match only at the start of the line, so a prefix found
// further in does not count. An empty log gives false.
bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

// SetUp has already emptied the store and loaded, so the record seen here is built from defaults
// alone. The comparison with FreshJson is on the whole text, so a change in key order, spacing or
// a default fails it just as a wrong value does.
TEST_F(SaveFixture, FirstLaunchGivesTheDefaultRecordAndStoresItInOrder) {
  const SaveData& d = Save::D();
  EXPECT_EQ(d.unlocked, 1);
  ASSERT_EQ(d.levels.size(), 16u);
  for (const LevelSave& lv : d.levels) {
    EXPECT_EQ(lv.stars, 0);
    EXPECT_TRUE(lv.stickers.empty());
  }
  EXPECT_EQ(d.stickers, Stickers::StarterPack());
  EXPECT_TRUE(d.music && d.sound && d.vibration);
  EXPECT_FALSE(d.tutorialDone);
  EXPECT_EQ(d.lastDaily, "");
  EXPECT_EQ(d.plays, 0);
  EXPECT_EQ(Save::TotalStars(), 0);
  EXPECT_FALSE(Prefs::HasKey(Save::Key)) << "loading alone stores nothing";

  Save::Write();
  EXPECT_EQ(Prefs::GetString(Save::Key), FreshJson());
  EXPECT_FALSE(Prefs::HasKey(Save::BadKey));
  EXPECT_TRUE(logged.empty());
}

TEST_F(SaveFixture, WriteFlushesToDiskAndEveryFieldComesBack) {
  SaveData& d = Save::D();
  // The values set here differ from the defaults, so a field left out of the stored text would
  // come back as its default and be noticed. The sound flag is left alone to show that its
  // neighbours do not disturb it.
  d.unlocked = 7;
  d.stickers.push_back("st_12");
  d.music = false;
  d.vibration = false;
  d.tutorialDone = true;
  d.lastDaily = "2024-02-29";
  d.plays = 41;
  Save::L(3).stars = 2;
  Save::L(16).stars = 3;
  Save::L(3).stickers = {{"st_02", 0.1f, -0.25f, 33.5f, 1.2f}, {"st_12", -0.4f, 0.3f, -90, 0.8f}};
  Save::Write();

  // Reopening the folder makes the checks below read what reached the disk, not what is still in
  // memory.
  Relaunch();
  const SaveData& r = Save::D();
  EXPECT_EQ(r.unlocked, 7);
  EXPECT_EQ(r.stickers.back(), "st_12");
  // Six starter stickers plus the added st_12 make seven, so loading a list that is not empty must
  // not add the starter pack again.
  EXPECT_EQ(r.stickers.size(), 7u);
  EXPECT_FALSE(r.music);
  EXPECT_TRUE(r.sound);
  EXPECT_FALSE(r.vibration);
  EXPECT_TRUE(r.tutorialDone);
  EXPECT_EQ(r.lastDaily, "2024-02-29");
  EXPECT_EQ(r.plays, 41);
  EXPECT_EQ(Save::TotalStars(), 5);
  ASSERT_EQ(Save::L(3).stickers.size(), 2u);
  const StickerPlace& p = Save::L(3).stickers[0];
  EXPECT_EQ(p.id, "st_02");
  // Exact equality is meant for these floats: the decimals written to the text must parse back to
  // the same float, or placed stickers would drift a little with each save and load.
  EXPECT_EQ(p.x, 0.1f);
  EXPECT_EQ(p.y, -0.25f);
  EXPECT_EQ(p.rot, 33.5f);
  EXPECT_EQ(p.scale, 1.2f);
  EXPECT_EQ(Save::L(3).stickers[1].rot, -90.0f);
  // A float widened to double before printing would show 0.1 as a long tail of digits. The text
  // must carry the shortest decimals that still give the same float back.
  EXPECT_NE(Prefs::GetString(Save::Key).find(R"({"id":"st_02","x":0.1,"y":-0.25,"rot":33.5,"scale":1.2})"),
            std::string::npos)
      << "placed stickers are stored with their fields in order and short decimals";
  EXPECT_TRUE(logged.empty());
}

TEST_F(SaveFixture, ShortListsAreToppedUpAndMissingKeysKeepDefaults) {
  // Ten levels with stars 0, 1, 2, 3, 0, 1 and so on. Save::L counts from 1, so L(4) is index 3
  // with 3 stars, L(10) is index 9 with 9 % 4 = 1, and L(11) is the first one topped up.
  std::string levels;
  for (int i = 0; i < 10; i++)
    levels += std::string(i ? "," : "") + R"({"stars":)" + std::to_string(i % 4) + "}";
  LoadText(R"({"unlocked":4,"levels":[)" + levels + R"(],"stickers":[],"extra":{"x":[1,2]}})");

  const SaveData& d = Save::D();
  ASSERT_EQ(d.levels.size(), 16u);
  EXPECT_EQ(Save::L(4).stars, 3);
  EXPECT_EQ(Save::L(10).stars, 1);
  EXPECT_EQ(Save::L(11).stars, 0);
  EXPECT_EQ(d.unlocked, 4);
  EXPECT_EQ(d.stickers, Stickers::StarterPack()) << "an empty list gets the starter pack again";
  EXPECT_TRUE(d.music);
  EXPECT_EQ(d.lastDaily, "");
  EXPECT_FALSE(Prefs::HasKey(Save::BadKey)) << "top-ups and unknown keys are no damage";
  EXPECT_TRUE(logged.empty());
}

// Damaged but parsable texts: what can be read is kept, the rest is repaired, and the original
// text is kept under the bad key with a log line. Out-of-range values that harm nothing stay.
TEST_F(SaveFixture, DamagedRecordsLoadRepaired) {
  // Four more levels than the game has, three stars each: a sum over the whole list would be 60,
  // while the sixteen real levels give 48.
  std::string twenty;
  for (int i = 0; i < 20; i++) twenty += std::string(i ? "," : "") + R"({"stars":3})";
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const SaveData&)> check;
    // Cases leave this out when their text needs repair. Only the twenty-level case sets it to
    // false, as its surplus entries are kept and nothing is corrected.
    bool damaged = true;  // something had to be dropped or corrected
  };
  const Case cases[] = {
      {"negative unlocked", R"({"unlocked":-3,"plays":9})",
       [](const SaveData& d) {
         EXPECT_EQ(d.unlocked, 1);
         EXPECT_EQ(d.plays, 9);
       }},
      {"numbers that fit, and negative stars",
       R"({"unlocked":20,"plays":2147483647,"levels":[{"stars":3.0},{"stars":-7}]})",
       [](const SaveData& d) {
         EXPECT_EQ(d.unlocked, 20) << "above 16 is harmless and stays";
         EXPECT_EQ(d.plays, INT_MAX);
         // A number written as 3.0 has a whole value and is read as 3. The damage in this text
         // comes from the negative stars alone.
         EXPECT_EQ(d.levels[0].stars, 3);
         EXPECT_EQ(d.levels[1].stars, 0);
       }},
      {"wrong field types",
       R"({"unlocked":"5","levels":{"a":1},"stickers":"st_01","music":"no","sound":0,"tutorialDone":1,)"
       R"("lastDaily":20240301,"plays":true,"vibration":false})",
       [](const SaveData& d) {
         EXPECT_EQ(d.unlocked, 1);
         EXPECT_EQ(d.levels.size(), 16u);
         EXPECT_EQ(d.stickers, Stickers::StarterPack());
         // Values of another type are not converted: the 0 given for sound does not turn it off,
         // the 1 given for tutorialDone does not set it, and the true given for plays does not
         // become 1. These fields fall back to their defaults.
         EXPECT_TRUE(d.music && d.sound);
         EXPECT_FALSE(d.vibration) << "a good field next to bad ones is kept";
         EXPECT_FALSE(d.tutorialDone);
         EXPECT_EQ(d.lastDaily, "");
         EXPECT_EQ(d.plays, 0);
       }},
      {"wrong entries inside lists",
       R"({"levels":[{"stars":2},"x",[1],{"stars":1,"stickers":[5,{"x":1},{"id":"st_03","x":"a","rot":9}]}],)"
       R"("stickers":["st_09",7,null,"st_09","st_02"]})",
       [](const SaveData& d) {
         EXPECT_EQ(d.levels[0].stars, 2);
         // An entry that is not an object becomes an empty level instead of being removed.
         // Removing "x" and [1] would move the fourth level's star to the second level.
         EXPECT_EQ(d.levels[1].stars, 0);
         EXPECT_EQ(d.levels[2].stars, 0);
         EXPECT_EQ(d.levels[3].stars, 1) << "later levels stay at their index";
         ASSERT_EQ(d.levels[3].stickers.size(), 1u) << "placements without an id are dropped";
         EXPECT_EQ(d.levels[3].stickers[0].id, "st_03");
         // Inside a placement only the unreadable field falls back: x becomes 0 while the id and
         // the rotation of 9 are kept.
         EXPECT_EQ(d.levels[3].stickers[0].x, 0.0f);
         EXPECT_EQ(d.levels[3].stickers[0].rot, 9.0f);
         // The number, the null and the repeated st_09 are dropped, and the remaining ids keep
         // their order. As two are left, the starter pack is not added.
         EXPECT_EQ(d.stickers, (std::vector<std::string>{"st_09", "st_02"}));
       }},
      {"twenty levels", R"({"unlocked":99,"levels":[)" + twenty + "]}",
       [](const SaveData& d) {
         EXPECT_EQ(d.unlocked, 99) << "above 16 is harmless and stays";
         EXPECT_EQ(d.levels.size(), 20u);
         EXPECT_EQ(Save::TotalStars(), 48) << "only levels 1..16 count";
         EXPECT_EQ(Save::L(17).stars, 0) << "entries past 16 are not levels";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad key outlives a load, so without this the undamaged case would find the text of the
    // case before it.
    Prefs::DeleteKey(Save::BadKey);
    logged.clear();
    LoadText(c.text);
    // For the undamaged case the expected text is empty, which is how a missing key reads here.
    EXPECT_EQ(Prefs::GetString(Save::BadKey), c.damaged ? c.text : "");
    EXPECT_EQ(AnyLineStartsWith(logged, "[Save] "), c.damaged);
    c.check(Save::D());
  }
}

// Nulls read as missing: defaults, and no damage reported.
TEST_F(SaveFixture, NullFieldsKeepDefaults) {
  // The nulls sit at three depths: top-level fields, a whole level, and the fields inside a level.
  // Unlike a wrong type, none of them may leave a text under the bad key.
  LoadText(R"({"version":null,"unlocked":null,"levels":[null,{"stars":null,"stickers":null}],)"
           R"("stickers":null,"music":null,"lastDaily":null,"plays":null})");
  const SaveData& d = Save::D();
  EXPECT_EQ(d.unlocked, 1);
  EXPECT_EQ(d.levels.size(), 16u);
  EXPECT_EQ(d.stickers, Stickers::StarterPack());
  EXPECT_TRUE(d.music);
  EXPECT_EQ(d.lastDaily, "");
  EXPECT_FALSE(Prefs::HasKey(Save::BadKey));
}

TEST_F(SaveFixture, UnreadableTextIsKeptBeforeStartingFresh) {
  // A number that does not fit its field is no record the game wrote: it is not clamped into one.
  const std::vector<std::string> texts = {R"({"unlocked":9,"levels":[{"stars":3},)",
                                          "[1,2]",
                                          "null",
                                          "\xff\xfe garbage",
                                          R"({"unlocked":1e308})",
                                          R"({"unlocked":9,"plays":18446744073709551615})",
                                          R"({"unlocked":2.5})",
                                          R"({"levels":[{"stars":1e30}]})",
                                          R"({"levels":[{"stickers":[{"id":"st_01","x":1e39}]}]})"};
  // One number that does not fit rejects the whole record: with plays at 18446744073709551615, the
  // unlocked value of 9 is lost too and 1 is loaded. 2.5 is refused rather than cut to 2, and 1e39
  // is refused because it is beyond the range of a float.
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    logged.clear();
    LoadText(text);
    EXPECT_EQ(Save::D().unlocked, 1);
    EXPECT_EQ(Save::D().levels.size(), 16u);
    // The kept text must match byte for byte, including the one that is not valid UTF-8.
    EXPECT_EQ(Prefs::GetString(Save::BadKey), text);
    EXPECT_TRUE(AnyLineStartsWith(logged, "[Save] "));
  }

  // The next write replaces the record but the broken text survives on disk beside it.
  const std::string broken = R"({"unlocked":9,"levels":[{"stars":3},)";
  LoadText(broken);
  Save::Write();
  Relaunch();
  EXPECT_EQ(Prefs::GetString(Save::Key), FreshJson());
  EXPECT_EQ(Prefs::GetString(Save::BadKey), broken);
}

// prefs.json itself reads, but the record inside it does not: the game loads the record of the
// last good copy, and that copy still holds it after the record is written and the game exits.
struct SaveFallback : SaveFixture {
  fs::path File() const { return folder / "prefs.json"; }
  fs::path LastFile() const { return folder / "prefs.json.last"; }

  // Writes the file directly, without going through Prefs. The record is a string value inside a
  // valid JSON object, so a damaged record leaves the file around it readable, which is the
  // situation these tests need.
  static void WriteStore(const fs::path& path, const std::string& record) {
    std::ofstream(path, std::ios::binary) << nlohmann::json{{Save::Key, record}}.dump();
  }
  // The record stored in a prefs file on disk, or "" when it has none.
  static std::string RecordIn(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // With exceptions turned off, a missing or broken file parses to a discarded value. That is
    // not an object, so the result is "" instead of a throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains(Save::Key) && j[Save::Key].is_string()
               ? j[Save::Key].get<std::string>()
               : "";
  }
  // A record with progress on it, as the game writes it.
  static std::string Progress() {
    SaveData d;
    d.unlocked = 7;
    // Loading tops a short list up to sixteen levels, so a shorter one here would not give the
    // same text after a round trip, and the tests compare that text.
    d.levels.resize(16);
    d.levels[2].stars = 2;
    d.levels[5].stars = 3;
    d.levels[5].stickers = {{"st_12", 0.1f, -0.2f, 15, 1.1f}};
    d.stickers = Stickers::StarterPack();
    d.stickers.push_back("st_12");
    d.tutorialDone = true;
    d.plays = 6;
    return Save::ToJson(d);
  }
};

// Some of these texts could be repaired on their own, such as the negative numbers or wrong types,
// yet the good copy is still preferred, because a repair would lose progress that the copy holds.
TEST_F(SaveFallback, ADamagedRecordLoadsTheLastGoodOneAndTheCopyKeepsIt) {
  const std::string good = Progress();
  // The brackets are balanced, so the trouble is depth and not syntax: code that recurses once per
  // level could run out of stack on 100000 levels.
  const std::string deep =
      std::string(R"({"levels":)") + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "garbage"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"an array", "[7]"},
      {"null", "null"},
      {"NaN", R"({"unlocked":NaN})"},
      {"Infinity", R"({"unlocked":Infinity})"},
      {"100k-deep nesting", deep},
      {"wrong types", R"({"unlocked":"7","music":"yes","levels":{}})"},
      {"negative numbers", R"({"unlocked":-7,"plays":-1,"levels":[{"stars":-2}]})"},
      {"wrong level types", R"({"unlocked":7,"levels":[3,"x",[1],{"stars":"2"},{"stickers":7}]})"},
      {"a number that does not fit", R"({"unlocked":1e308})"},
  };
  for (const auto& [name, damaged] : cases) {
    SCOPED_TRACE(name);
    // Each case starts from just the two files written below, so no bad key or copy from the case
    // before can affect it. The folder has to be made again because opening an ofstream does not
    // create directories.
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteStore(File(), damaged);
    WriteStore(LastFile(), good);
    logged.clear();
    Relaunch();
    // Comparing the JSON forms checks all stored fields at once, including the placed sticker.
    EXPECT_EQ(Save::ToJson(Save::D()), good) << "the last good progress is what loads";
    EXPECT_TRUE(AnyLineStartsWith(logged, "[Save] stored record ")) << "a warning says so";

    // A save during play, then the exit's own flush: the copy is never the damaged file's nor a
    // reset record, and the damaged text stays kept.
    Save::Write();
    // At this first write the file being replaced still holds the damaged record. Simply moving it
    // over the copy would destroy the only good record on disk.
    EXPECT_EQ(RecordIn(LastFile()), good);
    Prefs::Save();
    EXPECT_EQ(RecordIn(LastFile()), good);
    Relaunch();
    EXPECT_EQ(Save::ToJson(Save::D()), good);
    // The bad key is read after a relaunch, so the damaged text must have been written to disk
    // along with the recovered record.
    EXPECT_EQ(Prefs::GetString(Save::BadKey), damaged);
  }
}

// With no good copy either, what still reads is loaded and both damaged texts are kept.
TEST_F(SaveFallback, WithoutAGoodCopyTheMostThatReadsLoadsAndBothTextsAreKept) {
  // Repair turns the 3 into an empty first level, so the second level keeps its index and its 2
  // stars.
  const std::string repaired = R"({"unlocked":7,"levels":[3,{"stars":2}]})";
  struct Case {
    const char* name;
    std::string record, last;
    int unlocked, stars2;
  };
  for (const Case& c :
       {Case{"the record repaired", repaired, "garbage", 7, 2},
        Case{"the copy repaired", "garbage", repaired, 7, 2}, Case{"neither reads", "garbage", "[1", 1, 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteStore(File(), c.record);
    WriteStore(LastFile(), c.last);
    Relaunch();
    EXPECT_EQ(Save::D().unlocked, c.unlocked);
    EXPECT_EQ(Save::L(2).stars, c.stars2);
    // Writing twice gives both files the chance to be replaced, so the damaged texts can only be
    // found afterwards if they were stored under the bad keys.
    for (int i = 0; i < 2; i++) Save::Write();
    Relaunch();
    std::vector<std::string> kept{Prefs::GetString(Save::BadKey),
                                  Prefs::GetString(Save::BadKey + std::string(".2"))};
    // Either text may be in either of the two places. The test asks only that neither is lost, not
    // which one counts as newer.
    EXPECT_NE(std::find(kept.begin(), kept.end(), c.record), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), c.last), kept.end());
  }
}

TEST_F(SaveFixture, EveryDamagedTextIsKeptNoneOverwritten) {
  const std::vector<std::string> texts = {R"({"unlocked":5,"levels":[)", R"({"unlocked":"x"})", "[7]",
                                          R"({"plays":true})", "nope"};
  for (const std::string& t : texts) {
    // Writing after each load puts a good record back under the key, so the second load of the
    // same text meets it as new damage and has to recognise it among the texts already kept.
    LoadText(t);
    Save::Write();
    LoadText(t);  // the same damage seen again is not kept twice
  }
  // The newest under the bad key, the older ones moved on, the oldest beyond the last dropped.
  EXPECT_EQ(Prefs::GetString(Save::BadKey), texts[4]);
  // With five texts, n = 2 expects texts[3], the one before the newest, and n = 3 expects
  // texts[2]. Raising KeptBad above 5 needs more texts here, or the index falls below zero.
  for (int n = 2; n <= Save::KeptBad; n++)
    EXPECT_EQ(Prefs::GetString(Save::BadKey + ("." + std::to_string(n))), texts[size_t(5 - n)]) << n;
  EXPECT_FALSE(Prefs::HasKey(Save::BadKey + ("." + std::to_string(Save::KeptBad + 1))));
}

TEST_F(SaveFixture, AFailedWriteIsLoggedOnceAndTheNextWriteStoresTheRecord) {
  // A good write first, so that the failures below hit a store that already exists on disk.
  Save::Write();
  const std::string tmp = (folder / "prefs.json.tmp").string();
  std::string full = FullDevice(folder / "dev");
  if (full.empty()) GTEST_SKIP() << "no full device can be made here";
  logged.clear();
  for (int stars : {1, 2}) {
    // The store writes through this temporary name, so a link to a full device makes the write
    // fail. Creating the link throws if the name is taken, so the second round also relies on the
    // failed write having removed it.
    std::filesystem::create_symlink(full, tmp);
    Save::L(1).stars = stars;
    Save::Write();
    // The flag has to stay set through the second failure too, although only the first one is
    // logged.
    EXPECT_TRUE(Save::Unsaved());
  }
  int lines = 0;
  for (const std::string& l : logged) lines += l.rfind("[Save] ", 0) == 0;
  EXPECT_EQ(lines, 1) << "one line for the failing streak";

  Save::L(1).stars = 3;
  // No link is made this time, so the write goes to a normal file. It stores the current record
  // with 3 stars, and nothing from the failed attempts needs replaying.
  Save::Write();
  EXPECT_FALSE(Save::Unsaved());
  Relaunch();
  EXPECT_EQ(Save::L(1).stars, 3);
}

TEST_F(SaveFixture, LevelNumbersOutsideTheGameGetAScratchRecord) {
  Save::L(1).stars = 2;
  // 0 and 17 are the nearest numbers outside 1..16. INT_MIN is there because working out n - 1
  // before checking the range would overflow.
  for (int n : {0, -2, 17, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    LevelSave& s = Save::L(n);
    EXPECT_EQ(s.stars, 0);
    s.stars = 3;
    s.stickers.push_back({"st_01"});
    // Stars and stickers put into the scratch record are gone at the next call, so a wrong level
    // number cannot carry progress over to a later one.
    EXPECT_EQ(Save::L(n).stars, 0) << "scratch is fresh on every call";
  }
  EXPECT_EQ(Save::L(1).stars, 2);
  EXPECT_EQ(Save::L(16).stars, 0);
  EXPECT_EQ(Save::TotalStars(), 2);
  // Asking for level 17 or INT_MAX must not make the list grow.
  EXPECT_EQ(Save::D().levels.size(), 16u);

  // A list shortened in memory is topped up again rather than read past its end.
  Save::D().levels.clear();
  EXPECT_EQ(Save::L(16).stars, 0);
  EXPECT_EQ(Save::D().levels.size(), 16u);
}

TEST_F(SaveFixture, DailyStickerGrantsOncePerDay) {
  auto granted = Save::DailySticker();
  ASSERT_TRUE(granted);
  // The starter pack holds st_01 to st_06, so the first gift is the next one in order.
  EXPECT_EQ(*granted, "st_07");
  Relaunch();
  EXPECT_EQ(Save::D().lastDaily, "2024-03-01") << "the gift is written at once";
  EXPECT_EQ(Save::D().stickers.back(), "st_07");

  // A second ask the same day changes and writes nothing.
  Save::D().plays = 5;
  EXPECT_FALSE(Save::DailySticker());
  EXPECT_EQ(Save::D().stickers.size(), 7u);
  Relaunch();
  EXPECT_EQ(Save::D().plays, 0);

  // The fixture's clock reads this member at each call, so assigning it is enough to move to the
  // next day.
  today = "2024-03-02";
  EXPECT_EQ(Save::DailySticker(), "st_08");
  EXPECT_FALSE(Save::DailySticker());
}

TEST_F(SaveFixture, DailyStickerHandsOutTheFinaleLastAndStillUsesTheDay) {
  // Owning st_01 to st_39 leaves st_40 as the only sticker to give.
  Own(39);
  EXPECT_EQ(Save::DailySticker(), "st_40");

  today = "2024-03-02";
  EXPECT_FALSE(Save::DailySticker());
  Relaunch();
  EXPECT_EQ(Save::D().lastDaily, "2024-03-02") << "the date is stored even when nothing is left";
  EXPECT_EQ(Save::D().stickers.size(), 40u);
}

TEST_F(SaveFixture, ResetThenWriteStoresTheDefaultRecord) {
  Save::D().unlocked = 12;
  Save::L(5).stars = 3;
  Save::D().stickers.push_back("st_30");
  Save::Write();

  Save::Reset();
  // The key is gone while the record in memory is already back to defaults, so a caller that wants
  // the reset record stored has to call Write itself.
  EXPECT_FALSE(Prefs::HasKey(Save::Key)) << "reset deletes but does not write";
  EXPECT_EQ(Save::D().unlocked, 1);
  EXPECT_EQ(Save::TotalStars(), 0);
  Save::Write();
  EXPECT_EQ(Prefs::GetString(Save::Key), FreshJson());
}

// Runs without the fixture, since LocalDate reads the real clock. regex_match must cover the whole
// string, so extra text such as a time would fail, but only the shape of the date is checked, not
// its value.
TEST(SaveClock, LocalDateIsYearMonthDay) {
  EXPECT_TRUE(std::regex_match(Save::LocalDate(), std::regex(R"(\d{4}-\d{2}-\d{2})"))) << Save::LocalDate();
}
