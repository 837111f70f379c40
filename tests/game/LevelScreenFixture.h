#pragma once
// The fixture of the level screen's tests, which stand in a few files by behaviour: a level
// built on the phone of LevelFixture, and a few measures of its box.

#include <algorithm>
#include <string>
#include <utility>

#include "Core/GameGo.h"
#include "game/LevelFixture.h"

struct LevelScreenTest : LevelFixture {
  static constexpr float Tol = 0.01f;

  static float Dist(Vec3 a, Vec3 b) { return (a - b).XY().Length(); }

  // Runs `s`, then sets `*done`.
  static Seq Then(Seq s, bool* done) {
    co_await std::move(s);
    *done = true;
  }

  // The world position of the first free place of `food`.
  Slot* FreeSlot(const std::string& food) const { return L->box->AnyFree(food); }

  // The compartment whose centre lies farthest from every place of `food`.
  Group* FarCell(const std::string& food) const {
    Group* best = nullptr;
    float bestD = -1;
    for (auto& g : L->box->groups) {
      if (g->food == food) continue;
      Vec3 c = g->cell.Center();
      float d = 1e9f;
      for (auto& s : L->box->slots)
        if (s->food == food) d = std::min(d, Dist(c, s->pos));
      if (d > bestD) bestD = d, best = g.get();
    }
    return best;
  }
};
