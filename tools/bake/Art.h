#pragma once
// The art step's shared pieces. `bake art` reads the key list (assets/art/keys.json), draws
// every key from its source (an emoji of @twemoji/svg, one of our SVG generators, or an
// authored SVG file under assets/art/), rasterises it with librsvg into straight RGBA, packs
// the results into atlas pages and writes the manifest the engine loads (src/engine/Resources.h)
// together with the box floor table "QM/Data/boxes".
//
// Key list format (JSON with // comments; sizes in pixels, drawn at `ppu` pixels per world unit):
//   { "ppu": 100,
//     "sprites": [
//       { "key": "f_donut", "emoji": "1f369", "w": 280 },          // longer side 280 px
//       { "key": "ui_panel", "gen": "panel", "w": 200, "h": 200, "border": [70, 70, 70, 70] },
//       { "key": "v_orange_dusty", "w": 380,
//         "layers": [ { "emoji": "1f34a" }, { "gen": "dust", "op": "atop" } ] },
//       ... ] }
// Per sprite: exactly one source ("emoji", "gen" or "file") or a "layers" list of them; "w"
// and optionally "h" (an emoji fits its drawing into w x w and is trimmed to it, so "w" is its
// longer side); "border" [left, bottom, right, top] for nine-slice drawing; "pivot" [x, y]
// (0..1 from the lower left, centre by default); "args" for the generator; "outline" for
// emoji: rings [[width px, "#rrggbb"], ...] from the inside out ([] for none, the ink outline
// by default); "recolor" {"#from": "#to"} or "hue" (degrees) to recolour an emoji; "rotate"
// (degrees, clockwise) and "flip" for a layer; "trim" to crop empty margins (emoji: true).
// A layer's "op" is "over" (default) or "atop" (drawn only where the layers below are).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Bake.h"

namespace bake {
// `bake art --assets <assets dir> --out <res dir> [--keys <list>] [--sheet <png>]`.
int BakeArt(const Args& args);
// `bake --sheet <png> [--res <res dir>] [--filter <prefix>] [--cols n] [--cell px]`.
int BakeSheet(const Args& args);
// `bake icon --assets <assets dir> --out <dir>`: the desktop icon, <dir>/lunchbox.png.
int BakeIcon(const Args& args);
}  // namespace bake

namespace bake::art {

// Straight (not premultiplied) RGBA, top row first.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Image() = default;
  Image(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}
  uint8_t* At(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
  bool Opaque() const;
};

// A rectangle in fractions of a sprite: x from its left, y from its bottom edge.
struct Rect01 {
  double x = 0, y = 0, w = 0, h = 0;
};

// What a generator draws: SVG text of exactly the requested pixel size, and for box bodies the
// floor rectangle the compartments are laid out in.
struct GenOut {
  std::string svg;
  std::optional<Rect01> inner;

  GenOut(std::string text, std::optional<Rect01> floor = {}) : svg(std::move(text)), inner(floor) {}
};

// Where sources are found.
struct Env {
  std::string assets;  // the assets/ folder
  std::string emojiDir() const { return assets + "/node_modules/@twemoji/svg"; }
  std::string titleFont() const {
    return assets + "/node_modules/@fontsource/lilita-one/files/lilita-one-latin-400-normal.woff";
  }
  std::string bodyFont() const {
    return assets + "/node_modules/@fontsource/fredoka/files/fredoka-latin-700-normal.woff";
  }
};

// What a generator is asked for.
struct GenCtx {
  std::string key;
  int w = 0, h = 0;
  const nlohmann::json& args;
  const Env& env;

  double Num(const char* name, double fallback) const {
    return args.contains(name) && args[name].is_number() ? args[name].get<double>() : fallback;
  }
  std::string Str(const char* name, const std::string& fallback) const {
    return args.contains(name) && args[name].is_string() ? args[name].get<std::string>() : fallback;
  }
};

using Generator = std::function<GenOut(const GenCtx&)>;

struct Col;
// A generator's colour argument `name` ("#rrggbb"), or `fallback` when it has none.
Col ColArg(const GenCtx& c, const char* name, Col fallback);

// All generators by name ("panel", "box", "mascot", ...). Each file of generators adds its own.
const std::map<std::string, Generator>& Generators();
void AddUiGenerators(std::map<std::string, Generator>& g);
void AddFoodGenerators(std::map<std::string, Generator>& g);
void AddPropGenerators(std::map<std::string, Generator>& g);
void AddMiniGameGenerators(std::map<std::string, Generator>& g);
void AddBoxGenerators(std::map<std::string, Generator>& g);
void AddCharacterGenerators(std::map<std::string, Generator>& g);
void AddSceneGenerators(std::map<std::string, Generator>& g);

// One sprite of the key list, drawn.
struct Drawn {
  std::string key;
  Image img;
  double pivot[2] = {0.5, 0.5};
  double border[4] = {0, 0, 0, 0};  // left, bottom, right, top
  std::optional<Rect01> inner;
  double ppu = 0;         // pixels per world unit; 0 for the key list's
  double rw = 0, rh = 0;  // the rect's size when it ends part way into a pixel (scaled), else 0
};

// `d` at `s` times its pixels (area-averaged), keeping its size in world units; `listPpu` is
// the key list's pixels per unit, for a sprite that has none of its own.
Drawn Scaled(const Drawn& d, double s, double listPpu);
// Rounds an opaque image to the levels of 16-bit 5:6:5 colour, dithered.
void RoundTo565(Image& img);

// The rounded tile and soft dot every screen shares ("gen_round", "gen_dot"), drawn pixel by
// pixel as the game would generate them.
std::vector<Drawn> ProceduralSprites();
// White silhouettes of drawn sprites, for fills that must stay inside their outline: the
// bottle's juice ("p_bottle_fill").
std::vector<Drawn> Silhouettes(const std::vector<Drawn>& drawn);

// Draws one entry of the key list; throws std::runtime_error with the reason on failure.
Drawn DrawSprite(const nlohmann::json& entry, const Env& env);

// Rasterises SVG text into a w x h premultiplied-free image (used by the contact sheet too).
Image RenderSvgText(const std::string& svg, int w, int h);

// How one atlas is written: the key list's pixels per unit, the page side, the scale its
// sprites were drawn at (a sprite of its own page is one that has one at full size), the folder
// under QM/Art ("" for the full-size set) and further manifest fields (the smaller "sets").
struct AtlasSpec {
  double ppu = 100;
  int maxPage = 2048;
  double scale = 1;
  std::string folder;
  nlohmann::json extra = nlohmann::json::object();
};

// Packs the drawn sprites into pages of at most `maxPage` pixels a side (a sprite too large
// for a shared page gets one of its own), writes "<out>/QM/Art/[folder/]page<N>.png" and its
// "atlas.json". Opaque pages of their own are rounded to 16-bit colour and listed as such.
// Returns false (after reporting) on a write failure.
bool WriteAtlas(const std::vector<Drawn>& sprites, const std::string& outDir, const AtlasSpec& spec);

// Writes a PNG (RGB when the image is opaque). False on failure.
bool WritePng(const std::string& path, const Image& img);

// Glyph outlines of a font as SVG path data, for lettering drawn as shapes (the logo, the
// contact sheet's labels).
class FontPaths {
 public:
  explicit FontPaths(const std::string& fontFile);
  ~FontPaths();
  FontPaths(const FontPaths&) = delete;
  FontPaths& operator=(const FontPaths&) = delete;

  bool Ok() const { return face_ != nullptr; }
  // Path data of `text` with its baseline at (x, y) and an em of `size` pixels, y down; the pen
  // advance (pixels) is stored in `advance` when given. Kerned as HarfBuzz shapes it.
  std::string Text(const std::string& text, double x, double y, double size, double* advance = nullptr) const;
  // The pen advance of `text` at `size`, without drawing it.
  double Width(const std::string& text, double size) const;

 private:
  void* lib_ = nullptr;
  void* face_ = nullptr;
  struct Kern;
  Kern* kern_ = nullptr;
};

}  // namespace bake::art
