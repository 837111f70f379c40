// Atlas pages: stb_rect_pack places the drawn sprites, largest first, into as few pages of at
// most `maxPage` pixels a side as it can, one family at a time (what one screen shows
// together: the HUD and buttons, the foods with their tray, one level's box, the lids, the
// stickers, the mini-games...), so a screen keeps few pages resident and draws few batches;
// every sprite gets `Pad` pixels around it filled by
// repeating its edge pixels outwards, so bilinear filtering at its border reads its own colours.
// A sprite that does not fit a shared page (a background) is written as a page of its own,
// cropped to its size. Pages are cropped to what they use. The manifest lists every key with
// its page, rect (top-left origin), pivot, pixels per unit and nine-slice border, and under
// "copies" the page and top-left corner of each further copy of a shared shape.

#include <spawn.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "Art.h"
#include "Bake.h"

namespace bake::art {

namespace {

namespace fs = std::filesystem;

constexpr int Pad = 2;

// Whole numbers stay whole in the manifest; scaled sizes keep four decimals.
double Round4(double v) { return std::round(v * 10000) / 10000; }

struct Placed {
  int sprite = 0;
  int page = 0;
  int x = 0, y = 0;  // top-left of the sprite itself (inside its padding)
};

// Copies `img` into `page` at (x, y) and extrudes its edge `Pad` pixels outwards.
void Blit(Image& page, const Image& img, int x, int y) {
  for (int row = -Pad; row < img.h + Pad; row++) {
    int sy = std::clamp(row, 0, img.h - 1), dy = y + row;
    if (dy < 0 || dy >= page.h) continue;
    for (int col = -Pad; col < img.w + Pad; col++) {
      int sx = std::clamp(col, 0, img.w - 1), dx = x + col;
      if (dx < 0 || dx >= page.w) continue;
      std::copy_n(img.At(sx, sy), 4, page.At(dx, dy));
    }
  }
}

// Foods a page, grouped by the levels that serve them (and the menu and mini-games that show
// them), so that a level holds two or three small pages of food rather than all of it. A
// food not listed goes on a page with the rest.
int FoodPage(std::string_view k) {
  static const std::vector<std::vector<std::string_view>> pages{
      {"f_hotdog", "f_spaghetti", "f_sushi", "f_taco", "f_waffle"},
      {"f_bread", "f_chocochip", "f_egg", "f_pastry", "f_roast", "f_trisandwich", "v_orange_dusty"},
      {"f_chips", "f_cubes", "f_pinkdonut"},
      {"f_blueberry", "f_buncookie", "f_cupcake", "f_orange", "f_pizzaslice", "v_strawberry_dusty"},
      {"f_berry", "f_cookie", "f_cream", "f_fries", "f_strawberry"},
      {"f_creambiscuit", "f_donut", "f_jambiscuit", "f_sausage", "v_biscuit_plain"},
      {"f_cakeslice", "f_chickencube", "f_drumstick", "f_paratha", "f_salad", "f_saladleaf", "f_wrap"},
      {"f_clubsandwich", "f_sweet", "f_toastsandwich", "v_orange_peeled", "v_orange_unpeeled",
       "v_orange_peel"},
  };
  for (size_t i = 0; i < pages.size(); i++)
    if (std::find(pages[i].begin(), pages[i].end(), k) != pages[i].end()) return int(i);
  return -1;
}

// A mini-game's own pieces together, apart from every other game's: a mini-game screen shows
// one game. Some pieces serve two games (the glass, the basket).
std::string MiniGamePage(std::string_view k) {
  static const std::pair<std::string_view, std::string_view> prefixes[] = {
      {"mg_balloon", "balloons"}, {"mg_bubble", "bubbles"},   {"mg_foam", "bubbles"},
      {"mg_basket", "baskets"},   {"mg_cookie", "cookie"},    {"mg_cone", "icecream"},
      {"mg_scoop", "icecream"},   {"mg_glass", "drinks"},     {"mg_jug", "drinks"},
      {"mg_card", "cards"},       {"mg_pancake", "pancakes"}, {"mg_hole", "ant"},
      {"mg_pizza", "pizza"},      {"mg_mushroom", "pizza"},   {"mg_olive", "pizza"},
      {"mg_pepper", "pizza"},     {"mg_pan", "popcorn"},      {"mg_kernel", "popcorn"},
      {"mg_popcorn", "popcorn"},  {"mg_blender", "smoothie"}, {"mg_badge", "stamps"}};
  for (const auto& [prefix, game] : prefixes)
    if (k.starts_with(prefix)) return "mg_" + std::string(game);
  return "minigames";
}

// The family a key is packed with.
std::string Family(const std::string& k) {
  auto starts = [&](const char* p) { return k.rfind(p, 0) == 0; };
  if (starts("menu_")) return "menu";
  // Each level's box alone, and each lid alone: a level shows one of each. Not together, or the
  // album, which shows every lid and no box, would hold every box too.
  if (starts("box_")) return "level" + k.substr(4);
  if (starts("lid_")) return k.ends_with("_mini") ? "lid minis" : "lid" + k.substr(4);
  // The mascot's two poses (the menu waves, the map and the result jump) together on a small
  // page, not each on the intro's big pages of frames; the result's polaroid on its own, as
  // the menu and the map show the poses without it.
  if (k == "ui_mascot_jump" || k == "ui_mascot_wave") return "poses";
  if (k == "ui_polaroid") return "result";
  if (starts("gen_")) return "hud";
  // The stack tray builds a burger or a sandwich from these, layer on layer: one page. Their
  // plate, under them all, is a page of its own: the board and wash trays, the menu and two
  // mini-games show it without any of them.
  static const std::set<std::string, std::less<>> stack{"f_burger",     "f_bunies",      "f_bunies_top",
                                                        "v_bun_bottom", "v_bread_plain", "p_bread_top",
                                                        "p_cheese",     "p_lettuce",     "p_tomato"};
  if (stack.count(k)) return "stack";
  if (k == "plate") return "plate";
  if (int page = FoodPage(k); page >= 0) return "food" + std::to_string(page);
  // Under every level's pieces, whichever foods they are.
  if (k == "tray_serving") return "tray";
  if (starts("f_") || starts("v_")) return "food";
  // The trays' furniture apart from the extras' props, and the big cloth (one tray's) alone.
  static const std::set<std::string, std::less<>> trayProps{"p_bowl",     "p_knife",     "p_sink",
                                                            "p_tap",      "p_water",     "p_awning",
                                                            "p_conveyor", "p_card_back", "p_card_front"};
  if (trayProps.count(k)) return "tray props";
  if (k == "cover_cloth") return "cloth";
  if (starts("p_") || k == "icepack") return "props";
  // Stickers ten a page, in the order the player collects them: a level's shelf shows ten
  // collected one after another, an album page twenty.
  if (starts("st_")) return "stickers" + std::to_string((std::atoi(k.c_str() + 3) - 1) / 10);
  if (starts("mg_")) return MiniGamePage(k);
  if (starts("ch_")) return "kid_" + k.substr(3, k.find('_', 3) - 3);
  // The mascot's idle frames (the menu, the intro's end) apart from its walk (the intro), and
  // the map's spots and prizes apart from both.
  if (starts("mi_")) return "idle";
  if (starts("mw_")) return "walk";
  if (starts("ui_node_") || k == "ui_chefhat" || k == "ui_medal") return "map";
  if (starts("ui_mascot_") || k == "ui_logo") return "screens";
  return "hud";
}

// Shapes with a copy on every page: the white square (dims, flashes, fills, confetti), the soft
// dot (shadows, sparks) and the rounded tile (panels, compartments).
bool Copied(const std::string& k) { return k == "gen_white" || k == "gen_dot" || k == "gen_round"; }

// One page's packing of `left`, and of the copies of shared shapes beside them: every copy
// whose sprite is not in `left`, or is in it but did not fit.
struct PageFit {
  std::vector<stbrp_rect> rects, extra;
  size_t packed = 0, copiesPacked = 0;
  int usedW = 0, usedH = 0;
  long Area() const { return long(usedW) * usedH; }
};

PageFit FitPage(const std::vector<Drawn>& sprites, const std::vector<int>& left,
                const std::vector<int>& copies, int w, int h) {
  PageFit f;
  f.rects.resize(left.size());
  for (size_t i = 0; i < left.size(); i++) {
    const Image& img = sprites[left[i]].img;
    f.rects[i] = {int(i), img.w + 2 * Pad, img.h + 2 * Pad, 0, 0, 0};
  }
  std::vector<stbrp_node> nodes(w);
  stbrp_context ctx;
  stbrp_init_target(&ctx, w, h, nodes.data(), int(nodes.size()));
  stbrp_setup_heuristic(&ctx, STBRP_HEURISTIC_Skyline_BL_sortHeight);
  stbrp_pack_rects(&ctx, f.rects.data(), int(f.rects.size()));
  std::vector<int> unpacked;
  for (const stbrp_rect& r : f.rects) {
    if (!r.was_packed) {
      unpacked.push_back(left[r.id]);
      continue;
    }
    f.packed++;
    f.usedW = std::max(f.usedW, r.x + r.w), f.usedH = std::max(f.usedH, r.y + r.h);
  }
  // Packed after the family, so that they never push one of its sprites to another page.
  for (int c : copies)
    if (std::find(left.begin(), left.end(), c) == left.end() ||
        std::find(unpacked.begin(), unpacked.end(), c) != unpacked.end()) {
      const Image& img = sprites[c].img;
      f.extra.push_back({c, img.w + 2 * Pad, img.h + 2 * Pad, 0, 0, 0});
    }
  if (!f.extra.empty()) stbrp_pack_rects(&ctx, f.extra.data(), int(f.extra.size()));
  for (const stbrp_rect& r : f.extra) {
    if (!r.was_packed) continue;
    f.copiesPacked++;
    f.usedW = std::max(f.usedW, r.x + r.w), f.usedH = std::max(f.usedH, r.y + r.h);
  }
  return f;
}

// Packs `ids` into new pages of `pages`, appending where each went; false when one cannot fit.
// Each new page then also takes a copy of every sprite of `copies` that still fits beside
// them and is not packed there already, listed in `copied`.
bool PackFamily(const std::vector<Drawn>& sprites, std::vector<int> left, const std::vector<int>& copies,
                int maxPage, std::vector<Placed>& placed, std::vector<Placed>& copied,
                std::vector<Image>& pages) {
  constexpr int Step = 16;
  while (!left.empty()) {
    PageFit fit = FitPage(sprites, left, copies, maxPage, maxPage);
    if (fit.packed == 0) return false;
    // What fits one page fills the first rows of a wide one and leaves the rest of the last
    // row empty: a narrower page that still takes it all, copies too, may hold fewer pixels.
    if (fit.packed == left.size())
      for (int w = fit.usedW - Step; w > 0; w -= Step) {
        PageFit narrower = FitPage(sprites, left, copies, w, maxPage);
        if (narrower.packed < left.size()) break;
        if (narrower.copiesPacked >= fit.copiesPacked && narrower.Area() < fit.Area())
          fit = std::move(narrower);
      }
    const int pageIndex = int(pages.size());
    std::vector<int> next;
    for (const stbrp_rect& r : fit.rects) {
      if (r.was_packed)
        placed.push_back({left[r.id], pageIndex, r.x + Pad, r.y + Pad});
      else
        next.push_back(left[r.id]);
    }
    for (const stbrp_rect& r : fit.extra)
      if (r.was_packed) copied.push_back({r.id, pageIndex, r.x + Pad, r.y + Pad});
    pages.emplace_back(fit.usedW, fit.usedH);
    left.swap(next);
  }
  return true;
}

}  // namespace

namespace {

// Recompresses a PNG in place with Debian's optipng: about a third smaller than stb's deflate,
// and the game decodes the result faster too (fewer bytes to inflate, simpler row filters).
bool Optimise(const std::string& path) {
  const char* argv[] = {"optipng", "-quiet", "-o2", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "optipng", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    Fail("art: cannot run optipng (scripts/setup installs it)");
    return false;
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool WritePng(const std::string& path, const Image& img) {
  bool written;
  if (img.Opaque()) {
    std::vector<uint8_t> rgb(size_t(img.w) * img.h * 3);
    for (size_t i = 0, n = size_t(img.w) * img.h; i < n; i++) std::copy_n(&img.px[i * 4], 3, &rgb[i * 3]);
    written = stbi_write_png(path.c_str(), img.w, img.h, 3, rgb.data(), img.w * 3) != 0;
  } else {
    written = stbi_write_png(path.c_str(), img.w, img.h, 4, img.px.data(), img.w * 4) != 0;
  }
  return written && Optimise(path);
}

bool WriteAtlas(const std::vector<Drawn>& sprites, const std::string& outDir, const AtlasSpec& spec) {
  const int maxPage = spec.maxPage;
  const fs::path artDir = fs::path(outDir) / "QM" / "Art" / spec.folder;
  std::error_code ec;
  fs::create_directories(artDir, ec);
  // Pages of an earlier bake would linger under names the new manifest does not list.
  for (auto& e : fs::directory_iterator(artDir, ec))
    if (e.path().filename().string().starts_with("page") && e.path().extension() == ".png")
      fs::remove(e.path(), ec);

  // Shared pages for everything that fits one, family by family in the order first seen;
  // large sprites alone.
  std::vector<std::string> order;
  std::map<std::string, std::vector<int>> families;
  std::vector<int> alone;
  for (int i = 0; i < int(sprites.size()); i++) {
    const Image& img = sprites[i].img;
    // Judged at full size, so a smaller set gives the same sprites pages of their own.
    const double big = (maxPage / 2 + 64 - 2 * Pad) * spec.scale;
    if (img.w > big || img.h > big) {
      alone.push_back(i);
      continue;
    }
    std::string f = Family(sprites[i].key);
    if (!families.count(f)) order.push_back(f);
    families[f].push_back(i);
  }
  // The shapes every screen draws with whatever else it shows: a copy of each on every page
  // lets the game draw them with the page at hand instead of switching to their own.
  std::vector<int> copies;
  int white = -1;
  for (int i = 0; i < int(sprites.size()); i++)
    if (Copied(sprites[i].key)) {
      copies.push_back(i);
      if (sprites[i].key == "gen_white") white = i;
    }
  std::vector<Placed> placed, copied;
  std::vector<Image> pages;
  for (const std::string& f : order)
    if (!PackFamily(sprites, families[f], copies, maxPage, placed, copied, pages)) {
      Fail("art: a sprite does not fit an atlas page");
      return false;
    }
  // A page of its own gets rows below it: its bottom row repeated, and the white square (a dim
  // over a background then draws with it).
  constexpr int WhiteRows = Pad + 4 + 2 * Pad;
  std::vector<int> ownPages;
  for (int i : alone) {
    placed.push_back({i, int(pages.size()), 0, 0});
    const Image& img = sprites[i].img;
    if (white < 0) {
      pages.emplace_back(img.w, img.h);
      continue;
    }
    pages.emplace_back(img.w, img.h + WhiteRows);
    ownPages.push_back(int(pages.size()) - 1);
    copied.push_back({white, int(pages.size()) - 1, Pad, img.h + 2 * Pad});
  }

  nlohmann::json manifest;
  manifest["pages"] = nlohmann::json::array();
  manifest["sprites"] = nlohmann::json::object();
  for (const Placed& p : placed) {
    const Drawn& d = sprites[p.sprite];
    Blit(pages[p.page], d.img, p.x, p.y);
    manifest["sprites"][d.key] = {
        {"page", p.page},
        {"rect", {p.x, p.y, Round4(d.rw > 0 ? d.rw : d.img.w), Round4(d.rh > 0 ? d.rh : d.img.h)}},
        {"pivot", {d.pivot[0], d.pivot[1]}},
        {"ppu", Round4(d.ppu > 0 ? d.ppu : spec.ppu)},
        {"border", {Round4(d.border[0]), Round4(d.border[1]), Round4(d.border[2]), Round4(d.border[3])}}};
  }
  // The rows under a page of its own: its bottom row all the way down, then the square.
  for (int i : ownPages) {
    Image& page = pages[i];
    int h = page.h - WhiteRows;
    for (int y = h; y < page.h; y++) std::copy_n(page.At(0, h - 1), size_t(page.w) * 4, page.At(0, y));
  }
  // Opaque pictures alone on their page (backgrounds) go up at 16 bits a pixel.
  manifest["rgb565"] = nlohmann::json::array();
  for (int i : ownPages)
    if (pages[i].Opaque()) {
      RoundTo565(pages[i]);
      manifest["rgb565"].push_back(i);
    }
  for (auto& [k, v] : spec.extra.items()) manifest[k] = v;
  manifest["copies"] = nlohmann::json::object();
  for (const Placed& c : copied) {
    Blit(pages[c.page], sprites[c.sprite].img, c.x, c.y);
    manifest["copies"][sprites[c.sprite].key].push_back({c.page, c.x, c.y});
  }
  // Compressing the pages takes most of the time: one thread per page.
  std::vector<char> written(pages.size(), 0);
  std::vector<std::thread> writers;
  stbi_write_png_compression_level = 9;
  for (size_t i = 0; i < pages.size(); i++) {
    std::string name = "page" + std::to_string(i) + ".png";
    manifest["pages"].push_back(name);
    writers.emplace_back([&, i, path = (artDir / name).string()] { written[i] = WritePng(path, pages[i]); });
  }
  for (auto& t : writers) t.join();
  for (size_t i = 0; i < pages.size(); i++)
    if (!written[i]) {
      Fail("art: cannot write page" + std::to_string(i) + ".png");
      return false;
    }
  std::ofstream out(artDir / "atlas.json");
  out << manifest.dump(1) << "\n";
  if (!out) {
    Fail("art: cannot write " + (artDir / "atlas.json").string());
    return false;
  }
  return true;
}

}  // namespace bake::art
