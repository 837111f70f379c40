// Fuzzes the Ogg Vorbis path: any bytes that start like an Ogg stream must decode or be refused,
// never crash, leak or read out of bounds; what decodes is mono or stereo at a sane rate, whole
// frames, and no longer than the decoder's bound.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

std::string path;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "ogg_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  path = (base / ("ogg_fuzz_" + std::to_string(getpid()) + ".ogg")).string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Anything else is the WAV reader's, fuzzed on its own.
  if (size < 4 || std::memcmp(data, "OggS", 4)) return 0;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
  auto pcm = eng::AudioClip::Decode(path);
  if (!pcm) return 0;
  Check(pcm->channels == 1 || pcm->channels == 2, "channel count");
  Check(pcm->rate >= 8000 && pcm->rate <= 192000, "sample rate");
  Check(!pcm->samples.empty() && pcm->samples.size() % size_t(pcm->channels) == 0, "partial frame");
  Check(pcm->samples.size() / size_t(pcm->channels) <= size_t(5 * 60 * 48000), "longer than the bound");
  return 0;
}
