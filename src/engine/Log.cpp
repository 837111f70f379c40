#include "engine/Log.h"

#include <SDL2/SDL.h>

namespace eng {

namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
// SDL's log reaches stderr on desktop, logcat on Android and the console in a browser.
void ToStderr(LogLevel level, std::string_view line) {
  SDL_LogPriority priority = level == LogLevel::Error     ? SDL_LOG_PRIORITY_ERROR
                             : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                          : SDL_LOG_PRIORITY_INFO;
  SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%.*s", int(line.size()), line.data());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  auto& sink = CurrentSink();
  if (!sink) return ToStderr(level, line);
  sink(level, line);
  if (echo) ToStderr(level, line);
}

Log::Sink Log::SetSink(Sink sink) {
  Sink old = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return old;
}

}  // namespace eng
