// Prefs::onSaved (the web build's cue to copy the save to IndexedDB) follows every save that
// replaced the file, and only those.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(PrefsSaved, FollowsEverySaveThatReachedTheFile) {
  fs::path base = fs::temp_directory_path() / ("lunchbox_prefs_saved_" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  auto sink = Log::SetSink([](LogLevel, std::string_view) {});
  int calls = 0;
  Prefs::onSaved = [&] { calls++; };

  Prefs::Open((base / "ok").string());
  Prefs::SetString("a", "1");
  EXPECT_TRUE(Prefs::Save());
  Prefs::SetString("a", "2");
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(calls, 2);

  // A folder where the file cannot be written: the save fails and nothing is copied.
  fs::path blocked = base / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  Prefs::Open(blocked.string());
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(calls, 2);

  Prefs::onSaved = nullptr;
  Prefs::DeleteAll();
  Log::SetSink(std::move(sink));
  fs::remove_all(base);
}
