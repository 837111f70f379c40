// What the page's test asks of the running game: the buttons that would answer a tap now, by
// id, with their centres as fractions of the canvas from its top left, as JSON. Read only.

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
