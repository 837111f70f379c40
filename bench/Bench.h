#pragma once
// The shared start of the benchmark program (Main.cpp): one offscreen GL context of
// SurfaceW x SurfaceH pixels for every benchmark file, opened before any benchmark runs.
// A file that needs more than the context (a second renderer of its own, a summary printed
// after Google Benchmark's table) registers hooks here during static initialisation:
//
//   const bool kHooked = bench::OnSetup(OpenThings) && bench::OnSummary(PrintThings);
//
// Setup hooks run in registration order once the context is up; summary hooks run in the
// same order after the benchmarks, before the context goes.

#include <chrono>
#include <functional>

namespace bench {

// The offscreen surface every file shares (a file may draw into a target of its own size).
constexpr int SurfaceW = 540, SurfaceH = 960;

bool OnSetup(std::function<void()> f);
bool OnSummary(std::function<void()> f);

// Seconds from `a` to `b`.
inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Makes the shared context current again, for a file whose neighbour switched to its own.
void MakeAppCurrent();

}  // namespace bench
