#pragma once
// The pieces the effect recipes are put together from: blips and sweeps, filtered noise,
// crackle, sparkles, a formant voice and a soft brass. Each returns a wave that starts at its
// first sample; recipes place them with Put.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Sounds.h"
#include "Synth.h"

namespace bake::sounds {

using synth::Rng;

// Placing parts in a take's wave
void Put(const Take& k, Wave& w, const Wave& part, float at, float gain = 1);  // `at` in seconds
Wave Blank(const Take& k, float seconds);                                      // silence
float Hz(const std::string& note);  // "C6" in hertz; throws for a bad name

// Levels over time for Hiss and Crackle
std::function<float(float)> Hump(float seconds);           // rises and falls once (sin^2)
std::function<float(float)> Hit(float attack, float tau);  // synth::Strike

// A wave of `seconds` whose samples are f(t), t in seconds; f may keep state between calls.
Wave Render(float seconds, float rate, const std::function<float(float)>& f);

// A sine that glides exponentially from f0 to f1 in `glide` seconds, then holds, with a strike
// envelope (linear attack, exponential decay `tau`). `second` adds the octave for body.
Wave Chirp(float rate, float seconds, float f0, float f1, float glide, float attack, float tau,
           float second = 0);

// Filtered noise. The band's centre (or corner) glides exponentially from f0 to f1 over the
// whole length; env(t) is its level.
enum class Band { Low, Pass, High };
Wave Hiss(float rate, float seconds, Band band, float f0, float f1, float q,
          const std::function<float(float)>& env, Rng& rng);

// `count` tiny clicks, their times drawn from density(t) (0..1), each ringing a resonance near
// `centre` for a fraction of a millisecond: paper, crumbs, sticky tape.
Wave Crackle(float rate, float seconds, int count, float centre, float q,
             const std::function<float(float)>& density, Rng& rng);

// `count` glassy pings between lo and hi hertz, spread over `seconds` and fading out.
Wave Sparkle(float rate, float seconds, int count, float lo, float hi, Rng& rng);

// A bubble in water: a sine rising fast as it closes.
Wave Bubble(float rate, float hz, float seconds);

// A low thump: a sine falling from f0 to f1 with a puff of dark noise.
Wave Thud(float rate, float f0, float f1, float tau, Rng& rng);

// A small hard object ticking: a wood-block note and a sliver of noise.
Wave Tick(float rate, float hz, Rng& rng);

// Hands clapping once: three quick bursts and a short room tail.
Wave Clap(float rate, Rng& rng);

// One struck note by instrument name ("marimba", "xylophone", "glock", "bell", "chime",
// "pluck"); `seconds` is how long it may ring.
Wave Struck(std::string_view instrument, float hz, float seconds, float rate, Rng& rng);

// A soft brass note (band-limited saw through an opening low-pass) of `held` seconds.
Wave Brass(float rate, float hz, float held, float release, Rng& rng);

// A voice from curves sampled every sample: pitch (Hz), voiced level, breath (noise) level and
// three formants (Hz). A glottal-like source and aspiration noise pass parallel band-passes.
struct VoiceCurves {
  std::vector<float> pitch, voiced, breath, f1, f2, f3;
  explicit VoiceCurves(size_t n)
      : pitch(n, 300), voiced(n, 0), breath(n, 0), f1(n, 500), f2(n, 1500), f3(n, 3000) {}
  size_t Size() const { return pitch.size(); }
};
Wave Speak(const VoiceCurves& c, float rate, Rng& rng);

// Recipes kept in files of their own, listed with the rest in SoundEffects.cpp.
Wave Giggle(Take& k);  // SoundFormant.cpp
Wave Cheer(Take& k);
Wave PourLoop(Take& k);  // SoundLoops.cpp
Wave WaterLoop(Take& k);
Wave BlowLoop(Take& k);
Wave ShakeLoop(Take& k);
Wave ConveyorLoop(Take& k);
Wave PeelLoop(Take& k);
Wave SpreadLoop(Take& k);

}  // namespace bake::sounds
