// The benchmark program's entry: opens the shared offscreen GL context, runs every file's
// setup hooks, the benchmarks, then every file's summary hooks.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "Bench.h"
#include "engine/App.h"

namespace bench {

namespace {

struct Hooks {
  std::vector<std::function<void()>> setup, summary;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Function-local, so files may register during static initialisation in any order.
Hooks& H() {
  static Hooks h;
  return h;
}

}  // namespace

bool OnSetup(std::function<void()> f) {
  H().setup.push_back(std::move(f));
  return true;
}

bool OnSummary(std::function<void()> f) {
  H().summary.push_back(std::move(f));
  return true;
}

void MakeAppCurrent() {
  if (H().window) SDL_GL_MakeCurrent(H().window, H().context);
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Offscreen even with a display: a window would tie every frame to vsync.
  eng::AppOptions opt;
  opt.offscreen = true;
  opt.width = bench::SurfaceW;
  opt.height = bench::SurfaceH;
  if (!eng::App::Init(opt)) {
    std::fprintf(stderr, "no offscreen GL\n");
    return 1;
  }
  bench::H().window = SDL_GL_GetCurrentWindow();
  bench::H().context = SDL_GL_GetCurrentContext();
  for (auto& f : bench::H().setup) f();

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::MakeAppCurrent();
  for (auto& f : bench::H().summary) f();

  eng::App::Shutdown();
  return 0;
}
