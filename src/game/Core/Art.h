#pragma once
// Art: the factory through which every screen builds its visuals in code. Sprites by key
// (cached, a missing key warned about once), the three generated sprites, flat quads,
// rounded panels, outlined texts in the two game fonts, and the shared palette.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Core/Engine.h"
#include "engine/Font.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

using SpritePtr = std::shared_ptr<eng::Sprite>;
using eng::SpriteRenderer;
using eng::TextRenderer;

class Art {
 public:
  // Palette
  static constexpr Color Purple{0.55f, 0.27f, 0.85f, 1};
  static constexpr Color Lime{0.5f, 0.85f, 0.15f, 1};
  static constexpr Color Cream{1, 0.97f, 0.9f, 1};
  static constexpr Color Ink{0.33f, 0.16f, 0.48f, 1};
  static constexpr Color Gold{1, 0.82f, 0.2f, 1};

  // Sprites by key ("QM/Art/" + name); none for an empty or missing key.
  static SpritePtr S(const std::string& name);
  // Whether the key exists, without loading it (a missing one is warned about once, too).
  static bool Has(const std::string& name);
  // Drops cached sprites nothing else uses, so their pages can go (at each screen switch).
  static void Trim();
  // Loads a sprite and keeps it through Trim (what the menu and map need at once), until
  // ReleaseKept: from then on it stays only while it is shown.
  static void Keep(const std::string& name);
  static void ReleaseKept() { kept.clear(); }

  // Fonts, loaded on first use; a failed load is tried again next time.
  static std::shared_ptr<eng::Font> Title();
  static std::shared_ptr<eng::Font> Body();

  // Factories. Positions are local to `parent`; sizes in world units.
  static Node* Group(const std::string& name, Node* parent, Vec3 pos);
  static SpriteRenderer* Spr(const std::string& sprite, Node* parent, Vec3 pos, float size, int order,
                             bool byHeight = false, const std::string& name = "");
  static float ScaleFor(const SpritePtr& s, float width);
  static float AspectH(const std::string& sprite);
  // A White() square of `size` units; `sprite` stands in for it when given.
  static SpriteRenderer* Quad(Node* parent, Vec3 pos, Vec2 size, Color c, int order,
                              const std::string& name = "quad", SpritePtr sprite = nullptr);
  static SpriteRenderer* Round(Node* parent, Vec3 localPos, Vec2 size, Color c, int order,
                               const std::string& name = "round");
  static TextRenderer* Text(const std::string& s, Node* parent, Vec3 pos, float size, Color c, int order,
                            bool titleFont = true, float outline = 0.22f,
                            std::optional<Color> outlineColor = {}, float width = 0);
  // Adds `delta` to the order of every sprite and text on `t` and below, inactive ones too.
  static void SetOrderRecursive(Node* t, int delta);

  // Generated sprites: a 1 x 1 unit white square, a rounded tile (corner radius 0.22 units
  // when sliced) and a soft round dot 1 unit across. The baker draws the same square, tile
  // and dot ("gen_white", "gen_round", "gen_dot") with a copy on every atlas page, so each
  // draws with the page at hand; they come from there when it has them.
  static SpritePtr White();
  // The white square made here, never from a page: for what must draw before any page is in.
  static SpritePtr GeneratedWhite();
  static SpritePtr RoundSprite();
  static SpritePtr Dot();

  // Forgets cached sprites, the shapes and fonts (tests that change the resource folder).
  static void ClearCache();

 private:
  static inline std::unordered_map<std::string, SpritePtr> cache;
  static inline std::unordered_set<std::string> kept;
  static inline std::shared_ptr<eng::Font> title, body;
  static inline SpritePtr white, plainWhite, round, dot;
  static inline bool whiteLooked = false;
};
