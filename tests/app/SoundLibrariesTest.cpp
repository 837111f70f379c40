// A run of the desktop executable with the real default sound device: on a machine without a
// sound card the sound libraries print nothing of their own and the game says once that it is
// silent; with one, nothing is said at all. Either way the device is closed at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the game offscreen for a few frames with the real audio device; returns what it wrote
// to stdout and stderr, one string per line.
std::vector<std::string> RunWithSound(const fs::path& dir) {
  fs::path log = dir / "log.txt";
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("LUNCHBOX_TEST");    // the real device, as a player's run opens it
    unsetenv("ALSOFT_LOGLEVEL");  // as on a player's machine
    setenv("LUNCHBOX_DATA", dir.c_str(), 1);
    freopen(log.c_str(), "w", stdout);
    dup2(fileno(stdout), 2);
    std::vector<char*> argv{const_cast<char*>(LUNCHBOX_BIN), const_cast<char*>("--frames"),
                            const_cast<char*>("20"), nullptr};
    execv(LUNCHBOX_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST(SoundLibraries, PrintNothingAndTheGameSaysOnceWhenItIsSilent) {
  fs::path dir = fs::temp_directory_path() / ("sound_run_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<std::string> lines = RunWithSound(dir);
  fs::remove_all(dir);

  int silent = 0;
  for (const std::string& l : lines) {
    EXPECT_NE(l.rfind("ALSA lib", 0), 0u) << l;
    EXPECT_NE(l.rfind("AL lib", 0), 0u) << l;
    EXPECT_EQ(l.find("not closed"), std::string::npos) << l;
    if (l.find("[Audio] no audio device") != std::string::npos) silent++;
  }
  EXPECT_LE(silent, 1);
}
