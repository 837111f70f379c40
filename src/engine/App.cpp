#include "engine/App.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <cstdlib>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/Audio.h"
#include "engine/BrowserImages.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/RenderTarget.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace eng {

namespace {

// As close to process start as static initialisation gets.
const Uint64 gProcessStart = SDL_GetPerformanceCounter();

// Set before any thread allocates (page decoders may start before Init).
bool SetUpMalloc() {
#if defined(__GLIBC__)
  // Pixel buffers (whole pages) get mappings of their own, so that freeing one returns it at
  // once; glibc would otherwise raise this threshold to the largest block ever freed and keep
  // later pages in heaps that seldom shrink.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  return true;
}
const bool gMallocSetUp = SetUpMalloc();

struct State {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool offscreen = false;
  double frameCpuMs = 0;
  App::FramePhases phases;
  bool quit = false;
  AppOptions opt;
  Uint64 last = 0;
  bool presented = false;
};

State& S() {
  static State s;
  return s;
}

void UpdateScreenSize() {
  auto& s = S();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(s.window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(s.window, &w, &h);
  if (w != Screen::width || h != Screen::height) Screen::SetSize(w, h);
  float ddpi = 0;
  int display = SDL_GetWindowDisplayIndex(s.window);
#if defined(__EMSCRIPTEN__)
  // A CSS pixel is the web's density-independent pixel, as a dp is Android's (160 per inch).
  (void)display, (void)ddpi;
  Screen::dpi = float(160 * emscripten_get_device_pixel_ratio());
#else
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) Screen::dpi = ddpi;
#endif
}

// Window pixels (SDL: origin top left) to the pixels of what the main camera draws into
// (origin lower left); an emulated-resolution target is shown letterboxed.
Vec2 ToCameraPixels(float wx, float wy) {
  Vec2 p{wx, float(Screen::height) - wy};
  Camera* cam = Camera::Main();
  if (!cam || !cam->target || S().offscreen) return p;
  int pw = cam->target->Width(), ph = cam->target->Height();
  return App::WindowToPicture(p, App::LetterboxRect(Screen::width, Screen::height, pw, ph), pw, ph);
}

Vec2 WindowScale() {
  // Mouse events come in window coordinates; the drawable may be larger (high-DPI).
  auto& s = S();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(s.window, &ww, &wh);
  return {float(Screen::width) / std::max(ww, 1), float(Screen::height) / std::max(wh, 1)};
}

void PollEvents() {
  Input::BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: S().quit = true; break;
      case SDL_APP_WILLENTERBACKGROUND: Scene::NotifyAppPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: Scene::NotifyAppPause(false); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Scene::NotifyAppPause(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) Scene::NotifyAppPause(false);
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
          Input::BackKey();
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          Vec2 k = WindowScale();
          Input::MouseMove(ToCameraPixels(e.motion.x * k.x, e.motion.y * k.y));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID) {
          Vec2 k = WindowScale();
          Input::MouseMove(ToCameraPixels(e.button.x * k.x, e.button.y * k.y));
          int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
          Input::MouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vec2 p = ToCameraPixels(e.tfinger.x * Screen::width, e.tfinger.y * Screen::height);
        long long id = (long long)e.tfinger.fingerId;
        if (e.type == SDL_FINGERDOWN)
          Input::TouchDown(id, p);
        else if (e.type == SDL_FINGERMOTION)
          Input::TouchMove(id, p);
        else
          Input::TouchUp(id, p);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

bool App::HasDisplay() {
#if defined(__EMSCRIPTEN__)
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool App::Offscreen() { return S().offscreen; }

bool App::Init(const AppOptions& opt) {
  auto& s = S();
  s.opt = opt;
  s.offscreen = opt.offscreen || !HasDisplay();

  if (s.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("[App] video: ") + SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (s.offscreen ? 0 : SDL_WINDOW_RESIZABLE);
  bool small = s.offscreen && opt.surfaceWidth > 0 && opt.surfaceHeight > 0;
  s.window =
      SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       small ? opt.surfaceWidth : opt.width, small ? opt.surfaceHeight : opt.height, flags);
  if (!s.window) {
    Log::Error(std::string("[App] window: ") + SDL_GetError());
    return false;
  }
  s.gl = SDL_GL_CreateContext(s.window);
  if (!s.gl) {
    Log::Error(std::string("[App] GL context: ") + SDL_GetError());
    return false;
  }
  if (!s.offscreen) SDL_GL_SetSwapInterval(1);
  UpdateScreenSize();
  if (s.offscreen) Screen::SetSize(opt.width, opt.height);
  if (!Graphics::Init()) return false;
  s.last = SDL_GetPerformanceCounter();
  return true;
}

double App::FrameCpuMs() { return S().frameCpuMs; }

const App::FramePhases& App::LastPhases() { return S().phases; }

namespace {

// CPU seconds of the calling thread: a frame's own cost, whatever else the machine is doing.
double ThreadSeconds() {
#if defined(__EMSCRIPTEN__)
  // The browser has no thread CPU clock (it reads 0); the page's one thread runs the frame
  // without waiting for the GPU, so its wall time is near its cost.
  return emscripten_get_now() / 1000.0;
#else
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
}

}  // namespace

void App::Frame() {
  auto& s = S();
  double begin = ThreadSeconds();
  PollEvents();
  // Until the first picture is up, nothing is on screen to keep smooth: pages go up whole.
  Resources::Pump(Graphics::Ready(), s.presented);
  double pumped = ThreadSeconds();
  Uint64 now = SDL_GetPerformanceCounter();
  double measured = double(now - s.last) / double(SDL_GetPerformanceFrequency());
  s.last = now;
  Time::Advance(s.opt.fixedStep > 0 ? s.opt.fixedStep : measured);
  Scene::UpdateComponents();
  Scene::ResumeSequences();
  Scene::FlushDestroyed();
  double updated = ThreadSeconds();

  Camera* cam = Camera::Main();
  if (cam && Graphics::Ready()) {
    Graphics::Render(*cam);
    Scene::ResumeEndOfFrame();
    if (cam->target && !s.offscreen) {
      Rect box = LetterboxRect(Screen::width, Screen::height, cam->target->Width(), cam->target->Height());
      Graphics::Blit(cam->target->ColorTexture()->GLId(), Screen::width, Screen::height, box);
    }
  } else {
    Scene::ResumeEndOfFrame();
  }
  double rendered = ThreadSeconds();
  if (afterRender) afterRender();
  double end = ThreadSeconds();
  s.frameCpuMs = (end - begin) * 1000.0;
  s.phases = {(pumped - begin) * 1000.0, (updated - pumped) * 1000.0, (rendered - updated) * 1000.0,
              (end - rendered) * 1000.0};
  if (s.window) SDL_GL_SwapWindow(s.window);
  // Offscreen frames come faster than a software rasteriser draws them: without waiting, its
  // queue of frames (and the memory behind it) grows without bound.
  if (s.offscreen && Graphics::Ready()) glFinish();
  // The first frame that shows the first screen whole: not the empty one before it is built,
  // nor one still waiting for a page of it.
  if (!s.presented && Graphics::Stats().drawCalls > 0 && Graphics::Stats().waiting == 0) {
    s.presented = true;
    if (const char* e = std::getenv("LUNCHBOX_STARTUP"); e && *e) {
      double ms = double(SDL_GetPerformanceCounter() - gProcessStart) * 1000.0 /
                  double(SDL_GetPerformanceFrequency());
      Log::Info("[App] first picture presented after " + std::to_string(ms) + " ms");
    }
  }
}

Rect App::LetterboxRect(int ww, int wh, int pw, int ph) {
  if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return {0, 0, float(std::max(ww, 0)), float(std::max(wh, 0))};
  float k = std::min(float(ww) / float(pw), float(wh) / float(ph));
  // Whole pixels: a box a fraction of a pixel off would shift the picture against its taps.
  float w = std::clamp(std::round(float(pw) * k), 1.0f, float(ww));
  float h = std::clamp(std::round(float(ph) * k), 1.0f, float(wh));
  return {std::floor((float(ww) - w) / 2), std::floor((float(wh) - h) / 2), w, h};
}

Vec2 App::WindowToPicture(Vec2 windowPx, Rect box, int pw, int ph) {
  if (box.w <= 0 || box.h <= 0) return windowPx;
  return {(windowPx.x - box.x) / box.w * float(pw), (windowPx.y - box.y) / box.h * float(ph)};
}

void App::Run(int maxFrames) {
  auto& s = S();
  for (int n = 0; !s.quit && !Platform::QuitRequested() && (maxFrames < 0 || n < maxFrames); n++) Frame();
  Scene::NotifyAppQuit();
}

#if defined(__EMSCRIPTEN__)
namespace {
struct BrowserLoop {
  int maxFrames = -1;
  int frames = 0;
  std::function<void()> finished;
};

// One browser frame: one app frame, or with a fixed step as many as fit in about 12 ms (only
// the last is shown; the bot's screenshots read each frame's own pixels).
void BrowserFrame(void* arg) {
  auto& loop = *static_cast<BrowserLoop*>(arg);
  auto& s = S();
  double start = emscripten_get_now();
  do {
    if (s.quit || Platform::QuitRequested() || (loop.maxFrames >= 0 && loop.frames >= loop.maxFrames)) {
      emscripten_cancel_main_loop();
      Scene::NotifyAppQuit();
      if (loop.finished) loop.finished();
      return;
    }
    // Fixed steps (the bot's) wait for the browser's image decoder, so that a page takes the
    // same frames of game time however long it decodes, as when it decoded in a frame.
    if (s.opt.fixedStep > 0 && BrowserImages::Waiting()) return;
    App::Frame();
    loop.frames++;
  } while (s.opt.fixedStep > 0 && s.opt.fixedStepBurst && emscripten_get_now() - start < 12);
}
}  // namespace

void App::RunInBrowser(int maxFrames, std::function<void()> finished) {
  static BrowserLoop loop;
  loop = {maxFrames, 0, std::move(finished)};
  emscripten_set_main_loop_arg(BrowserFrame, &loop, 0, true);
}
#else
void App::RunInBrowser(int maxFrames, std::function<void()> finished) {
  Run(maxFrames);
  if (finished) finished();
}
#endif

void App::ReleaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void App::Shutdown() {
  auto& s = S();
  Scene::Clear();
  Audio::Close();  // else OpenAL Soft reports the device left open at exit
  Graphics::Shutdown();
  if (s.gl) SDL_GL_DeleteContext(s.gl);
  if (s.window) SDL_DestroyWindow(s.window);
  s.gl = nullptr;
  s.window = nullptr;
  SDL_Quit();
}

}  // namespace eng
