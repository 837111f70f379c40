#pragma once
// Prefs: the key-value preferences store, one JSON file ("prefs.json") in the app's
// preferences folder. Values are strings. Save() writes a temporary file, flushes it to disk
// and renames it over the old file, so a crash mid-write leaves the old or the new record,
// never a torn one.

#include <functional>
#include <string>

namespace eng {

class Prefs {
 public:
  // Folder of the store (created when missing); loads what is there. Until called, the store
  // lives only in memory.
  static void Open(const std::string& folder);
  static const std::string& Folder();

  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes the store to disk atomically; false (and logged) on failure, the old file intact.
  static bool Save();
  // Called after every Save that replaced the file (the web build then copies the folder to
  // the browser's storage).
  static inline std::function<void()> onSaved;
};

}  // namespace eng
