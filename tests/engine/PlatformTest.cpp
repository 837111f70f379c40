// Desktop stand-ins: URLs reach the opener as one argument, launch extras, the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Platform.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts the old value back.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned. An unset variable leaves old empty, which the destructor tells apart from one set
    // to "".
    if (const char* v = std::getenv(name.c_str())) old = v;
    // A null value removes the variable for the scope.
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

// Collects log lines for one scope.
struct LogCapture {
  std::vector<std::string> lines;
  // Declared after lines, so the vector exists before the sink can write to it. The sink holds
  // this, so the object has to stay where it was built.
  Log::Sink old = Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
  ~LogCapture() { Log::SetSink(std::move(old)); }
};

// Polls up to 200 times, 10 ms apart, so it gives up after about two seconds. A file that never
// appears gives nullopt, an empty one gives "".
std::optional<std::string> WaitForFile(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fs::exists(path)) return std::nullopt;
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Platform, OpenURLPassesTheURLAsOneArgumentAndNeverToAShell) {
  // The LUNCHBOX_TEST scope below that leaves this variable alone relies on the test run having
  // set it.
  ASSERT_NE(std::getenv("LUNCHBOX_TEST"), nullptr);
  fs::path dir = fs::temp_directory_path() / ("lunchbox_platform_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path out = dir / "argv.txt";
  fs::path pwned = dir / "pwned";

  // A stand-in opener that writes down the arguments it was given.
  fs::path opener = dir / "xdg-open";
  // printf repeats its format for each argument, so the file holds the argument count and then the
  // arguments, each followed by a bar. Writing to .part and renaming means WaitForFile can't read
  // a half-written file.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$OPENER_OUT.part\"\n"
                           "mv \"$OPENER_OUT.part\" \"$OPENER_OUT\"\n";
  fs::permissions(opener, fs::perms::owner_all);

  // A shell would split this at the space, the semicolon and the ampersand or expand $(...), and a
  // touch that ran would create the pwned file.
  std::string url = "market://details?id=a b;touch " + pwned.string() + "&$(touch " + pwned.string() + ")'\"";
  std::string path = dir.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  LogCapture log;
  {
    ScopedEnv p("PATH", path.c_str()), o("OPENER_OUT", out.c_str()), d("DISPLAY", ":99"),
        t("LUNCHBOX_TEST", nullptr);
    Platform::OpenURL(url);
  }

  EXPECT_EQ(Platform::lastOpenedURL, url);
  EXPECT_EQ(log.lines, std::vector<std::string>{"[Platform] open " + url});
  auto argv = WaitForFile(out);
  ASSERT_TRUE(argv) << "the opener never ran";
  EXPECT_EQ(*argv, "1|" + url + "|");
  EXPECT_FALSE(fs::exists(pwned));

  // Under a test, or with no display, nothing is started; the URL is still recorded.
  fs::remove(out);
  {
    // LUNCHBOX_TEST stays set here, so the display alone must not start the opener.
    ScopedEnv p("PATH", path.c_str()), o("OPENER_OUT", out.c_str()), d("DISPLAY", ":99");
    Platform::OpenURL("https://example.org/a");
  }
  {
    ScopedEnv p("PATH", path.c_str()), o("OPENER_OUT", out.c_str()), d("DISPLAY", nullptr),
        w("WAYLAND_DISPLAY", nullptr), t("LUNCHBOX_TEST", nullptr);
    Platform::OpenURL("https://example.org/b");
  }
  EXPECT_EQ(Platform::lastOpenedURL, "https://example.org/b");
  // An opener started after those two has run; one they had started would have run by then.
  fs::path later = dir / "later.txt";
  {
    // A separate output file, so that one at out could only come from the two calls above.
    ScopedEnv p("PATH", path.c_str()), o("OPENER_OUT", later.c_str()), d("DISPLAY", ":99"),
        t("LUNCHBOX_TEST", nullptr);
    Platform::OpenURL("https://example.org/c");
  }
  EXPECT_TRUE(WaitForFile(later)) << "the opener never ran";
  EXPECT_FALSE(fs::exists(out));
  fs::remove_all(dir);
}

TEST(Platform, LaunchExtrasAndDataFolder) {
  EXPECT_FALSE(Platform::IsIOS());
  EXPECT_EQ(Platform::LaunchExtra("autoplay"), "");
  Platform::SetLaunchExtra("autoplay", "1-16:fast:shots");
  EXPECT_EQ(Platform::LaunchExtra("autoplay"), "1-16:fast:shots");
  Platform::SetLaunchExtra("autoplay", "");
  EXPECT_EQ(Platform::LaunchExtra("autoplay"), "");

  {
    // The trailing slash is dropped and the space kept.
    ScopedEnv data("LUNCHBOX_DATA", "/tmp/lunchbox data/");
    EXPECT_EQ(Platform::PersistentDataPath(), "/tmp/lunchbox data");
  }
  ScopedEnv data("LUNCHBOX_DATA", nullptr);
  std::string path = Platform::PersistentDataPath();
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.back(), '/');
  EXPECT_TRUE(fs::is_directory(path)) << path;
}
