#pragma once
// Stickers: the catalog of the forty stickers and the fixed order in which they are handed
// out. A sticker's id ("st_01" .. "st_40") is also its sprite key. Which stickers the player
// owns lives only in the save record (Save::D().stickers); nothing here writes it to storage.

#include <optional>
#include <string>
#include <vector>

class Stickers {
 public:
  static constexpr int Total = 40;
  // The finale sticker, granted only for three stars on the last level, never by Unlock.
  static constexpr const char* Finale = "st_40";

  // The id of index i (0-based): "st_" and i + 1 in two digits.
  static std::string Id(int i);
  // A new list of the first six ids, in order.
  static std::vector<std::string> StarterPack();

  // True while one of st_01 .. st_39 is not owned (the finale is not counted).
  static bool AnyLocked();
  // The first id from st_01 to st_40 that is not owned; nothing when all forty are.
  static std::optional<std::string> NextLocked();
  // Grants up to `count` stickers in id order, skipping owned ones and the finale, and
  // returns the ids granted (possibly none). The caller writes the save record.
  static std::vector<std::string> Unlock(int count);

  // The sticker step's shelf for `level`: at most ten owned ids (the starter pack when none
  // are owned), starting at owned index 3 * level and wrapping.
  static std::vector<std::string> Shelf(int level);
};
