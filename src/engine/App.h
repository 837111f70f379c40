#pragma once
// App: the desktop host. Opens SDL's video (a window when there is a display, else SDL's
// offscreen driver on Mesa), makes a GLES 2 context and runs the frame:
//   1. poll events (input, resize, pause/resume, quit)
//   2. advance time
//   3. Update of every component, 4. resume sequences, 5. destroy what was marked
//   6. render through the main camera, resume end-of-frame waits, present.

#include <functional>
#include <string>

#include "engine/Math.h"

namespace eng {

struct AppOptions {
  int width = 540, height = 960;  // window (or offscreen surface) size in pixels
  std::string title = "Lunch Box";
  bool offscreen = false;  // force the offscreen driver even with a display
  float fixedStep = 0;     // > 0: every frame lasts exactly this many seconds of real time
  // In a browser, fixed steps run as many a page frame as fit in about 12 ms; false: one a
  // page frame, so the game moves at the page's pace.
  bool fixedStepBurst = true;
  // Offscreen, when everything is drawn into a render target of its own: the GL surface's
  // size (0: width x height). The screen keeps width x height; a small surface saves its
  // colour and stencil buffers.
  int surfaceWidth = 0, surfaceHeight = 0;
};

class App {
 public:
  // True when a window can be opened (DISPLAY or WAYLAND_DISPLAY is set).
  static bool HasDisplay();
  // Starts video and GL. False (logged) when neither a window nor offscreen GL works.
  static bool Init(const AppOptions& opt);
  static bool Offscreen();
  // Runs frames until the app is asked to quit or `maxFrames` frames ran (< 0: no limit).
  // Delivers the quit notification at the end.
  static void Run(int maxFrames = -1);
  // The same frames driven by the browser's frame callback (several a callback with a fixed
  // step, as fast as they can); calls `finished` once, after the quit notification. Web only:
  // never returns.
  static void RunInBrowser(int maxFrames, std::function<void()> finished);
  // One whole frame.
  static void Frame();
  // Milliseconds of CPU the last whole frame took on the main thread: events, updates,
  // sequences and draw submission, not the wait for the GPU or the swap.
  static double FrameCpuMs();
  // Where the last frame's CPU went, in milliseconds: finished pages handed to GL, component
  // updates and sequences, draw submission, and the after-render hook.
  struct FramePhases {
    double pump = 0, update = 0, render = 0, after = 0;
  };
  static const FramePhases& LastPhases();
  static void Shutdown();
  // Gives memory freed since back to the system (a screen switch frees whole pages).
  static void ReleaseFreedMemory();

  // Letterboxing an emulated picture into the window (pixels, origin lower left)
  // Where a picture of pw x ph is shown in a window of ww x wh: as large as fits, centred, on
  // whole pixels, so that it is drawn and hit-tested through the same rectangle.
  static Rect LetterboxRect(int ww, int wh, int pw, int ph);
  // A window pixel to the picture's pixels through `box`: the box's corners are the picture's.
  static Vec2 WindowToPicture(Vec2 windowPx, Rect box, int pw, int ph);

  // Called after each frame is rendered and its end-of-frame waits resumed, before it is
  // presented (the desktop's --shot takes its screenshot here).
  static inline std::function<void()> afterRender;
};

}  // namespace eng
