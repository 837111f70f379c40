// An effect's first play: effects stay compressed until played, so the frame that plays one
// for the first time (or after it gave its samples up) decodes it. Every baked effect is read
// as the start-up thread reads it, then played once on the loopback device, and the Play call
// is timed on the calling thread's CPU clock. The summary prints the mean, the slowest and
// the slowest effect, and what the effects hold compressed against decoded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "engine/Audio.h"
#include "engine/Files.h"

namespace {

struct Play {
  std::string name;
  double ms = 0;
  size_t packed = 0, decoded = 0;
};

std::vector<Play> gPlays;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

std::vector<std::string> Effects() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::string(LUNCHBOX_TEST_RES) + "/QM/Audio", ec))
    if (e.path().extension() == ".ogg" && !e.path().stem().string().starts_with("music_"))
      out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

void EffectFirstPlay(benchmark::State& state) {
  if (!eng::Audio::OpenLoopback(44100, 2)) {
    state.SkipWithError("no loopback device");
    return;
  }
  std::vector<std::string> paths = Effects();
  gPlays.clear();
  for (auto _ : state) {
    // As the game has it: read and checked ahead on the start-up thread, decoded by the
    // first Play.
    for (const std::string& path : paths) eng::AudioClip::Prefetch(path, true);
    for (const std::string& path : paths)
      while (!eng::AudioClip::Prefetched(path)) std::this_thread::yield();
    for (const std::string& path : paths) {
      auto clip = eng::AudioClip::LoadPacked(path);
      if (!clip) continue;
      eng::AudioSource src;
      src.SetClip(clip);
      double t0 = ThreadMs();
      src.Play();
      double ms = ThreadMs() - t0;
      auto bytes = eng::Files::Read(path);
      gPlays.push_back({clip->Name(), ms, bytes ? bytes->size() : 0,
                        size_t(clip->Frames()) * size_t(clip->Channels()) * 2});
      state.SetIterationTime(ms / 1000);
      eng::Audio::Render(64);
    }
  }
  eng::Audio::Close();
}

BENCHMARK(EffectFirstPlay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintSoundSummary() {
  if (gPlays.empty()) return;
  double sum = 0;
  size_t packed = 0, decoded = 0;
  const Play* worst = &gPlays[0];
  for (const Play& p : gPlays) {
    sum += p.ms;
    packed += p.packed;
    decoded += p.decoded;
    if (p.ms > worst->ms) worst = &p;
  }
  std::printf("\nEffects' first play (CPU of the calling thread, decode and upload included)\n");
  std::printf("  %zu effects: mean %.3f ms, slowest %.3f ms (%s)\n", gPlays.size(),
              sum / double(gPlays.size()), worst->ms, worst->name.c_str());
  std::printf("  held compressed %.2f MB; decoded they would be %.2f MB; decoded ones kept at most %.2f MB\n",
              double(packed) / 1048576, double(decoded) / 1048576,
              double(eng::AudioClip::PackedBudget) / 1048576);
}

const bool kHooked = bench::OnSummary(PrintSoundSummary);

}  // namespace
