/*
 * Gathers each frame's CPU time and draw calls into two sets of maxima and writes them to the log
 * as text. One set runs until Reset, the other until Switched names the next screen, so clearing
 * one leaves the other alone. Tick feeds both sets whether or not logging is enabled; Init settles
 * that from the environment. Line, Phases, Batches and PageNames build the strings that the log
 * calls join.
 */
#include "Core/Stats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Core/Engine.h"
#include "engine/App.h"
#include "engine/Graphics.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

namespace {

constexpr double Mb = 1024.0 * 1024.0;
constexpr double SlowMs = 50;  // a frame this long is a visible hitch
constexpr int ManyDraws = 9;   // more draw calls than a frame should take

}  // namespace

void Stats::Init() {
  const char* e = std::getenv("LUNCHBOX_STATS");
  // Unset, empty or starting with 0 all mean off, so 1 and yes both switch logging on.
  enabled = e && *e && *e != '0';
  if (!enabled) return;
  eng::Resources::onDecodeInFrame = [](const std::string& path, double ms) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " in %.1f ms", ms);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is logged.
    Log::Info("[Stats] " + screen + " decoded " + path.substr(path.rfind('/') + 1) + " in the frame" + buf);
  };
}

void Stats::Tick() {
  double ms = eng::App::FrameCpuMs();
  // Reading the flag also clears it, so one Skip drops one frame from the maxima and the log.
  if (std::exchange(skip, false)) return;
  worstMs = std::max(worstMs, ms);
  int draws = eng::Graphics::Stats().drawCalls;
  // Must run before mostDraws is raised below, or no frame would ever count as a new most.
  if (enabled && draws > mostDraws && draws > ManyDraws)
    Log::Info("[Stats] batches of a new most: " + Batches());
  mostDraws = std::max(mostDraws, draws);
  screenDraws = std::max(screenDraws, draws);
  screenWorstMs = std::max(screenWorstMs, ms);
  if (enabled && ms > SlowMs) Log::Info("[Stats] slow frame " + Line() + Phases());
  if (!enabled || Time::realtime - lastLog < 1) return;
  lastLog = Time::realtime;
  Log::Info("[Stats] " + Line());
}

void Stats::Switched(const std::string& next) {
  if (enabled && !screen.empty()) {
    char worst[64];
    std::snprintf(worst, sizeof worst, "; its slowest frame took %.1f ms", screenWorstMs);
    Log::Info("[Stats] " + screen + " took at most " + std::to_string(screenDraws) + " draw calls a frame" +
              worst);
  }
  screen = next;
  screenDraws = 0;
  screenWorstMs = 0;
  if (enabled) Log::Info("[Stats] " + next + ": " + Line() + ": " + PageNames());
}

std::string Stats::PageNames() {
  std::string out;
  for (const std::string& name : eng::Resources::PageNamesResident()) out += (out.empty() ? "" : " ") + name;
  return out.empty() ? "none" : out;
}

void Stats::Reset() {
  worstMs = 0;
  mostDraws = 0;
}

std::string Stats::Line() {
  eng::TextureTotals t = eng::Texture::Totals();
  char buf[200];
  std::snprintf(
      buf, sizeof buf,
      "frame %.1f ms (worst %.1f), %d draw calls (most %d), %d textures, %.1f MB on the GPU, %.1f MB "
      "in memory, %d atlas pages",
      eng::App::FrameCpuMs(), worstMs, eng::Graphics::Stats().drawCalls, mostDraws, t.uploaded,
      double(t.gpuBytes) / Mb, double(t.cpuBytes) / Mb, eng::Resources::PagesResident());
  return buf;
}

std::string Stats::Phases() {
  const eng::App::FramePhases& p = eng::App::LastPhases();
  char buf[120];
  std::snprintf(buf, sizeof buf, " (pages %.1f, updates %.1f, drawing %.1f, after %.1f ms)", p.pump, p.update,
                p.render, p.after);
  return buf;
}

std::string Stats::Batches() {
  std::string out;
  for (const eng::BatchInfo& b : eng::Graphics::LastBatches()) {
    if (!out.empty()) out += " | ";
    // Texture 3 with 4 renderers on orders 10 to 12, the first on node body, reads "t3 x4 10..12
    // body".
    out += (b.text ? "text t" : "t") + std::to_string(b.texture) +
           (b.second ? "+t" + std::to_string(b.second) : std::string()) + " x" + std::to_string(b.renderers) +
           " " + std::to_string(b.orderLo) + ".." + std::to_string(b.orderHi) + " " +
           (b.first && b.first->node ? b.first->node->name : std::string("?"));
  }
  return out;
}
