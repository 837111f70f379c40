#include "engine/Resources.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include <stb_image.h>
#if defined(LUNCHBOX_WEBP)
#include <webp/decode.h>
#endif

#include "engine/BrowserImages.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PageDecoder.h"

namespace eng {

namespace {

struct AtlasEntry {
  int page = 0;
  Rect rect;  // top-left origin, as written by the baker
  Vec2 pivot{0.5f, 0.5f};
  float ppu = 100;
  SpriteBorder border;
};

struct State {
  std::string root = "res";
  bool manifestLoaded = false;
  int screenWidth = 0;    // the screen's width in pixels, 0 until told
  std::string artFolder;  // the art set in use, under QM/Art ("" for the full-size one)
  std::vector<std::string> pageFiles;
  std::vector<char> page565;  // per page: opaque, uploaded at 16 bits a pixel
  // Pages live as long as a sprite of theirs does: what is resident follows what is used.
  std::vector<std::weak_ptr<Texture>> pages;
  std::vector<char> pageFailed;  // read and found missing or unreadable
  std::map<std::string, AtlasEntry> sprites;
  // Shared shapes with copies on other pages: their keys by copy id, and per page the copies
  // it holds (top-left origin), the original's own place among them.
  std::vector<std::string> copyKeys;
  std::vector<std::vector<std::pair<int, Rect>>> pageCopies;
  std::map<std::string, std::shared_ptr<Sprite>> prefetched;  // until loaded
  std::vector<std::string> missing;                           // in the order first met
  bool audioChecked = false;
};

State& S() {
  static State s;
  return s;
}

// What one frame hands the GPU of a page: a quarter of a big page.
constexpr size_t kUploadBytes = size_t(4) << 20;

PageDecoder& D() {
  static PageDecoder d;
  return d;
}

bool gAsync = false;
bool gInParts = true;

// A page: decoded now, or handed to the decoder when loads may finish later.
// An image's size from its header (a PNG's first chunk), without reading the whole file.
bool ImageSize(const std::string& path, int& w, int& h) {
  auto head = Files::ReadHead(path, 4096);
  if (!head) return false;
#if defined(LUNCHBOX_WEBP)
  if (WebPGetInfo(head->data(), head->size(), &w, &h)) return true;
#endif
  int n = 0;
  return stbi_info_from_memory(head->data(), int(head->size()), &w, &h, &n);
}

std::shared_ptr<Texture> LoadPage(const std::string& path, TextureOptions opt, std::string& why) {
  int w = 0, h = 0;
  if (!gAsync || !ImageSize(path, w, h)) {
    auto t0 = std::chrono::steady_clock::now();
    auto t = Texture::Load(path, opt, &why);
    if (Resources::onDecodeInFrame)
      Resources::onDecodeInFrame(
          path, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    return t;
  }
  auto t = Texture::Pending(path, w, h, opt);
#if defined(__EMSCRIPTEN__)
  if (BrowserImages::Add(t, path)) return t;
#endif
  D().Add(t, path);
  return t;
}

// Sprite pages need no CPU copy once uploaded.
TextureOptions PageOptions() {
  TextureOptions o;
  o.keepPixels = false;
  return o;
}

bool Exists(const std::string& path) { return Files::Exists(path); }

// A number of the manifest, finite and within lo..hi; throws naming the field otherwise, so
// a damaged entry is dropped before any value of it is used.
float Number(const nlohmann::json& v, const char* field, double lo, double hi) {
  double d = v.is_number() ? v.get<double>() : NAN;
  if (!std::isfinite(d) || d < lo || d > hi) throw std::out_of_range(std::string(field) + " out of range");
  return float(d);
}

// Entry fields, as the baker writes them: "page" (index into "pages"), "rect" [x, y, w, h] in
// pixels from the page's top-left, optional "pivot" [x, y] as fractions, "ppu" (pixels per
// unit) and "border" [left, bottom, right, top] in pixels for nine-slicing.
AtlasEntry ReadEntry(const nlohmann::json& v, int pages) {
  constexpr double MaxPx = 16384;
  AtlasEntry e;
  double page = Number(v.at("page"), "page", 0, pages - 1);
  if (page != std::floor(page)) throw std::out_of_range("page not a whole number");
  e.page = int(page);
  auto& r = v.at("rect");
  e.rect = {Number(r.at(0), "rect", 0, MaxPx), Number(r.at(1), "rect", 0, MaxPx),
            Number(r.at(2), "rect", 1, MaxPx), Number(r.at(3), "rect", 1, MaxPx)};
  if (v.contains("pivot"))
    e.pivot = {Number(v["pivot"].at(0), "pivot", -16, 16), Number(v["pivot"].at(1), "pivot", -16, 16)};
  if (v.contains("ppu")) e.ppu = Number(v["ppu"], "ppu", 1e-3, 1e6);
  if (v.contains("border")) {
    auto& b = v["border"];
    e.border = {Number(b.at(0), "border", 0, e.rect.w), Number(b.at(1), "border", 0, e.rect.h),
                Number(b.at(2), "border", 0, e.rect.w), Number(b.at(3), "border", 0, e.rect.h)};
  }
  return e;
}

// "copies": { key: [[page, x, y], ...] }, each a copy of the key's rect at (x, y) from that
// page's top left. A copy that does not fit its page is left out; it only costs a batch.
void ReadCopies(const nlohmann::json& j) {
  auto& s = S();
  s.pageCopies.assign(s.pages.size(), {});
  if (!j.contains("copies") || !j["copies"].is_object()) return;
  for (auto& [key, list] : j["copies"].items()) {
    auto it = s.sprites.find(key);
    if (it == s.sprites.end() || !list.is_array() || int(s.copyKeys.size()) == Texture::MaxCopies) continue;
    int id = int(s.copyKeys.size());
    s.copyKeys.push_back(key);
    const AtlasEntry& e = it->second;
    s.pageCopies[size_t(e.page)].push_back({id, e.rect});
    for (auto& c : list) {
      try {
        double page = Number(c.at(0), "page", 0, double(s.pages.size()) - 1);
        if (page != std::floor(page)) continue;
        Rect r{Number(c.at(1), "copy", 0, 16384), Number(c.at(2), "copy", 0, 16384), e.rect.w, e.rect.h};
        s.pageCopies[size_t(page)].push_back({id, r});
      } catch (const std::exception&) {
      }
    }
  }
}

// Tells a page just made where its copies are.
void GiveCopies(Texture& page, int index) {
  auto& s = S();
  if (size_t(index) >= s.pageCopies.size()) return;
  for (const auto& [id, r] : s.pageCopies[size_t(index)])
    if (r.x + r.w <= float(page.Width()) && r.y + r.h <= float(page.Height()))
      page.AddCopy(id, {r.x, float(page.Height()) - r.y - r.h, r.w, r.h});
}

int CopyId(const std::string& name) {
  auto& k = S().copyKeys;
  auto it = std::find(k.begin(), k.end(), name);
  return it == k.end() ? -1 : int(it - k.begin());
}

// The manifest's smaller art sets: "sets": [{ "folder": "s2", "upTo": 800 }, ...], each a
// manifest of its own at QM/Art/<folder>/atlas.json for screens up to `upTo` pixels wide. The
// narrowest set that still covers the screen wins; none, or an unknown width, keeps this one.
std::string ChooseSet(const nlohmann::json& j, int width) {
  std::string folder;
  if (width <= 0 || !j.contains("sets") || !j["sets"].is_array()) return folder;
  int best = INT32_MAX;
  for (auto& set : j["sets"]) {
    if (!set.is_object() || !set.value("folder", nlohmann::json()).is_string()) continue;
    int upTo = set.value("upTo", 0);
    std::string f = set["folder"].get<std::string>();
    // A folder name only: never a way out of the art folder.
    if (f.empty() || f.find_first_of("/\\") != std::string::npos || f == "..") continue;
    if (width <= upTo && upTo < best) best = upTo, folder = f;
  }
  return folder;
}

// Reads one manifest; pages are named relative to QM/Art.
void ReadManifest(const nlohmann::json& j, const std::string& folder) {
  auto& s = S();
  std::string prefix = folder.empty() ? "" : folder + "/";
  for (auto& p : j.at("pages")) s.pageFiles.push_back(prefix + p.get<std::string>());
  s.pages.resize(s.pageFiles.size());
  // "rgb565": pages that are opaque and were baked at 16 bits a pixel, so uploading them at
  // that depth changes no pixel.
  s.page565.assign(s.pages.size(), 0);
  s.pageFailed.assign(s.pages.size(), 0);
  if (j.contains("rgb565") && j["rgb565"].is_array())
    for (auto& v : j["rgb565"])
      if (v.is_number_integer() && v.get<long>() >= 0 && size_t(v.get<long>()) < s.page565.size())
        s.page565[size_t(v.get<long>())] = 1;
  int dropped = 0;
  std::string first;
  for (auto& [key, v] : j.at("sprites").items()) {
    try {
      s.sprites[key] = ReadEntry(v, int(s.pages.size()));
    } catch (const std::exception& ex) {
      if (dropped++ == 0) first = key + ": " + ex.what();
    }
  }
  if (dropped > 0)
    Log::Warning("[Resources] atlas manifest: " + std::to_string(dropped) +
                 " sprite(s) with bad numbers left out (first " + first + ")");
  ReadCopies(j);
}

std::optional<nlohmann::json> ParseFile(const std::string& path) {
  auto bytes = Files::Read(path);
  if (!bytes) {
    Resources::NoteMissing(path + " (unreadable)");
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(*bytes);
  } catch (const std::exception& ex) {
    Resources::NoteMissing(path + " (unreadable: " + ex.what() + ")");
    return std::nullopt;
  }
}

void LoadManifest() {
  auto& s = S();
  if (s.manifestLoaded) return;
  s.manifestLoaded = true;
  std::string path = Resources::PathOf("QM/Art/atlas", ".json");
  // Without a manifest only loose files load; a baked folder always has one, so it is named.
  if (!Exists(path)) return Resources::NoteMissing(path);
  std::optional<nlohmann::json> j = ParseFile(path);
  if (!j) return;
  s.artFolder = ChooseSet(*j, s.screenWidth);
  if (!s.artFolder.empty()) {
    std::string setPath = Resources::PathOf("QM/Art/" + s.artFolder + "/atlas", ".json");
    // A set that cannot be read leaves the full-size art, which covers every screen.
    if (auto set = Exists(setPath) ? ParseFile(setPath) : std::nullopt)
      j = std::move(set);
    else
      s.artFolder.clear();
  }
  try {
    ReadManifest(*j, s.artFolder);
  } catch (const std::exception& ex) {
    Resources::NoteMissing(path + " (unreadable: " + ex.what() + ")");
    s.sprites.clear();
  }
}

}  // namespace

void Resources::SetScreenWidth(int width) {
  auto& s = S();
  if (width == s.screenWidth) return;
  s.screenWidth = width;
  // Only a manifest read for another width needs reading again (with what it loaded).
  if (!s.manifestLoaded) return;
  std::string before = s.artFolder;
  Unload();
  LoadManifest();
  if (s.artFolder == before) return;
  Log::Info("[Resources] art set " + (s.artFolder.empty() ? std::string("full size") : s.artFolder));
}

const std::string& Resources::ArtSet() {
  LoadManifest();
  return S().artFolder;
}

void Resources::SetRoot(const std::string& folder) {
  Unload();
  S().root = folder;
  S().missing.clear();
  S().audioChecked = false;
}

void Resources::NoteMissing(const std::string& name, bool log) {
  auto& m = S().missing;
  if (std::find(m.begin(), m.end(), name) != m.end()) return;
  m.push_back(name);
  if (log) Log::Warning("[Resources] missing " + name);
}

const std::vector<std::string>& Resources::Missing() { return S().missing; }

const std::string& Resources::Root() { return S().root; }

std::string Resources::PathOf(const std::string& key, const std::string& ext) {
  return S().root + "/" + key + ext;
}

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& key) {
  const std::string prefix = "QM/Art/";
  LoadManifest();
  auto& s = S();
  if (auto p = s.prefetched.find(key); p != s.prefetched.end()) {
    std::shared_ptr<Sprite> sprite = std::move(p->second);
    s.prefetched.erase(p);
    return sprite;
  }
  if (key.rfind(prefix, 0) == 0) {
    auto it = s.sprites.find(key.substr(prefix.size()));
    if (it != s.sprites.end()) {
      const AtlasEntry& e = it->second;
      std::shared_ptr<Texture> page = s.pages[e.page].lock();
      if (!page && !s.pageFailed[e.page]) {
        std::string path = S().root + "/QM/Art/" + s.pageFiles[e.page], why;
        TextureOptions opt = PageOptions();
        opt.rgb565 = s.page565[size_t(e.page)] != 0;
        page = LoadPage(path, opt, why);
        if (page) GiveCopies(*page, e.page);
        s.pages[e.page] = page;
        // Named once; its other sprites are missing without decoding it again.
        if (!page) NoteMissing(path + (Exists(path) ? " (unreadable: " + why + ")" : ""));
        s.pageFailed[e.page] = !page;
      }
      if (!page) return nullptr;
      // The manifest counts rows from the top; textures from the bottom.
      Rect r{e.rect.x, page->Height() - e.rect.y - e.rect.h, e.rect.w, e.rect.h};
      auto sprite = Sprite::Create(page, r, e.pivot, e.ppu, e.border, it->first);
      sprite->copy = CopyId(it->first);
      return sprite;
    }
  }
  std::string path = PathOf(key, ".png");
  if (!Exists(path)) return nullptr;
  auto tex = Texture::Load(path, PageOptions());
  if (!tex) return nullptr;
  return Sprite::Create(tex, {0, 0, float(tex->Width()), float(tex->Height())}, {0.5f, 0.5f}, 100, {},
                        key.substr(key.rfind('/') + 1));
}

int Resources::CopyOf(const std::string& key) {
  LoadManifest();
  const std::string prefix = "QM/Art/";
  return key.rfind(prefix, 0) == 0 ? CopyId(key.substr(prefix.size())) : -1;
}

bool Resources::HasAtlas() {
  LoadManifest();
  return !S().sprites.empty();
}

bool Resources::HasSprite(const std::string& key) {
  LoadManifest();
  const std::string prefix = "QM/Art/";
  if (key.rfind(prefix, 0) == 0 && S().sprites.count(key.substr(prefix.size()))) return true;
  return Exists(PathOf(key, ".png"));
}

std::optional<Vec2> Resources::SpriteSize(const std::string& key) {
  LoadManifest();
  const std::string prefix = "QM/Art/";
  if (key.rfind(prefix, 0) == 0) {
    auto it = S().sprites.find(key.substr(prefix.size()));
    if (it != S().sprites.end()) {
      const AtlasEntry& e = it->second;
      float ppu = e.ppu > 0 ? e.ppu : 100;
      return Vec2{e.rect.w / ppu, e.rect.h / ppu};
    }
  }
  std::string path = PathOf(key, ".png");
  int w = 0, h = 0;
  if (!ImageSize(path, w, h)) return std::nullopt;
  return Vec2{w / 100.0f, h / 100.0f};
}

void Resources::SetAsync(bool on) { gAsync = on; }

bool Resources::Async() { return gAsync; }

void Resources::Prefetch(const std::string& key) {
  bool was = gAsync;
  SetAsync(true);
  if (auto sprite = LoadSprite(key)) S().prefetched[key] = std::move(sprite);
  gAsync = was;
}

int Resources::Pending() {
#if defined(__EMSCRIPTEN__)
  return D().Pending() + BrowserImages::Pending();
#else
  return D().Pending();
#endif
}

void Resources::Pump(bool upload, bool inParts) {
#if defined(__EMSCRIPTEN__)
  // A band of a page a frame behind a fade; a page the browser cannot decode is decoded here.
  if (upload)
    BrowserImages::Pump(inParts && gInParts,
                        [](const std::weak_ptr<Texture>& t, const std::string& path) { D().Add(t, path); });
#endif
  D().Pump(upload, inParts && gInParts ? kUploadBytes : SIZE_MAX);
}

void Resources::SetUploadInParts(bool on) { gInParts = on; }

void Resources::SetWorkers(bool on) { D().SetWorkers(on); }

int Resources::PagesResident() {
  int n = 0;
  for (auto& p : S().pages) n += !p.expired();
  return n;
}

std::vector<std::string> Resources::PageNamesResident() {
  std::vector<std::string> out;
  auto& s = S();
  for (size_t i = 0; i < s.pages.size(); i++)
    if (!s.pages[i].expired()) out.push_back(s.pageFiles[i]);
  return out;
}

std::shared_ptr<Font> Resources::LoadFont(const std::string& key) {
  std::string failed;
  auto font = Font::Load(S().root + "/" + key, &failed);
  if (!font) NoteMissing(failed);
  return font;
}

std::optional<std::string> Resources::LoadText(const std::string& key) {
  for (const char* ext : {".json", ".txt", ""}) {
    std::string path = PathOf(key, ext);
    if (!Exists(path)) continue;
    auto bytes = Files::Read(path);
    if (!bytes) {
      NoteMissing(path + " (unreadable)");
      return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
  }
  NoteMissing(PathOf(key, ".json"));
  return std::nullopt;
}

std::string Resources::AudioPath(const std::string& key) {
  // Without the folder every sound is silent; say so once instead of once per clip.
  if (!S().audioChecked) {
    S().audioChecked = true;
    std::error_code ec;
    std::string folder = S().root + "/QM/Audio";
    if (!std::filesystem::is_directory(folder, ec)) NoteMissing("folder " + folder);
  }
  for (const char* ext : {".wav", ".ogg"}) {
    std::string path = PathOf(key, ext);
    if (Exists(path)) return path;
  }
  return {};
}

void Resources::Unload() {
  auto& s = S();
  s.manifestLoaded = false;
  s.pageFiles.clear();
  s.page565.clear();
  s.artFolder.clear();
  s.pages.clear();
  s.pageFailed.clear();
  s.sprites.clear();
  s.copyKeys.clear();
  s.pageCopies.clear();
  s.prefetched.clear();
}

}  // namespace eng
