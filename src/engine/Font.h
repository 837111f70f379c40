#pragma once
// Font: a signed-distance-field font baked at build time (tools/bake) into an atlas image and
// a metrics file. All metrics are in em units (1 em = the font size's em box); the runtime
// scales by fontSize / 10 world units, so a font size of 10 gives an em of one world unit.
//
// Files, for a key such as "QM/Fonts/LilitaOne SDF":
//   <key>.png   the distance atlas: RGB white, alpha = 128 + 128 * d / spread clamped to 0..255,
//               d being the distance to the outline in atlas pixels, positive inside. So alpha
//               128 (a sampled value of 128/255, not 0.5) is exactly the outline, 255 is spread
//               pixels or more inside, 0 spread pixels or more outside.
//   <key>.json  { "name", "emPx": atlas pixels per em, "spread": atlas pixels,
//                 "ascender", "descender" (negative), "lineHeight": baseline to baseline,
//                 "atlasW", "atlasH": page size in pixels,
//                 "glyphs": [ { "c": code point, "adv": advance,
//                               "x", "y": quad offset of its left and top edge from the pen on
//                                         the baseline (y up), "w", "h": quad size,
//                               "ax", "ay", "aw", "ah": atlas rect in pixels, top-left origin
//                             } ],
//                 "kern": [ [left code, right code, adjustment], ... ] }
//   Glyphs are listed by code point. A quad is its atlas rect at emPx pixels per em (w = aw /
//   emPx), so it holds the ink plus a margin of spread pixels all round for outlines and
//   shadows; blank glyphs (space) have w = h = 0. The kerning adjustment is added to the pen
//   between the pair (negative: closer).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace eng {

struct Glyph {
  uint32_t code = 0;
  float advance = 0;
  float x = 0, y = 0, w = 0, h = 0;  // quad relative to the pen, em units, y up
  Vec2 uv0, uv1;                     // texture coordinates of the quad's lower left and upper right
};

class Font {
 public:
  // Loads "<basePath>.json" and "<basePath>.png" (or ".webp"); null (no log) when either is
  // missing or bad, with `failed` set to the file that was, followed by " (unreadable: why)"
  // unless it is missing.
  static std::shared_ptr<Font> Load(const std::string& basePath, std::string* failed = nullptr);

  std::string name;
  float emPx = 64;                                              // atlas pixels per em
  float spread = 8;                                             // distance range in atlas pixels
  float ascender = 0.8f, descender = -0.2f, lineHeight = 1.2f;  // em units
  std::shared_ptr<Texture> atlas;

  const Glyph* Find(uint32_t code) const;
  float Kerning(uint32_t left, uint32_t right) const;

  std::unordered_map<uint32_t, Glyph> glyphs;
  std::unordered_map<uint64_t, float> kerning;
};

}  // namespace eng
