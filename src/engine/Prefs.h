#pragma once
// Prefs: the key-value preferences store, one JSON file ("prefs.json") in the app's
// preferences folder. Values are strings. Save() writes a temporary file, flushes it to disk
// and renames it over the old file, so a crash mid-write leaves the old or the new record,
// never a torn one. The file it replaces is kept as "prefs.json.last", the last good copy.
//
// Loading never stops the game: only a regular file of at most MaxFileSize bytes is read; a
// damaged file is moved aside as "prefs.json.bad.N" (N counting up, the newest KeptAside
// kept), every entry that still reads is kept and the others come from the last good copy.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace eng {

class Prefs {
 public:
  // Largest prefs file read or written, in bytes; a real store is a few tens of kilobytes.
  static constexpr long MaxFileSize = 4L << 20;
  // How many set-aside files are kept.
  static constexpr size_t KeptAside = 5;

  // Folder of the store (created when missing); loads what is there. Until called, the store
  // lives only in memory.
  static void Open(const std::string& folder);
  static const std::string& Folder();
  // Back to the store before Open: empty, in memory only (tests, a second run). The files on
  // disk are left as they are.
  static void Close();

  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // The last good copy. LastGood reads `key` from "prefs.json.last" as it is on disk now;
  // nothing when there is no copy or no such entry. KeepLastGood is for a caller that found a
  // value on disk it could not use: the file that holds it must not become the last good copy,
  // so the next Save leaves the copy alone (the Save after that keeps one as usual).
  static std::optional<std::string> LastGood(const std::string& key);
  static std::string LastGoodFile();
  static void KeepLastGood();

  // Writes the store to disk atomically; false (and logged) on failure, the old file intact.
  static bool Save();
  // The log line of the last Save that failed, "" when none has.
  static const std::string& LastError();
  // Called after every Save that replaced the file (the web build then copies the folder to
  // the browser's storage).
  static inline std::function<void()> onSaved;
};

}  // namespace eng
