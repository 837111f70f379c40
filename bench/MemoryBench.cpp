// Memory of an autoplay course: runs the built game as a child (`--autoplay <levels>:fast
// --res WxH`, LUNCHBOX_STATS=1) on the tall phone (1080 x 2400) and a small one (720 x 1280,
// which loads the smaller art) and reports its peak resident memory (the kernel's figure, as
// /usr/bin/time -v gives it) and, per screen kind, the most texture bytes and atlas pages its
// stats lines showed. LUNCHBOX_BENCH_LEVELS picks the levels ("1-2" unless set; "1-16" is the
// whole course, some minutes on a software rasteriser).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bench.h"

extern char** environ;

namespace {

// The most a screen kind held in any of its stats lines.
struct ScreenMost {
  double gpuMb = 0;
  int pages = 0;
};

struct CourseFigures {
  double peakRssMb = 0;
  double gpuMb = 0;  // most texture bytes on the GPU in any stats line
  std::map<std::string, ScreenMost> byScreen;
  std::string error;
};
// By screen size ("1080x2400"), in the order run.
std::vector<std::pair<std::string, CourseFigures>> gCourses;

// "... 98.2 MB on the GPU ..." -> 98.2; < 0 without it.
double GpuMbOf(const std::string& line) {
  size_t at = line.find(" MB on the GPU");
  if (at == std::string::npos) return -1;
  size_t from = line.rfind(' ', at - 1);
  return std::strtod(line.c_str() + (from == std::string::npos ? 0 : from + 1), nullptr);
}

// "..., 11 atlas pages" -> 11; < 0 without it.
int PagesOf(const std::string& line) {
  size_t at = line.find(" atlas pages");
  if (at == std::string::npos) return -1;
  size_t from = line.rfind(' ', at - 1);
  return std::atoi(line.c_str() + (from == std::string::npos ? 0 : from + 1));
}

// Reads the child's log: the screen each stats line belongs to ("[QM] screen X") and its
// texture figure.
void ReadStats(const std::string& log, CourseFigures& out) {
  std::istringstream in(log);
  std::string screen = "start";
  for (std::string line; std::getline(in, line);) {
    if (size_t at = line.find("[QM] screen "); at != std::string::npos) screen = line.substr(at + 12);
    double mb = GpuMbOf(line);
    if (mb < 0) continue;
    out.gpuMb = std::max(out.gpuMb, mb);
    ScreenMost& most = out.byScreen[screen];
    most.gpuMb = std::max(most.gpuMb, mb);
    most.pages = std::max(most.pages, PagesOf(line));
  }
}

CourseFigures RunCourse(const std::string& levels, const std::string& res) {
  CourseFigures f;
  auto out = std::filesystem::temp_directory_path() / ("lunchbox_memory_bench_" + std::to_string(getpid()));
  std::vector<std::string> args{LUNCHBOX_BIN, "--autoplay", levels + ":fast", "--res", res, "--out", out};
  std::vector<std::string> envText;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "LUNCHBOX_STATS=", 15) != 0) envText.emplace_back(*e);
  envText.emplace_back("LUNCHBOX_STATS=1");
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return f.error = std::string("pipe: ") + std::strerror(errno), f;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return f.error = std::string("spawn: ") + std::strerror(spawned), f;
  }

  std::string log;
  char buf[65536];
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) != 0;) {
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) break;
    log.append(buf, size_t(k));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string tail = log.size() > 600 ? log.substr(log.size() - 600) : log;
    return f.error = "course failed (status " + std::to_string(status) + "): " + tail, f;
  }
  f.peakRssMb = double(usage.ru_maxrss) / 1024;  // kilobytes on Linux
  ReadStats(log, f);
  return f;
}

void CourseMemory(benchmark::State& state, const std::string& res) {
  const char* env = std::getenv("LUNCHBOX_BENCH_LEVELS");
  std::string levels = env && *env ? env : "1-2";
  CourseFigures f;
  for (auto _ : state) {
    f = RunCourse(levels, res);
    if (!f.error.empty()) {
      state.SkipWithError(f.error.c_str());
      return;
    }
  }
  state.counters["peak_rss_mb"] = f.peakRssMb;
  state.counters["textures_mb"] = f.gpuMb;
  state.SetLabel("levels " + levels + " at " + res);
  gCourses.emplace_back(res, std::move(f));
}

BENCHMARK_CAPTURE(CourseMemory, tall_phone, std::string("1080x2400"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(CourseMemory, small_phone, std::string("720x1280"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

const bool gSummary = bench::OnSummary([] {
  for (const auto& [res, f] : gCourses) {
    std::printf(
        "\nCourse memory at %s: peak resident %.0f MB (goal under %s); textures at most %.1f MB "
        "(goal under 50 on any screen at 1080x2400)\n",
        res.c_str(), f.peakRssMb, res == "720x1280" ? "110" : "150, aiming at 120", f.gpuMb);
    for (const auto& [screen, most] : f.byScreen)
      std::printf("  %-16s %6.1f MB of textures, %2d atlas pages at most\n", screen.c_str(), most.gpuMb,
                  most.pages);
  }
});

}  // namespace
