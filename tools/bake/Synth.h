#pragma once
// The baker's small synthesiser: everything `bake sounds` builds its effects and music from.
// Sounds are mono float waves (nominal range -1..1) at a given sample rate; all times are in
// seconds, frequencies in hertz. Every generator takes its randomness from an explicit Rng, so
// the same recipe with the same seed makes the same samples on every machine.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

using Wave = std::vector<float>;

constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2 * Pi;

// Deterministic random numbers (xorshift64*); cheap enough to call per sample.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint32_t Next();
  float Uniform();                  // [0, 1)
  float Range(float lo, float hi);  // [lo, hi)
  float Bipolar() { return Range(-1, 1); }
  int Int(int lo, int hiExclusive);  // [lo, hi)

 private:
  uint64_t state_;
};

// A seed from a name and a number (FNV-1a), so each sound and variant has its own stream.
uint64_t SeedOf(std::string_view name, int n);

// Units
float MidiHz(float midi);      // 69 = A4 = 440 Hz
float Ratio(float semitones);  // frequency ratio of an interval
float DbGain(float db);
float GainDb(float gain);
size_t Samples(float seconds, float rate);
// A note name ("C4" = 60, "F#5", "Bb3") as a MIDI number; -1 when it is not one.
int Midi(std::string_view name);

// Envelopes: the level at time t (seconds since the note began).
// Attack, decay and release times; `sustain` is a level. `held` is how long the note is held
// before its release starts.
struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
  float At(float t, float held) const;
  float Length(float held) const { return held + release; }
};
// A linear attack into an exponential decay with time constant `tau`.
float Strike(float t, float attack, float tau);
// 0 before `a`, a raised-cosine rise to 1 at `b`, 1 after: smooth gates and crossfades.
float SmoothStep(float t, float a, float b);

// A phase accumulator; each call advances one sample at the frequency given, so sweeps and
// vibrato are just a changing argument. Square and saw are band-limited (polyBLEP).
class Osc {
 public:
  explicit Osc(float rate, float phase = 0) : rate_(rate), phase_(phase) {}
  float Sine(float hz);
  float Triangle(float hz);
  float Square(float hz, float width = 0.5f);
  float Saw(float hz);

 private:
  float Advance(float hz);  // returns the phase (0..1) before the step; sets dt_
  float rate_, phase_, dt_ = 0;
};

// White, pink (Kellet's filter) and brown (leaky integrated) noise.
class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed) {}
  float White() { return rng_.Bipolar(); }
  float Pink();
  float Brown();

 private:
  Rng rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0, brown_ = 0;
};

// One-pole low- and high-pass: gentle 6 dB/octave tone shaping.
class OnePole {
 public:
  void SetLowPass(float hz, float rate);
  void SetHighPass(float hz, float rate);
  float Process(float x);

 private:
  float a_ = 1, z_ = 0;
  bool high_ = false;
};

// A second-order filter after the well-known audio-EQ cookbook formulas, transposed direct
// form II. The Set calls may be made every sample for sweeps; the state carries over.
class Biquad {
 public:
  void SetLowPass(float hz, float q, float rate);
  void SetHighPass(float hz, float q, float rate);
  void SetBandPass(float hz, float q, float rate);  // 0 dB at the centre
  void SetPeak(float hz, float q, float db, float rate);
  void SetHighShelf(float hz, float db, float rate);
  void SetLowShelf(float hz, float db, float rate);
  float Process(float x);
  void Reset() { z1_ = z2_ = 0; }

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Struck and plucked tones, each a finished note starting at its first sample.
// One mode of a struck bar: frequency ratio to the fundamental, gain and decay constant.
struct Mode {
  float ratio, gain, tau;
};
// A bar or key struck by a mallet (marimba, xylophone, glockenspiel): decaying sine modes and
// a short felt-and-wood knock.
Wave Mallet(float hz, float seconds, float rate, const std::vector<Mode>& modes, float knock, Rng& rng);
// The modes of a few struck instruments, for a note of about a second.
std::vector<Mode> Marimba();
std::vector<Mode> Xylophone();
std::vector<Mode> Glockenspiel();
std::vector<Mode> WoodBlock();
// Two-operator FM: a bell or chime. `ratio` sets the modulator against the carrier, `index`
// the brightness at the strike (it decays twice as fast as the tone).
Wave Bell(float hz, float seconds, float rate, float ratio, float index, float tau);
// A plucked string (Karplus-Strong with a tuned fractional delay). `brightness` 0..1 shapes
// the pick noise and the loop filter; `decay` is the time for the string to fall by 60 dB.
Wave Pluck(float hz, float seconds, float rate, float brightness, float decay, Rng& rng);

// Mixing. `at` is in samples; the wrapped form adds whatever runs past the end back at the
// start, which makes a sequence of notes into a seamless loop.
void MixInto(Wave& dst, const Wave& src, long at, float gain = 1);
void MixWrapped(Wave& dst, const Wave& src, long at, float gain = 1);

// A small room: four combs and two allpasses (Schroeder). `wet` is the reverb's level.
class Reverb {
 public:
  Reverb(float rate, float decaySeconds, float damping);
  float Process(float x);

 private:
  struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float feedback = 0, damp = 0, store = 0;
  };
  struct Allpass {
    std::vector<float> line;
    size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};
// The reverb of a looping wave (the wet signal alone), as it sounds once the loop has played a
// while: the room runs over the loop twice and keeps the second pass, so the tail of the end
// rings into the start and the loop stays seamless.
Wave LoopedReverb(const Wave& w, float rate, float decaySeconds, float damping);

// Finishing
float Peak(const Wave& w);
float Rms(const Wave& w);
// Loudness as heard: the samples pass a rough ear weighting (less bass, a little more
// presence), then the loudest `window` of RMS counts (dBFS). A whole-wave window gives the
// integrated level of loops and music.
float Loudness(const Wave& w, float rate, float window);
void FadeIn(Wave& w, float seconds, float rate);
void FadeOut(Wave& w, float seconds, float rate);
// Scales `w` so that its loudness reaches `targetDb`, limiting peaks by at most `maxLimitDb`
// to get there and never above `ceilingDb`. A looping wave is limited as a loop (the gain
// envelope carries over its end into its start).
void Normalise(Wave& w, float rate, float window, float targetDb, float ceilingDb, float maxLimitDb,
               bool looping);
// Makes a loop of `length` samples from a wave at least `length` + `fade` long: the `fade`
// samples past the loop's end are cross-faded (equal power) into its start, so the end leads
// into the start as it led into those samples.
Wave LoopCrossfade(const Wave& w, size_t length, size_t fade);

// Reads `w` at a different speed: `step` input samples per output sample (cubic
// interpolation). A step above 1 raises the pitch and shortens the sound.
Wave Resample(const Wave& w, double step);

// Files: mono 16-bit PCM WAV. Reading mixes any channels to mono and accepts 8 and 16 bits.
bool WriteWav(const std::filesystem::path& path, const Wave& w, int rate, std::string& error);
// Mono Ogg Vorbis at VBR `quality` (-0.1..1), in one logical stream numbered `serial` (the same
// input makes the same file). Decoded, it has exactly the wave's length.
bool WriteOgg(const std::filesystem::path& path, const Wave& w, int rate, float quality, int serial,
              std::string& error);
std::optional<Wave> ReadWav(const std::filesystem::path& path, int& rate, std::string& error);

}  // namespace synth
