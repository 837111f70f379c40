#pragma once
// The level data compiled into the game: the food catalog (Foods), the sixteen level
// recipes and their extra steps (LevelData) and the box artwork's names and floor rectangles
// (Boxes).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Engine.h"

// Tray mechanic; the values are stored in level tables, keep the order.
enum class Mech {
  Drag = 0,
  Conveyor,
  Rotate,
  Recipe,
  Wash,
  Stack,
  Spread,
  Peel,
  Mixed,
  Count,
  Hidden,
  Cloth
};
// Extra step after the packing; keep the order.
enum class Extra {
  None = 0,
  Napkin,
  JuiceBox,
  Shine,
  Pour,
  Shake,
  IcePack,
  Note,
  Ant,
  Candle,
  Sprinkles,
  Bow
};

// Name of a mechanic as the recipes write it ("Drag", "Mixed"...), and back.
const char* MechName(Mech m);
std::optional<Mech> MechFromName(const std::string& name);

class Foods {
 public:
  // Food names in catalog order.
  static const std::vector<std::string>& All();
  // Sprite key of a food; "f_cookie" for a name not in the catalog.
  static std::string Sprite(const std::string& food);
  // The sprite once in the box, given the mechanic that delivered it.
  static std::string Placed(const std::string& food, Mech m);
  // The sprite on its tray before the mechanic has worked on it.
  static std::string Raw(const std::string& food, Mech m);
  // Slot size factor (1 unless the catalog says otherwise).
  static float Size(const std::string& food);
  // Foley class: "wrap", "crunch", "juicy" or "soft".
  static std::string Foley(const std::string& food);
};

struct TrayDef {
  std::string food;
  int count = 0;
  Mech mech = Mech::Drag;
  std::string mixWith;  // empty: none
  int mixCount = 0;
};

struct LevelDef {
  int n = 1;
  int zone = 0;
  std::vector<TrayDef> trays;
  Extra extra = Extra::None;
  Extra extra2 = Extra::None;
};

// One compartment of a level: (food, count, mechanic).
struct GroupDef {
  std::string food;
  int count = 0;
  Mech mech = Mech::Drag;
};

class LevelData {
 public:
  static constexpr int Count = 16;
  static const char* const ZoneBg[4];
  static const char* const ZoneMusic[4];
  static const char* const ZoneKid[4];
  static const char* const Src[16];
  static const Extra Ex[16];
  static const Extra Ex2[16];

  // Level n (1-based; callers pass 1..Count). Builds the list on first use.
  static const LevelDef& Get(int n);
  // Parses the recipes into the level list; a malformed recipe throws std::invalid_argument.
  static void Build();
  // What a tray of mechanic `m` draws besides its food (the sink, the belt, the plate...), one
  // key for each page of it, so a level can have them decoded before the tray comes out.
  static std::vector<std::string> TrayArt(Mech m);
  // The compartments of a level, trays in order, a mixed tray giving two.
  static std::vector<GroupDef> Groups(const LevelDef& L);

 private:
  static inline std::vector<LevelDef> all;
};

// Fractions of a body sprite: left, bottom, width, height, from its lower left.
struct BoxRect {
  std::string id;
  float x = 0.15f, y = 0.2f, w = 0.7f, h = 0.55f;
};

class Boxes {
 public:
  static std::string Body(int level);  // "box_01".."box_16"
  static std::string Lid(int level);   // "lid_01".."lid_16"
  // The lid as the album's shelves show it: the same picture and world size, a quarter of the
  // pixels a side ("lid_01_mini".."lid_16_mini").
  static std::string LidMini(int level);
  // The floor rectangle of body sprite `id`, from "QM/Data/boxes"; a default when missing.
  static BoxRect Inner(const std::string& id);
  // Forget the loaded table, so the next Inner reads the resource again (tests).
  static void Reset();

 private:
  static void Load();

  static inline bool loaded = false;
  static inline std::map<std::string, BoxRect> inner;
};
