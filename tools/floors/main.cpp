// floors: checks that the source folders stack. A room is src/engine or a folder directly under
// src/game; a quoted #include from one room into another is an arrow between them. It fails when
//   - the engine includes anything of the game,
//   - the ground (game/Core) includes anything of the game but itself,
//   - arrows between rooms form a circle,
// and names the includes behind each fault. `--plant FILE:HEADER` adds one include as if FILE
// held it, so a test can show that a broken floor is caught.
//
//   floors SRC_DIR [--plant game/Core/Save.h:Level/Box.h]...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One quoted include, resolved to a file under the source root (paths relative to it).
struct Include {
  std::string from;
  int line = 0;
  std::string to;
};

constexpr const char* Ground = "game/Core";

// The room of a path relative to src/: "engine", "game/Core", ...; none for main.cpp, web, stb.
std::optional<std::string> RoomOf(const std::string& path) {
  if (path.starts_with("engine/")) return "engine";
  if (!path.starts_with("game/")) return std::nullopt;
  auto slash = path.find('/', 5);
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash);
}

// Resolves a quoted include as the compiler would: beside the file, then under src/ and src/game.
std::optional<std::string> Resolve(const fs::path& root, const std::string& from, const std::string& header) {
  for (const fs::path& base : {fs::path(from).parent_path(), fs::path(), fs::path("game")}) {
    fs::path candidate = (base / header).lexically_normal();
    if (fs::is_regular_file(root / candidate)) return candidate.generic_string();
  }
  return std::nullopt;
}

std::vector<Include> ReadIncludes(const fs::path& root) {
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
    std::string from = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      auto start = text.find_first_not_of(" \t");
      if (start == std::string::npos || text.compare(start, 8, "#include") != 0) continue;
      auto open = text.find('"', start);
      auto close = open == std::string::npos ? open : text.find('"', open + 1);
      if (close == std::string::npos) continue;
      if (auto to = Resolve(root, from, text.substr(open + 1, close - open - 1)))
        includes.push_back({from, line, *to});
    }
  }
  std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
    return std::tie(a.from, a.line) < std::tie(b.from, b.line);
  });
  return includes;
}

// Whether arrows lead from room a to room b (in one or more steps).
bool Reaches(const std::map<std::string, std::set<std::string>>& arrows, const std::string& a,
             const std::string& b) {
  std::set<std::string> seen;
  std::vector<std::string> todo{a};
  while (!todo.empty()) {
    std::string room = todo.back();
    todo.pop_back();
    auto it = arrows.find(room);
    if (it == arrows.end()) continue;
    for (const auto& next : it->second) {
      if (next == b) return true;
      if (seen.insert(next).second) todo.push_back(next);
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: floors SRC_DIR [--plant FILE:HEADER]...\n");
    return 2;
  }
  fs::path root = argv[1];
  if (!fs::is_directory(root)) {
    std::fprintf(stderr, "floors: %s is not a folder\n", argv[1]);
    return 2;
  }
  std::vector<Include> includes = ReadIncludes(root);
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string plant = argv[i + 1];
    auto colon = plant.find(':');
    if (std::string(argv[i]) != "--plant" || colon == std::string::npos) {
      std::fprintf(stderr, "floors: expected --plant FILE:HEADER, got %s %s\n", argv[i], argv[i + 1]);
      return 2;
    }
    std::string from = plant.substr(0, colon);
    auto to = Resolve(root, from, plant.substr(colon + 1));
    if (!to) {
      std::fprintf(stderr, "floors: planted header %s not found\n", plant.c_str());
      return 2;
    }
    includes.push_back({from, 0, *to});
  }

  int faults = 0;
  std::map<std::string, std::set<std::string>> arrows;
  for (const auto& inc : includes) {
    auto from = RoomOf(inc.from), to = RoomOf(inc.to);
    if (!from || !to || *from == *to) continue;
    arrows[*from].insert(*to);
    const char* why = nullptr;
    if (*from == "engine")
      why = "the engine includes the game";
    else if (*from == Ground && *to != "engine")
      why = "the ground includes a floor above it";
    if (why) {
      std::printf("%s:%d: %s (%s)\n", inc.from.c_str(), inc.line, why, inc.to.c_str());
      ++faults;
    }
  }

  // An arrow closes a circle when its target leads back to its source.
  for (const auto& inc : includes) {
    auto from = RoomOf(inc.from), to = RoomOf(inc.to);
    if (!from || !to || *from == *to || !Reaches(arrows, *to, *from)) continue;
    std::printf("%s:%d: %s -> %s closes a circle (%s)\n", inc.from.c_str(), inc.line, from->c_str(),
                to->c_str(), inc.to.c_str());
    ++faults;
  }

  if (faults > 0) {
    std::printf("floors: %d include(s) break the floors\n", faults);
    return 1;
  }
  std::set<std::string> rooms;
  for (const auto& [from, targets] : arrows) {
    rooms.insert(from);
    rooms.insert(targets.begin(), targets.end());
  }
  std::printf("floors: %zu includes, %zu rooms, no include breaks the floors\n", includes.size(),
              rooms.size());
  return 0;
}
