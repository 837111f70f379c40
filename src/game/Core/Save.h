#pragma once
// Save: the player's whole persistent state (progress, stars, stickers owned and placed,
// settings, tutorial and daily-gift markers) as one record. It is kept in memory for the whole
// run, changed in place through D() and L(), and stored as one JSON text under Key in the
// preferences store only when Write() runs.
//
// Loading never stops the game. A stored text that does not parse (a number that does not fit
// its field counts as not parsing) or that needs repair (wrong types, impossible values) is
// kept verbatim under BadKey (earlier damaged texts are moved on, not overwritten) and logged;
// the record then comes from the store's last good copy when that reads whole, else from
// what can still be read of either, else it starts fresh. The file with the damaged text never
// becomes the last good copy, so no progress is lost from every file at once.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One sticker stuck on a level's lid.
struct StickerPlace {
  std::string id;   // st_01 .. st_40
  float x = 0;      // from the lid's centre, fraction of the lid sprite's width
  float y = 0;      // from the lid's centre, fraction of the lid sprite's height
  float rot = 0;    // degrees, counter-clockwise
  float scale = 1;  // relative to the lid
};

// One level's record.
struct LevelSave {
  int stars = 0;                       // best result, 0..3
  std::vector<StickerPlace> stickers;  // the lid as last decorated, replaced as a whole
};

// The stored record. Field order here is the order of the keys in the JSON text.
struct SaveData {
  int version = 1;                    // always written as 1, not consulted on load
  int unlocked = 1;                   // highest level number the player may start
  std::vector<LevelSave> levels;      // level n at index n - 1; at least 16 after Load
  std::vector<std::string> stickers;  // owned ids, in the order obtained, no duplicates
  bool music = true;
  bool sound = true;
  bool vibration = true;
  bool tutorialDone = false;
  std::string lastDaily;  // local date "yyyy-MM-dd" of the last daily gift, "" for never
  int plays = 0;          // level results shown so far
};

class Save {
 public:
  static constexpr const char* Key = "QM_SAVE_V1";
  // Where a stored text that could not be read in full is kept.
  static constexpr const char* BadKey = "QM_SAVE_V1.bad";
  // Texts kept before it move on to BadKey + ".2" up to ".4"; the oldest beyond is dropped.
  static constexpr int KeptBad = 4;
  // A damaged text larger than this (bytes; a real record is a few kilobytes) is not kept, so
  // stray data cannot grow the store at every start.
  static constexpr size_t MaxBadText = size_t{512} * 1024;
  static constexpr int Levels = 16;

  // The record; loaded on first use.
  static SaveData& D();
  // Level number `level` (1-based). NOTE: a number outside 1..16 gets a scratch record,
  // default each call and never stored, so a bad caller cannot touch a real level.
  static LevelSave& L(int level);
  // Sum of the stars of levels 1..16.
  static int TotalStars();

  // Reads and repairs the record from the store, replacing the one in memory.
  static void Load();
  // Stores the record under Key and flushes the store to disk. When the disk refuses, the
  // record stays in memory and the next Write tries again.
  static void Write();
  // The last Write could not reach the disk.
  static bool Unsaved() { return unsaved; }
  // Writes that could not reach the disk since the record was loaded, and why the last did not.
  static int FailedWrites() { return failedWrites; }
  static const std::string& LastWriteError() { return lastWriteError; }
  // Deletes the stored record and loads a fresh one; stores nothing until the next Write.
  static void Reset();
  // Forgets the record in memory, its write counters and the test calendar, as before the
  // first load; the store keeps what it holds (tests, a second run).
  static void Unload();

  // The daily gift: the next locked sticker, at most once per local calendar day. Returns
  // the id granted, or nothing when today's gift was given already or no sticker is left
  // (the day counts as used either way).
  static std::optional<std::string> DailySticker();

  // Today's date "yyyy-MM-dd". Tests set this to move the calendar; empty uses LocalDate.
  static inline std::function<std::string()> Today;
  // The device's local date "yyyy-MM-dd".
  static std::string LocalDate();

  // The JSON text of a record, as Write stores it.
  static std::string ToJson(const SaveData& data);

 private:
  // Makes `record` (a fresh one when none) the record in memory, topped up.
  static void Use(std::optional<SaveData> record);

  static inline std::optional<SaveData> d;
  static inline bool unsaved = false;
  static inline int failedWrites = 0;
  static inline std::string lastWriteError;
};
