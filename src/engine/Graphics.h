#pragma once
// Graphics: the GLES 2 draw pass. Each frame it gathers every active, enabled renderer, sorts
// by sorting order (ties in creation order) and draws them through the camera, batching
// renderers that share state into one draw call.
//
// Sprites and text share one shader (GraphicsGl.cpp). Vertices come in two streams: position
// (world), uv and colour RGBA8 for every vertex, 20 bytes; outline RGBA8 and params (outline
// width, anti-alias width, mode and texture slot, softness), 20 bytes more, only in a draw
// that holds text or a second texture. A draw samples up to two textures, each vertex naming
// its slot, so text beside the sprites of a page, or two pages in turn, need no draw calls
// of their own.
// Batch key: the stencil mode, and room for the renderer's texture among the slots (a draw
// takes a second texture only while it covers under half the view, as each of its fragments
// then reads both; its program has the text path only when it holds text). A renderer joins
// the latest batch that takes it among the last few, provided its bounds overlap no renderer
// of the batches it would jump over (so every pair that shares a pixel is still drawn in
// sorting order); otherwise it starts a new batch. The frame's vertices go up batch after
// batch into buffers sized at start, and a draw sets only the GL state that changed. Sprite
// masks are drawn first into the stencil (only their opaque pixels); renderers that interact
// with masks test it.

#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

class Camera;
class Renderer;

// One draw call of the last pass, for tools that explain a frame's batching. `first` is only
// valid until the scene changes.
struct BatchInfo {
  bool text = false;     // holds text
  unsigned texture = 0;  // the first texture it draws from
  unsigned second = 0;   // and the second, if it has one
  int stencil = 0;
  int renderers = 0;
  int textures = 1;  // how many textures it draws from
  int orderLo = 0, orderHi = 0;
  const Renderer* first = nullptr;
};

struct FrameStats {
  int drawCalls = 0;
  int quads = 0;
  int renderers = 0;
  int waiting = 0;  // renderers left out because their texture's page is still decoding
};

class Graphics {
 public:
  // Compiles shaders and makes buffers; needs a current GL context. False on failure.
  static bool Init();
  static bool Ready();
  static void Shutdown();

  // Draws the scene through `cam` into its target (or the bound screen of w x h pixels).
  static void Render(Camera& cam);
  // Draws a texture over the whole viewport (showing an emulated-resolution target).
  static void Blit(unsigned texture, int viewportW, int viewportH, Rect dst);
  static const FrameStats& Stats();
  // The batches of the last Render, in drawing order.
  static const std::vector<BatchInfo>& LastBatches();

  // Reads RGBA pixels of the current framebuffer, top row first (image order).
  static std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);
  // Writes a screenshot of the framebuffer of `cam` (its target, or the screen) as PNG, or
  // JPEG when the name ends in .jpg/.jpeg. False (and logged, and why when asked) on failure.
  static bool Screenshot(const Camera& cam, const std::string& path, int jpegQuality = 90,
                         std::string* why = nullptr);
  // Largest side in pixels of a render target this GPU allocates (texture and depth buffer).
  static int MaxTargetSide();
};

}  // namespace eng
