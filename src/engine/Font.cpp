#include "engine/Font.h"

#include <nlohmann/json.hpp>

#include "engine/Files.h"

namespace eng {

namespace {

uint64_t PairKey(uint32_t left, uint32_t right) { return (uint64_t(left) << 32) | right; }

// One glyph entry; false when its atlas rect does not lie inside the atlas.
bool ReadGlyph(const nlohmann::json& j, int atlasW, int atlasH, Glyph& g) {
  g.code = j.at("c").get<uint32_t>();
  g.advance = j.at("adv").get<float>();
  g.x = j.at("x").get<float>();
  g.y = j.at("y").get<float>();
  g.w = j.at("w").get<float>();
  g.h = j.at("h").get<float>();
  int ax = j.at("ax").get<int>(), ay = j.at("ay").get<int>();
  int aw = j.at("aw").get<int>(), ah = j.at("ah").get<int>();
  if (ax < 0 || ay < 0 || aw < 0 || ah < 0 || ax + aw > atlasW || ay + ah > atlasH) return false;

  // The atlas rect counts rows from the top; the texture's row 0 is the bottom.
  const float W = float(atlasW), H = float(atlasH);
  g.uv0 = {float(ax) / W, float(atlasH - ay - ah) / H};
  g.uv1 = {float(ax + aw) / W, float(atlasH - ay) / H};
  return true;
}

}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& basePath, std::string* failed) {
  std::string file = basePath + ".json";
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (failed) *failed = Files::Exists(file) ? file + " (unreadable: " + why + ")" : file;
    return nullptr;
  };
  auto bytes = Files::Read(file);
  if (!bytes) return fail("cannot read the file");
  auto font = std::make_shared<Font>();
  int atlasW = 0, atlasH = 0;
  try {
    auto j = nlohmann::json::parse(*bytes);
    font->name = j.at("name").get<std::string>();
    font->emPx = j.at("emPx").get<float>();
    font->spread = j.at("spread").get<float>();
    font->ascender = j.at("ascender").get<float>();
    font->descender = j.at("descender").get<float>();
    font->lineHeight = j.at("lineHeight").get<float>();
    atlasW = j.at("atlasW").get<int>();
    atlasH = j.at("atlasH").get<int>();
    if (font->emPx <= 0 || atlasW <= 0 || atlasH <= 0) return fail("sizes out of range");

    for (const auto& jg : j.at("glyphs")) {
      Glyph g;
      if (!ReadGlyph(jg, atlasW, atlasH, g)) return fail("a glyph outside its atlas");
      font->glyphs[g.code] = g;
    }
    if (j.contains("kern"))
      for (const auto& k : j["kern"])
        font->kerning[PairKey(k.at(0).get<uint32_t>(), k.at(1).get<uint32_t>())] = k.at(2).get<float>();
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  // The rects were measured on a page of atlasW x atlasH; any other image is not this font's.
  // Only drawn, and only its distances (alpha) are read: no CPU copy once uploaded, and
  // one byte a pixel on the GPU.
  // The web build's copy may hold it as WebP (smaller, the same pixels).
  file = basePath + ".png";
  if (!Files::Exists(file) && Files::Exists(basePath + ".webp")) file = basePath + ".webp";
  TextureOptions opt;
  opt.keepPixels = false;
  opt.alphaOnly = true;
  std::string why;
  font->atlas = Texture::Load(file, opt, &why);
  if (!font->atlas) return fail(why);
  if (font->atlas->Width() != atlasW || font->atlas->Height() != atlasH)
    return fail("not " + std::to_string(atlasW) + " x " + std::to_string(atlasH) + " pixels");
  return font;
}

const Glyph* Font::Find(uint32_t code) const {
  auto it = glyphs.find(code);
  return it == glyphs.end() ? nullptr : &it->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  auto it = kerning.find(PairKey(left, right));
  return it == kerning.end() ? 0.0f : it->second;
}

}  // namespace eng
