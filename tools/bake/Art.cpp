// bake art: every sprite of the key list drawn, packed into atlas pages with their manifest,
// and the floor rectangles of the box bodies written as "QM/Data/boxes". See Art.h for the key
// list's format. Sprites are drawn on all cores; the same sources give the same bytes.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "Art.h"
#include "Bake.h"

namespace bake {

namespace {

namespace fs = std::filesystem;

// Sprites without a floor rectangle are skipped. Returns false when the file cannot be opened, and
// BakeArt then reports the path.
bool WriteBoxes(const std::vector<art::Drawn>& drawn, const std::string& outDir) {
  nlohmann::json boxes = nlohmann::json::array();
  for (const art::Drawn& d : drawn) {
    if (!d.inner) continue;
    const art::Rect01& r = *d.inner;
    // Four decimals: 0.123456 becomes 1234.56, rounds to 1235 and is stored as 0.1235.
    auto round4 = [](double v) { return std::round(v * 10000) / 10000; };
    boxes.push_back(
        {{"id", d.key}, {"x", round4(r.x)}, {"y", round4(r.y)}, {"w", round4(r.w)}, {"h", round4(r.h)}});
  }
  fs::path dir = fs::path(outDir) / "QM" / "Data";
  std::error_code ec;
  // The error code is not looked at: if the folder is missing, opening the file below fails and
  // the result is false.
  fs::create_directories(dir, ec);
  std::ofstream out(dir / "boxes.json");
  out << nlohmann::json{{"boxes", boxes}}.dump(1) << "\n";
  return bool(out);
}

// The key list, or an empty list after reporting why it cannot be read.
std::vector<nlohmann::json> ReadKeys(const std::string& path, int& ppu) {
  std::ifstream in(path);
  if (!in) {
    Fail("art: cannot read " + path);
    return {};
  }
  try {
    // The third argument lets the parser throw, so malformed JSON ends in the catch below, as does
    // a missing "sprites" or "key".
    nlohmann::json j = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
    ppu = j.value("ppu", 100);
    std::vector<nlohmann::json> out(j.at("sprites").begin(), j.at("sprites").end());
    std::set<std::string> seen;
    for (const auto& e : out) {
      std::string key = e.at("key").get<std::string>();
      if (!seen.insert(key).second) {
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
        Fail("art: key \"" + key + "\" is listed twice in " + path);
        return {};
      }
    }
    return out;
  } catch (const std::exception& ex) {
    Fail("art: " + path + ": " + ex.what());
    return {};
  }
}

}  // namespace

int BakeArt(const Args& args) {
  if (!args.Has("assets") || !args.Has("out")) {
    Fail("art needs --assets <assets dir> and --out <res dir>");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  art::Env env{args.Get("assets")};
  const std::string outDir = args.Get("out");
  int ppu = 100;
  std::vector<nlohmann::json> keys = ReadKeys(args.Get("keys", env.assets + "/art/keys.json"), ppu);
  if (keys.empty()) return 1;
  if (!fs::is_directory(env.emojiDir())) {
    Fail("art: no " + env.emojiDir() + " (run npm ci in assets/)");
    return 1;
  }

  std::vector<art::Drawn> drawn(keys.size());
  std::vector<std::string> errors;
  std::mutex errorsLock;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < keys.size();) {
      try {
        drawn[i] = art::DrawSprite(keys[i], env);
      } catch (const std::exception& ex) {
        std::lock_guard lock(errorsLock);
        errors.push_back(keys[i].value("key", std::string("?")) + ": " + ex.what());
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); t++) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (!errors.empty()) {
    std::sort(errors.begin(), errors.end());
    for (const std::string& e : errors) Fail("art: " + e);
    return 1;
  }

  for (art::Drawn& d : art::ProceduralSprites()) drawn.push_back(std::move(d));
  for (art::Drawn& d : art::Silhouettes(drawn)) drawn.push_back(std::move(d));
  // The album shows all sixteen lids at once, none over 2.2 units wide (about 240 pixels on a
  // tablet): there a quarter of each picture a side still has more pixels than it is drawn
  // with, and spares the album every lid's full page.
  constexpr double MiniScale = 0.25;
  for (size_t i = 0, n = drawn.size(); i < n; i++)
    if (drawn[i].key.starts_with("lid_")) {
      art::Drawn mini = art::Scaled(drawn[i], MiniScale, ppu);
      mini.key += "_mini";
      drawn.push_back(std::move(mini));
    }
  // The menu shows its mascot's idle frames, its packed box and the foods in and beside it
  // smaller than the screens that share their pages, and all at once: copies at about the size
  // it draws them ("menu_" + key) share one page instead of six.
  const std::pair<std::string_view, double> menuCopies[] = {
      {"mi_", 0.6},          {"box_07", 0.82},     {"plate", 0.25},  {"f_trisandwich", 0.8},
      {"f_strawberry", 0.8}, {"f_pinkdonut", 0.8}, {"f_cubes", 0.8}, {"f_fries", 0.8},
      {"f_cupcake", 0.8},    {"f_pizzaslice", 0.8}};
  for (size_t i = 0, n = drawn.size(); i < n; i++)
    for (const auto& [key, scale] : menuCopies)
      if (key.ends_with('_') ? drawn[i].key.starts_with(key) : drawn[i].key == key) {
        art::Drawn copy = art::Scaled(drawn[i], scale, ppu);
        copy.key = "menu_" + copy.key;
        copy.inner.reset();  // the menu asks for the box's floor by the box's own key
        drawn.push_back(std::move(copy));
      }
  // The full-size art, and a copy at two thirds for screens up to about 800 pixels wide
  // (which show a world unit as 74 pixels or fewer); tiny sprites stay as they are.
  constexpr double SmallScale = 2.0 / 3;
  art::AtlasSpec full{.ppu = double(ppu)};
  nlohmann::json smallSet = {{"folder", "small"}, {"upTo", 800}};
  full.extra["sets"] = nlohmann::json::array({smallSet});
  // A background is a soft picture under everything else: each set keeps it at two thirds of
  // the set's scale, drawn stretched, for less than half its page.
  auto soft = [](const art::Drawn& d) { return d.key.starts_with("bg_"); };
  std::vector<std::pair<size_t, art::Drawn>> fullBg;
  for (size_t i = 0; i < drawn.size(); i++)
    if (soft(drawn[i])) {
      fullBg.emplace_back(i, art::Scaled(drawn[i], SmallScale, ppu));
      std::swap(drawn[i], fullBg.back().second);
    }
  if (!art::WriteAtlas(drawn, outDir, full)) return 1;
  for (auto& [i, original] : fullBg) drawn[i] = std::move(original);
  std::vector<art::Drawn> small;
  small.reserve(drawn.size());
  for (const art::Drawn& d : drawn)
    small.push_back(d.img.w <= 64 && d.img.h <= 64
                        ? d
                        : art::Scaled(d, soft(d) ? SmallScale * SmallScale : SmallScale, ppu));
  if (!art::WriteAtlas(small, outDir, {.ppu = double(ppu), .scale = SmallScale, .folder = "small"})) return 1;
  if (!WriteBoxes(drawn, outDir)) {
    Fail("art: cannot write " + outDir + "/QM/Data/boxes.json");
    return 1;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("bake art: %zu sprites in %.1f s\n", drawn.size(), secs);
  if (args.Has("sheet")) return BakeSheet(args);
  return 0;
}

}  // namespace bake
