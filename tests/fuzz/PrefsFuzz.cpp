// Fuzzes the prefs file: any bytes in place of prefs.json must open without a crash, keep
// what reads, and leave a store that saves and reads back with nothing to repair.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

namespace fs = std::filesystem;

int warnings = 0;
fs::path folder;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "prefs_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetSink([](eng::LogLevel level, std::string_view) { warnings += level != eng::LogLevel::Info; });
  // Memory-backed when there is one: every Save syncs to disk.
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  folder = base / ("prefs_fuzz_" + std::to_string(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  std::ofstream(folder / "prefs.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), long(size));

  eng::Prefs::Open(folder.string());
  std::string record = eng::Prefs::GetString("QM_SAVE_V1");

  // What was kept is on disk now and opens whole: no warning, the same values.
  warnings = 0;
  Check(eng::Prefs::Save(), "save after open failed");
  eng::Prefs::Open(folder.string());
  Check(warnings == 0, "own file needed repair");
  Check(eng::Prefs::GetString("QM_SAVE_V1") == record, "value changed through save and open");
  return 0;
}
