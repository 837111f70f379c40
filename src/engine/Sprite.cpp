/*
 * Builds sprites and converts between pivot-centred local units and texture pixels for bounds and
 * alpha lookups.
 */
#include "engine/Sprite.h"

#include <cmath>

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> tex, Rect rect, Vec2 pivot, float ppu,
                                       SpriteBorder border, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(tex);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = ppu > 0 ? ppu : 100;
  s->border = border;
  s->name = std::move(name);
  return s;
}

Bounds Sprite::LocalBounds() const {
  Vec2 size = Size();
  // A pivot of (0, 0) puts the centre half the size up and right; (0.5, 0.5) puts it on the
  // origin.
  Vec2 center{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y};
  return {{center.x, center.y, 0}, {size.x / 2, size.y / 2, 0}};
}

float Sprite::AlphaAt(Vec2 local) const {
  if (!texture) return 0;
  float px = rect.x + pivot.x * rect.w + local.x * pixelsPerUnit;
  float py = rect.y + pivot.y * rect.h + local.y * pixelsPerUnit;
  // The far edges are excluded, so neighbouring rects never share a pixel.
  if (px < rect.x || py < rect.y || px >= rect.XMax() || py >= rect.YMax()) return 0;
  return texture->AlphaAt(int(std::floor(px)), int(std::floor(py))) / 255.0f;
}

}  // namespace eng
