// Atlas pages: stb_rect_pack places the drawn sprites, largest first, into as few pages of at
// most `maxPage` pixels a side as it can; every sprite gets `Pad` pixels around it filled by
// repeating its edge pixels outwards, so bilinear filtering at its border reads its own colours.
// A sprite that does not fit a shared page (a background) is written as a page of its own,
// cropped to its size. Pages are cropped to what they use. The manifest lists every key with
// its page, rect (top-left origin), pivot, pixels per unit and nine-slice border.

#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Art.h"
#include "Bake.h"

namespace bake::art {

namespace {

namespace fs = std::filesystem;

constexpr int Pad = 2;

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

}  // namespace

bool WritePng(const std::string& path, const Image& img) {
  if (img.Opaque()) {
    std::vector<uint8_t> rgb(size_t(img.w) * img.h * 3);
    for (size_t i = 0, n = size_t(img.w) * img.h; i < n; i++) std::copy_n(&img.px[i * 4], 3, &rgb[i * 3]);
    return stbi_write_png(path.c_str(), img.w, img.h, 3, rgb.data(), img.w * 3) != 0;
  }
  return stbi_write_png(path.c_str(), img.w, img.h, 4, img.px.data(), img.w * 4) != 0;
}

bool WriteAtlas(const std::vector<Drawn>& sprites, const std::string& outDir, int ppu, int maxPage) {
  const fs::path artDir = fs::path(outDir) / "QM" / "Art";
  std::error_code ec;
  fs::create_directories(artDir, ec);
  // Pages of an earlier bake would linger under names the new manifest does not list.
  for (auto& e : fs::directory_iterator(artDir, ec))
    if (e.path().filename().string().starts_with("page") && e.path().extension() == ".png")
      fs::remove(e.path(), ec);

  // Shared pages for everything that fits one; large sprites alone.
  std::vector<int> shared, alone;
  for (int i = 0; i < int(sprites.size()); i++) {
    const Image& img = sprites[i].img;
    (img.w + 2 * Pad > maxPage / 2 + 64 || img.h + 2 * Pad > maxPage / 2 + 64 ? alone : shared).push_back(i);
  }
  std::vector<Placed> placed;
  std::vector<Image> pages;
  std::vector<int> left = shared;
  while (!left.empty()) {
    std::vector<stbrp_rect> rects(left.size());
    for (size_t i = 0; i < left.size(); i++) {
      const Image& img = sprites[left[i]].img;
      rects[i] = {int(i), img.w + 2 * Pad, img.h + 2 * Pad, 0, 0, 0};
    }
    std::vector<stbrp_node> nodes(maxPage);
    stbrp_context ctx;
    stbrp_init_target(&ctx, maxPage, maxPage, nodes.data(), int(nodes.size()));
    stbrp_setup_heuristic(&ctx, STBRP_HEURISTIC_Skyline_BL_sortHeight);
    stbrp_pack_rects(&ctx, rects.data(), int(rects.size()));
    std::vector<int> next;
    int usedW = 0, usedH = 0;
    const int pageIndex = int(pages.size());
    for (const stbrp_rect& r : rects) {
      if (!r.was_packed) {
        next.push_back(left[r.id]);
        continue;
      }
      placed.push_back({left[r.id], pageIndex, r.x + Pad, r.y + Pad});
      usedW = std::max(usedW, r.x + r.w), usedH = std::max(usedH, r.y + r.h);
    }
    if (next.size() == left.size()) {
      Fail("art: a sprite does not fit an atlas page");
      return false;
    }
    pages.emplace_back(usedW, usedH);
    left.swap(next);
  }
  for (int i : alone) {
    placed.push_back({i, int(pages.size()), 0, 0});
    pages.emplace_back(sprites[i].img.w, sprites[i].img.h);
  }

  nlohmann::json manifest;
  manifest["pages"] = nlohmann::json::array();
  manifest["sprites"] = nlohmann::json::object();
  for (const Placed& p : placed) {
    const Drawn& d = sprites[p.sprite];
    Blit(pages[p.page], d.img, p.x, p.y);
    manifest["sprites"][d.key] = {{"page", p.page},
                                  {"rect", {p.x, p.y, d.img.w, d.img.h}},
                                  {"pivot", {d.pivot[0], d.pivot[1]}},
                                  {"ppu", ppu},
                                  {"border", {d.border[0], d.border[1], d.border[2], d.border[3]}}};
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
