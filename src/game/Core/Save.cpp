#include "Core/Save.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "Core/Engine.h"
#include "Core/Stickers.h"
#include "engine/Prefs.h"

using eng::Prefs;

namespace {

using Json = nlohmann::json;

// What the loader had to drop or correct while reading a stored record, for one log line.
class Repairs {
 public:
  void Note(const std::string& what) {
    if (count++ < MaxListed) listed += (listed.empty() ? "" : ", ") + what;
  }
  bool Any() const { return count > 0; }
  std::string Text() const {
    if (count <= MaxListed) return listed;
    return listed + " and " + std::to_string(count - MaxListed) + " more";
  }

 private:
  static constexpr int MaxListed = 8;
  int count = 0;
  std::string listed;
};

// The field readers leave `out` as it is (its default) when the key is missing or null, and
// also when the value has the wrong type, which they note.
const Json* Field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// A number that does not fit its field (1e308 as a level number): the record as a whole is not
// one the game wrote, so it is not read at all rather than clamped into something else.
struct Unfit : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowUnfit(const Json& v, const std::string& field, const char* type) {
  throw Unfit(field + " is " + v.dump() + ", which does not fit " + type);
}

// A whole number within int range (7.0 is 7); anything else that is a number is Unfit.
void ReadInt(const Json& obj, const char* key, int& out, Repairs& rep, const std::string& where) {
  const Json* v = Field(obj, key);
  if (!v) return;
  if (!v->is_number()) return rep.Note(where + key);
  constexpr int Lo = std::numeric_limits<int>::min(), Hi = std::numeric_limits<int>::max();
  if (v->is_number_unsigned()) {
    if (v->get<std::uint64_t>() > std::uint64_t(Hi)) ThrowUnfit(*v, where + key, "an int");
    out = int(v->get<std::uint64_t>());
  } else if (v->is_number_integer()) {
    std::int64_t i = v->get<std::int64_t>();
    if (i < Lo || i > Hi) ThrowUnfit(*v, where + key, "an int");
    out = int(i);
  } else {
    double f = v->get<double>();
    if (!(f >= Lo && f <= Hi) || f != std::trunc(f)) ThrowUnfit(*v, where + key, "an int");
    out = int(f);
  }
}

// Any JSON number within float range.
void ReadFloat(const Json& obj, const char* key, float& out, Repairs& rep, const std::string& where) {
  const Json* v = Field(obj, key);
  if (!v) return;
  if (!v->is_number()) return rep.Note(where + key);
  double f = v->get<double>();
  if (!(std::fabs(f) <= std::numeric_limits<float>::max())) ThrowUnfit(*v, where + key, "a float");
  out = float(f);
}

void ReadBool(const Json& obj, const char* key, bool& out, Repairs& rep) {
  const Json* v = Field(obj, key);
  if (!v) return;
  if (!v->is_boolean()) return rep.Note(key);
  out = v->get<bool>();
}

void ReadString(const Json& obj, const char* key, std::string& out, Repairs& rep) {
  const Json* v = Field(obj, key);
  if (!v) return;
  if (!v->is_string()) return rep.Note(key);
  out = v->get<std::string>();
}

// An array field; null when missing, null or of the wrong type (noted).
const Json* ReadArray(const Json& obj, const char* key, Repairs& rep, const std::string& where) {
  const Json* v = Field(obj, key);
  if (v && !v->is_array()) {
    rep.Note(where + key);
    return nullptr;
  }
  return v;
}

// A placed sticker needs its id; one without is dropped.
std::optional<StickerPlace> ReadPlace(const Json& j, Repairs& rep, const std::string& where) {
  const Json* id = j.is_object() ? Field(j, "id") : nullptr;
  if (!id || !id->is_string()) {
    rep.Note(where);
    return std::nullopt;
  }
  StickerPlace p;
  p.id = id->get<std::string>();
  ReadFloat(j, "x", p.x, rep, where + ".");
  ReadFloat(j, "y", p.y, rep, where + ".");
  ReadFloat(j, "rot", p.rot, rep, where + ".");
  ReadFloat(j, "scale", p.scale, rep, where + ".");
  return p;
}

LevelSave ReadLevel(const Json& j, Repairs& rep, const std::string& where) {
  LevelSave lv;
  if (j.is_null()) return lv;
  if (!j.is_object()) {
    rep.Note(where);
    return lv;
  }
  ReadInt(j, "stars", lv.stars, rep, where + ".");
  // NOTE: stars are drawn one sprite each on the map and the album; keep them countable.
  if (lv.stars < 0 || lv.stars > 3) {
    rep.Note(where + ".stars");
    lv.stars = std::clamp(lv.stars, 0, 3);
  }
  if (const Json* places = ReadArray(j, "stickers", rep, where + ".")) {
    for (size_t i = 0; i < places->size(); i++) {
      auto p = ReadPlace((*places)[i], rep, where + ".stickers[" + std::to_string(i) + "]");
      if (p) lv.stickers.push_back(std::move(*p));
    }
  }
  return lv;
}

void ReadOwned(const Json& list, std::vector<std::string>& owned, Repairs& rep) {
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < list.size(); i++) {
    const Json& e = list[i];
    if (!e.is_string() || !seen.insert(e.get<std::string>()).second) {
      rep.Note("stickers[" + std::to_string(i) + "]");
      continue;
    }
    owned.push_back(e.get<std::string>());
  }
}

SaveData ReadRecord(const Json& j, Repairs& rep) {
  SaveData d;
  ReadInt(j, "unlocked", d.unlocked, rep, "");
  // Below 1 even level 1 would be locked and the game could not be played at all.
  if (d.unlocked < 1) {
    rep.Note("unlocked");
    d.unlocked = 1;
  }
  if (const Json* levels = ReadArray(j, "levels", rep, "")) {
    for (size_t i = 0; i < levels->size(); i++)
      d.levels.push_back(ReadLevel((*levels)[i], rep, "levels[" + std::to_string(i) + "]"));
  }
  if (const Json* owned = ReadArray(j, "stickers", rep, "")) ReadOwned(*owned, d.stickers, rep);
  ReadBool(j, "music", d.music, rep);
  ReadBool(j, "sound", d.sound, rep);
  ReadBool(j, "vibration", d.vibration, rep);
  ReadBool(j, "tutorialDone", d.tutorialDone, rep);
  ReadString(j, "lastDaily", d.lastDaily, rep);
  ReadInt(j, "plays", d.plays, rep, "");
  if (d.plays < 0) {
    rep.Note("plays");
    d.plays = 0;
  }
  return d;
}

// What a stored text gave: a record (perhaps repaired), or why there is none.
struct Reading {
  std::optional<SaveData> record;
  Repairs rep;
  std::string why;
  // Read as written, nothing dropped or corrected.
  bool Whole() const { return record && !rep.Any(); }
  // For the log line.
  std::string Damage() const {
    return record ? "needed repair (" + rep.Text() + ")" : "does not parse (" + why + ")";
  }
};

Reading Read(const std::string& text) {
  Reading r;
  try {
    Json j = Json::parse(text);
    if (!j.is_object()) {
      r.why = std::string("a JSON ") + j.type_name() + ", not an object";
      return r;
    }
    r.record = ReadRecord(j, r.rep);
  } catch (const std::exception& e) {
    r.why = e.what();
  }
  return r;
}

// The shortest decimal that reads back as `f`, so 0.1f is stored as 0.1.
// Written with printf and strtof: older standard libraries (libc++ before 14, so Android's and
// the web's) have no floating-point to_chars/from_chars.
double Decimal(float f) {
  if (!std::isfinite(f)) return f;
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return std::strtod(buf, nullptr);
}

// Stores a damaged text under BadKey, moving the texts kept before one key on (BadKey + ".2",
// ".3", ...) so none is overwritten; the oldest beyond Save::KeptBad is dropped. Returns where
// the text went, for the log line.
std::string KeepBad(const std::string& text) {
  if (Prefs::GetString(Save::BadKey) == text) return std::string("kept under ") + Save::BadKey;
  if (text.size() > Save::MaxBadText)
    return "too large to keep (" + std::to_string(text.size()) + " bytes), dropped";
  auto key = [](int n) {
    return n == 1 ? std::string(Save::BadKey) : Save::BadKey + ("." + std::to_string(n));
  };
  for (int n = Save::KeptBad - 1; n >= 1; n--) {
    if (Prefs::HasKey(key(n))) Prefs::SetString(key(n + 1), Prefs::GetString(key(n)));
  }
  Prefs::SetString(Save::BadKey, text);
  return std::string("kept under ") + Save::BadKey;
}

}  // namespace

SaveData& Save::D() {
  if (!d) Load();
  return *d;
}

LevelSave& Save::L(int level) {
  static LevelSave scratch;
  if (level < 1 || level > Levels) {
    Log::Error("[Save] no level " + std::to_string(level) + "; using a scratch record");
    scratch = LevelSave{};
    return scratch;
  }
  SaveData& data = D();
  if (data.levels.size() < size_t(Levels)) data.levels.resize(Levels);
  return data.levels[level - 1];
}

int Save::TotalStars() {
  const SaveData& data = D();
  std::int64_t sum = 0;
  for (size_t i = 0; i < data.levels.size() && i < size_t(Levels); i++) sum += data.levels[i].stars;
  return int(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

void Save::Load() {
  failedWrites = 0;
  lastWriteError.clear();
  std::string text = Prefs::GetString(Key);
  Reading now;
  if (!text.empty()) now = Read(text);
  if (text.empty() || now.Whole()) return Use(std::move(now.record));

  // A damaged record: its text is kept, and the file holding it never becomes the last good
  // copy, so the copy there is still what a later start can fall back to.
  std::string line = "[Save] stored record " + now.Damage() + "; the old text is " + KeepBad(text);
  Prefs::KeepLastGood();
  std::optional<std::string> lastText = Prefs::LastGood(Key);
  Reading last;
  if (lastText && *lastText != text) last = Read(*lastText);
  if (last.Whole()) {
    Log::Warning(line + "; loaded the last good record from " + Prefs::LastGoodFile());
    return Use(std::move(last.record));
  }
  // No good copy either: the most that still reads, and the copy's text is kept too, as the
  // next saves replace it.
  if (lastText && *lastText != text) {
    line += "; the last good copy " + last.Damage() + " and is " + KeepBad(*lastText);
  }
  if (now.record) {
    Log::Warning(line + "; loaded what could be read");
    return Use(std::move(now.record));
  }
  if (last.record) {
    Log::Warning(line + "; loaded what could be read of the last good copy");
    return Use(std::move(last.record));
  }
  Log::Warning(line + "; starting a fresh record");
  Use(std::nullopt);
}

void Save::Use(std::optional<SaveData> record) {
  d = record ? std::move(*record) : SaveData{};
  if (d->levels.size() < size_t(Levels)) d->levels.resize(Levels);
  if (d->stickers.empty()) d->stickers = Stickers::StarterPack();
}

void Save::Write() {
  Prefs::SetString(Key, ToJson(D()));
  bool ok = Prefs::Save();
  // The record stays in memory and every later Write tries again; one line per failing
  // streak, as the store has said why already.
  if (!ok && !unsaved) Log::Warning("[Save] record not written; trying again at the next save");
  if (ok && unsaved) Log::Info("[Save] record written again");
  unsaved = !ok;
  if (!ok) {
    failedWrites++;
    lastWriteError = Prefs::LastError();
  }
}

void Save::Reset() {
  Prefs::DeleteKey(Key);
  d.reset();
  Load();
}

std::optional<std::string> Save::DailySticker() {
  std::string today = Today ? Today() : LocalDate();
  SaveData& data = D();
  if (data.lastDaily == today) return std::nullopt;

  data.lastDaily = today;
  std::optional<std::string> id = Stickers::NextLocked();
  if (id) data.stickers.push_back(*id);
  Write();
  return id;
}

std::string Save::LocalDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return "";
  char buf[16];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return std::string(buf, n);
}

std::string Save::ToJson(const SaveData& data) {
  using OJson = nlohmann::ordered_json;
  OJson levels = OJson::array();
  for (const LevelSave& lv : data.levels) {
    OJson places = OJson::array();
    for (const StickerPlace& p : lv.stickers) {
      OJson place = OJson::object();
      place["id"] = p.id;
      place["x"] = Decimal(p.x);
      place["y"] = Decimal(p.y);
      place["rot"] = Decimal(p.rot);
      place["scale"] = Decimal(p.scale);
      places.push_back(std::move(place));
    }
    OJson level = OJson::object();
    level["stars"] = lv.stars;
    level["stickers"] = std::move(places);
    levels.push_back(std::move(level));
  }

  OJson j = OJson::object();
  j["version"] = 1;
  j["unlocked"] = data.unlocked;
  j["levels"] = std::move(levels);
  j["stickers"] = data.stickers;
  j["music"] = data.music;
  j["sound"] = data.sound;
  j["vibration"] = data.vibration;
  j["tutorialDone"] = data.tutorialDone;
  j["lastDaily"] = data.lastDaily;
  j["plays"] = data.plays;
  // Strings the game put in the record are ours; never let a stray byte stop a write.
  return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}
