#pragma once
// bake sounds: every sound id the game plays, synthesised from the list in
// assets/audio/sounds.json into QM/Audio/<id>.ogg (and <id>_2 .. <id>_6 for ids with variants).
//
// The list holds, per id: "recipe" (a generator below), "variants" (1..6, default 1), "loop"
// (the game plays it on a looping source; the file must join end to start), and whatever the
// recipe reads from the entry ("notes", "text", "song", ...). Each variant is its own take of
// the recipe with its own random seed. Top-level "rates" and "loudness" set the sample rates
// and the levels every take is normalised to, "quality" the Vorbis quality of effects and music.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "Bake.h"
#include "Synth.h"

namespace bake {

// `bake sounds --assets <assets dir> --out <res dir>`.
int BakeSounds(const Args& args);

namespace sounds {

using synth::Wave;

// One take to render: an id's variant.
struct Take {
  const nlohmann::json& entry;  // the id's entry in the list
  int variant = 0;              // 0-based: 0 is the file <id>, 1 is <id>_2, ...
  int variants = 1;
  float rate = 44100;
  synth::Rng rng;
  std::filesystem::path scratch;  // a private folder for temporary files

  // The entry's value for `key`, or `fallback`.
  template <class T>
  T Param(const char* key, T fallback) const {
    auto it = entry.find(key);
    return it == entry.end() ? fallback : it->template get<T>();
  }
  // A value from lo to hi that steps evenly across the variants (with a little jitter), so a
  // set of variants covers the range instead of clustering.
  float Spread(float lo, float hi);
};

// A recipe renders one take. One-shots may start and end anywhere (the baker fades their ends);
// a loop recipe returns exactly one seamless period. Errors are thrown as std::runtime_error.
using Recipe = Wave (*)(Take&);

// The effect recipes (SoundEffects.cpp); null for an unknown name.
Recipe FindEffect(std::string_view name);
// "voice": the entry's "text" spoken by espeak-ng and made into a cheerful child's voice
// (SoundVoice.cpp).
Wave Voice(Take& k);
// "song": the entry's "song" played by the sequencer as one seamless loop (Music.cpp).
Wave Song(Take& k);

}  // namespace sounds
}  // namespace bake
