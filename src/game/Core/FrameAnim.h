#pragma once
// FrameAnim: a flip-book on a sprite renderer. It swaps the renderer's sprite for numbered
// frames ("<prefix>_1" .. "<prefix>_<n>") at a fixed rate on game time, looping, optionally
// through a sequence of frame indices. Play sizes the animation against the still sprite it
// replaces and keeps its feet on the same baseline (the mascot's idle and cheer loops).

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"

class FrameAnim : public Component {
 public:
  // Starts the frames `prefix`_1 .. `prefix`_`n` on `r`'s node at `fps`, shown `rel` times
  // as tall as `r`'s current sprite and standing on its bottom edge. `seq` lists 0-based
  // indices into the frames to play instead of 1..n in order. None, and nothing changed, when
  // `r` is null, shows no sprite, or the first frame does not exist.
  static FrameAnim* Play(SpriteRenderer* r, const std::string& prefix, int n, float fps, float rel = 1,
                         std::vector<int> seq = {});

  Ref<SpriteRenderer> r;
  std::vector<SpritePtr> fr;  // frames 1..n; missing ones are null and never shown
  std::vector<int> seq;       // indices into fr; empty plays fr in order
  float fps = 10;             // frames per second
  float t = 0;                // seconds of game time played, starting at a random 0..1

 protected:
  void Update() override;
};
