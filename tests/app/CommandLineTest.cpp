// The desktop executable's developer flags, run as a child process offscreen.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FullDevice.h"

namespace fs = std::filesystem;

namespace {

// Runs the game with `args` and no display; returns its exit code (-1 when killed). Its
// standard error goes to `err` when given. NOTE: an alarm ends a run that would not stop.
pid_t StartGame(std::vector<std::string> args, const fs::path& data, const fs::path& err, unsigned seconds) {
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
    freopen(err.c_str(), "w", stderr);
    alarm(seconds);
    execv(LUNCHBOX_BIN, argv.data());
    _exit(127);
  }
  return pid;
}

// The exit code of a game started by StartGame (-1 when killed).
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunGame(std::vector<std::string> args, const fs::path& data, const fs::path& err = "/dev/null",
            unsigned seconds = 120) {
  return Wait(StartGame(std::move(args), data, err, seconds));
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the baked resources made of links, with the file `damaged` (under QM/) replaced by
// what `damage` writes there (nothing: the file is gone).
void DamagedResources(const fs::path& res, const std::vector<std::string>& damaged,
                      const std::string& damage) {
  const fs::path from = fs::path(LUNCHBOX_TEST_RES) / "QM";
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    fs::path rel = fs::relative(e.path(), from);
    if (e.is_directory())
      fs::create_directories(res / "QM" / rel);
    else if (std::find(damaged.begin(), damaged.end(), rel.generic_string()) == damaged.end())
      fs::create_symlink(e.path(), res / "QM" / rel);
  }
  if (damage.empty()) return;
  for (const auto& file : damaged) std::ofstream(res / "QM" / file, std::ios::binary) << damage;
}

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

struct CommandLine : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cli_test_" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(CommandLine, BadFlagsGiveUsageAndExitCodeTwo) {
  for (auto args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                         {"--res"},
                                                         {"--res", "1080"},
                                                         {"--res", "0x100"},
                                                         {"--frames", "-3"},
                                                         {"--insets", "a,b"},
                                                         {"--seed", "x"},
                                                         {"--level", "0"},
                                                         {"--level", "17"},
                                                         {"--help", "--bogus"},
                                                         {"--bogus", "--help"},
                                                         {"--help", "--level", "0"}}) {
    EXPECT_EQ(RunGame(args, dir), 2) << args[0];
  }
  EXPECT_EQ(RunGame({"--help"}, dir), 0);
}

TEST_F(CommandLine, OffscreenRunWritesAScreenshotOfTheEmulatedSizeAndSaves) {
  fs::path shot = dir / "shot.png";
  ASSERT_EQ(RunGame({"--res", "360x640", "--insets", "20,10", "--frames", "5", "--shot", shot.string(),
                     "--seed", "3"},
                    dir),
            0);
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  stbi_image_free(img);
  EXPECT_TRUE(fs::exists(dir / "prefs.json")) << "leaving the app writes the record";
}

// Every malformed value is a usage error that names its flag, at once: none starts the game.
TEST_F(CommandLine, MalformedValuesNameTheFlagAndExitTwoAtOnce) {
  const std::vector<std::vector<std::string>> cases = {
      {"--autoplay", ""},
      {"--autoplay", "x"},
      {"--autoplay", "0"},
      {"--autoplay", "17"},
      {"--autoplay", "3-1"},
      {"--autoplay", "1-2-3"},
      {"--autoplay", "-"},
      {"--autoplay", ":fast"},
      {"--autoplay", "1-"},
      {"--autoplay", " 1"},
      {"--autoplay", "1-99999999999999999999"},
      {"--autoplay", "fast:1-2"},
      {"--autoplay"},
      {"--res", "17"},
      {"--res", "100x"},
      {"--res", "x100"},
      {"--res", "-5x100"},
      {"--res", "100000x100000"},
      {"--res", "8192x8192"},
      {"--res", "1e3x100"},
      {"--insets", "1,2,3"},
      {"--insets", "10,10"},
      {"--res", "100x200", "--insets", "150,50"},
      {"--frames", "0"},
      {"--frames", "99999999999"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--level", "1.5"},
      {"--autoplay", "01"},
      {"--shot", ""},
      {"--shot", "x.bmp"},
      {"--shot", "x"},
      {"--shot", "/no/such/folder/x.png"},
      {"--out", ""},
      {"--frames"},
  };
  for (const auto& args : cases) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    SCOPED_TRACE(text);
    fs::path err = dir / "err.txt";
    EXPECT_EQ(RunGame(args, dir, err, 20), 2);
    // The flag named is the last one given, the one whose value is wrong.
    const std::string& flag = args[args.size() > 2 ? 2 : 0];
    std::string line = FirstLine(err);
    EXPECT_EQ(line.rfind("lunchbox: " + flag + ": ", 0), 0u) << line;
  }
}

TEST_F(CommandLine, UnwritableScreenshotOrReportExitsNonZero) {
  fs::path err = dir / "err.txt";
  std::string full = FullDevice(dir / "dev");
  if (!full.empty()) {
    fs::path shot = dir / "full.png";
    fs::create_symlink(full, shot);
    EXPECT_EQ(RunGame({"--frames", "3", "--shot", shot.string()}, dir, err), 1) << "a full disk";
    EXPECT_NE(ReadAll(err).find("lunchbox: --shot: could not write " + shot.string() + ": "),
              std::string::npos)
        << ReadAll(err);
  }
  fs::path data = dir / "data";
  EXPECT_EQ(RunGame({"--autoplay", "1", "--out", "/dev/null/autoplay"}, data, err, 20), 1);
  EXPECT_EQ(FirstLine(err).rfind("lunchbox: --out: ", 0), 0u) << FirstLine(err);
  EXPECT_FALSE(fs::exists(data / "prefs.json")) << "no run started";
}

// A run whose fonts are gone plays through with a menu without text; it must not pass, and
// its report ends by counting what was missing.
TEST_F(CommandLine, ARunWithAMissingFontFailsAndItsReportCountsMissingFiles) {
  fs::path res = dir / "res";
  fs::create_directories(res / "QM");
  for (const char* sub : {"Art", "Audio", "Data"})
    fs::create_directory_symlink(fs::path(LUNCHBOX_TEST_RES) / "QM" / sub, res / "QM" / sub);
  fs::path out = dir / "out";
  setenv("LUNCHBOX_RES", res.c_str(), 1);
  int code = RunGame({"--autoplay", "1:fast:notour", "--out", out.string()}, dir / "data");
  unsetenv("LUNCHBOX_RES");
  EXPECT_EQ(code, 1);

  std::ifstream in(out / "report.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FAIL font missing: QM/Fonts/LilitaOne SDF"), lines.end());
  EXPECT_EQ(lines.back().rfind("missing resources: 2 (", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find("LilitaOne SDF.json"), std::string::npos) << lines.back();
}

// Level 1 plays through on a resource folder that lost a page, a box table or the disk that
// keeps its saves; none of those runs may pass, and each names what went wrong.
TEST_F(CommandLine, ARunOnDamagedFilesOrADiskThatKeepsNothingFails) {
  // The page of the HUD, which every level shows, in both art sizes; the run's small screen
  // picks the smaller set, and its FAIL line names that page.
  auto hudPage = [](const std::string& folder) {
    std::ifstream in(fs::path(LUNCHBOX_TEST_RES) / "QM/Art" / folder / "atlas.json");
    nlohmann::json m = nlohmann::json::parse(in);
    return folder + m["pages"][m["sprites"]["b_pause"]["page"].get<size_t>()].get<std::string>();
  };
  const std::string hud = hudPage(""), smallHud = hudPage("small/");
  const std::string shown = smallHud.substr(6);
  const std::string page = ReadAll(fs::path(LUNCHBOX_TEST_RES) / "QM/Art" / smallHud);
  std::string noise(page.size(), '\0');
  for (size_t i = 0; i < noise.size(); i++) noise[i] = char((i * 2654435761u) >> 13);
  struct Case {
    const char* name;
    std::vector<std::string> files;  // under QM/; none: the disk is full
    std::string damage;              // none: the files are gone
    std::string fail;                // what the FAIL line names
  };
  const std::vector<std::string> pages = {"Art/" + hud, "Art/" + smallHud};
  std::vector<Case> cases = {
      {"page deleted", pages, "", shown},
      {"page of random bytes", pages, noise, shown + " (unreadable"},
      {"page cut to half", pages, page.substr(0, page.size() / 2), shown + " (unreadable"},
      {"boxes table unreadable", {"Data/boxes.json"}, "{\"boxes\": 7", "boxes.json (unreadable"},
      {"saves on a full disk", {}, "", "FAIL saves not written: "},
  };
  std::string full = FullDevice(dir / "dev");
  if (full.empty()) cases.pop_back();
  std::vector<pid_t> runs;
  for (size_t i = 0; i < cases.size(); i++) {
    fs::path at = dir / std::to_string(i);
    fs::create_directories(at / "data");
    if (cases[i].files.empty()) {
      setenv("LUNCHBOX_RES", LUNCHBOX_TEST_RES, 1);
      fs::create_symlink(full, at / "data" / "prefs.json.tmp");
    } else {
      DamagedResources(at / "res", cases[i].files, cases[i].damage);
      setenv("LUNCHBOX_RES", (at / "res").c_str(), 1);
    }
    runs.push_back(StartGame({"--autoplay", "1:fast:notour", "--out", (at / "out").string()}, at / "data",
                             at / "err.txt", 240));
  }
  unsetenv("LUNCHBOX_RES");
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Wait(runs[i]), 1);
    std::string report = ReadAll(dir / std::to_string(i) / "out" / "report.txt");
    size_t fail = report.find("FAIL ");
    ASSERT_NE(fail, std::string::npos) << report;
    std::string line = report.substr(fail, report.find('\n', fail) - fail);
    EXPECT_NE(line.find(cases[i].fail), std::string::npos) << line;
  }
}
