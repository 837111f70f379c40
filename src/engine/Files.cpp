#include "engine/Files.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <memory>

namespace eng {

namespace {
struct CloseRW {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RW = std::unique_ptr<SDL_RWops, CloseRW>;

// A folder opens as a stream on some systems; it is not a file. A path that stat cannot see may
// still be an Android asset, which only SDL can open.
RW Open(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  return RW(SDL_RWFromFile(path.c_str(), "rb"));
}

// Reads until `out` is full or the stream ends; returns the bytes read.
size_t ReadInto(SDL_RWops* rw, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t got = SDL_RWread(rw, out + done, 1, count - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}
}  // namespace

bool Files::Exists(const std::string& path) { return Open(path) != nullptr; }

std::optional<std::vector<uint8_t>> Files::Read(const std::string& path, size_t limit) {
  RW rw = Open(path);
  if (!rw) return std::nullopt;
  Sint64 size = SDL_RWsize(rw.get());
  std::vector<uint8_t> bytes;
  if (size >= 0) {
    // A known size (files, assets): one read of exactly that many bytes.
    if (uint64_t(size) > limit) return std::nullopt;
    bytes.resize(size_t(size));
    bytes.resize(ReadInto(rw.get(), bytes.data(), bytes.size()));
    return bytes;
  }
  // A stream of unknown length: grow in blocks up to the limit.
  constexpr size_t kBlock = 64 << 10;
  for (;;) {
    size_t at = bytes.size();
    if (at > limit) return std::nullopt;
    bytes.resize(at + kBlock);
    size_t got = ReadInto(rw.get(), bytes.data() + at, kBlock);
    bytes.resize(at + got);
    if (got < kBlock) break;
  }
  if (bytes.size() > limit) return std::nullopt;
  return bytes;
}

std::optional<std::vector<uint8_t>> Files::ReadHead(const std::string& path, size_t count) {
  RW rw = Open(path);
  if (!rw) return std::nullopt;
  std::vector<uint8_t> bytes(count);
  bytes.resize(ReadInto(rw.get(), bytes.data(), count));
  return bytes;
}

}  // namespace eng
