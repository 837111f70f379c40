// The music: a tiny sequencer that plays a song from the list as one seamless loop.
//
// A song ("song" in the entry) has "bpm", "beats" per bar (4), "bars", "swing" (the share of a
// beat the first eighth takes: 0.5 straight, about 0.62 for a shuffle), "chords" (one per bar,
// cycled: "C", "Am", "F#m", "G7", "Bbmaj7", "Dsus4", ...), "reverb" ({"decay" seconds,
// "damping" 0..1, "wet"}) and "tracks". A track has "inst", "gain", "steps" (steps per beat:
// 2 = eighths, 4 = sixteenths), "verb" (its share sent to the reverb) and one pattern, a list
// of steps separated by spaces ("|" between bars is ignored), repeated to fill the loop:
//   "notes": note names, "C5+E5" for several at once;
//   "tones": chord tones of the current bar, 1 = root, 2 = third, 3 = fifth, 4 = root an
//            octave up, ..., "135" for several at once, the root placed in "octave";
//   "hits":  drums, "x" a hit, "o" a soft one.
// In every pattern "." is a rest and "-" holds the step before. Notes that ring past the end
// of the loop are added back at its start, and the reverb runs round the loop, so the loop has
// no seam: its end leads into its start as any bar leads into the next.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundKit.h"
#include "Sounds.h"

namespace bake::sounds {

namespace {

using nlohmann::json;
using synth::Biquad;
using synth::Osc;
using synth::Samples;
using synth::SmoothStep;

struct Chord {
  int root = 0;                // pitch class, 0 = C
  std::vector<int> intervals;  // semitones above the root
};

Chord ParseChord(const std::string& name) {
  int root = name.empty() ? -1 : synth::Midi(name.substr(0, 1) + "4") - 60;
  size_t at = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
    root += name[1] == '#' ? 1 : -1;
    at = 2;
  }
  static const std::vector<std::pair<std::string, std::vector<int>>> Qualities = {
      {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},
      {"sus4", {0, 5, 7}},     {"6", {0, 4, 7, 9}},   {"add9", {0, 4, 7, 14}},
  };
  std::string quality = at <= name.size() ? name.substr(at) : "";
  for (auto& [q, intervals] : Qualities)
    if (root >= -1 && q == quality && !name.empty() && name[0] >= 'A' && name[0] <= 'G')
      return {(root + 12) % 12, intervals};
  throw std::runtime_error("bad chord \"" + name + "\"");
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text + " ") {
    if (!std::isspace(uint8_t(c))) {
      cur += c;
      continue;
    }
    if (!cur.empty() && cur != "|") out.push_back(cur);
    cur.clear();
  }
  return out;
}

// --- Instruments: one note of `held` seconds at `hz`, rendered from its first sample ---

Wave Bass(float rate, float hz, float held) {
  synth::Adsr env{0.006f, 0.2f, 0.6f, 0.08f};
  Osc a(rate), b(rate), c(rate);
  synth::OnePole tone;
  tone.SetLowPass(900, rate);
  return Render(env.Length(held), rate, [=](float t) mutable {
    return tone.Process(a.Sine(hz) + 0.3f * b.Triangle(hz) + 0.2f * c.Sine(2 * hz)) * env.At(t, held);
  });
}

Wave Pad(float rate, float hz, float held) {
  synth::Adsr env{0.3f, 0.4f, 0.75f, 0.6f};
  Osc a(rate), b(rate, 0.3f), c(rate);
  Biquad tone;
  tone.SetLowPass(1600, 0.6f, rate);
  return Render(env.Length(held), rate, [=](float t) mutable {
    return tone.Process(a.Triangle(hz) + b.Triangle(hz * 1.006f) + 0.4f * c.Sine(hz * 2)) * env.At(t, held);
  });
}

Wave Whistle(float rate, float hz, float held, Rng& rng) {
  synth::Adsr env{0.03f, 0.08f, 0.85f, 0.07f};
  Osc tone(rate), vib(rate);
  synth::Noise noise(rng.Next());
  Biquad breath;
  breath.SetBandPass(std::min(2 * hz, 0.45f * rate), 6, rate);
  return Render(env.Length(held), rate, [=](float t) mutable {
    float f =
        hz * (1 - 0.03f * std::exp(-t / 0.03f)) * (1 + 0.006f * SmoothStep(t, 0.12f, 0.3f) * vib.Sine(5.5f));
    return (tone.Sine(f) + 0.08f * breath.Process(noise.White())) * env.At(t, held);
  });
}

Wave Drum(const std::string& name, bool soft, float rate, Rng& rng) {
  auto hit = [](float attack, float tau) { return [=](float t) { return synth::Strike(t, attack, tau); }; };
  if (name == "kick") {
    Wave w = Chirp(rate, 0.3f, 150, 48, 0.05f, 0.002f, 0.1f);
    synth::MixInto(w, Hiss(rate, 0.01f, Band::High, 3000, 3000, 0.7f, hit(0.0002f, 0.002f), rng), 0, 0.15f);
    return w;
  }
  if (name == "snare") {
    Wave w = Hiss(rate, 0.2f, Band::Pass, 1900, 1700, 0.8f, hit(0.001f, 0.06f), rng);
    synth::MixInto(w, Chirp(rate, 0.1f, 240, 180, 0.02f, 0.001f, 0.04f), 0, 0.5f);
    return w;
  }
  if (name == "clap") return Clap(rate, rng);
  if (name == "shaker")
    return Hiss(
        rate, 0.1f, Band::Pass, 6500, 6000, 1,
        [](float t) { return SmoothStep(t, 0, 0.008f) * std::exp(-t / 0.03f); }, rng);
  if (name == "hat") return Hiss(rate, 0.08f, Band::High, 7500, 7500, 0.7f, hit(0.0005f, 0.018f), rng);
  if (name == "block") return synth::Mallet(soft ? 780 : 1050, 0.08f, rate, synth::WoodBlock(), 0.5f, rng);
  if (name == "tamb") {
    Wave w = Hiss(rate, 0.2f, Band::High, 6500, 6500, 0.7f, hit(0.001f, 0.05f), rng);
    for (int i = 0; i < 4; i++)
      synth::MixInto(w, synth::Bell(rng.Range(5000, 8000), 0.15f, rate, 1.41f, 0.8f, 0.04f),
                     long(rng.Range(0, 0.01f) * rate), 0.3f);
    return w;
  }
  if (name == "triangle") return synth::Bell(2900, 0.8f, rate, 2.76f, 0.5f, 0.5f);
  throw std::runtime_error("unknown drum \"" + name + "\"");
}

bool IsDrum(const std::string& name) {
  for (const char* d : {"kick", "snare", "clap", "shaker", "hat", "block", "tamb", "triangle"})
    if (name == d) return true;
  return false;
}

Wave Play(const std::string& inst, int midi, float held, float rate, Rng& rng) {
  float hz = synth::MidiHz(float(midi));
  if (inst == "marimba") {
    // Low bars ring longer.
    std::vector<synth::Mode> modes = synth::Marimba();
    if (hz < 400) modes[0].tau *= 1.5f;
    return synth::Mallet(hz, 1.4f, rate, modes, 0.25f, rng);
  }
  if (inst == "xylophone") return synth::Mallet(hz, 0.9f, rate, synth::Xylophone(), 0.35f, rng);
  if (inst == "glock") return synth::Mallet(hz, 1.6f, rate, synth::Glockenspiel(), 0.12f, rng);
  if (inst == "bell") return synth::Bell(hz, 1.5f, rate, 2.0f, 1.3f, 0.45f);
  if (inst == "pluck") return synth::Pluck(hz, held + 0.8f, rate, 0.55f, 1.6f, rng);
  if (inst == "uke") return synth::Pluck(hz, held + 0.5f, rate, 0.75f, 1.0f, rng);
  if (inst == "bass") return Bass(rate, hz, held);
  if (inst == "pad") return Pad(rate, hz, held);
  if (inst == "whistle") return Whistle(rate, hz, held, rng);
  if (inst == "brass") return Brass(rate, hz, held, 0.12f, rng);
  throw std::runtime_error("unknown instrument \"" + inst + "\"");
}

// --- Sequencing ---

struct Event {
  double beat = 0;        // where it starts, in beats from the loop's start
  double beats = 0;       // how long it is held
  std::vector<int> midi;  // notes (none for drums)
  float velocity = 1;
};

// A song's time and harmony.
struct Form {
  double bpm = 100;
  int beats = 4, bars = 8;
  double swing = 0.5;
  std::vector<Chord> chords;
};

// The notes of one step of a pattern.
std::vector<int> StepNotes(const std::string& kind, const std::string& token, const Chord& chord,
                           int octave) {
  std::vector<int> midi;
  if (kind == "notes") {
    size_t from = 0;
    while (from <= token.size()) {
      size_t plus = token.find('+', from);
      std::string name = token.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
      int m = synth::Midi(name);
      if (m < 0) throw std::runtime_error("bad note \"" + name + "\"");
      midi.push_back(m);
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
  } else {
    for (char c : token) {
      if (c < '1' || c > '9') throw std::runtime_error("bad chord tone \"" + token + "\"");
      int i = c - '1', n = int(chord.intervals.size());
      midi.push_back(12 * (octave + 1) + chord.root + chord.intervals[size_t(i % n)] + 12 * (i / n));
    }
  }
  return midi;
}

std::vector<Event> Sequence(const Form& song, const json& track) {
  int steps = track.value("steps", 2);
  std::string kind = track.contains("notes") ? "notes" : track.contains("tones") ? "tones" : "hits";
  if (!track.contains(kind)) throw std::runtime_error("a track needs \"notes\", \"tones\" or \"hits\"");
  std::vector<std::string> pattern = Tokens(track.at(kind).get<std::string>());
  int total = song.bars * song.beats * steps;
  if (steps < 1 || pattern.empty() || total % int(pattern.size()))
    throw std::runtime_error("a pattern of " + std::to_string(pattern.size()) + " steps does not fill " +
                             std::to_string(total) + " steps");
  int octave = track.value("octave", 4);

  std::vector<Event> events;
  bool open = false;  // the last event can still be held
  for (int s = 0; s < total; s++) {
    const std::string& token = pattern[size_t(s) % pattern.size()];
    if (token == "-") {
      if (open) events.back().beats += 1.0 / steps;
      continue;
    }
    open = false;
    if (token == ".") continue;
    Event e;
    e.beat = double(s) / steps;
    e.beats = 1.0 / steps;
    if (kind == "hits") {
      if (token != "x" && token != "o") throw std::runtime_error("bad hit \"" + token + "\"");
      e.velocity = token == "x" ? 1.0f : 0.55f;
    } else {
      const Chord& chord = song.chords[size_t(int(e.beat) / song.beats) % song.chords.size()];
      e.midi = StepNotes(kind, token, chord, octave);
    }
    events.push_back(std::move(e));
    open = true;
  }
  return events;
}

// Beats as played: with swing the first eighth of each beat is longer than the second.
double Swung(double beat, double swing) {
  double whole = std::floor(beat), f = beat - whole;
  return whole + (f < 0.5 ? f * swing / 0.5 : swing + (f - 0.5) * (1 - swing) / 0.5);
}

}  // namespace

Wave Song(Take& k) {
  const json& s = k.entry.at("song");
  Form song;
  song.bpm = s.value("bpm", 100.0);
  song.beats = s.value("beats", 4);
  song.bars = s.value("bars", 8);
  song.swing = s.value("swing", 0.5);
  for (const std::string& c : s.value("chords", std::vector<std::string>{"C"}))
    song.chords.push_back(ParseChord(c));
  if (song.bpm <= 0 || song.beats < 1 || song.bars < 1 || song.chords.empty())
    throw std::runtime_error("a song needs a positive \"bpm\", \"beats\" and \"bars\"");

  double beatSeconds = 60.0 / song.bpm;
  size_t length = Samples(float(song.bars * song.beats * beatSeconds), k.rate);
  Wave dry(length), send(length);
  for (const json& track : s.at("tracks")) {
    std::string inst = track.at("inst").get<std::string>();
    float gain = track.value("gain", 0.5f), verb = track.value("verb", IsDrum(inst) ? 0.05f : 0.2f);
    float strum = track.value("strum", 0.0f);
    bool drum = IsDrum(inst);
    for (const Event& e : Sequence(song, track)) {
      // A player's hands: a few milliseconds early or late, never quite the same strength.
      double at = Swung(e.beat, song.swing) * beatSeconds + k.rng.Range(-0.004f, 0.004f);
      float held = float(e.beats * beatSeconds * 0.9), level = gain * e.velocity * k.rng.Range(0.88f, 1.04f);
      std::vector<Wave> parts;
      if (drum) parts.push_back(Drum(inst, e.velocity < 1, k.rate, k.rng));
      for (int m : e.midi) parts.push_back(Play(inst, m, held, k.rate, k.rng));
      for (size_t i = 0; i < parts.size(); i++) {
        long pos = long(std::lround((at + strum * double(i)) * k.rate));
        float each = drum ? level : level / std::sqrt(float(parts.size()));
        synth::MixWrapped(dry, parts[i], pos, each);
        synth::MixWrapped(send, parts[i], pos, each * verb);
      }
    }
  }

  json room = s.value("reverb", json::object());
  Wave wet = synth::LoopedReverb(send, k.rate, room.value("decay", 1.4f), room.value("damping", 0.4f));
  float wetLevel = room.value("wet", 0.3f);
  for (size_t i = 0; i < length; i++) dry[i] += wetLevel * wet[i];
  return dry;
}

}  // namespace bake::sounds
