#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// The store's contents; a sorted map so the file is written in a stable order.
struct Store {
  std::string folder;
  std::map<std::string, std::string> values;
};

Store& S() {
  static Store store;
  return store;
}

std::string FilePath() { return S().folder + "/prefs.json"; }

std::string ErrnoText() { return std::strerror(errno); }

// Moves an unusable prefs.json aside so the next Save() cannot overwrite what was in it.
void KeepAside(const std::string& path, const std::string& why) {
  std::string bad = path + ".bad";
  if (std::rename(path.c_str(), bad.c_str()) == 0) {
    Log::Warning("[Prefs] " + why + "; kept as " + bad + ", starting empty");
  } else {
    Log::Warning("[Prefs] " + why + "; could not keep it as " + bad + " (" + ErrnoText() +
                 "), starting empty");
  }
}

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string text;
  char chunk[1 << 16];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return text;
}

// Reads prefs.json into `values`. A missing file is an empty store; a broken one is kept aside.
void Load(std::map<std::string, std::string>& values) {
  std::string path = FilePath();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return;

  std::optional<std::string> text = ReadFile(path);
  if (!text) return KeepAside(path, "cannot read " + path);
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) return KeepAside(path, "cannot parse " + path);
  if (!doc.is_object()) return KeepAside(path, path + " is not an object");
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string()) return KeepAside(path, path + ": value of \"" + key + "\" is not a string");
  }
  for (auto& [key, value] : doc.items()) values[key] = value.get<std::string>();
}

// The store as JSON text. Invalid UTF-8 would make the JSON writer throw; such bytes are
// written as U+FFFD instead so one bad string cannot stop every later save.
std::string Serialise() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : S().values) doc[key] = value;
  try {
    return doc.dump();
  } catch (const nlohmann::json::exception&) {
    Log::Warning("[Prefs] invalid UTF-8 in a key or value; replaced by U+FFFD");
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

// Writes `text` to `path` and forces it to disk.
bool WriteDurably(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Log::Warning("[Prefs] cannot create " + path + ": " + ErrnoText());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
            ::fsync(fileno(f)) == 0;
  std::string why = ok ? "" : ErrnoText();
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = ErrnoText();
  }
  if (!ok) Log::Warning("[Prefs] cannot write " + path + ": " + why);
  return ok;
}

// Makes the rename itself durable. File systems that cannot sync a directory say EINVAL.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Log::Warning("[Prefs] cannot open " + folder + ": " + ErrnoText());
    return false;
  }
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) Log::Warning("[Prefs] cannot sync " + folder + ": " + ErrnoText());
  ::close(fd);
  return ok;
}

}  // namespace

void Prefs::Open(const std::string& folder) {
  Store& s = S();
  s.folder = folder;
  while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
  s.values.clear();

  std::error_code ec;
  fs::create_directories(s.folder, ec);
  if (ec) Log::Warning("[Prefs] cannot create " + s.folder + ": " + ec.message());
  Load(s.values);
}

const std::string& Prefs::Folder() { return S().folder; }

bool Prefs::HasKey(const std::string& key) { return S().values.contains(key); }

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  auto it = S().values.find(key);
  return it == S().values.end() ? fallback : it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) { S().values[key] = value; }

void Prefs::DeleteKey(const std::string& key) { S().values.erase(key); }

void Prefs::DeleteAll() { S().values.clear(); }

bool Prefs::Save() {
  const std::string& folder = S().folder;
  if (folder.empty()) {
    Log::Warning("[Prefs] save before Open: nowhere to write");
    return false;
  }

  // The old prefs.json is only ever replaced whole, by rename, once the new text is on disk.
  std::string path = FilePath();
  std::string tmp = path + ".tmp";
  if (!WriteDurably(tmp, Serialise())) {
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    Log::Warning("[Prefs] cannot replace " + path + ": " + ErrnoText());
    std::remove(tmp.c_str());
    return false;
  }
  bool synced = SyncFolder(folder);
  if (onSaved) onSaved();
  return synced;
}

}  // namespace eng
