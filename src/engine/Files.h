#pragma once
// Files: resource files read whole through SDL_RWops, the one byte reader of the engine. A path
// is a plain file on desktop, an asset inside the APK on Android (relative paths) and a file of
// the packed resource data on the web. Safe to call from worker threads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Files {
 public:
  // Whether the file can be opened for reading.
  static bool Exists(const std::string& path);
  // The file's bytes, or none when it cannot be opened, cannot be read or is longer than
  // `limit` bytes.
  static std::optional<std::vector<uint8_t>> Read(const std::string& path, size_t limit = kMaxBytes);
  // At most the first `count` bytes (a header), or none when the file cannot be opened.
  static std::optional<std::vector<uint8_t>> ReadHead(const std::string& path, size_t count);

  static constexpr size_t kMaxBytes = size_t(256) << 20;
};

}  // namespace eng
