// The desktop executable's developer flags, run as a child process offscreen.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the game with `args` and no display; returns its exit code.
int RunGame(std::vector<std::string> args, const fs::path& data) {
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("LUNCHBOX_DATA", data.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(LUNCHBOX_BIN)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Quiet: the child's log is not what these tests look at.
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execv(LUNCHBOX_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CommandLine : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cli_test_" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(CommandLine, BadFlagsGiveUsageAndExitCodeTwo) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--res"}, {"--res", "1080"}, {"--res", "0x100"}, {"--frames", "-3"},
           {"--insets", "a,b"}, {"--seed", "x"}, {"--level", "0"}, {"--level", "17"}}) {
    EXPECT_EQ(RunGame(args, dir), 2) << args[0];
  }
  EXPECT_EQ(RunGame({"--help"}, dir), 0);
}

TEST_F(CommandLine, OffscreenRunWritesAScreenshotOfTheEmulatedSizeAndSaves) {
  fs::path shot = dir / "shot.png";
  ASSERT_EQ(RunGame({"--res", "360x640", "--insets", "20,10", "--frames", "5", "--shot", shot.string(), "--seed", "3"}, dir), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  stbi_image_free(img);
  EXPECT_TRUE(fs::exists(dir / "prefs.json")) << "leaving the app writes the record";
}
