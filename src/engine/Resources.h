#pragma once
// Resources: assets by key from the baked resource folder (`res/` beside the executable, or
// LUNCHBOX_RES). Keys look like "QM/Art/b_play", "QM/Audio/pop", "QM/Fonts/LilitaOne SDF",
// "QM/Data/boxes". A missing resource returns none. Fonts, text assets, the sound folder and
// an unreadable manifest are logged here once by file name; callers note the rest.
//
// Sprites: "QM/Art/atlas.json" lists the atlas pages and, per key, its page, rect (pixels,
// top-left origin in the page image), pivot (0..1, from the lower left), pixels per unit and
// nine-slice border (left, bottom, right, top pixels):
//   { "pages": ["page0.png", ...],
//     "sprites": { "b_play": { "page": 0, "rect": [x, y, w, h], "pivot": [0.5, 0.5],
//                              "ppu": 100, "border": [0, 0, 0, 0] }, ... },
//     "copies": { "gen_white": [[page, x, y], ...], ... },
//     "rgb565": [36, ...],
//     "sets": [{ "folder": "s2", "upTo": 800 }] }
// where "copies" places further copies of shared shapes on other pages (Sprite::copy),
// "rgb565" lists opaque pages baked at 16 bits a pixel (uploaded so, at half the bytes), and
// "sets" names smaller copies of the whole art, each with a manifest of this form at
// QM/Art/<folder>/atlas.json, for screens up to `upTo` pixels wide: their rects and pixels per
// unit shrink together, so every sprite keeps its size in world units. Rects may be fractional.
// A loose "QM/Art/<key>.png" not in the atlas loads as a whole-image sprite, pivot centred,
// 100 pixels per unit.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Sprite.h"

namespace eng {

class Resources {
 public:
  static void SetRoot(const std::string& folder);
  static const std::string& Root();
  // The file path of a key with an extension ("QM/Data/boxes", ".json").
  static std::string PathOf(const std::string& key, const std::string& ext);

  // Loads a sprite; its atlas page is decoded when no live sprite of that page is left.
  static std::shared_ptr<Sprite> LoadSprite(const std::string& key);
  // The atlas manifest was read and lists at least one sprite.
  static bool HasAtlas();
  // Whether a sprite exists, and its size in world units at scale 1, answered from the
  // manifest (or a loose file's header) without decoding anything.
  static bool HasSprite(const std::string& key);
  static std::optional<Vec2> SpriteSize(const std::string& key);
  // The copy id of a shared shape whose copies the atlas spreads over its pages, or -1: a
  // sprite made elsewhere with the same pixels may take it (Sprite::copy).
  static int CopyOf(const std::string& key);
  // Atlas pages in memory now, and their file names (under QM/Art).
  static int PagesResident();
  static std::vector<std::string> PageNamesResident();

  // The screen's width in pixels picks the art set (see "sets" above): a narrow screen loads
  // the smaller pages. A width that changes the set after sprites were loaded drops the
  // manifest and the prefetched sprites; sprites already held keep their pages.
  static void SetScreenWidth(int width);
  // The set in use: its folder under QM/Art, "" for the full-size art.
  static const std::string& ArtSet();

  // While async, a page that is not in memory decodes on a worker thread: its sprites come
  // back at once and draw nothing until Pump (called at the start of every frame) hands the
  // pixels over, one page a call, uploading them too when `upload` (a GL context is current).
  // Pending counts the pages not handed over yet.
  static void SetAsync(bool on);
  static bool Async();
  static int Pending();
  // With `inParts` a big page goes up over a few frames; without, each page goes up whole (before
  // the first picture, when no frame is there to keep smooth).
  static void Pump(bool upload = false, bool inParts = true);
  // Off: pages go up whole even after the first picture (a loading screen, whose frames may take
  // longer, and whose length then follows its own clock rather than the upload's).
  static void SetUploadInParts(bool on);
  // Whether worker threads decode; without them (the web build's default) Pump decodes the
  // pages itself, one a call.
  static void SetWorkers(bool on);
  // Starts decoding a sprite's page on a worker now (while SDL and GL start, say) and holds
  // the sprite until it is next loaded.
  static void Prefetch(const std::string& key);
  // Told of every page decoded on the main thread while a frame waits (path, milliseconds):
  // the developer statistics list them, as each is a hitch.
  static inline std::function<void(const std::string&, double)> onDecodeInFrame;
  static std::shared_ptr<Font> LoadFont(const std::string& key);
  // A text asset: "<key>.json" or "<key>.txt".
  static std::optional<std::string> LoadText(const std::string& key);
  // Path of a sound clip ("<key>.wav" or ".ogg"), or "" when there is none.
  static std::string AudioPath(const std::string& key);

  // Missing or unreadable resource files, each noted once, in the order first met; logged as
  // "[Resources] missing " + name unless the caller logs it its own way. SetRoot clears it.
  static void NoteMissing(const std::string& name, bool log = true);
  static const std::vector<std::string>& Missing();

  // Drops cached atlas pages and the manifest (tests that swap roots).
  static void Unload();
};

}  // namespace eng
