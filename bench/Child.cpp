/*
 * Starts a program with posix_spawn, collects one of its output streams through a pipe and fills a
 * ChildRun with the text, exit status, wall time and peak memory. RunChild blocks its caller: it
 * spawns, reads until the stream ends, then reaps the child. TakeLines cuts the arriving bytes
 * into lines for the callback on the way.
 */
#include "Child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Bench.h"

extern char** environ;

namespace bench {

// A run that never started keeps status 0, which reads as a normal exit with 0, so error is tested
// too.
bool ChildRun::ExitedWell() const { return error.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string ChildRun::Tail(size_t n) const {
  return output.size() > n ? output.substr(output.size() - n) : output;
}

namespace {

// Hands each whole line of `pending` to `onLine` and keeps the unfinished rest.
void TakeLines(std::string& pending, double seconds,
               const std::function<void(std::string_view, double)>& onLine) {
  size_t from = 0;
  for (size_t nl; (nl = pending.find('\n', from)) != std::string::npos; from = nl + 1)
    onLine(std::string_view(pending).substr(from, nl - from), seconds);
  // The views given to onLine point into pending, so the erase waits for the loop to end: "a\nbc"
  // hands over "a" and keeps "bc".
  pending.erase(0, from);
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& setEnv, ChildStream stream,
                  const std::function<void(std::string_view line, double seconds)>& onLine) {
  using Clock = std::chrono::steady_clock;
  ChildRun run;

  // Everything the child needs is made before it starts.
  std::string_view name = std::string_view(setEnv).substr(0, setEnv.find('=') + 1);
  std::vector<std::string> envText, args = argv;
  // The name keeps its '=', so setting "A=1" drops "A=0" but leaves "AB=2".
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, name.data(), name.size()) != 0) envText.emplace_back(*e);
  envText.push_back(setEnv);
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  int piped = stream == ChildStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  int quiet = stream == ChildStream::Out ? STDERR_FILENO : STDOUT_FILENO;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, quiet, "/dev/null", O_WRONLY, 0);
  // The dup2 copy loses close-on-exec, so it survives the exec while both pipe originals close.
  posix_spawn_file_actions_adddup2(&actions, fds[1], piped);
  auto t0 = Clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While our own write end stayed open, read would never report end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    run.error = std::string("spawn: ") + std::strerror(spawned);
    return run;
  }

  std::string pending;
  char buf[65536];
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) != 0;) {
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) break;
    run.output.append(buf, size_t(k));
    if (!onLine) continue;
    pending.append(buf, size_t(k));
    TakeLines(pending, Seconds(t0, Clock::now()), onLine);
  }
  close(fds[0]);
  rusage usage{};
  // A signal can interrupt the wait before the child is reaped, hence the retry.
  while (wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = Seconds(t0, Clock::now());
  run.peakRssMb = double(usage.ru_maxrss) / 1024;  // kilobytes on Linux
  return run;
}

}  // namespace bench
