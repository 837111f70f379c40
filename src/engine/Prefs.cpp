#include "engine/Prefs.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// The store's contents; a sorted map so the file is written in a stable order.
struct Store {
  std::string folder;
  std::map<std::string, std::string> values;
  std::string lastError;  // of the last Save that failed
};

Store& S() {
  static Store store;
  return store;
}

std::string FilePath() { return S().folder + "/prefs.json"; }
std::string LastGoodPath() { return FilePath() + ".last"; }

std::string ErrnoText() { return std::strerror(errno); }

// A reason a Save fails: logged, and kept for LastError.
void SaveProblem(const std::string& line) {
  S().lastError = "[Prefs] " + line;
  Log::Warning(S().lastError);
}

// The set-aside copies are prefs.json.bad.1, .2, ...; the highest number is the newest.
std::vector<std::pair<int, fs::path>> SetAsideFiles() {
  std::vector<std::pair<int, fs::path>> found;
  std::error_code ec;
  const std::string prefix = "prefs.json.bad.";
  for (const fs::directory_entry& e : fs::directory_iterator(S().folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
      continue;
    found.emplace_back(std::stoi(digits), e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Moves an unusable prefs.json aside under the next free number, so no earlier set-aside file
// is ever overwritten, and drops the oldest beyond Prefs::KeptAside. Returns what it did.
std::string KeepAside(const std::string& path) {
  auto kept = SetAsideFiles();
  int next = kept.empty() ? 1 : kept.back().first + 1;
  std::string bad = path + ".bad." + std::to_string(next);
  if (std::rename(path.c_str(), bad.c_str()) != 0)
    return "could not keep it as " + bad + " (" + ErrnoText() + ")";
  std::error_code ec;
  for (size_t i = 0; i + Prefs::KeptAside < kept.size() + 1; i++) fs::remove(kept[i].second, ec);
  return "kept as " + bad;
}

enum class ReadError { None, Missing, NotRegular, TooLarge, Unreadable };

// The whole file when it is a regular file of at most Prefs::MaxFileSize bytes. Opened without
// blocking, so a named pipe in its place cannot stall start-up.
ReadError ReadFile(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadError::Missing : ReadError::Unreadable;
  struct stat st {};
  ReadError err = ReadError::None;
  if (::fstat(fd, &st) != 0)
    err = ReadError::Unreadable;
  else if (!S_ISREG(st.st_mode))
    err = ReadError::NotRegular;
  else if (st.st_size > Prefs::MaxFileSize)
    err = ReadError::TooLarge;
  text.clear();
  char chunk[1 << 16];
  while (err == ReadError::None) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = ReadError::Unreadable;
    if (n <= 0) break;
    text.append(chunk, size_t(n));
    // The file may grow while it is read.
    if (text.size() > size_t(Prefs::MaxFileSize)) err = ReadError::TooLarge;
  }
  ::close(fd);
  return err;
}

// One JSON string token starting at text[i] (a quote); its end (past the closing quote) or npos.
size_t StringEnd(const std::string& text, size_t i) {
  for (size_t j = i + 1; j < text.size(); j++) {
    if (text[j] == '\\')
      j++;
    else if (text[j] == '"')
      return j + 1;
  }
  return std::string::npos;
}

// One JSON value of any kind starting at text[i]; its end or npos. Strings and nesting are
// followed, nothing is checked, so a damaged value is skipped whole.
size_t ValueEnd(const std::string& text, size_t i) {
  if (text[i] == '"') return StringEnd(text, i);
  int depth = 0;
  for (size_t j = i; j < text.size(); j++) {
    char c = text[j];
    if (c == '"') {
      j = StringEnd(text, j);
      if (j == std::string::npos) return j;
      j--;
    } else if (c == '{' || c == '[') {
      depth++;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return j;
      if (--depth == 0) return j + 1;
    } else if (c == ',' && depth == 0) {
      return j;
    }
  }
  return std::string::npos;
}

size_t SkipSpace(const std::string& text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
  return i;
}

// Every "key": "string" pair of a top-level object that parses on its own; `dropped` counts
// those that do not. Scanning stops where the object's shape itself is broken (a torn file).
void Salvage(const std::string& text, std::map<std::string, std::string>& values, int& dropped) {
  size_t i = SkipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return;
  i++;
  while (true) {
    i = SkipSpace(text, i);
    if (i >= text.size() || text[i] != '"') return;
    size_t keyEnd = StringEnd(text, i);
    if (keyEnd == std::string::npos) return;
    size_t colon = SkipSpace(text, keyEnd);
    if (colon >= text.size() || text[colon] != ':') return;
    size_t v = SkipSpace(text, colon + 1);
    size_t vEnd = v < text.size() ? ValueEnd(text, v) : std::string::npos;
    if (vEnd == std::string::npos) {
      dropped++;
      return;
    }
    nlohmann::json key = nlohmann::json::parse(text.substr(i, keyEnd - i), nullptr, false);
    nlohmann::json value = nlohmann::json::parse(text.substr(v, vEnd - v), nullptr, false);
    if (key.is_string() && value.is_string())
      values[key.get<std::string>()] = value.get<std::string>();
    else
      dropped++;
    i = SkipSpace(text, vEnd);
    if (i >= text.size() || text[i] != ',') return;
    i++;
  }
}

// How well a prefs file read: every key, some keys, or none at all.
enum class Outcome { Whole, Partial, Unusable, Missing };

// Reads one prefs file into `values`; `why` says what was wrong when not Whole.
Outcome LoadFile(const std::string& path, std::map<std::string, std::string>& values, std::string& why) {
  std::string text;
  switch (ReadFile(path, text)) {
    case ReadError::Missing: return Outcome::Missing;
    case ReadError::NotRegular: why = path + " is not a regular file"; return Outcome::Unusable;
    case ReadError::TooLarge:
      why = path + " is larger than " + std::to_string(Prefs::MaxFileSize) + " bytes";
      return Outcome::Unusable;
    case ReadError::Unreadable: why = "cannot read " + path + ": " + ErrnoText(); return Outcome::Unusable;
    case ReadError::None: break;
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_object() && std::all_of(doc.begin(), doc.end(), [](auto& v) { return v.is_string(); })) {
    for (auto& [key, value] : doc.items()) values[key] = value.get<std::string>();
    return Outcome::Whole;
  }
  int dropped = 0;
  Salvage(text, values, dropped);
  if (values.empty()) {
    why = "no readable entry in " + path;
    return Outcome::Unusable;
  }
  why = path + ": " + std::to_string(dropped) + " entries unreadable or cut off, " +
        std::to_string(values.size()) + " kept";
  return Outcome::Partial;
}

// Whether prefs.json on disk is known whole; only then may it become the last good copy.
bool& DiskGood() {
  static bool good = false;
  return good;
}

// Reads prefs.json into `values`. A missing file is an empty store. A damaged one is kept
// aside; the keys that still read are kept and the rest come from the last good copy. All of
// it is one log line.
void Load(std::map<std::string, std::string>& values) {
  std::string path = FilePath();
  std::string why;
  Outcome got = LoadFile(path, values, why);
  DiskGood() = got == Outcome::Whole;
  if (got == Outcome::Whole) return;
  std::string line = got == Outcome::Missing ? path + " is missing" : why + "; " + KeepAside(path);

  std::map<std::string, std::string> last;
  std::string lastWhy;
  Outcome gotLast = LoadFile(LastGoodPath(), last, lastWhy);
  if (gotLast == Outcome::Missing && got == Outcome::Missing) return;
  if (gotLast == Outcome::Whole || gotLast == Outcome::Partial) {
    size_t before = values.size();
    values.merge(last);
    line += "; took " + std::to_string(values.size() - before) + " entries from " + LastGoodPath();
  } else {
    line += values.empty() ? "; starting empty" : "; no last good copy";
  }
  Log::Warning("[Prefs] " + line);
  // A store rebuilt from pieces is written at once, so the pieces are not needed again.
  Prefs::Save();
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

// Holds back SIGXFSZ on this thread for one write, so a file-size limit fails the write (EFBIG)
// instead of ending the game, and takes the held signal back before the mask is restored. The
// process's handler is not ours to change: on a phone the JVM owns it.
class FileSizeSignalHeld {
 public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  FileSizeSignalHeld() {
    sigemptyset(&only_);
    sigaddset(&only_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &only_, &before_);
  }
  ~FileSizeSignalHeld() {
    const timespec now{};
    while (sigtimedwait(&only_, nullptr, &now) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  sigset_t only_{}, before_{};
#endif
};

// Writes `text` to `path` and forces it to disk.
bool WriteDurably(const std::string& path, const std::string& text) {
  FileSizeSignalHeld held;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    SaveProblem("cannot create " + path + ": " + ErrnoText());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
            ::fsync(fileno(f)) == 0;
  std::string why = ok ? "" : ErrnoText();
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = ErrnoText();
  }
  if (!ok) SaveProblem("cannot write " + path + ": " + why);
  return ok;
}

// Makes the rename itself durable. File systems that cannot sync a directory say EINVAL.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SaveProblem("cannot open " + folder + ": " + ErrnoText());
    return false;
  }
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) SaveProblem("cannot sync " + folder + ": " + ErrnoText());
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

void Prefs::Close() {
  S() = Store{};
  DiskGood() = false;
  onSaved = nullptr;
}

bool Prefs::HasKey(const std::string& key) { return S().values.contains(key); }

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  auto it = S().values.find(key);
  return it == S().values.end() ? fallback : it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) { S().values[key] = value; }

void Prefs::DeleteKey(const std::string& key) { S().values.erase(key); }

void Prefs::DeleteAll() { S().values.clear(); }

std::optional<std::string> Prefs::LastGood(const std::string& key) {
  if (S().folder.empty()) return std::nullopt;
  std::map<std::string, std::string> last;
  std::string why;
  Outcome got = LoadFile(LastGoodPath(), last, why);
  if (got != Outcome::Whole && got != Outcome::Partial) return std::nullopt;
  auto it = last.find(key);
  if (it == last.end()) return std::nullopt;
  return std::move(it->second);
}

std::string Prefs::LastGoodFile() { return LastGoodPath(); }

const std::string& Prefs::LastError() { return S().lastError; }

void Prefs::KeepLastGood() { DiskGood() = false; }

bool Prefs::Save() {
  const std::string& folder = S().folder;
  if (folder.empty()) {
    SaveProblem("save before Open: nowhere to write");
    return false;
  }

  // A file over the cap would be set aside unread at the next start; keep the one on disk.
  std::string text = Serialise();
  if (text.size() > size_t(MaxFileSize)) {
    SaveProblem("store of " + std::to_string(text.size()) + " bytes is over the cap of " +
                std::to_string(MaxFileSize) + "; not written");
    return false;
  }

  // The old prefs.json is only ever replaced whole, by rename, once the new text is on disk.
  std::string path = FilePath();
  std::string tmp = path + ".tmp";
  if (!WriteDurably(tmp, text)) {
    std::remove(tmp.c_str());
    return false;
  }
  // The file being replaced becomes the last good copy, by a hard link renamed into place, so
  // there is never a moment without either. File systems without hard links (the browser's)
  // get a copy instead.
  if (DiskGood()) {
    std::string last = LastGoodPath(), lastTmp = last + ".tmp";
    std::remove(lastTmp.c_str());
    bool kept = ::link(path.c_str(), lastTmp.c_str()) == 0;
    if (!kept &&
        (errno == EMLINK || errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS)) {
      std::string old;
      kept = ReadFile(path, old) == ReadError::None && WriteDurably(lastTmp, old);
    }
    if (!kept || std::rename(lastTmp.c_str(), last.c_str()) != 0) {
      Log::Warning("[Prefs] cannot keep " + last + ": " + ErrnoText());
      std::remove(lastTmp.c_str());
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    SaveProblem("cannot replace " + path + ": " + ErrnoText());
    std::remove(tmp.c_str());
    return false;
  }
  DiskGood() = true;
  bool synced = SyncFolder(folder);
  if (onSaved) onSaved();
  return synced;
}

}  // namespace eng
