// The synthesiser's basics: random numbers, units, envelopes, oscillators, noise and
// filters; see Synth.h.

#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Rng

uint32_t Rng::Next() {
  // The state must never be zero, or every later draw would be zero too. The constructor replaces
  // a zero seed, and these shifts never turn a non-zero state into zero.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Keeps 24 bits, as many as a float holds exactly, so the largest result is 16777215/16777216 and
// rounding cannot reach 1.
float Rng::Uniform() { return float(Next() >> 8) * (1.0f / 16777216.0f); }

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

int Rng::Int(int lo, int hiExclusive) {
  // An empty range returns lo without drawing, so the random stream does not advance.
  if (hiExclusive <= lo) return lo;
  return lo + int(Next() % uint32_t(hiExclusive - lo));
}

uint64_t SeedOf(std::string_view name, int n) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint8_t byte) {
    h ^= byte;
    h *= 0x100000001b3ull;
  };
  for (char c : name) mix(uint8_t(c));
  // The number goes in byte by byte, lowest first, so the seed does not depend on the machine's
  // byte order.
  for (int i = 0; i < 4; i++) mix(uint8_t(n >> (8 * i)));
  return h;
}

// Units

float MidiHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12); }
float Ratio(float semitones) { return std::pow(2.0f, semitones / 12); }
float DbGain(float db) { return std::pow(10.0f, db / 20); }
// The floor makes silence read as -180 dB instead of minus infinity.
float GainDb(float gain) { return 20 * std::log10(std::max(gain, 1e-9f)); }
size_t Samples(float seconds, float rate) {
  return size_t(std::floor(std::max(0.0f, seconds) * rate + 0.5f));
}

int Midi(std::string_view name) {
  // Semitones above C. Octaves start at C, so A and B are the highest entries.
  static constexpr int Steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int note = Steps[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#')
    note++, at++;
  else if (name[at] == 'b')
    note--, at++;
  // Exactly one digit must remain, so "C10" and a bare "A#" give -1; the length test comes first
  // and guards the index.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return -1;
  // "F#5" has note 5 + 1 = 6, giving 12 * (5 + 1) + 6 = 78.
  return 12 * (name[at] - '0' + 1) + note;
}

// Envelopes

float Adsr::At(float t, float held) const {
  auto level = [this](float u) {
    // A zero attack or decay never enters its branch, so neither division sees zero.
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1 - (1 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < 0) return 0;
  if (t < held) return level(t);
  float k = release > 0 ? (t - held) / release : 1;
  // The release falls from the level reached at `held`, so a note let go early does not jump: with
  // the defaults, held = 0.0025 fades from 0.5.
  return k >= 1 ? 0 : level(held) * (1 - k);
}

float Strike(float t, float attack, float tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

float SmoothStep(float t, float a, float b) {
  if (t <= a) return 0;
  if (t >= b) return 1;
  return 0.5f - 0.5f * std::cos(Pi * (t - a) / (b - a));
}

// Osc

namespace {

// The polyBLEP residual that rounds off a step at phase 0 of a wave advancing dt per sample.
float Blep(float t, float dt) {
  // Just after the step the residual climbs from -1 to 0; just before it, from 0 to 1. With dt at
  // 0 neither branch runs.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

}  // namespace

float Osc::Advance(float hz) {
  float p = phase_;
  // Limited to half a cycle per sample; a negative frequency holds the phase still. Square and Saw
  // read dt_ afterwards, so they must call Advance first.
  dt_ = std::clamp(hz / rate_, 0.0f, 0.5f);
  phase_ += dt_;
  phase_ -= std::floor(phase_);
  return p;
}

float Osc::Sine(float hz) { return std::sin(TwoPi * Advance(hz)); }

float Osc::Triangle(float hz) {
  // The quarter-cycle shift makes phase 0 start at zero and rise, as a sine does.
  float p = Advance(hz) + 0.25f;
  p -= std::floor(p);
  return 1 - 4 * std::abs(p - 0.5f);
}

float Osc::Square(float hz, float width) {
  float p = Advance(hz);
  float v = p < width ? 1.0f : -1.0f;
  // The phase counted from the falling edge: it is 0 where p equals width. That edge steps down,
  // so its residual is subtracted.
  float q = p + 1 - width;
  q -= std::floor(q);
  return v + Blep(p, dt_) - Blep(q, dt_);
}

float Osc::Saw(float hz) {
  float p = Advance(hz);
  return 2 * p - 1 - Blep(p, dt_);
}

// Noise

float Noise::Pink() {
  float w = White();
  b0_ = 0.99886f * b0_ + w * 0.0555179f;
  b1_ = 0.99332f * b1_ + w * 0.0750759f;
  b2_ = 0.96900f * b2_ + w * 0.1538520f;
  b3_ = 0.86650f * b3_ + w * 0.3104856f;
  b4_ = 0.55000f * b4_ + w * 0.5329522f;
  b5_ = -0.7616f * b5_ - w * 0.0168980f;
  float pink = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362f;
  // Stored after the sum, so b6_ adds the previous call's white sample.
  b6_ = w * 0.115926f;
  return pink * 0.2f;
}

float Noise::Brown() {
  // The division is the leak: with white noise within ±1, brown_ stays within ±1 instead of
  // drifting away.
  brown_ = (brown_ + 0.02f * White()) / 1.02f;
  return brown_ * 3.5f;
}

// OnePole

void OnePole::SetLowPass(float hz, float rate) {
  a_ = 1 - std::exp(-TwoPi * std::min(hz, 0.49f * rate) / rate);
  high_ = false;
}

void OnePole::SetHighPass(float hz, float rate) {
  SetLowPass(hz, rate);
  // Must follow SetLowPass, which clears the flag.
  high_ = true;
}

float OnePole::Process(float x) {
  z_ += a_ * (x - z_);
  return high_ ? x - z_ : z_;
}

// Biquad

namespace {

struct Angle {
  double cosw, sinw;
};

Angle AngleOf(float hz, float rate) {
  // The limits keep the sine above zero, and doubles keep 1 - cos accurate at low frequencies.
  double w = 2 * M_PI * std::clamp(double(hz), 1.0, 0.49 * rate) / rate;
  return {std::cos(w), std::sin(w)};
}

}  // namespace

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  // Dividing by a0 here spares Process that term. The delay state is left alone, so a sweep does
  // not restart the filter.
  b0_ = float(b0 / a0);
  b1_ = float(b1 / a0);
  b2_ = float(b2 / a0);
  a1_ = float(a1 / a0);
  a2_ = float(a2 / a0);
}

void Biquad::SetLowPass(float hz, float q, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  double alpha = s / (2 * q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetHighPass(float hz, float q, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  double alpha = s / (2 * q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandPass(float hz, float q, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  double alpha = s / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetPeak(float hz, float q, float db, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  // Halved decibels, because A multiplies above and divides below: at the centre the gain is A
  // squared, so 6 dB gives A of about 1.41 and a gain of about 2.
  double alpha = s / (2 * q), A = std::pow(10.0, db / 40);
  Set(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

void Biquad::SetHighShelf(float hz, float db, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  double A = std::pow(10.0, db / 40), beta = 2 * std::sqrt(A) * s / std::sqrt(2.0);
  Set(A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
      A * ((A + 1) + (A - 1) * c - beta), (A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c),
      (A + 1) - (A - 1) * c - beta);
}

void Biquad::SetLowShelf(float hz, float db, float rate) {
  auto [c, s] = AngleOf(hz, rate);
  double A = std::pow(10.0, db / 40), beta = 2 * std::sqrt(A) * s / std::sqrt(2.0);
  Set(A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - beta),
      (A + 1) + (A - 1) * c + beta, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta);
}

float Biquad::Process(float x) {
  float y = b0_ * x + z1_;
  // Uses the old z2_, so it must run before the next line replaces it.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

}  // namespace synth
