#pragma once
// Sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and an optional
// nine-slice border. Local sprite space has the pivot at the origin and one world unit per
// `pixelsPerUnit` texture pixels.

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace eng {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // texture pixels
  bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;               // texture pixels, origin at the lower left
  Vec2 pivot{0.5f, 0.5f};  // 0..1 within rect
  float pixelsPerUnit = 100;
  SpriteBorder border;
  // A shared shape with copies on other textures (Texture::CopyOf): the renderer may draw it
  // from the copy on a texture it is drawing from anyway. -1 for none.
  int copy = -1;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> tex, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float ppu = 100, SpriteBorder border = {}, std::string name = {});
  // Size in world units at scale 1.
  Vec2 Size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
  // Local bounds at scale 1 (the pivot is the origin).
  Bounds LocalBounds() const;
  // Alpha (0..1) at a local sprite-space point, 0 outside the rect.
  float AlphaAt(Vec2 local) const;
};

}  // namespace eng
