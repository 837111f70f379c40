#pragma once
// Stats: the figures a developer watches on a cheap phone, from the last drawn frame: CPU
// time, draw calls, textures and their bytes, atlas pages in memory. With LUNCHBOX_STATS=1
// they are logged once a second of real time and at every screen switch. The worst frame
// and the most draw calls since the last Reset are kept for the autoplay bot's report. A frame
// that sets a new most above 9 draw calls logs its batches, so the cause can be read. At a
// switch the screen that ends logs the most draw calls any of its frames took.

#include <string>

class Stats {
 public:
  // Reads the environment once (tests set `enabled` themselves).
  static void Init();
  // Once per frame, from the shell: takes in the previous frame's figures.
  static void Tick();
  // The line for the screen just built.
  static void Switched(const std::string& next);
  static void Reset();
  // The frame under way does work the game never does (a bot's screenshot): leave it out.
  static void Skip() { skip = true; }

  static inline bool enabled = false;
  static inline double worstMs = 0;  // the slowest frame since Reset, CPU milliseconds
  static inline int mostDraws = 0;   // the most draw calls of a frame since Reset

  // One line of the current figures, e.g. "frame 0.8 ms, 9 draw calls, 7 textures 41.9 MB".
  static std::string Line();
  // The last frame's batches: texture, renderers, orders and the first renderer's node each.
  static std::string Batches();
  // The atlas pages in memory, by file name, for the line of a screen just built.
  static std::string PageNames();
  // Where the last frame's time went, for a slow frame's line.
  static std::string Phases();

 private:
  static inline double lastLog = 0;
  static inline bool skip = false;
  static inline std::string screen;  // the screen shown, and the most draws of its frames
  static inline int screenDraws = 0;
  static inline double screenWorstMs = 0;  // the slowest frame since the last screen switch
};
