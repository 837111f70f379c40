/*
 * Answers lookups from tables compiled into the program and from one JSON resource. Food queries
 * scan a fixed catalog and fall back to a stock answer for an unknown name. Level recipes are
 * strings: the first request for a level splits each one into trays, checks every field and stores
 * the finished list, from which the compartments are then derived. Box floor rectangles are read
 * from the resource on the first query and cached; a missing table or a rejected record yields a
 * default rectangle, whereas a malformed recipe throws.
 */
#include "Level/Data.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "engine/Resources.h"

namespace {

// Indexed by the value of Mech, so the order must match the enum: "Wash" is entry 4, as Mech::Wash
// is 4. MechName and MechFromName both rely on this, and through them the recipe parser.
const char* const MechNames[] = {"Drag",   "Conveyor", "Rotate", "Recipe", "Wash",   "Stack",
                                 "Spread", "Peel",     "Mixed",  "Count",  "Hidden", "Cloth"};

struct FoodRow {
  const char* name;
  // Not always derivable from the name: "TriangularSandwich" uses "f_trisandwich".
  const char* sprite;
  float size;
  const char* foley;
};

// The catalog, in the order the loading screen preloads it. "Pastery" shows "f_pastry".
constexpr std::array<FoodRow, 40> Catalog{{
    {"Donut", "f_donut", 1, "soft"},
    {"Berry", "f_berry", 0.8f, "juicy"},
    {"CupCake", "f_cupcake", 1, "soft"},
    {"JamBiscuit", "f_jambiscuit", 1, "crunch"},
    {"CreamBiscuit", "f_creambiscuit", 1, "crunch"},
    {"Cookie", "f_cookie", 1, "crunch"},
    {"Bread", "f_bread", 1, "soft"},
    {"Egg", "f_egg", 1, "soft"},
    {"Cream", "f_cream", 1, "soft"},
    {"Paratha", "f_paratha", 1, "soft"},
    {"SaladLeaf", "f_saladleaf", 1, "juicy"},
    {"Pastery", "f_pastry", 1, "soft"},
    {"ChickenCube", "f_chickencube", 0.8f, "soft"},
    {"Fries", "f_fries", 1, "crunch"},
    {"DrumStick", "f_drumstick", 1, "soft"},
    {"PinkDonut", "f_pinkdonut", 1, "soft"},
    {"Wrap", "f_wrap", 1, "wrap"},
    {"ClubSandwich", "f_clubsandwich", 1, "wrap"},
    {"Salad", "f_salad", 1.15f, "juicy"},
    {"BlueBerry", "f_blueberry", 0.8f, "juicy"},
    {"Orange", "f_orange", 1, "juicy"},
    {"BunCookie", "f_buncookie", 1, "crunch"},
    {"ToastSandwich", "f_toastsandwich", 1, "wrap"},
    {"Sweet", "f_sweet", 1, "soft"},
    {"PizzaSlice", "f_pizzaslice", 1, "soft"},
    {"TriangularSandwich", "f_trisandwich", 1, "wrap"},
    {"Strawberry", "f_strawberry", 0.8f, "juicy"},
    {"ChocoChip", "f_chocochip", 1, "crunch"},
    {"CakeSlice", "f_cakeslice", 1, "soft"},
    {"Roast", "f_roast", 1.15f, "soft"},
    {"Sausage", "f_sausage", 1, "soft"},
    {"Bunies", "f_bunies", 1, "soft"},
    {"Cubes", "f_cubes", 0.8f, "soft"},
    {"Chips", "f_chips", 1, "crunch"},
    {"Spaghetti", "f_spaghetti", 1.15f, "soft"},
    {"Burger", "f_burger", 1.15f, "wrap"},
    {"HotDog", "f_hotdog", 1, "wrap"},
    {"Sushi", "f_sushi", 1, "wrap"},
    {"Taco", "f_taco", 1, "crunch"},
    {"Waffle", "f_waffle", 1, "crunch"},
}};

// Exact, case-sensitive match by linear scan. Returns null for an unknown name, and each caller
// picks its own fallback; the pointer refers to the constant table and never expires.
const FoodRow* Find(const std::string& food) {
  for (const FoodRow& row : Catalog)
    if (food == row.name) return &row;
  return nullptr;
}

// Keeps empty parts: "a||b" gives three, and an empty input gives one empty part, so the result
// always has at least one element. The parts are views into `s` and are valid only as long as its
// text is.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    // Just past the separator. After a trailing one this equals the length, where substr still
    // gives an empty part instead of throwing.
    start = at + 1;
  }
}

int ParseCount(std::string_view field, std::string_view item) {
  int v = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // The whole field has to be consumed: "4x" stops at the x and is rejected, as are an empty field
  // and a number too large for int.
  if (field.empty() || ec != std::errc() || end != field.data() + field.size())
    throw std::invalid_argument("bad count in recipe item \"" + std::string(item) + "\"");
  return v;
}

// "food:count:Mech" or "food:count:Mixed:food2:count2".
TrayDef ParseTray(std::string_view item) {
  auto f = Split(item, ':');
  if (f.size() < 3 || f[0].empty())
    throw std::invalid_argument("bad recipe item \"" + std::string(item) + "\"");
  TrayDef t;
  t.food = std::string(f[0]);
  t.count = ParseCount(f[1], item);
  auto m = MechFromName(std::string(f[2]));
  if (!m) throw std::invalid_argument("unknown mechanic in recipe item \"" + std::string(item) + "\"");
  t.mech = *m;
  // The partner is taken only when both its name and count are present.
  // "BlueBerry:2:Mixed:Berry:3" splits into five fields and gives mixWith "Berry", mixCount 3; a
  // three-field item leaves mixWith empty, which means no partner.
  if (f.size() >= 5) {
    t.mixWith = std::string(f[3]);
    t.mixCount = ParseCount(f[4], item);
  }
  return t;
}

// Pads to two digits, so level 7 with "box_" gives "box_07". The 16-byte buffer suits short
// prefixes; snprintf would cut a longer name off.
std::string TwoDigits(const char* prefix, int level) {
  assert(level >= 1 && level <= 99);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02d", prefix, level);
  return buf;
}

}  // namespace

// Mechanic names

const char* MechName(Mech m) {
  int i = int(m);
  assert(i >= 0 && i < int(std::size(MechNames)));
  return MechNames[i];
}

// Inverse of MechName, matching case exactly. Nullopt lets ParseTray report the whole faulty item
// in its exception.
std::optional<Mech> MechFromName(const std::string& name) {
  for (int i = 0; i < int(std::size(MechNames)); i++)
    if (name == MechNames[i]) return Mech(i);
  return std::nullopt;
}

// Foods

const std::vector<std::string>& Foods::All() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const FoodRow& row : Catalog) v.emplace_back(row.name);
    return v;
  }();
  return names;
}

std::string Foods::Sprite(const std::string& food) {
  const FoodRow* row = Find(food);
  return row ? row->sprite : "f_cookie";
}

// Only a peeled orange looks different in the box; washed and spread foods end up with their
// ordinary catalog sprite.
std::string Foods::Placed(const std::string& food, Mech m) {
  if (m == Mech::Peel && food == "Orange") return "v_orange_peeled";
  return Sprite(food);
}

// Only Wash, Peel and Spread start from a different picture. Wash and Spread each tell one food
// apart and share a picture among the rest: JamBiscuit under Spread gives "v_biscuit_plain". Peel
// ignores the food altogether.
std::string Foods::Raw(const std::string& food, Mech m) {
  switch (m) {
    case Mech::Wash: return food == "Orange" ? "v_orange_dusty" : "v_strawberry_dusty";
    case Mech::Peel: return "v_orange_unpeeled";
    case Mech::Spread: return food == "Bread" ? "v_bread_plain" : "v_biscuit_plain";
    default: return Sprite(food);
  }
}

float Foods::Size(const std::string& food) {
  const FoodRow* row = Find(food);
  return row ? row->size : 1;
}

std::string Foods::Foley(const std::string& food) {
  const FoodRow* row = Find(food);
  return row ? row->foley : "soft";
}

// LevelData

const char* const LevelData::ZoneBg[4] = {"bg_home", "bg_school", "bg_picnic", "bg_party"};
// One entry for each zone number Build assigns, 0 to 3.
const char* const LevelData::ZoneMusic[4] = {"music_home", "music_school", "music_picnic", "music_party"};
const char* const LevelData::ZoneKid[4] = {"ch_girl1", "ch_boy1", "ch_girl2", "ch_boy2"};

// One recipe per level, trays separated by '|'. Long recipes continue in an adjacent literal
// without a comma; a comma forgotten between two levels would merge them and leave a null last
// entry for Build to read.
const char* const LevelData::Src[16] = {
    "Donut:4:Drag|Berry:6:Drag|CupCake:4:Drag|JamBiscuit:4:Drag|CreamBiscuit:4:Drag|Cookie:3:Drag",
    "Bread:2:Spread|Egg:1:Drag|Cream:1:Drag|Paratha:2:Drag|SaladLeaf:2:Drag|Pastery:4:Count",
    "ChickenCube:2:Drag|Fries:2:Conveyor|DrumStick:2:Conveyor|PinkDonut:4:Drag|Wrap:2:Drag|Cream:2:Drag",
    "ClubSandwich:6:Rotate|Salad:2:Drag|Wrap:3:Drag|BunCookie:5:Count|BlueBerry:2:Drag|Orange:2:Peel",
    "ToastSandwich:2:Stack|DrumStick:2:Drag|PizzaSlice:2:Drag|Wrap:2:Drag|CupCake:2:Count|Sweet:2:Drag",
    "TriangularSandwich:2:Rotate|Strawberry:8:Count|Pastery:3:Drag|ChocoChip:6:Drag|CakeSlice:3:Recipe|Fries:"
    "2:Drag",
    "Egg:1:Drag|Bread:2:Spread|BlueBerry:2:Mixed:Berry:3|Strawberry:5:Wash|Orange:1:Wash|Roast:1:Drag|Cream:"
    "2:Drag",
    "Paratha:3:Drag|CakeSlice:3:Recipe|Salad:1:Drag|DrumStick:2:Conveyor|Sausage:2:Conveyor|Cream:1:Drag|"
    "ChickenCube:2:Hidden",
    "Bunies:2:Drag|PinkDonut:4:Conveyor|Cubes:3:Drag|TriangularSandwich:2:Rotate|Pastery:2:Drag|Chips:3:"
    "Hidden",
    "Donut:2:Drag|JamBiscuit:3:Spread|CupCake:1:Drag|Sausage:2:Conveyor|Fries:1:Drag|PizzaSlice:2:Drag|"
    "Strawberry:8:Count",
    "ChickenCube:2:Drag|Salad:2:Drag|CakeSlice:2:Recipe|Orange:2:Peel|ToastSandwich:1:Rotate|Wrap:2:Drag",
    "BunCookie:5:Count|BlueBerry:4:Mixed:PinkDonut:4|CupCake:4:Recipe|Strawberry:9:Wash",
    "DrumStick:5:Hidden|Berry:5:Conveyor|Cream:2:Drag|Cookie:3:Drag",
    "Paratha:3:Drag|Pastery:3:Recipe|Cookie:2:Mixed:ChocoChip:2|Fries:1:Conveyor|TriangularSandwich:1:Rotate|"
    "ChickenCube:2:Drag|Salad:1:Hidden|Cream:1:Drag",
    "CupCake:6:Count|BunCookie:4:Recipe|Spaghetti:1:Hidden|Strawberry:4:Drag",
    "Burger:2:Stack|HotDog:1:Conveyor|Sushi:1:Hidden|Taco:1:Drag|Waffle:1:Drag|Cream:2:Drag",
};

// Entry i belongs to level i + 1. A list that is too short still compiles, the remaining levels
// silently getting Extra::None.
const Extra LevelData::Ex[16] = {
    Extra::None,    Extra::Napkin,    Extra::JuiceBox, Extra::Shine,  Extra::Pour,  Extra::Shake,
    Extra::IcePack, Extra::Note,      Extra::Ant,      Extra::Pour,   Extra::Shine, Extra::Note,
    Extra::Candle,  Extra::Sprinkles, Extra::Bow,      Extra::Candle,
};

// Parallel to Ex. Only level 16 has a second extra: Candle there, Bow here.
const Extra LevelData::Ex2[16] = {
    Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::None,
    Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::None, Extra::Bow,
};

const LevelDef& LevelData::Get(int n) {
  assert(n >= 1 && n <= Count);
  if (all.empty()) Build();
  // The index is checked even where asserts are compiled out: n = 0 wraps to a huge size_t and
  // at() throws.
  return all.at(size_t(n - 1));
}

void LevelData::Build() {
  // Built aside and swapped in, so a bad recipe leaves no half-built list behind.
  std::vector<LevelDef> levels;
  for (int i = 0; i < Count; i++) {
    LevelDef L;
    L.n = i + 1;
    // Four levels to a zone: level 6 has i = 5, so zone 1.
    L.zone = i / 4;
    L.extra = Ex[i];
    L.extra2 = Ex2[i];
    for (std::string_view item : Split(Src[i], '|')) L.trays.push_back(ParseTray(item));
    levels.push_back(std::move(L));
  }
  // Replaces the old storage, so references obtained from Get before a repeated Build are no
  // longer valid.
  all = std::move(levels);
}

std::vector<GroupDef> LevelData::Groups(const LevelDef& L) {
  std::vector<GroupDef> gs;
  for (const TrayDef& t : L.trays) {
    gs.push_back({t.food, t.count, t.mech});
    // Decided by the partner's name, not by the mechanic. The partner's compartment directly
    // follows its tray's own: level 7 has seven trays but eight compartments.
    if (!t.mixWith.empty()) gs.push_back({t.mixWith, t.mixCount, Mech::Mixed});
  }
  return gs;
}

// Boxes

std::string Boxes::Body(int level) { return TwoDigits("box_", level); }

// Drag, Rotate, Mixed and Count have no art of their own and give an empty list.
std::vector<std::string> LevelData::TrayArt(Mech m) {
  switch (m) {
    case Mech::Wash: return {"p_sink", "plate"};
    case Mech::Stack: return {"p_cheese", "plate"};
    case Mech::Spread:
    case Mech::Peel: return {"p_knife", "plate"};
    case Mech::Conveyor: return {"p_conveyor"};
    case Mech::Recipe: return {"p_card_front"};
    case Mech::Hidden: return {"p_bowl", "p_napkin"};
    case Mech::Cloth: return {"cover_cloth"};
    default: return {};
  }
}

std::string Boxes::Lid(int level) { return TwoDigits("lid_", level); }

std::string Boxes::LidMini(int level) { return Lid(level) + "_mini"; }

BoxRect Boxes::Inner(const std::string& id) {
  if (!loaded) Load();
  if (auto it = inner.find(id); it != inner.end()) return it->second;
  // The default rectangle still carries the requested id. It is not added to the cache.
  BoxRect r;
  r.id = id;
  return r;
}

void Boxes::Reset() {
  // The flag is what makes Inner load again; emptying the map alone would only make every box use
  // the default.
  loaded = false;
  inner.clear();
}

void Boxes::Load() {
  // Set before anything can fail, so a missing or broken table is tried once and not again on
  // every Inner call, until Reset.
  loaded = true;
  inner.clear();
  std::optional<std::string> text = eng::Resources::LoadText("QM/Data/boxes");
  if (!text) return;

  // With exceptions turned off, bad JSON comes back as a discarded value, which is not an object
  // and so fails the next test.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("boxes") || !doc["boxes"].is_array()) {
    std::string path = eng::Resources::PathOf("QM/Data/boxes", ".json");
    Log::Warning("[Boxes] unreadable table " + path + "; every box uses the default floor");
    eng::Resources::NoteMissing(path + " (unreadable)", false);
    return;
  }
  // A rectangle must be a part of the body sprite: finite fractions within 0..1, not empty.
  // Any other record is dropped, so its box keeps the default floor.
  int dropped = 0;
  // Names only the first rejected record, so a bad table produces one warning line instead of
  // many.
  std::string first;
  const BoxRect fallback;
  for (const auto& rec : doc["boxes"]) {
    if (!rec.is_object() || !rec.contains("id") || !rec["id"].is_string()) {
      if (dropped++ == 0) first = "a record without an id";
      continue;
    }
    BoxRect r;
    r.id = rec["id"].get<std::string>();
    bool ok = true;
    // Reads one fraction. An absent key takes the default, while a value that is not a number
    // becomes -1 and fails the range test. A failure clears `ok`, which rejects the whole record,
    // so what is returned after that no longer matters.
    auto num = [&](const char* key, double def) {
      auto it = rec.find(key);
      if (it == rec.end()) return def;
      double v = it->is_number() ? it->get<double>() : -1;
      if (!std::isfinite(v) || v < 0 || v > 1) ok = false;
      return ok ? v : def;
    };
    r.x = float(num("x", fallback.x));
    r.y = float(num("y", fallback.y));
    r.w = float(num("w", fallback.w));
    r.h = float(num("h", fallback.h));
    // Lets a rectangle that reaches exactly to the edge pass when rounding to float puts the sum
    // slightly above 1.
    constexpr float Slack = 1e-4f;
    // Defaults take part in this test too: a record giving only w = 0.9 keeps x = 0.15, reaches
    // 1.05 and is dropped.
    if (ok && (r.w <= 0 || r.h <= 0 || r.x + r.w > 1 + Slack || r.y + r.h > 1 + Slack)) ok = false;
    if (!ok) {
      if (dropped++ == 0) first = r.id;
      continue;
    }
    inner[r.id] = r;  // a later record of the same id wins
  }
  if (dropped > 0)
    Log::Warning("[Boxes] " + std::to_string(dropped) + " record(s) of QM/Data/boxes out of range (first: " +
                 first + "); those boxes use the default floor");
}
