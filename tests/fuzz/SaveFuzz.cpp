// Fuzzes the save loader: any stored text, however broken, must load into a record the whole
// game can use (every field readable, every level number safe), and that record must write
// and read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/Save.h"
#include "Core/Stickers.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

// Read values end up here; visible outside this file, so the reads are not optimised away.
std::size_t saveFuzzSink = 0;

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "save_fuzz: %s\n", what);
  std::abort();
}

// Reads every field the way the screens do.
void ReadLevel(const LevelSave& lv) {
  saveFuzzSink += std::size_t(lv.stars);
  for (const StickerPlace& p : lv.stickers)
    saveFuzzSink += p.id.size() + std::size_t(p.x + p.y + p.rot + p.scale != 0);
}

void ReadAll(const SaveData& d) {
  saveFuzzSink += std::size_t(d.version) + std::size_t(d.unlocked) + std::size_t(d.plays);
  saveFuzzSink += d.music + d.sound + d.vibration + d.tutorialDone + d.lastDaily.size();
  for (const std::string& id : d.stickers) saveFuzzSink += id.size();
  for (const LevelSave& lv : d.levels) ReadLevel(lv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  Save::Today = [] { return std::string("2024-03-01"); };
  return 0;
}

// NOTE: the store is never opened, so Write's flush is refused and everything stays in memory;
// the disk side of the store is not what is fuzzed here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::Prefs::DeleteAll();
  eng::Prefs::SetString(Save::Key, std::string(reinterpret_cast<const char*>(data), size));
  Save::Load();

  const SaveData& d = Save::D();
  ReadAll(d);
  Check(d.levels.size() >= 16, "fewer than 16 levels");
  Check(!d.stickers.empty(), "no stickers owned");
  Check(d.unlocked >= 1, "level 1 locked");
  for (int n = -2; n <= 20; n++) {
    const LevelSave& lv = Save::L(n);
    Check(lv.stars >= 0 && lv.stars <= 3, "stars out of 0..3");
    ReadLevel(lv);
  }
  int total = Save::TotalStars();
  Check(total >= 0 && total <= 48, "total stars out of 0..48");
  for (int n = -2; n <= 20; n++) Check(Stickers::Shelf(n).size() <= 10, "shelf over ten");
  (void)Stickers::AnyLocked();
  (void)Stickers::NextLocked();

  // What we write must read back as the same record, with nothing to repair.
  std::string written = Save::ToJson(d);
  Save::Write();
  eng::Prefs::DeleteKey(Save::BadKey);
  Save::Load();
  Check(Save::ToJson(Save::D()) == written, "record changed through write and load");
  Check(!eng::Prefs::HasKey(Save::BadKey), "own record needed repair");

  // The operations that change the owned list keep working on whatever was loaded.
  (void)Stickers::Unlock(3);
  (void)Save::DailySticker();

  return 0;
}
