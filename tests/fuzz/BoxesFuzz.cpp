// Fuzzes the box-floor table: any text as boxes.json must load without undefined behaviour,
// and every box's floor lies on its body sprite (fractions within 0..1, not empty).
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Level/Data.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

namespace fs = std::filesystem;

// Writes each input as boxes.json in a folder of its own, resets the table, then asks for the
// floor of levels 1 to 16. A bad number aborts the process, which is how the fuzzer notices a
// failure.
fs::path root;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "boxes_fuzz: %s\n", what);
  std::abort();
}

// Both ends count as inside, so a zero width passes here and is refused by the separate w > 0
// check.
bool Fraction(float v) { return std::isfinite(v) && v >= 0 && v <= 1; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  root = base / ("boxes_fuzz_" + std::to_string(getpid()));
  fs::create_directories(root / "QM/Data");
  eng::Resources::SetRoot(root.string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the table is read.
  std::ofstream(root / "QM/Data/boxes.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), long(size));
  Boxes::Reset();
  for (int level = 1; level <= 16; level++) {
    BoxRect r = Boxes::Inner(Boxes::Body(level));
    Check(Fraction(r.x) && Fraction(r.y) && Fraction(r.w) && Fraction(r.h), "a number outside 0..1");
    // The 0.001 of slack allows for float rounding when a floor reaches the far edge.
    Check(r.w > 0 && r.h > 0 && r.x + r.w <= 1.001f && r.y + r.h <= 1.001f, "floor off the body");
  }
  return 0;
}
