// The loop recipes: each returns exactly one period, whose end leads into its start. Noise
// beds are rendered a little long and cross-faded over their start; events (bubbles, strokes,
// ticks) are mixed round the loop, so one that rings past the end carries on at the start.

#include <cmath>
#include <utility>

#include "SoundKit.h"

namespace bake::sounds {

namespace {

using synth::Biquad;
using synth::Samples;
using synth::SmoothStep;

size_t LoopLength(const Take& k, float fallback) { return Samples(k.Param("seconds", fallback), k.rate); }

// Noise shaped by `f` rendered a little past the loop and folded back over its start.
Wave NoiseLoop(const Take& k, size_t n, const std::function<float(float)>& f) {
  size_t fade = Samples(0.25f, k.rate);
  return synth::LoopCrossfade(Render(float(n + fade) / k.rate, k.rate, f), n, fade);
}

// Water: a wandering band of noise and a stream of bubbles (`density` per second).
Wave Liquid(Take& k, float centre, float swing, float q, float density, float lo, float hi) {
  size_t n = LoopLength(k, 2);
  synth::Noise noise(k.rng.Next());
  Biquad band, low;
  low.SetLowPass(centre * 2, 0.7f, k.rate);
  Wave w = NoiseLoop(k, n, [&](float t) {
    float hz = centre +
               swing * (0.7f * std::sin(synth::TwoPi * 0.7f * t) + 0.3f * std::sin(synth::TwoPi * 1.9f * t));
    band.SetBandPass(hz, q, k.rate);
    float x = noise.White();
    return 0.6f * band.Process(x) + 0.2f * low.Process(x);
  });
  int bubbles = int(density * float(n) / k.rate);
  for (int i = 0; i < bubbles; i++) {
    float hz = lo * std::pow(hi / lo, k.rng.Uniform());
    synth::MixWrapped(w, Bubble(k.rate, hz, k.rng.Range(0.012f, 0.03f)), long(k.rng.Uniform() * float(n)),
                      k.rng.Range(0.15f, 0.45f));
  }
  return w;
}

}  // namespace

Wave PourLoop(Take& k) { return Liquid(k, 900, 350, 1.8f, 40, 350, 1100); }
Wave WaterLoop(Take& k) { return Liquid(k, 2200, 600, 1.2f, 70, 700, 2400); }

Wave BlowLoop(Take& k) {
  size_t n = LoopLength(k, 1.6f);
  synth::Noise noise(k.rng.Next());
  Biquad breath, whisper;
  breath.SetBandPass(650, 0.8f, k.rate);
  whisper.SetHighPass(2500, 0.7f, k.rate);
  return NoiseLoop(k, n, [&](float t) {
    float x = noise.Pink();
    float flutter = 1 + 0.15f * std::sin(synth::TwoPi * 3.1f * t) + 0.08f * std::sin(synth::TwoPi * 7.3f * t);
    return (breath.Process(x) + 0.35f * whisper.Process(x)) * flutter;
  });
}

// A shaker, also heard as rubbing and as the blender: eight strokes a second, alternating
// strong and light, with beads ticking in each. The join falls between two strokes.
Wave ShakeLoop(Take& k) {
  size_t n = LoopLength(k, 1);
  Wave w(n);
  int strokes = 8;
  for (int s = 0; s < strokes; s++) {
    long at = long(n) * (2L * s + 1) / (2L * strokes);
    float accent = s % 2 ? 0.7f : 1.0f;
    synth::MixWrapped(w,
                      Hiss(
                          k.rate, 0.12f, Band::Pass, 5000, 4200, 0.9f,
                          [](float t) { return SmoothStep(t, 0, 0.012f) * std::exp(-t / 0.05f); }, k.rng),
                      at, accent);
    synth::MixWrapped(w, Crackle(k.rate, 0.08f, 6, 4500, 1.5f, Hit(0.005f, 0.03f), k.rng), at, 0.3f * accent);
  }
  return w;
}

// A belt running: a motor hum on a 100 Hz fundamental (whole cycles in the loop), rollers
// ticking four times a second, and a little rumble.
Wave ConveyorLoop(Take& k) {
  size_t n = LoopLength(k, 2);
  synth::Noise noise(k.rng.Next());
  Biquad rumble;
  rumble.SetLowPass(500, 0.7f, k.rate);
  Wave w = NoiseLoop(k, n, [&](float) { return 0.08f * rumble.Process(noise.White()); });
  const std::pair<float, float> harmonics[] = {{100, 0.5f}, {200, 0.35f}, {300, 0.15f}, {400, 0.08f}};
  for (size_t i = 0; i < n; i++) {
    float t = float(i) / k.rate, hum = 0;
    for (auto [hz, level] : harmonics) hum += level * std::sin(synth::TwoPi * hz * t);
    w[i] += 0.5f * hum * (1 + 0.12f * std::sin(synth::TwoPi * 2 * t));
  }
  for (int r = 0; r < 8; r++) synth::MixWrapped(w, Tick(k.rate, 1300, k.rng), long(n) * r / 8, 0.12f);
  return w;
}

// Sticky tape coming away: crackle swelling and fading within the period, so the clip works as
// one peel and, looped, as a peel stroke after stroke.
Wave PeelLoop(Take& k) {
  size_t n = LoopLength(k, 0.6f);
  float len = float(n) / k.rate;
  Wave w = Crackle(k.rate, len, 90, 2400, 1.1f, Hump(len), k.rng);
  Put(k, w, Hiss(k.rate, len, Band::Pass, 1800, 3200, 1.5f, Hump(len), k.rng), 0, 0.35f);
  w.resize(n);
  return w;
}

// A knife spreading: a smooth scrape in two strokes per loop, never quite stopping.
Wave SpreadLoop(Take& k) {
  size_t n = LoopLength(k, 1.2f);
  float stroke = float(n) / k.rate / 2;
  synth::Noise noise(k.rng.Next());
  Biquad scrape, squelch;
  scrape.SetBandPass(1600, 1, k.rate);
  squelch.SetLowPass(400, 0.7f, k.rate);
  return NoiseLoop(k, n, [&](float t) {
    float s = std::sin(synth::Pi * t / stroke);
    float x = noise.Pink();
    return (scrape.Process(x) + 0.3f * squelch.Process(x)) * (0.35f + 0.65f * s * s);
  });
}

}  // namespace bake::sounds
