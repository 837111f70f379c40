// What the page's test asks of the running game: the buttons that would answer a tap now, by
// id, with their centres as fractions of the canvas from its top left, as JSON; and where the
// band the screen is laid out in stands on the canvas. Read only.

#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "Core/Fit.h"
#include "UI/Btn.h"
#include "engine/Camera.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* lunchbox_buttons() {
  static std::string out;
  nlohmann::json list = nlohmann::json::array();
  eng::Camera* cam = Fit::Cam.Get();
  float w = float(std::max(Fit::W(), 1)), h = float(std::max(Fit::H(), 1));
  if (cam) {
    float halfH = cam->orthoSize, halfW = halfH * w / h;
    Vec3 c = cam->node->Position();
    for (Btn* b : Btn::All) {
      if (b->layer < Btn::TopLayer || !b->interactable) continue;
      Vec3 p = b->node->Position();
      list.push_back({{"id", b->id},
                      {"x", ((p.x - c.x) / halfW + 1) / 2},
                      {"y", 1 - ((p.y - c.y) / halfH + 1) / 2},
                      {"canvas", {w, h}}});
    }
  }
  out = list.dump();
  return out.c_str();
}

// The usable band (Fit::Top to Fit::Bottom) and the design width as fractions of the canvas,
// from its top left: a screen that a turn left laid out for another shape shows here whether
// any of it fell off the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lunchbox_band() {
  static std::string out;
  nlohmann::json band = nlohmann::json::object();
  if (eng::Camera* cam = Fit::Cam.Get()) {
    float w = float(std::max(Fit::W(), 1)), h = float(std::max(Fit::H(), 1));
    float halfH = cam->orthoSize, halfW = halfH * w / h;
    float cy = cam->node->Position().y;
    band = {{"top", 1 - ((Fit::Top - cy) / halfH + 1) / 2},
            {"bottom", 1 - ((Fit::Bottom - cy) / halfH + 1) / 2},
            {"width", Fit::DesignW / (2 * halfW)},
            {"held", Fit::Holding()}};
  }
  out = band.dump();
  return out.c_str();
}
