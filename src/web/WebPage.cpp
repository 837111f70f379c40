#include "web/WebPage.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace web {

namespace {

// SDL sizes the canvas to what it was made at and, on a high-density screen, pins its CSS size
// too: a turned phone would then show the old picture squeezed. The page's style decides the
// size instead: measure it with SDL's pinning undone, and give the window that.
void Refit() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return;
  EM_ASM({
    Module.canvas.style.width = '';
    Module.canvas.style.height = '';
  });
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1)
    return;
  int cw = int(std::lround(w)), ch = int(std::lround(h));
  SDL_SetWindowSize(window, cw, ch);  // a new size reaches the game as a resize event
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  Refit();
  return EM_FALSE;
}

}  // namespace

void FollowWindowSize() {
  // After SDL's own handler, which runs first.
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  Refit();
}

bool SaveForVisitOnly() {
  // clang-format off
  return EM_ASM_INT({
    const s = window.lunchbox && window.lunchbox.storage;
    return s === 'none' || s === 'refused' ? 1 : 0;
  });
  // clang-format on
}

}  // namespace web
