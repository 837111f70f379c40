// Voices of our own, made from formants: a child's giggle and a small crowd of children
// cheering "yaaay" with claps. Each syllable is a pitch, a voiced level, a breath level and
// three formant tracks (SoundKit's Speak).

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundKit.h"

namespace bake::sounds {

namespace {

using synth::Samples;
using synth::SmoothStep;

// Children's vowels, first three formants in hertz.
struct Vowel {
  float f1, f2, f3;
};
constexpr Vowel Ee{420, 3000, 3700}, Ih{560, 2600, 3600}, Ah{980, 1650, 3400}, Yy{330, 2800, 3500};

}  // namespace

Wave Giggle(Take& k) {
  int syllables = 3 + k.variant % 3 + (k.rng.Uniform() < 0.3f ? 1 : 0);
  float pitch = k.Spread(430, 560);
  std::vector<float> starts;
  float t = 0.01f;
  for (int s = 0; s < syllables; s++) {
    starts.push_back(t);
    t += k.rng.Range(0.15f, 0.19f) - 0.006f * float(s);
  }
  VoiceCurves c(Samples(t + 0.2f, k.rate));
  for (int s = 0; s < syllables; s++) {
    float breath = 0.03f, voiced = k.rng.Range(0.07f, 0.1f),
          hz = pitch * synth::Ratio(-1.2f * float(s)) * k.rng.Range(0.97f, 1.03f);
    float level = 1 - 0.12f * float(s);
    Vowel v = s % 2 ? Ih : Ee;
    size_t from = Samples(starts[size_t(s)], k.rate),
           to = std::min(c.Size(), from + Samples(breath + voiced + 0.03f, k.rate));
    for (size_t i = from; i < to; i++) {
      float u = float(i - from) / k.rate;
      c.breath[i] = u < breath ? SmoothStep(u, 0, breath * 0.5f) * 0.9f
                               : 0.25f * (1 - SmoothStep(u, breath, breath + 0.03f));
      c.voiced[i] = level * SmoothStep(u, breath * 0.6f, breath + 0.012f) *
                    (1 - SmoothStep(u, breath + voiced * 0.6f, breath + voiced));
      c.pitch[i] = hz * (1 + 0.1f * (1 - std::clamp((u - breath) / voiced, 0.0f, 1.0f)));
      c.f1[i] = v.f1;
      c.f2[i] = v.f2;
      c.f3[i] = v.f3;
    }
    // Hold the pitch and vowel through the gap, so the filters do not jump.
    for (size_t i = to; i < c.Size(); i++) {
      c.pitch[i] = c.pitch[to - 1];
      c.f1[i] = v.f1;
      c.f2[i] = v.f2;
      c.f3[i] = v.f3;
    }
  }
  return Speak(c, k.rate, k.rng);
}

Wave Cheer(Take& k) {
  Wave w = Blank(k, 1.9f);
  int voices = 6;
  for (int v = 0; v < voices; v++) {
    float start = k.rng.Range(0, 0.15f), dur = k.rng.Range(0.85f, 1.2f), p0 = k.rng.Range(300, 480);
    float vib = k.rng.Range(5, 6.5f);
    VoiceCurves c(Samples(dur + 0.1f, k.rate));
    for (size_t i = 0; i < c.Size(); i++) {
      float u = float(i) / k.rate;
      // "y" into a long "aa", closing to "ee": "yaaay".
      float open = SmoothStep(u, 0.04f, 0.14f), close = SmoothStep(u, dur - 0.25f, dur - 0.05f);
      auto mix = [&](float y, float a, float e) { return y + (a - y) * open + (e - a) * close; };
      c.f1[i] = mix(Yy.f1, Ah.f1, Ee.f1 + 30);
      c.f2[i] = mix(Yy.f2, Ah.f2, Ih.f2);
      c.f3[i] = mix(Yy.f3, Ah.f3, Ih.f3);
      c.pitch[i] = p0 * synth::Ratio(3 * SmoothStep(u, 0, 0.2f) - 4 * SmoothStep(u, dur - 0.3f, dur)) *
                   (1 + 0.02f * std::sin(synth::TwoPi * vib * u));
      c.voiced[i] = SmoothStep(u, 0, 0.05f) * (1 - SmoothStep(u, dur - 0.15f, dur));
      c.breath[i] = 0.15f * c.voiced[i] + 0.4f * (1 - SmoothStep(u, 0, 0.04f)) * SmoothStep(u, 0, 0.01f);
    }
    Put(k, w, Speak(c, k.rate, k.rng), start, k.rng.Range(0.7f, 1));
  }
  int claps = k.rng.Int(9, 13);
  for (int i = 0; i < claps; i++)
    Put(k, w, Clap(k.rate, k.rng), k.rng.Range(0.25f, 1.6f), k.rng.Range(0.25f, 0.45f));
  return w;
}

}  // namespace bake::sounds
