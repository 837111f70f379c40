#pragma once
// The one log the game writes to. Lines are written as given (the game's own prefixes such
// as "[Art]" are part of the text). By default lines go to standard error; tests install a
// sink to look at them.

#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  using Sink = std::function<void(LogLevel, std::string_view)>;
  // Replaces the output (an empty sink restores standard error); returns the previous one.
  static Sink SetSink(Sink sink);
  // Also echo to standard error while a sink is installed.
  static inline bool echo = false;
};

}  // namespace eng
