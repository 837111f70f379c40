// bake: turns assets/ (and the npm packages under assets/node_modules) into the resource folder
// the game loads by key. Usage: bake <step> [--option value ...], where step is one of the
// steps below or "all" (every step, in order, with the same options).

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "Art.h"
#include "Bake.h"
#include "Sounds.h"

namespace {

struct Step {
  std::string_view name;
  int (*run)(const bake::Args&);
  std::string_view usage;
  bool inAll = true;
};

constexpr Step Steps[] = {
    {"fonts", bake::BakeFonts, "fonts --fonts <dir of @fontsource> --out <res dir>"},
    {"art", bake::BakeArt, "art --assets <assets dir> --out <res dir> [--sheet <png>]"},
    {"sounds", bake::BakeSounds, "sounds --assets <assets dir> --out <res dir>"},
    {"icon", bake::BakeIcon, "icon --assets <assets dir> --out <dir>"},
    {"web", bake::BakeWeb, "web --out <res dir> --web <web res dir> [--report <json>]", false},
};

void PrintUsage() {
  std::fprintf(stderr, "usage: bake <step> [options]\n");
  for (const Step& s : Steps) std::fprintf(stderr, "  bake %.*s\n", int(s.usage.size()), s.usage.data());
  std::fprintf(stderr, "  bake all <the options of every step but web>\n");
  std::fprintf(stderr,
               "  bake --sheet <png> [--res <res dir>] [--filter <key prefixes>] [--cols n] [--cell px]\n");
}

// "--name value" pairs; an option followed by another option (or by nothing) is a flag.
bool ParseArgs(std::span<char*> argv, bake::Args& out) {
  for (size_t i = 0; i < argv.size(); i++) {
    std::string_view a = argv[i];
    if (!a.starts_with("--") || a.size() == 2) {
      bake::Fail("unexpected argument \"" + std::string(a) + "\"");
      return false;
    }
    std::string name(a.substr(2));
    bool hasValue = i + 1 < argv.size() && !std::string_view(argv[i + 1]).starts_with("--");
    out.options[name] = hasValue ? argv[++i] : "1";
  }
  return true;
}

}  // namespace

void bake::Fail(const std::string& message) { std::fprintf(stderr, "bake: %s\n", message.c_str()); }

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  std::string_view stepName = argv[1];
  // No step, only options: the contact sheet of what is baked.
  if (stepName.starts_with("--")) {
    bake::Args sheetArgs;
    if (!ParseArgs(std::span(argv + 1, argc - 1), sheetArgs) || !sheetArgs.Has("sheet")) {
      PrintUsage();
      return 2;
    }
    return bake::BakeSheet(sheetArgs);
  }
  bake::Args args;
  if (!ParseArgs(std::span(argv + 2, argc - 2), args)) {
    PrintUsage();
    return 2;
  }

  if (stepName == "all") {
    for (const Step& s : Steps)
      if (int rc = s.inAll ? s.run(args) : 0) return rc;
    return 0;
  }
  for (const Step& s : Steps)
    if (s.name == stepName) return s.run(args);
  bake::Fail("unknown step \"" + std::string(stepName) + "\"");
  PrintUsage();
  return 2;
}
