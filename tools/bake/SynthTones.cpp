// The synthesiser's instruments, mixing and room: struck bars, bells and plucked strings;
// see Synth.h.

#include <algorithm>
#include <cmath>

#include "Synth.h"

namespace synth {

// Struck and plucked tones

Wave Mallet(float hz, float seconds, float rate, const std::vector<Mode>& modes, float knock, Rng& rng) {
  Wave w(Samples(seconds, rate));
  for (const Mode& m : modes) {
    float f = hz * m.ratio;
    if (f >= 0.45f * rate) continue;
    // A rotating phasor is exact and far cheaper than a sine per sample.
    double step = 2 * M_PI * f / rate, c = std::cos(step), s = std::sin(step);
    double re = 1, im = 0, fall = std::exp(-1.0 / (m.tau * rate)), level = m.gain;
    for (float& v : w) {
      v += float(level * im);
      double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
      level *= fall;
    }
  }
  // The mallet's knock: a few milliseconds of noise, darker for lower notes.
  OnePole tone;
  tone.SetLowPass(std::min(hz * 3, 6000.0f), rate);
  size_t n = std::min(w.size(), Samples(0.006f, rate));
  for (size_t i = 0; i < n; i++) w[i] += knock * tone.Process(rng.Bipolar()) * (1 - float(i) / float(n));
  // A soft landing of the mallet rather than a step.
  size_t a = std::min(w.size(), Samples(0.0015f, rate));
  for (size_t i = 0; i < a; i++) w[i] *= float(i) / float(a);
  FadeOut(w, 0.01f, rate);
  return w;
}

// Tuned bars: a marimba's first overtone sits two octaves up, a xylophone's a twelfth; a
// glockenspiel's steel bar keeps its free-bar ratios and rings longest.
std::vector<Mode> Marimba() { return {{1, 1, 0.45f}, {3.93f, 0.28f, 0.07f}, {9.2f, 0.06f, 0.025f}}; }
std::vector<Mode> Xylophone() { return {{1, 1, 0.22f}, {3.0f, 0.42f, 0.07f}, {6.1f, 0.15f, 0.03f}}; }
std::vector<Mode> Glockenspiel() {
  return {{1, 1, 0.9f}, {2.76f, 0.38f, 0.35f}, {5.40f, 0.18f, 0.14f}, {8.93f, 0.08f, 0.06f}};
}
std::vector<Mode> WoodBlock() { return {{1, 1, 0.035f}, {2.31f, 0.45f, 0.018f}, {4.1f, 0.2f, 0.01f}}; }

Wave Bell(float hz, float seconds, float rate, float ratio, float index, float tau) {
  Wave w(Samples(seconds, rate));
  double pc = 0, pm = 0, dc = 2 * M_PI * hz / rate, dm = dc * ratio;
  for (size_t i = 0; i < w.size(); i++) {
    float t = float(i) / rate;
    float beta = index * std::exp(-t / (0.5f * tau));
    w[i] = float(std::sin(pc + beta * std::sin(pm))) * Strike(t, 0.002f, tau);
    pc += dc;
    pm += dm;
  }
  FadeOut(w, 0.01f, rate);
  return w;
}

Wave Pluck(float hz, float seconds, float rate, float brightness, float decay, Rng& rng) {
  // Loop delay: the line, half a sample in the averaging filter, and an allpass for the rest.
  double d = rate / hz - 0.5;
  size_t n = size_t(d);
  double frac = d - double(n);
  if (frac < 0.1) {
    n -= 1;
    frac += 1;
  }
  float c = float((1 - frac) / (1 + frac));
  float g = std::pow(10.0f, -3.0f / (decay * hz));  // per trip round the loop

  std::vector<float> line(std::max<size_t>(n, 2));
  OnePole pick;
  pick.SetLowPass(hz * (1.5f + 24 * brightness), rate);
  float mean = 0;
  for (float& v : line) mean += v = pick.Process(rng.Bipolar());
  mean /= float(line.size());
  float peak = 1e-6f;
  for (float& v : line) peak = std::max(peak, std::abs(v -= mean));
  for (float& v : line) v /= peak;

  Wave w(Samples(seconds, rate));
  size_t at = 0;
  float prev = 0, apIn = 0, apOut = 0;
  for (float& out : w) {
    float x = line[at];
    out = x;
    float avg = 0.5f * (x + prev);
    prev = x;
    float y = c * avg + apIn - c * apOut;
    apIn = avg;
    apOut = y;
    line[at] = g * y;
    at = (at + 1) % line.size();
  }
  size_t a = std::min(w.size(), Samples(0.001f, rate));
  for (size_t i = 0; i < a; i++) w[i] *= float(i) / float(a);
  FadeOut(w, 0.01f, rate);
  return w;
}

// Mixing

void MixInto(Wave& dst, const Wave& src, long at, float gain) {
  for (size_t i = 0; i < src.size(); i++) {
    long k = at + long(i);
    if (k < 0) continue;
    if (size_t(k) >= dst.size()) break;
    dst[size_t(k)] += gain * src[i];
  }
}

void MixWrapped(Wave& dst, const Wave& src, long at, float gain) {
  if (dst.empty()) return;
  long n = long(dst.size());
  long k = ((at % n) + n) % n;
  for (float v : src) {
    dst[size_t(k)] += gain * v;
    if (++k == n) k = 0;
  }
}

// Reverb

Reverb::Reverb(float rate, float decaySeconds, float damping) {
  const int combLengths[] = {1116, 1188, 1277, 1356};
  const int allpassLengths[] = {556, 441};
  float scale = rate / 44100.0f;
  for (int len : combLengths) {
    Comb c;
    c.line.assign(size_t(float(len) * scale), 0.0f);
    c.feedback = std::pow(10.0f, -3.0f * float(c.line.size()) / (decaySeconds * rate));
    c.damp = damping;
    combs_.push_back(std::move(c));
  }
  for (int len : allpassLengths) allpasses_.push_back({std::vector<float>(size_t(float(len) * scale), 0.0f)});
}

float Reverb::Process(float x) {
  float sum = 0;
  for (Comb& c : combs_) {
    float y = c.line[c.pos];
    c.store = y * (1 - c.damp) + c.store * c.damp;
    c.line[c.pos] = x + c.store * c.feedback;
    c.pos = (c.pos + 1) % c.line.size();
    sum += y;
  }
  float y = sum * 0.25f;
  for (Allpass& a : allpasses_) {
    float b = a.line[a.pos];
    a.line[a.pos] = y + b * 0.5f;
    a.pos = (a.pos + 1) % a.line.size();
    y = b - y;
  }
  return y;
}

Wave LoopedReverb(const Wave& w, float rate, float decaySeconds, float damping) {
  Reverb room(rate, decaySeconds, damping);
  Wave tail(w.size());
  for (int pass = 0; pass < 2; pass++)
    for (size_t i = 0; i < w.size(); i++) tail[i] = room.Process(w[i]);
  return tail;
}

}  // namespace synth
