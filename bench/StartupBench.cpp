// The game's start-up time: runs the built game as a child (`--frames 60`,
// LUNCHBOX_STARTUP=1) and reads the time it logs for its first whole picture.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bench.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using bench::Seconds;

struct StartupFigures {
  std::vector<double> childMs, seenMs, wallMs;  // one entry per run
  std::string lastLine;
  std::string error;
};
StartupFigures gStartup;

// ---------------------------------------------------------------------------------------------
// Start-up of the game

constexpr const char* kFirstFrame = "[App] first picture presented after ";

struct StartupRun {
  bool ok = false;
  double childMs = 0;  // the child's own figure, from its static initialisation
  double seenMs = 0;   // from fork until the line reached us
  double wallMs = 0;   // fork to exit
  std::string line, error;
};

// Runs `lunchbox --frames 60` with LUNCHBOX_STARTUP=1 and its stderr on a pipe. No shell.
StartupRun RunGameOnce() {
  StartupRun run;
  // Everything the child needs is made before fork: our process has GL threads, so the child
  // may only make async-signal-safe calls until execve.
  std::vector<std::string> envText;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "LUNCHBOX_STARTUP=", 17) != 0) envText.emplace_back(*e);
  envText.emplace_back("LUNCHBOX_STARTUP=1");
  std::vector<char*> envp;
  for (auto& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Enough frames for the first screen's pages to arrive: its first whole picture is timed.
  std::string bin = LUNCHBOX_BIN, frames = "--frames", one = "60";
  char* argv[] = {bin.data(), frames.data(), one.data(), nullptr};
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int fds[2];
  if (devNull < 0 || pipe2(fds, O_CLOEXEC) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    if (devNull >= 0) close(devNull);
    return run;
  }

  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(devNull, STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(fds[1]);
  close(devNull);
  if (pid < 0) {
    close(fds[0]);
    run.error = std::string("fork: ") + std::strerror(errno);
    return run;
  }

  std::string err, pending;
  char buf[4096];
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) != 0;) {
    if (k < 0) {
      if (errno == EINTR) continue;
      break;
    }
    err.append(buf, size_t(k));
    if (!run.line.empty()) continue;
    pending.append(buf, size_t(k));
    for (size_t nl; run.line.empty() && (nl = pending.find('\n')) != std::string::npos;
         pending.erase(0, nl + 1))
      if (size_t at = pending.find(kFirstFrame); at < nl) {
        run.line = pending.substr(at, nl - at);
        run.seenMs = Seconds(t0, Clock::now()) * 1000;
        run.childMs = std::strtod(run.line.c_str() + std::strlen(kFirstFrame), nullptr);
      }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.wallMs = Seconds(t0, Clock::now()) * 1000;

  bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exitedWell || run.line.empty()) {
    std::string tail = err.size() > 600 ? err.substr(err.size() - 600) : err;
    run.error = std::string(LUNCHBOX_BIN) +
                (!exitedWell ? " failed (status " + std::to_string(status) + ")" : " logged no first frame") +
                (tail.empty() ? "" : ": " + tail);
    return run;
  }
  run.ok = true;
  return run;
}

void GameStartup(benchmark::State& state) {
  gStartup = {};
  for (auto _ : state) {
    StartupRun run = RunGameOnce();
    if (!run.ok) {
      gStartup.error = run.error;
      state.SkipWithError(run.error.c_str());
      break;
    }
    gStartup.childMs.push_back(run.childMs);
    gStartup.seenMs.push_back(run.seenMs);
    gStartup.wallMs.push_back(run.wallMs);
    gStartup.lastLine = run.line;
  }
  if (gStartup.childMs.empty()) return;
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
  };
  state.counters["first_frame_ms"] = mean(gStartup.childMs);
  state.counters["seen_ms"] = mean(gStartup.seenMs);
}

BENCHMARK(GameStartup)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintStartupSummary() {
  if (!gStartup.error.empty()) {
    std::printf("Start-up: %s\n", gStartup.error.c_str());
  } else if (!gStartup.childMs.empty()) {
    std::printf("Start-up (median of %zu runs of lunchbox --frames 60):\n", gStartup.childMs.size());
    std::printf("  first picture presented after %.1f ms by the game's clock (last line: \"%s\")\n",
                Median(gStartup.childMs), gStartup.lastLine.c_str());
    std::printf("  %.1f ms from fork until the line arrived; %.1f ms for the whole run\n",
                Median(gStartup.seenMs), Median(gStartup.wallMs));
  }
}

const bool kHooked = bench::OnSummary(PrintStartupSummary);

}  // namespace
