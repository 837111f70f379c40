// Sprite drawing, our renderer against SDL_Renderer's GLES 2 backend.
//
// Both renderers draw the same swarm of tinted, spinning sprites from one 64 x 64 texture into
// their own offscreen surface of 540 x 960 pixels, each in its own GL context. Every frame ends
// with a one-pixel read, so the rasteriser's work is inside the timing, not queued behind it.
// SDL_Renderer runs at its best: batching on, no vsync, bilinear filtering like ours.
// After the summary the program runs itself again, sprites only, on Mesa's no-op driver
// (GALLIUM_NOOP=1), where only submission costs time, and prints that run's figures too:
// CPU per sprite submitted, ours against SDL_Renderer's.

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Bench.h"
#include "Child.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Seconds;

// Both renderers draw into the shared surface.
constexpr int kWidth = bench::SurfaceW, kHeight = bench::SurfaceH;
constexpr int kTexSize = 64;
constexpr float kSpritePx = 32;        // drawn size on screen: the texture is minified by half
constexpr float kPixelsPerUnit = 100;  // our camera shows 9.6 world units over 960 pixels
constexpr uint8_t kBackground[3] = {40, 60, 90};

// ---------------------------------------------------------------------------------------------
// The swarm both renderers draw, in SDL's screen space: pixels from the top left, angles in
// degrees clockwise.

struct Mote {
  float baseX = 0, baseY = 0;  // where it bobs around
  float x = 0, y = 0, angle = 0;
  float spin = 0;   // degrees per frame
  float phase = 0;  // of the bobbing
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

class Swarm {
 public:
  explicit Swarm(int n) {
    std::mt19937 rng(20240601u);
    std::uniform_real_distribution<float> ux(0, kWidth), uy(0, kHeight), ua(0, 360), us(-3, 3),
        up(0, 6.2832f);
    std::uniform_int_distribution<int> uc(96, 255), ualpha(160, 255);
    motes.resize(size_t(n));
    for (Mote& m : motes) {
      m.baseX = m.x = ux(rng);
      m.baseY = m.y = uy(rng);
      m.angle = ua(rng);
      m.spin = us(rng);
      m.phase = up(rng);
      m.r = uint8_t(uc(rng));
      m.g = uint8_t(uc(rng));
      m.b = uint8_t(uc(rng));
      m.a = uint8_t(ualpha(rng));
    }
  }

  // One frame on: every sprite turns by its spin and bobs by up to 3 pixels.
  void Step() {
    frame_++;
    float t = float(frame_) * 0.05f;
    for (Mote& m : motes) {
      m.angle = std::fmod(m.angle + m.spin, 360.0f);
      m.x = m.baseX + 3 * std::sin(t + m.phase);
      m.y = m.baseY + 3 * std::cos(t * 1.3f + m.phase);
    }
  }

  std::vector<Mote> motes;

 private:
  int frame_ = 0;
};

// A white ball with a soft edge and a dark wedge on its right, so that a wrong turning
// direction shows in the picture check. Top row first (image order).
std::vector<uint8_t> BallPixels() {
  std::vector<uint8_t> px(size_t(kTexSize) * kTexSize * 4);
  for (int y = 0; y < kTexSize; y++)
    for (int x = 0; x < kTexSize; x++) {
      float dx = x + 0.5f - kTexSize / 2.0f, dy = y + 0.5f - kTexSize / 2.0f;
      float edge = std::clamp(kTexSize / 2.0f - 1 - std::hypot(dx, dy), 0.0f, 1.0f);
      bool wedge = dx > 6 && std::fabs(dy) < dx * 0.5f;
      uint8_t* p = &px[(size_t(y) * kTexSize + x) * 4];
      p[0] = p[1] = p[2] = wedge ? 60 : 255;
      p[3] = uint8_t(edge * 255);
    }
  return px;
}

// ---------------------------------------------------------------------------------------------
// Our side: one node with a SpriteRenderer per mote, a camera, our GL context.

struct OurGL {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};
OurGL gOurs;

class OurScene {
 public:
  explicit OurScene(const Swarm& swarm) {
    cam_ = eng::Node::Create("cam")->Add<eng::Camera>();
    cam_->orthoSize = kHeight / 2.0f / kPixelsPerUnit;
    cam_->background = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1};

    // Our textures count rows from the bottom.
    std::vector<uint8_t> img = BallPixels(), flipped(img.size());
    size_t row = size_t(kTexSize) * 4;
    for (int y = 0; y < kTexSize; y++)
      std::memcpy(&flipped[size_t(y) * row], &img[size_t(kTexSize - 1 - y) * row], row);
    auto sprite = eng::Sprite::Create(eng::Texture::Create(kTexSize, kTexSize, std::move(flipped)),
                                      {0, 0, float(kTexSize), float(kTexSize)}, {0.5f, 0.5f},
                                      kTexSize * kPixelsPerUnit / kSpritePx);
    for (const Mote& m : swarm.motes) {
      auto* r = eng::Node::Create("mote")->Add<eng::SpriteRenderer>();
      r->sprite = sprite;
      r->color = {m.r / 255.0f, m.g / 255.0f, m.b / 255.0f, m.a / 255.0f};
      nodes_.push_back(r->node);
    }
    Sync(swarm);
  }
  ~OurScene() { eng::Scene::Clear(); }
  OurScene(const OurScene&) = delete;
  OurScene& operator=(const OurScene&) = delete;

  // Screen pixels (y down, clockwise) to world units (y up, counter-clockwise).
  void Sync(const Swarm& swarm) {
    for (size_t i = 0; i < nodes_.size(); i++) {
      const Mote& m = swarm.motes[i];
      nodes_[i]->SetLocalPosition(
          {(m.x - kWidth / 2.0f) / kPixelsPerUnit, (kHeight / 2.0f - m.y) / kPixelsPerUnit, 0});
      nodes_[i]->SetLocalRotation(-m.angle);
    }
  }

  // Draws one frame and waits for its pixels.
  void Draw(const Swarm& swarm) {
    SDL_GL_MakeCurrent(gOurs.window, gOurs.context);
    Sync(swarm);
    eng::Graphics::Render(*cam_);
    uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    SDL_GL_SwapWindow(gOurs.window);
  }

 private:
  eng::Camera* cam_ = nullptr;
  std::vector<eng::Node*> nodes_;
};

// ---------------------------------------------------------------------------------------------
// SDL_Renderer's side: its own window, renderer (and so GL context) and texture.

struct SdlSide {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::string error;
};
SdlSide gSdl;

bool OpenSdlRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  // Picking a driver by name turns SDL's batching off unless asked for; we compare with its best.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  gSdl.window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (gSdl.window) gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info{};
  if (!gSdl.renderer || SDL_GetRendererInfo(gSdl.renderer, &info) != 0 ||
      std::strcmp(info.name, "opengles2") != 0) {
    gSdl.error = std::string("no opengles2 SDL_Renderer: ") + SDL_GetError();
    return false;
  }
  gSdl.texture = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                   kTexSize, kTexSize);
  std::vector<uint8_t> img = BallPixels();
  if (!gSdl.texture || SDL_UpdateTexture(gSdl.texture, nullptr, img.data(), kTexSize * 4) != 0) {
    gSdl.error = std::string("SDL texture: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureBlendMode(gSdl.texture, SDL_BLENDMODE_BLEND);
  return true;
}

void CloseSdlRenderer() {
  if (gSdl.texture) SDL_DestroyTexture(gSdl.texture);
  if (gSdl.renderer) SDL_DestroyRenderer(gSdl.renderer);
  if (gSdl.window) SDL_DestroyWindow(gSdl.window);
  gSdl = {};
}

void DrawSdlSprites(const Swarm& swarm) {
  SDL_SetRenderDrawColor(gSdl.renderer, kBackground[0], kBackground[1], kBackground[2], 255);
  SDL_RenderClear(gSdl.renderer);
  for (const Mote& m : swarm.motes) {
    SDL_SetTextureColorMod(gSdl.texture, m.r, m.g, m.b);
    SDL_SetTextureAlphaMod(gSdl.texture, m.a);
    SDL_FRect dst{m.x - kSpritePx / 2, m.y - kSpritePx / 2, kSpritePx, kSpritePx};
    SDL_RenderCopyExF(gSdl.renderer, gSdl.texture, nullptr, &dst, m.angle, nullptr, SDL_FLIP_NONE);
  }
}

// Draws one frame and waits for its pixels (the read flushes SDL's queue and GL's).
void DrawSdlFrame(const Swarm& swarm) {
  DrawSdlSprites(swarm);
  SDL_Rect one{0, 0, 1, 1};
  uint8_t px[4];
  SDL_RenderReadPixels(gSdl.renderer, &one, SDL_PIXELFORMAT_ABGR8888, px, 4);
  SDL_RenderPresent(gSdl.renderer);
}

// ---------------------------------------------------------------------------------------------
// Results the summary prints.

// Frames per second of the renderer's own share of real time, and milliseconds of the drawing
// thread's CPU time per frame: on a phone the rasterising is the GPU's, so the CPU side is what
// a renderer decides.
struct SideFigures {
  double fps = 0, cpuMs = 0;
};
struct SpriteFigures {
  SideFigures sdl, ours;
  double ourDrawCalls = 0;
};
std::map<int, SpriteFigures> gFigures;
std::string gGlRenderer;

// Mean |ours - SDL| per colour channel (0..255) and the share of pixels the sprites cover;
// < 0: not measured.
double gPictureDiff = -1, gPictureCover = -1;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Real and CPU time summed over the frames of one renderer.
class FrameTimer {
 public:
  template <class Draw>
  void Time(Draw&& draw) {
    auto wall = Clock::now();
    double cpu = ThreadCpuSeconds();
    draw();
    wall_ += Seconds(wall, Clock::now());
    cpu_ += ThreadCpuSeconds() - cpu;
    frames_++;
  }
  SideFigures Figures() const {
    if (frames_ == 0 || wall_ <= 0) return {};
    return {double(frames_) / wall_, cpu_ * 1000 / double(frames_)};
  }

 private:
  double wall_ = 0, cpu_ = 0;
  int64_t frames_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Benchmark: the two renderers take turns in blocks of frames, so that a change in the load of
// a shared machine hits both alike. The first frame after a switch of GL context is not
// timed: a game never switches, and the switch costs llvmpipe about a millisecond. Each frame
// is finished before the next starts; the two never overlap.

constexpr int kBlockFrames = 8;

void Sprites(benchmark::State& state) {
  int n = int(state.range(0));
  bool withSdl = gSdl.renderer != nullptr;
  Swarm sdlSwarm(n), ourSwarm(n);
  OurScene scene(ourSwarm);

  FrameTimer sdl, ours;
  double drawCalls = 0;
  for (auto _ : state) {
    if (withSdl) {
      DrawSdlFrame(sdlSwarm);
      for (int k = 0; k < kBlockFrames; k++) {
        sdlSwarm.Step();
        sdl.Time([&] { DrawSdlFrame(sdlSwarm); });
      }
    }
    scene.Draw(ourSwarm);
    for (int k = 0; k < kBlockFrames; k++) {
      ourSwarm.Step();
      ours.Time([&] { scene.Draw(ourSwarm); });
      drawCalls += eng::Graphics::Stats().drawCalls;
    }
  }

  SpriteFigures& f = gFigures[n];
  f.sdl = sdl.Figures();
  f.ours = ours.Figures();
  f.ourDrawCalls = drawCalls / double(std::max<int64_t>(state.iterations() * kBlockFrames, 1));
  state.counters["sprites"] = n;
  state.counters["fps_ours"] = f.ours.fps;
  state.counters["draws/frame"] = f.ourDrawCalls;
  if (withSdl) {
    state.counters["fps_SDL"] = f.sdl.fps;
    state.counters["ours/SDL"] = f.ours.fps / f.sdl.fps;
  } else {
    state.SetLabel(gSdl.error);
  }
}

BENCHMARK(Sprites)->Arg(1000)->Arg(10000)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Summary

// Both renderers draw the same frame of 1,000 sprites; a small mean difference (edge pixels)
// over a well covered picture shows the race is between equal pictures, not a flipped or an
// empty one.
void ComparePictures() {
  if (!gSdl.renderer) return;
  Swarm swarm(1000);
  for (int i = 0; i < 5; i++) swarm.Step();
  std::vector<uint8_t> ours, theirs(size_t(kWidth) * kHeight * 4);
  {
    OurScene scene(swarm);
    SDL_GL_MakeCurrent(gOurs.window, gOurs.context);
    eng::Graphics::Render(*eng::Camera::Main());
    ours = eng::Graphics::ReadPixels(0, 0, kWidth, kHeight);
  }
  DrawSdlSprites(swarm);
  if (SDL_RenderReadPixels(gSdl.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, theirs.data(), kWidth * 4) != 0)
    return;
  SDL_RenderPresent(gSdl.renderer);
  double sum = 0;
  size_t covered = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    // Alpha is left out: the two surfaces keep it differently.
    for (size_t k = 0; k < 3; k++) sum += std::abs(int(ours[i + k]) - int(theirs[i + k]));
    covered += ours[i] != kBackground[0] || ours[i + 1] != kBackground[1] || ours[i + 2] != kBackground[2];
  }
  size_t pixels = ours.size() / 4;
  gPictureDiff = sum / double(pixels * 3);
  gPictureCover = double(covered) / double(pixels);
}

void PrintSpriteSummary(const std::string& glRenderer) {
  if (gFigures.empty()) return;
  std::printf("\nSprites: %d x %d offscreen on %s; %g px sprites from one %d x %d texture\n", kWidth, kHeight,
              glRenderer.c_str(), kSpritePx, kTexSize, kTexSize);
  std::printf("%8s %10s %10s %9s %12s %14s %13s %12s %11s\n", "N", "ours fps", "SDL fps", "ours/SDL",
              "draws/frame", "ours CPU ms/f", "SDL CPU ms/f", "ours ns/spr", "SDL ns/spr");
  bool compared = true, faster = true, twice = true, oneDraw = true, halfCpu = true;
  for (auto& [n, f] : gFigures) {
    double ratio = f.sdl.fps > 0 && f.ours.fps > 0 ? f.ours.fps / f.sdl.fps : 0;
    double oursNs = f.ours.cpuMs * 1e6 / n, sdlNs = f.sdl.cpuMs * 1e6 / n;
    std::printf("%8d %10.1f %10.1f %8.2fx %12.1f %14.2f %13.2f %12.1f %11.1f\n", n, f.ours.fps, f.sdl.fps,
                ratio, f.ourDrawCalls, f.ours.cpuMs, f.sdl.cpuMs, oursNs, sdlNs);
    halfCpu &= sdlNs > 0 && oursNs <= sdlNs / 2;
    compared &= ratio > 0;
    faster &= ratio >= 1;
    twice &= ratio >= 2;
    oneDraw &= f.ours.fps > 0 && f.ourDrawCalls <= 1.0;
  }
  if (compared)
    std::printf("Goal, ours at least as fast as SDL_Renderer: %s; twice as fast: %s\n",
                faster ? "met" : "NOT met", twice ? "met" : "not met");
  else
    std::printf("Goal, ours at least as fast as SDL_Renderer: not measured for every N\n");
  std::printf("Goal, one draw call for one run of same-texture sprites: %s\n", oneDraw ? "met" : "NOT met");
  // Without rasterising only submission is left: what a renderer costs the CPU of a phone.
  if (compared && glRenderer == "NOOP")
    std::printf("Goal, under the no-op driver our CPU per sprite at most half of SDL_Renderer's: %s\n",
                halfCpu ? "met" : "NOT met");
  if (gPictureDiff >= 0 && glRenderer != "NOOP")
    std::printf("Same picture: mean difference %.2f of 255 per colour channel, %.0f%% of pixels covered\n",
                gPictureDiff, gPictureCover * 100);
}

// Runs this benchmark program again, sprites only, on Mesa's no-op driver (GALLIUM_NOOP: the
// real driver takes every call and draws nothing) and returns its sprite summary. No shell.
std::string RunSpritesOnNoop() {
  bench::ChildRun child = bench::RunChild({"/proc/self/exe", "--benchmark_filter=^Sprites/"},
                                          "GALLIUM_NOOP=1", bench::ChildStream::Out);
  if (!child.error.empty()) return child.error + "\n";
  const std::string& out = child.output;
  size_t at = out.find("\nSprites: ");
  if (!child.ExitedWell() || at == std::string::npos)
    return "the no-op run failed (status " + std::to_string(child.status) + ")\n";
  size_t end = out.find("\nStart-up", at + 1);
  return out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

// Runs once the shared offscreen context is up (Main.cpp), before the benchmarks.
void SetUp() {
  gOurs.window = SDL_GL_GetCurrentWindow();
  gOurs.context = SDL_GL_GetCurrentContext();
  gGlRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!OpenSdlRenderer()) std::fprintf(stderr, "%s\n", gSdl.error.c_str());
  ComparePictures();
  bench::MakeAppCurrent();
}

void Summary() {
  PrintSpriteSummary(gGlRenderer);
  if (!gFigures.empty() && gGlRenderer != "NOOP") {
    std::fflush(stdout);
    std::printf("\nThe same sprites again, submission only (GALLIUM_NOOP, a child run):\n%s",
                RunSpritesOnNoop().c_str());
  }
  CloseSdlRenderer();
}

const bool kHooked = bench::OnSetup(SetUp) && bench::OnSummary(Summary);

}  // namespace
