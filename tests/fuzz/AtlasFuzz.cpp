// Fuzzes the atlas manifest: any text as atlas.json must load without undefined behaviour,
// and every sprite it lets through has a finite, positive size.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

namespace fs = std::filesystem;

fs::path root;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "atlas_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  root = base / ("atlas_fuzz_" + std::to_string(getpid()));
  fs::create_directories(root / "QM/Art");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(root / "QM/Art/atlas.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), long(size));
  eng::Resources::SetRoot(root.string());

  // The keys to ask for: whatever the text names, when it parses at all.
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
    (void)eng::Resources::HasSprite("QM/Art/x");
    return 0;
  }
  for (auto& [key, v] : doc["sprites"].items()) {
    std::string k = "QM/Art/" + key;
    bool has = eng::Resources::HasSprite(k);
    auto sz = eng::Resources::SpriteSize(k);
    if (!has) continue;
    Check(sz.has_value(), "a listed sprite without a size");
    Check(std::isfinite(sz->x) && std::isfinite(sz->y) && sz->x > 0 && sz->y > 0,
          "size not finite and positive");
  }
  return 0;
}
