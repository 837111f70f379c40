// bake icon: the desktop icon, the lunch box emoji drawn as the game draws its foods (with their
// outline), 256 pixels on its longer side, as <out>/lunchbox.png for the .desktop file; and the
// web page's icons from the same drawing, square: <out>/web/icon-192.png, icon-512.png (the app
// manifest's) and favicon.ico (a 48 pixel PNG inside).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Art.h"
#include "Bake.h"

namespace bake {

namespace {

namespace fs = std::filesystem;

art::Image Draw(const art::Env& env, int longer) {
  return art::DrawSprite({{"key", "app_icon"}, {"emoji", "1f371"}, {"w", longer}}, env).img;
}

// The drawing centred on a transparent square of `side` pixels, a little margin around it.
art::Image Square(const art::Env& env, int side) {
  art::Image drawn = Draw(env, side * 15 / 16);
  art::Image sq(side, side);
  int ox = (side - drawn.w) / 2, oy = (side - drawn.h) / 2;
  for (int y = 0; y < drawn.h; y++)
    for (int x = 0; x < drawn.w; x++)
      if (ox + x >= 0 && oy + y >= 0 && ox + x < side && oy + y < side)
        std::copy_n(drawn.At(x, y), 4, sq.At(ox + x, oy + y));
  return sq;
}

// An .ico file holding one PNG image.
bool WriteIco(const fs::path& out, const fs::path& png, int side) {
  std::ifstream in(png, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xff), s += char(v >> 8 & 0xff); };
  auto u32 = [&](std::string& s, unsigned v) { u16(s, v & 0xffff), u16(s, v >> 16); };
  std::string head;
  u16(head, 0), u16(head, 1), u16(head, 1);  // reserved, type icon, one image
  head += char(side & 0xff), head += char(side & 0xff), head += char(0), head += char(0);
  u16(head, 1), u16(head, 32);  // planes, bits per pixel
  u32(head, unsigned(bytes.size())), u32(head, 6 + 16);
  std::ofstream o(out, std::ios::binary);
  o.write(head.data(), std::streamsize(head.size()));
  o.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(o);
}

}  // namespace

int BakeIcon(const Args& args) {
  if (!args.Has("assets") || !args.Has("out")) {
    Fail("icon needs --assets <assets dir> and --out <dir>");
    return 2;
  }
  const art::Env env{args.Get("assets")};
  const fs::path dir = args.Get("out");
  const fs::path out = dir / "lunchbox.png";
  try {
    std::error_code ec;
    fs::create_directories(dir / "web", ec);
    if (!art::WritePng(out.string(), Draw(env, 256))) {
      Fail("cannot write " + out.string());
      return 1;
    }
    for (int side : {192, 512, 48}) {
      fs::path png = dir / "web" / ("icon-" + std::to_string(side) + ".png");
      if (!art::WritePng(png.string(), Square(env, side))) {
        Fail("cannot write " + png.string());
        return 1;
      }
    }
    if (!WriteIco(dir / "web" / "favicon.ico", dir / "web" / "icon-48.png", 48)) {
      Fail("cannot write " + (dir / "web" / "favicon.ico").string());
      return 1;
    }
  } catch (const std::exception& e) {
    Fail("icon: " + std::string(e.what()));
    return 1;
  }
  std::printf("bake icon: %s and its web icons\n", out.string().c_str());
  return 0;
}

}  // namespace bake
