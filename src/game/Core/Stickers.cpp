/*
 * Hands out stickers in index order and picks the ones a level shows, reading the owned list in
 * the save record. Unlock appends to that list in place, while Shelf works on a copy, so its
 * fallback to the starter pack grants nothing. Id makes the strings that are compared and stored.
 */
#include "Core/Stickers.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "Core/Save.h"

namespace {

bool Owned(const std::vector<std::string>& owned, const std::string& id) {
  return std::find(owned.begin(), owned.end(), id) != owned.end();
}

}  // namespace

std::string Stickers::Id(int i) {
  assert(i >= 0 && i < Total);
  int n = i + 1;
  // Index 8 gives st_09 and index 9 gives st_10.
  return std::string("st_") + char('0' + n / 10 % 10) + char('0' + n % 10);
}

std::vector<std::string> Stickers::StarterPack() {
  std::vector<std::string> pack;
  for (int i = 0; i < 6; i++) pack.push_back(Id(i));
  return pack;
}

bool Stickers::AnyLocked() {
  const auto& owned = Save::D().stickers;
  for (int i = 0; i < Total - 1; i++)
    if (!Owned(owned, Id(i))) return true;
  return false;
}

std::optional<std::string> Stickers::NextLocked() {
  const auto& owned = Save::D().stickers;
  for (int i = 0; i < Total; i++)
    if (!Owned(owned, Id(i))) return Id(i);
  return std::nullopt;
}

std::vector<std::string> Stickers::Unlock(int count) {
  std::vector<std::string> granted;
  auto& owned = Save::D().stickers;
  // Stopping at Total - 1 keeps the last id out; a count of 0 or less grants nothing.
  for (int i = 0; i < Total - 1 && int(granted.size()) < count; i++) {
    std::string id = Id(i);
    if (Owned(owned, id)) continue;
    owned.push_back(id);
    granted.push_back(id);
  }
  return granted;
}

std::vector<std::string> Stickers::Shelf(int level) {
  std::vector<std::string> owned = Save::D().stickers;
  if (owned.empty()) owned = StarterPack();

  // 64-bit and a non-negative remainder, so any level number picks a valid start.
  auto n = std::int64_t(owned.size());
  std::vector<std::string> shelf;
  for (std::int64_t i = 0; i < std::min<std::int64_t>(n, 10); i++) {
    // With 6 owned, level -1 and i 0, -3 % 6 is -3, and adding 6 gives index 3.
    std::int64_t at = ((3 * std::int64_t(level) + i) % n + n) % n;
    shelf.push_back(owned[size_t(at)]);
  }
  return shelf;
}
