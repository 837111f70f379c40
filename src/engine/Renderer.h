#pragma once
// Drawing components. Every active, enabled renderer is drawn each frame by sorting order
// (ties in creation order). Renderers are plain data the draw pass reads; changing a field
// takes effect in the next rendered frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace eng {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };
enum class DrawMode { Simple, Sliced };

// Aligned to a cache line: what the draw pass reads of a sprite renderer spans two lines.
class alignas(64) Renderer : public Component {
 public:
  int sortingOrder = 0;
  MaskInteraction maskInteraction = MaskInteraction::None;

  // Every renderer alive, in creation order (the draw pass filters and sorts).
  static const std::vector<Renderer*>& All();

  // Which kind of renderer this is: the draw pass asks for every renderer every frame, and a
  // tag costs less than a cast.
  enum class Kind : uint8_t { Sprite, Text };
  Kind GetKind() const { return kind_; }

 protected:
  explicit Renderer(Kind kind);
  ~Renderer() override;

 private:
  Kind kind_;
};

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() : Renderer(Kind::Sprite) {}
  std::shared_ptr<Sprite> sprite;
  Color color;
  bool flipX = false, flipY = false;
  DrawMode drawMode = DrawMode::Simple;
  Vec2 size;  // world units, used in sliced mode

  // Size in local units: the sliced size, or the sprite's natural size.
  Vec2 LocalSize() const;
  // World-space axis-aligned bounds of the drawn quad; zero extents without a sprite.
  Bounds WorldBounds() const;
};

// Writes the opaque pixels (alpha above the cutoff) of its sprite to the stencil; renderers
// with a mask interaction draw only inside (or outside) the union of all masks.
class SpriteMask : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  float alphaCutoff = 0.2f;
  static const std::vector<SpriteMask*>& All();
  SpriteMask();
  ~SpriteMask() override;
};

enum class TextAlign { Center, Left, Right };

// Signed-distance-field text. Font size 10 = an em of one world unit. Outline width and the
// underlay's offset and softness are in the distance field's own units: fractions of the
// font's distance range, -1..1 (0.5 of outline reaches half the range beyond the edge).
class TextRenderer : public Renderer {
 public:
  TextRenderer() : Renderer(Kind::Text) {}
  std::string text;
  std::shared_ptr<Font> font;
  float fontSize = 10;
  Color color;
  TextAlign align = TextAlign::Center;  // vertically always centred in the box
  bool wrap = false;
  Vec2 box{20, 4};  // layout box in local units, centred on the node
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  bool underlay = false;
  Color underlayColor{0, 0, 0, 0.5f};
  Vec2 underlayOffset;  // distance-field units
  float underlaySoftness = 0;

  // Lay out now (normally done by the draw pass) and give the text's local bounds.
  Bounds TextBounds();

  struct Quad {
    Vec2 p0, p1;  // local corners, lower left and upper right
    Vec2 uv0, uv1;
  };
  const std::vector<Quad>& Quads();

 private:
  void Relayout();
  std::vector<Quad> quads_;
  Bounds bounds_;
  // What the cached layout was made from.
  std::string lText_;
  std::shared_ptr<Font> lFont_;  // held, so its address cannot be reused while cached
  float lSize_ = -1;
  bool lWrap_ = false;
  Vec2 lBox_;
  TextAlign lAlign_ = TextAlign::Center;
};

}  // namespace eng
