#pragma once
// The baker's steps. Each subcommand of `bake` is one step in its own source file; main.cpp
// parses the command line into Args and runs the step (or every step for `bake all`).

#include <map>
#include <string>

namespace bake {

// Command-line options: every "--name value" pair, and flags given as "--name" alone ("1").
struct Args {
  std::map<std::string, std::string> options;

  bool Has(const std::string& name) const { return options.contains(name); }
  // The option's value, or `fallback` when it was not given.
  std::string Get(const std::string& name, const std::string& fallback = "") const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// Each step returns 0 on success; it reports its own errors on standard error.
// `bake fonts --fonts <dir of @fontsource> --out <res dir>`: the SDF font atlases.
int BakeFonts(const Args& args);

// `bake web --out <res dir> --web <dir> [--report <json>]`: the browser build's resource folder,
// its pages as lossless WebP where that is smaller. Not part of `bake all`.
int BakeWeb(const Args& args);

// Prints "bake: " + message to standard error (every step's failures read the same).
void Fail(const std::string& message);

}  // namespace bake
