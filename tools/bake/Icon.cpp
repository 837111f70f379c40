// bake icon: the desktop icon, the lunch box emoji drawn as the game draws its foods (with their
// outline), 256 pixels square, as <out>/lunchbox.png for the .desktop file.

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Art.h"
#include "Bake.h"

namespace bake {

int BakeIcon(const Args& args) {
  if (!args.Has("assets") || !args.Has("out")) {
    Fail("icon needs --assets <assets dir> and --out <dir>");
    return 2;
  }
  const art::Env env{args.Get("assets")};
  const std::filesystem::path out = std::filesystem::path(args.Get("out")) / "lunchbox.png";
  try {
    const art::Drawn icon = art::DrawSprite({{"key", "app_icon"}, {"emoji", "1f371"}, {"w", 256}}, env);
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (!art::WritePng(out.string(), icon.img)) {
      Fail("cannot write " + out.string());
      return 1;
    }
  } catch (const std::exception& e) {
    Fail("icon: " + std::string(e.what()));
    return 1;
  }
  std::printf("bake icon: %s\n", out.string().c_str());
  return 0;
}

}  // namespace bake
