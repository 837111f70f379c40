// The sticker catalog: ids, the order stickers are handed out in, and the sticker step's shelf.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/SaveFixture.h"

namespace {

using eng::Prefs;
using Ids = std::vector<std::string>;

// TEST and TEST_F cannot share a suite name, so the test that needs no save uses StickersCatalog.
// Own is inherited from SaveFixture.
struct StickersFixture : SaveFixture {};

}  // namespace

TEST(StickersCatalog, IdsAreTwoDigitNumbers) {
  // The index counts from 0 and the printed number from 1, so index 9 is the first id without a
  // leading zero.
  EXPECT_EQ(Stickers::Id(0), "st_01");
  EXPECT_EQ(Stickers::Id(9), "st_10");
  EXPECT_EQ(Stickers::Id(39), "st_40");
  EXPECT_EQ(Stickers::StarterPack(), (Ids{"st_01", "st_02", "st_03", "st_04", "st_05", "st_06"}));
}

TEST_F(StickersFixture, StarterPackOwnedUnlocksInOrder) {
  EXPECT_TRUE(Stickers::AnyLocked());
  EXPECT_EQ(Stickers::NextLocked(), "st_07");
  // New ids go to the back of the owned list: six starters plus two make eight, with st_08 last.
  EXPECT_EQ(Stickers::Unlock(2), (Ids{"st_07", "st_08"}));
  EXPECT_EQ(Save::D().stickers.size(), 8u);
  EXPECT_EQ(Save::D().stickers.back(), "st_08");
  EXPECT_TRUE(Stickers::Unlock(0).empty());
  EXPECT_FALSE(Prefs::HasKey(Save::Key)) << "Unlock leaves writing to its caller";
}

TEST_F(StickersFixture, UnlockSkipsOwnedIdsAndNeverGivesTheFinale) {
  // The owned list is out of id order on purpose. Unlock still hands out the lowest unowned ids,
  // so it gives st_07, steps over st_08 and goes on with st_09.
  Save::D().stickers = {"st_08", "st_01", "st_02", "st_03", "st_04", "st_05", "st_06"};
  EXPECT_EQ(Stickers::Unlock(3), (Ids{"st_07", "st_09", "st_10"}));

  // With st_01 to st_37 owned, two ordinary ids remain besides the finale st_40. Asking for five
  // therefore returns two.
  Own(37);
  EXPECT_EQ(Stickers::Unlock(5), (Ids{"st_38", "st_39"})) << "fewer than asked when the ids run out";
  EXPECT_EQ(Save::D().stickers.size(), 39u);
}

// What a level preloads for its result: the same ids Unlock then grants, and nothing granted.
TEST_F(StickersFixture, UpcomingNamesWhatUnlockWillGrantWithoutGranting) {
  struct Case {
    Ids owned;
    int count;
  };
  Own(37);
  Ids nearlyAll = Save::D().stickers;
  for (const Case& c :
       std::vector<Case>{{{"st_08", "st_01", "st_02"}, 3}, {nearlyAll, 5}, {{}, 2}, {{"st_03"}, 0}}) {
    Save::D().stickers = c.owned;
    // Upcoming has to be asked before Unlock, which changes the owned list both work from. For the
    // first case both should name st_03, st_04 and st_05.
    Ids upcoming = Stickers::Upcoming(c.count);
    EXPECT_EQ(Save::D().stickers, c.owned) << "granted nothing";
    EXPECT_EQ(Stickers::Unlock(c.count), upcoming) << c.count << " of " << c.owned.size() << " owned";
  }
}

TEST_F(StickersFixture, AllButTheFinaleOwned) {
  Own(39);
  // AnyLocked leaves the finale out while NextLocked includes it, so with 39 owned the first is
  // false and the second still names an id.
  EXPECT_FALSE(Stickers::AnyLocked());
  EXPECT_TRUE(Stickers::Unlock(2).empty());
  EXPECT_EQ(Stickers::NextLocked(), "st_40");

  Save::D().stickers.push_back("st_40");
  EXPECT_FALSE(Stickers::NextLocked());

  // Owning the finale alone does not count as owning the rest.
  Save::D().stickers = {"st_40"};
  EXPECT_TRUE(Stickers::AnyLocked());
  EXPECT_EQ(Stickers::NextLocked(), "st_01");
}

TEST_F(StickersFixture, ShelfStartsAtThreeTimesTheLevelAndHoldsAtMostTen) {
  EXPECT_EQ(Stickers::Shelf(4), Stickers::StarterPack()) << "12 mod 6 starts at owned index 0";
  // Level 1 starts at index 3, which is st_04, and wraps after st_06. The shelf stops at six
  // because it does not repeat a sticker to fill ten places.
  EXPECT_EQ(Stickers::Shelf(1), (Ids{"st_04", "st_05", "st_06", "st_01", "st_02", "st_03"}));

  // Owned order, not id order, decides: own 25 stickers newest first.
  Own(25);
  Ids owned(Save::D().stickers.rbegin(), Save::D().stickers.rend());
  Save::D().stickers = owned;
  // Level 4 starts at index 12, and the end iterator is exclusive, so this is the ten entries 12
  // to 21.
  EXPECT_EQ(Stickers::Shelf(4), Ids(owned.begin() + 12, owned.begin() + 22));
  EXPECT_EQ(Stickers::Shelf(8), (Ids{owned[24], owned[0], owned[1], owned[2], owned[3], owned[4], owned[5],
                                     owned[6], owned[7], owned[8]}))
      << "24 wraps after the last owned sticker";

  Save::D().stickers.clear();
  EXPECT_EQ(Stickers::Shelf(1), (Ids{"st_04", "st_05", "st_06", "st_01", "st_02", "st_03"}))
      << "with nothing owned the starter pack is offered";
  EXPECT_TRUE(Save::D().stickers.empty()) << "the shelf does not grant the starter pack";
}

TEST_F(StickersFixture, ShelfOfAnyLevelNumberPicksOwnedStickers) {
  Own(7);
  // -1 times 3 is -3, which must wrap to index 4 of 7 (st_05). The plain % operator would leave it
  // negative.
  EXPECT_EQ(Stickers::Shelf(-1), (Ids{"st_05", "st_06", "st_07", "st_01", "st_02", "st_03", "st_04"}));
  // Three times INT_MIN or INT_MAX does not fit in an int, so the start index must not depend on
  // an int product.
  for (int level : {INT_MIN, INT_MAX, 0}) {
    SCOPED_TRACE(level);
    Ids shelf = Stickers::Shelf(level);
    EXPECT_EQ(shelf.size(), 7u);
    // rfind with position 0 is a prefix test; st_01 to st_07 all pass it.
    for (const auto& id : shelf) EXPECT_EQ(id.rfind("st_0", 0), 0u) << id;
  }
}
