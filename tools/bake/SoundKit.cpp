// The building blocks of the effect recipes; see SoundKit.h.

#include "SoundKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace bake::sounds {

using synth::Biquad;
using synth::OnePole;
using synth::Osc;
using synth::Samples;

// Only the rate is read from the take: `w` and `part` must both already be at it, since nothing
// here resamples.
void Put(const Take& k, Wave& w, const Wave& part, float at, float gain) {
  synth::MixInto(w, part, long(Samples(at, k.rate)), gain);
}

Wave Blank(const Take& k, float seconds) { return Wave(Samples(seconds, k.rate)); }

float Hz(const std::string& note) {
  int midi = synth::Midi(note);
  // A negative number is how synth::Midi reports a name it cannot read.
  if (midi < 0) throw std::runtime_error("bad note \"" + note + "\"");
  return synth::MidiHz(float(midi));
}

std::function<float(float)> Hump(float seconds) {
  // `seconds` is captured by value because the function outlives this call. The clamp holds the
  // level at zero past the end, where sin^2 would rise again; a quarter of the way in it is 0.5,
  // halfway 1.
  return [seconds](float t) {
    float s = std::sin(synth::Pi * std::clamp(t / seconds, 0.0f, 1.0f));
    return s * s;
  };
}

std::function<float(float)> Hit(float attack, float tau) {
  return [=](float t) { return synth::Strike(t, attack, tau); };
}

Wave Render(float seconds, float rate, const std::function<float(float)>& f) {
  Wave w(Samples(seconds, rate));
  // One call per sample, in time order: the oscillators and filters kept inside `f` advance one
  // step per call and rely on this.
  for (size_t i = 0; i < w.size(); i++) w[i] = f(float(i) / rate);
  return w;
}

Wave Chirp(float rate, float seconds, float f0, float f1, float glide, float attack, float tau,
           float second) {
  Osc a(rate), b(rate);
  return Render(seconds, rate, [=](float t) mutable {
    // The floor under `glide` avoids dividing by zero. Equal times give equal ratios: from 200 to
    // 800 Hz, half the glide reaches 400. `f0` must not be zero.
    float k = std::min(1.0f, t / std::max(glide, 1e-4f));
    float hz = f0 * std::pow(f1 / f0, k);
    return (a.Sine(hz) + second * b.Sine(2 * hz)) * synth::Strike(t, attack, tau);
  });
}

Wave Hiss(float rate, float seconds, Band band, float f0, float f1, float q,
          const std::function<float(float)>& env, Rng& rng) {
  synth::Noise noise(rng.Next());
  Biquad filter;
  // Capturing by reference is fine here, as Render has finished calling the function before it
  // returns.
  return Render(seconds, rate, [&, seconds](float t) mutable {
    float hz = f0 * std::pow(f1 / f0, t / seconds);
    switch (band) {
      case Band::Low: filter.SetLowPass(hz, q, rate); break;
      case Band::Pass: filter.SetBandPass(hz, q, rate); break;
      case Band::High: filter.SetHighPass(hz, q, rate); break;
    }
    return filter.Process(noise.White()) * env(t);
  });
}

Wave Crackle(float rate, float seconds, int count, float centre, float q,
             const std::function<float(float)>& density, Rng& rng) {
  // Two resonances a little apart, each click going to one of them, so the grains differ.
  Wave low(Samples(seconds, rate)), high(low.size());
  // A random time is kept with probability density(t), so clicks gather where the density is high.
  // The cap on tries ends the loop when density is near zero, and then fewer than `count` clicks
  // are placed.
  for (int placed = 0, tries = 0; placed < count && tries < 200 * count; tries++) {
    float t = rng.Uniform() * seconds;
    if (rng.Uniform() >= density(t)) continue;
    placed++;
    Wave& into = rng.Uniform() < 0.5f ? low : high;
    float level = rng.Range(0.35f, 1) * (rng.Uniform() < 0.5f ? -1 : 1);
    // At 48 kHz this gives about 11 to 45 samples; the added 2 keeps `len` from being zero, which
    // the decay divides by.
    size_t at = Samples(t, rate), len = 2 + size_t(rng.Range(0.0002f, 0.0009f) * rate);
    for (size_t i = 0; i < len && at + i < into.size(); i++)
      into[at + i] += level * std::exp(-4.0f * float(i) / float(len)) * (i % 2 ? -0.6f : 1.0f);
  }
  Biquad a, b;
  // For a centre of 2400 Hz the two resonances sit at 1800 and 3480 Hz.
  a.SetBandPass(centre * 0.75f, q, rate);
  b.SetBandPass(centre * 1.45f, q, rate);
  Wave w(low.size());
  for (size_t i = 0; i < w.size(); i++) w[i] = a.Process(low[i]) + b.Process(high[i]);
  return w;
}

Wave Sparkle(float rate, float seconds, int count, float lo, float hi, Rng& rng) {
  // The extra 0.3 s gives late pings, 0.28 s long each, room to ring.
  Wave w(Samples(seconds + 0.3f, rate));
  for (int k = 0; k < count; k++) {
    float u = float(k) / float(std::max(1, count));
    // The power above 1 packs the early pings closer and spaces out the later ones: with u = 0.5 a
    // ping starts at about 0.44 of `seconds`, before the random delay.
    float t = seconds * std::pow(u, 1.2f) + rng.Range(0, 0.03f);
    // Drawn evenly in pitch rather than in hertz, so each octave between `lo` and `hi` is equally
    // likely.
    float hz = lo * std::pow(hi / lo, rng.Uniform());
    float level = (1 - 0.7f * u) * rng.Range(0.5f, 1);
    Wave ping = synth::Bell(hz, 0.28f, rate, 1.41f, rng.Range(0.3f, 0.7f), rng.Range(0.04f, 0.11f));
    synth::MixInto(w, ping, long(Samples(t, rate)), level);
  }
  return w;
}

Wave Bubble(float rate, float hz, float seconds) {
  return Chirp(rate, seconds, hz, hz * 1.7f, seconds * 0.6f, 0.001f, seconds * 0.4f);
}

Wave Thud(float rate, float f0, float f1, float tau, Rng& rng) {
  // Six time constants bring the decay down to about 0.25%, so the cut at the end is hardly heard.
  Wave w = Chirp(rate, tau * 6, f0, f1, tau, 0.002f, tau);
  synth::Noise noise(rng.Next());
  OnePole dark;
  dark.SetLowPass(450, rate);
  for (size_t i = 0; i < w.size(); i++) {
    float t = float(i) / rate;
    w[i] += 0.6f * dark.Process(noise.White()) * synth::Strike(t, 0.001f, 0.02f);
  }
  return w;
}

Wave Tick(float rate, float hz, Rng& rng) {
  Wave w = synth::Mallet(hz, 0.06f, rate, synth::WoodBlock(), 0.5f, rng);
  Wave edge = Hiss(
      rate, 0.004f, Band::High, 3500, 3500, 0.7f, [](float t) { return synth::Strike(t, 0.0003f, 0.0012f); },
      rng);
  synth::MixInto(w, edge, 0, 0.5f);
  return w;
}

Wave Clap(float rate, Rng& rng) {
  Wave w(Samples(0.2f, rate));
  // One centre is shared by the bursts and the tail, so they sound like the same hands.
  float centre = rng.Range(1100, 1500);
  auto burst = [](float t) { return synth::Strike(t, 0.0004f, 0.004f); };
  auto tail = [](float t) { return synth::Strike(t, 0.001f, 0.03f); };
  for (int i = 0; i < 3; i++)
    synth::MixInto(w, Hiss(rate, 0.02f, Band::Pass, centre, centre, 1.2f, burst, rng),
                   long(Samples(0.008f * float(i), rate)), 1 - 0.15f * float(i));
  // The tail starts with the third burst, at 16 ms, and ends at 196 ms, just inside the 0.2 s
  // wave.
  synth::MixInto(w, Hiss(rate, 0.18f, Band::Pass, centre * 0.9f, centre * 0.8f, 0.9f, tail, rng),
                 long(Samples(0.016f, rate)), 0.6f);
  return w;
}

Wave Struck(std::string_view instrument, float hz, float seconds, float rate, Rng& rng) {
  if (instrument == "marimba") return synth::Mallet(hz, seconds, rate, synth::Marimba(), 0.25f, rng);
  if (instrument == "xylophone") return synth::Mallet(hz, seconds, rate, synth::Xylophone(), 0.35f, rng);
  if (instrument == "glock") return synth::Mallet(hz, seconds, rate, synth::Glockenspiel(), 0.12f, rng);
  if (instrument == "bell") return synth::Bell(hz, seconds, rate, 2.0f, 1.6f, 0.5f);
  if (instrument == "chime") return synth::Bell(hz, seconds, rate, 3.5f, 1.1f, 0.7f);
  if (instrument == "pluck") return synth::Pluck(hz, seconds, rate, 0.6f, 1.2f, rng);
  throw std::runtime_error("unknown instrument \"" + std::string(instrument) + "\"");
}

Wave Brass(float rate, float hz, float held, float release, Rng& rng) {
  synth::Adsr amp{0.025f, 0.15f, 0.75f, release};
  // Random starting phases keep notes from sounding identical; the second saw, 0.4% sharp, beats
  // slowly against the first, about 1.8 times a second at 440 Hz.
  Osc a(rate, rng.Uniform()), b(rate, rng.Uniform()), vib(rate);
  Biquad tone;
  return Render(amp.Length(held), rate, [=](float t) mutable {
    // Opens within 40 ms, then settles towards 0.45, so the cutoff below peaks near 5.5 times the
    // note and falls to 3.25 times.
    float bright = synth::SmoothStep(t, 0, 0.04f) * (0.45f + 0.55f * std::exp(-t / 0.2f));
    float f = hz * (1 + 0.004f * synth::SmoothStep(t, 0.15f, 0.4f) * vib.Sine(5.5f));
    tone.SetLowPass(f * (1 + 5 * bright), 0.8f, rate);
    return tone.Process(0.6f * a.Saw(f) + 0.4f * b.Saw(f * 1.004f)) * amp.At(t, held);
  });
}

Wave Speak(const VoiceCurves& c, float rate, Rng& rng) {
  Osc glottis(rate, rng.Uniform());
  OnePole tilt;
  tilt.SetLowPass(900, rate);
  synth::Noise noise(rng.Next());
  Biquad f1, f2, f3, floor;
  floor.SetHighPass(140, 0.7f, rate);
  Wave w(c.Size());
  for (size_t i = 0; i < w.size(); i++) {
    // The filters are retuned only every 16 samples to save work, starting with the first so that
    // they are set before use. Formant curves should therefore move smoothly.
    if (i % 16 == 0) {
      // Q as frequency over 110 keeps the bandwidth at 110 Hz wherever the formant moves.
      f1.SetBandPass(c.f1[i], c.f1[i] / 110, rate);
      f2.SetBandPass(c.f2[i], c.f2[i] / 160, rate);
      f3.SetBandPass(c.f3[i], c.f3[i] / 220, rate);
    }
    // The tilt filter softens only the saw; breath noise goes in unfiltered. The oscillator runs
    // on through silent stretches, so the pitch curve needs sensible values there too.
    float x = tilt.Process(glottis.Saw(c.pitch[i])) * 2.5f * c.voiced[i] + 0.5f * noise.White() * c.breath[i];
    w[i] = floor.Process(f1.Process(x) + 0.6f * f2.Process(x) + 0.3f * f3.Process(x));
  }
  return w;
}

}  // namespace bake::sounds
