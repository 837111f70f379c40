/*
 * Turns resource keys into shared sprites and fonts, and builds the scene nodes that show them.
 * Sprite lookups share one static cache in which a null entry records a key that was not found, so
 * S and Has answer it without asking the resources again. The other node builders start from
 * Group, add a renderer and fill it from S, the fonts or the generated shapes. White, RoundSprite
 * and Dot prefer a baked sprite and otherwise compute their pixels once, holding them until
 * ClearCache.
 */
#include "Core/Art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Resources.h"

namespace {

// Builds a white texture whose alpha is alpha(x + 0.5, y + 0.5) per pixel, row 0 at the bottom.
template <class F>
std::shared_ptr<eng::Texture> Generate(int size, F alpha) {
  std::vector<uint8_t> px(size_t(size) * size * 4);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      uint8_t* p = &px[(size_t(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      // alpha receives whole pixel indices, so a shape adds the half pixel itself. Clamping first
      // keeps the product within 0..255, where the narrowing cannot wrap; an alpha of 0.5 becomes
      // 128.
      p[3] = uint8_t(std::lround(std::clamp(alpha(x, y), 0.0f, 1.0f) * 255));
    }
  return eng::Texture::Create(size, size, std::move(px));
}

// The baked copy of a shared shape (on the foods' page, so pieces and shadows batch), or none.
SpritePtr Baked(const std::string& key) {
  const std::string path = "QM/Art/" + key;
  return eng::Resources::HasSprite(path) ? eng::Resources::LoadSprite(path) : nullptr;
}

}  // namespace

SpritePtr Art::S(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  SpritePtr s = eng::Resources::LoadSprite("QM/Art/" + name);
  if (!s) {
    Log::Warning("[Art] missing sprite " + name);
    eng::Resources::NoteMissing("QM/Art/" + name, false);
  }
  cache[name] = s;
  return s;
}

bool Art::Has(const std::string& name) {
  if (name.empty()) return false;
  if (auto it = cache.find(name); it != cache.end()) return it->second != nullptr;
  // A key that exists is not cached here, because no sprite was loaded; S may still fail on it and
  // cache null, after which Has answers false.
  if (eng::Resources::HasSprite("QM/Art/" + name)) return true;
  Log::Warning("[Art] missing sprite " + name);
  cache[name] = nullptr;
  return false;
}

void Art::Trim() {
  // A cached sprite that nothing else holds keeps its page alive for nobody; missing keys
  // stay, so each is still warned about once.
  std::erase_if(cache,
                [](const auto& e) { return e.second && e.second.use_count() == 1 && !kept.count(e.first); });
}

void Art::Keep(const std::string& name) {
  kept.insert(name);
  S(name);
}

std::shared_ptr<eng::Font> Art::Title() {
  if (!title) title = eng::Resources::LoadFont("QM/Fonts/LilitaOne SDF");
  return title;
}

std::shared_ptr<eng::Font> Art::Body() {
  if (!body) body = eng::Resources::LoadFont("QM/Fonts/Fredoka-Bold SDF");
  return body;
}

Node* Art::Group(const std::string& name, Node* parent, Vec3 pos) {
  Node* n = Node::Create(name, parent);
  n->SetLocalPosition(pos);
  return n;
}

SpriteRenderer* Art::Spr(const std::string& sprite, Node* parent, Vec3 pos, float size, int order,
                         bool byHeight, const std::string& name) {
  Node* n = Group(name.empty() ? sprite : name, parent, pos);
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = S(sprite);
  r->sortingOrder = order;
  // One factor scales both axes, so proportions stay: a 2 x 4 sprite at size 1 gets 0.5 by width
  // or 0.25 by height. Without a positive size or a sprite the node keeps its scale.
  if (size > 0 && r->sprite) {
    Vec2 natural = r->sprite->Size();
    float w = byHeight ? natural.y : natural.x;
    if (w > 0) n->SetLocalScale(size / w);
  }
  return r;
}

float Art::ScaleFor(const SpritePtr& s, float width) {
  if (!s || s->Size().x <= 0) return 1;
  return width / s->Size().x;
}

// Height per unit of width: a 2 x 3 sprite gives 1.5, and an unknown size counts as square. The
// cache is read but not filled here.
float Art::AspectH(const std::string& sprite) {
  std::optional<Vec2> size;
  if (auto it = cache.find(sprite); it != cache.end() && it->second)
    size = it->second->Size();
  else
    size = eng::Resources::SpriteSize("QM/Art/" + sprite);
  if (!size || size->x <= 0) return 1;
  return size->y / size->x;
}

SpriteRenderer* Art::Quad(Node* parent, Vec3 pos, Vec2 size, Color c, int order, const std::string& name,
                          SpritePtr sprite) {
  Node* n = Group(name, parent, pos);
  n->SetLocalScale({size.x, size.y, 1});
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = sprite ? std::move(sprite) : White();
  r->color = c;
  r->sortingOrder = order;
  return r;
}

SpriteRenderer* Art::Round(Node* parent, Vec3 localPos, Vec2 size, Color c, int order,
                           const std::string& name) {
  Node* n = Group(name, parent, localPos);
  auto* r = n->Add<SpriteRenderer>();
  r->sprite = RoundSprite();
  // Sliced drawing takes the panel size from the renderer and leaves the node unscaled, so the
  // corners do not stretch with the panel.
  r->drawMode = eng::DrawMode::Sliced;
  r->size = size;
  r->color = c;
  r->sortingOrder = order;
  return r;
}

TextRenderer* Art::Text(const std::string& s, Node* parent, Vec3 pos, float size, Color c, int order,
                        bool titleFont, float outline, std::optional<Color> outlineColor, float width) {
  Node* n = Group("txt", parent, pos);
  auto* t = n->Add<TextRenderer>();
  t->font = titleFont ? Title() : Body();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->align = eng::TextAlign::Center;
  t->wrap = width > 0;
  t->box = width > 0 ? Vec2{width, 4} : Vec2{20, 4};
  t->sortingOrder = order;
  // Each text carries its own outline values, so one text never changes another.
  if (outline > 0) {
    t->outlineWidth = outline;
    t->outlineColor = outlineColor.value_or(Color{0.36f, 0.16f, 0.52f, 1});
    t->underlay = true;
    t->underlayColor = {0.25f, 0.1f, 0.4f, 0.55f};
    t->underlayOffset = {0, -0.6f};
    t->underlaySoftness = 0.1f;
  }
  return t;
}

void Art::SetOrderRecursive(Node* t, int delta) {
  if (!t) return;
  std::vector<eng::Renderer*> all;
  t->GetAllInChildren(all, true);
  for (auto* r : all) r->sortingOrder += delta;
}

SpritePtr Art::White() {
  // whiteLooked limits the baked lookup to one try. The flag is needed because the fallback lives
  // in plainWhite, while RoundSprite and Dot store theirs in the pointer they test.
  if (!white && !whiteLooked) {
    whiteLooked = true;
    white = Baked("gen_white");
  }
  return white ? white : GeneratedWhite();
}

SpritePtr Art::GeneratedWhite() {
  if (!plainWhite) {
    auto tex = Generate(4, [](int, int) { return 1.0f; });
    plainWhite = eng::Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4, {}, "white");
    // The baked square has the same pixels: its copies on the pages may stand in.
    plainWhite->copy = eng::Resources::CopyOf("QM/Art/gen_white");
  }
  return plainWhite;
}

SpritePtr Art::RoundSprite() {
  if (!round) round = Baked("gen_round");
  if (!round) {
    auto tex = Generate(64, [](int x, int y) {
      // dx and dy measure how far the pixel centre lies outside the inner square 22..42, so alpha
      // falls from 1 at distance 21.5 to 0 at 22.5, a soft edge one pixel wide.
      float dx = std::max({22 - (x + 0.5f), (x + 0.5f) - 42, 0.0f});
      float dy = std::max({22 - (y + 0.5f), (y + 0.5f) - 42, 0.0f});
      return 22.5f - std::sqrt(dx * dx + dy * dy);
    });
    round = eng::Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 100, {22, 22, 22, 22}, "round");
  }
  return round;
}

SpritePtr Art::Dot() {
  if (!dot) dot = Baked("gen_dot");
  if (!dot) {
    auto tex = Generate(64, [](int x, int y) {
      float r = std::hypot(x - 31.5f, y - 31.5f);
      float s = std::clamp(1 - r / 32, 0.0f, 1.0f);
      // Smoothstep flattens the falloff at centre and rim: at r = 16, s is 0.5 and alpha 0.5; from
      // r = 32 outwards it is 0.
      return s * s * (3 - 2 * s);
    });
    dot = eng::Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 64, {}, "dot");
  }
  return dot;
}

void Art::ClearCache() {
  cache.clear();
  kept.clear();
  title.reset();
  body.reset();
  white = plainWhite = round = dot = nullptr;
  // Without this reset White would not look for the baked square again.
  whiteLooked = false;
}
