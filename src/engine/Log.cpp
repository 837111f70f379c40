#include "engine/Log.h"

#include <cstdio>

namespace eng {

namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
void ToStderr(LogLevel level, std::string_view line) {
  const char* tag = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "";
  std::fprintf(stderr, "%s%.*s\n", tag, int(line.size()), line.data());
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
