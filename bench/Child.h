#pragma once
// Another program run from a benchmark (the built game, or this program again on another
// driver): no shell, our environment with one variable set, one output stream read on a pipe
// and the other sent to /dev/null, then reaped with its resource use.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Which of the child's streams is read; the other goes to /dev/null.
enum class ChildStream { Out, Err };

struct ChildRun {
  std::string error;   // why it could not be started ("pipe: ...", "spawn: ..."); empty once it ran
  int status = 0;      // as waitpid gives it
  std::string output;  // everything it wrote to the stream read
  double seconds = 0;  // wall time from spawn until it was reaped
  double peakRssMb = 0;

  // Started, ran and exited with 0.
  bool ExitedWell() const;
  // The last `n` bytes of the output, for an error message.
  std::string Tail(size_t n = 600) const;
};

// Runs argv[0] with `argv`, our environment with `setEnv` ("NAME=VALUE") in place of any NAME
// of ours. `onLine`, when given, sees each whole line of the stream read as it arrives, with
// the seconds since spawn.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& setEnv, ChildStream stream,
                  const std::function<void(std::string_view line, double seconds)>& onLine = {});

}  // namespace bench
