// The effect recipes: one function per kind of sound, named in assets/audio/sounds.json by
// "recipe". Each builds one take from the pieces in SoundKit.h; variants differ through the
// take's random stream and Take::Spread. Levels inside a recipe only balance its parts: the
// baker normalises every take afterwards.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SoundKit.h"
#include "Sounds.h"

namespace bake::sounds {

namespace {

using synth::Biquad;
using synth::Osc;
using synth::Samples;
using synth::SmoothStep;

// Air moving past: a band of noise that sweeps from lo up to hi and half-way back while it
// swells and fades.
Wave Swoosh(float rate, float seconds, float lo, float hi, float q, Rng& rng) {
  // Seeding from the take's stream gives each swoosh its own hiss, which the same stream state
  // repeats.
  synth::Noise noise(rng.Next());
  Biquad band, air;
  // This filter is tuned once and adds a steady low rush under the moving band.
  air.SetLowPass(700, 0.7f, rate);
  return Render(seconds, rate, [=](float t) mutable {
    float u = t / seconds;
    // A quarter sine that reaches 1 at u = 1 / 1.4, about 71% of the way through, and stays there.
    float rise = std::sin(synth::Pi * std::min(1.0f, u * 1.4f) / 2);
    // Interpolates by ratio, so the sweep is even in octaves. From lo 400 to hi 2600 it climbs
    // near 2600, then drops back to 400 * 6.5^0.55, about 1120 Hz, at the end.
    float hz = lo * std::pow(hi / lo, rise * (1 - 0.45f * SmoothStep(u, 0.7f, 1)));
    // Retuned for every sample so that the band glides without steps.
    band.SetBandPass(hz, q, rate);
    float x = noise.White();
    // Loudness peaks at 45%, before the pitch reaches its top, so the last of the rise is already
    // fading.
    float level = SmoothStep(u, 0, 0.45f) * (1 - SmoothStep(u, 0.45f, 1));
    return (band.Process(x) + 0.35f * air.Process(x)) * level;
  });
}

// A soft, rounded tone (triangle with a little square) for gentle "uh-uh" notes; `bend` in
// semitones over its length.
Wave SoftTone(float rate, float hz, float held, float bend) {
  synth::Adsr env{0.012f, 0.05f, 0.75f, 0.06f};
  Osc a(rate), b(rate);
  Biquad tone;
  // The cutoff follows the note at four times its pitch, softening the square's upper harmonics
  // equally for high and low notes.
  tone.SetLowPass(hz * 4, 0.7f, rate);
  return Render(env.Length(held), rate, [=](float t) mutable {
    // Progress is measured over the whole rendered length, release included, not just `held`. A
    // bend of -0.5 ends about 3% lower.
    float f = hz * synth::Ratio(bend * std::min(1.0f, t / env.Length(held)));
    return tone.Process(a.Triangle(f) + 0.3f * b.Square(f)) * env.At(t, held);
  });
}

// --- Interface ---

Wave UiTap(Take& k) {
  // The wood block carries the tap and varies in pitch between variants; the short rising chirp on
  // top is the same in each.
  Wave w = synth::Mallet(k.Spread(760, 900), 0.15f, k.rate, synth::WoodBlock(), 0.35f, k.rng);
  Put(k, w, Chirp(k.rate, 0.08f, 1400, 1700, 0.02f, 0.001f, 0.015f), 0, 0.25f);
  return w;
}

// Two ticks 55 ms apart, the second lower and quieter, so they are heard as one click-clack rather
// than two taps.
Wave UiToggle(Take& k) {
  Wave w = Blank(k, 0.2f);
  Put(k, w, Tick(k.rate, 2100, k.rng), 0);
  Put(k, w, Tick(k.rate, 1500, k.rng), 0.055f, 0.8f);
  return w;
}

// The glockenspiel note enters 90 ms in, so the rising chirp is heard first and the ping caps it.
Wave UiPopIn(Take& k) {
  Wave w = Chirp(k.rate, 0.3f, 400, 1250, 0.11f, 0.004f, 0.07f, 0.2f);
  Put(k, w, Struck("glock", Hz("E6"), 0.45f, k.rate, k.rng), 0.09f, 0.35f);
  return w;
}

// The falling counterpart of UiPopIn, with no bell on the end.
Wave UiPopOut(Take& k) { return Chirp(k.rate, 0.25f, 1100, 380, 0.13f, 0.003f, 0.06f, 0.15f); }

// Two notes a major third apart, E4 then C4, the second sagging by half a semitone. The crackle at
// the start adds a small rattle to the first.
Wave Locked(Take& k) {
  Wave w = Blank(k, 0.5f);
  Put(k, w, SoftTone(k.rate, Hz("E4"), 0.09f, 0), 0);
  Put(k, w, SoftTone(k.rate, Hz("C4"), 0.12f, -0.5f), 0.16f);
  Put(k, w, Crackle(k.rate, 0.06f, 6, 3000, 3, Hit(0.001f, 0.03f), k.rng), 0.005f, 0.5f);
  return w;
}

Wave Nope(Take& k) {
  float hz = k.Spread(Hz("A4"), Hz("G4"));
  Wave w = Blank(k, 0.5f);
  Put(k, w, SoftTone(k.rate, hz, 0.08f, 0), 0);
  // Four semitones below the first note, the same drop as in Locked: from A4 at 440 Hz it lands
  // near 349 Hz, an F4. Both notes come from one hz, so the interval is the same in every variant.
  Put(k, w, SoftTone(k.rate, hz * synth::Ratio(-4), 0.12f, -0.7f), 0.15f);
  return w;
}

// A rising "bloop", as something appears; "high" lifts it.
Wave Bloop(Take& k) {
  // The entry's parameter is "lift", 1 by default. It multiplies both ends of the chirp, so a
  // lifted bloop moves up whole and keeps its interval.
  float lift = k.Param("lift", 1.0f) * k.Spread(0.95f, 1.05f);
  Wave w = Chirp(k.rate, 0.35f, 260 * lift, 880 * lift, 0.14f, 0.006f, 0.09f, 0.25f);
  Put(k, w, Sparkle(k.rate, 0.1f, 2, 3000, 5000, k.rng), 0.08f, 0.15f);
  return w;
}

Wave Pick(Take& k) {
  // One draw sets both ends of the chirp, which keeps the rise the same size: 600 climbs to 930.
  float f = k.Spread(540, 640);
  return Chirp(k.rate, 0.14f, f, f * 1.55f, 0.05f, 0.002f, 0.035f, 0.2f);
}

Wave Hover(Take& k) { return synth::Bell(k.Spread(2400, 2900), 0.2f, k.rate, 3.5f, 0.6f, 0.05f); }

// --- Level ---

Wave BoxLand(Take& k) {
  // The thud, the low hiss and the crackle start within 5 ms of each other, so they fuse into a
  // single impact.
  Wave w = Thud(k.rate, 150, 55, 0.09f, k.rng);
  Put(k, w, Hiss(k.rate, 0.15f, Band::Low, 900, 700, 0.7f, Hit(0.001f, 0.03f), k.rng), 0, 0.5f);
  Put(k, w, Crackle(k.rate, 0.08f, 6, 2500, 2, Hit(0.001f, 0.03f), k.rng), 0.005f, 0.3f);
  return w;
}

Wave TrayIn(Take& k) {
  Wave w = Blank(k, 0.65f);
  Put(k, w, Hiss(k.rate, 0.4f, Band::Pass, 300, 1800, 1.2f, Hump(0.4f), k.rng), 0);
  // The thud starts at 0.36 s, before the 0.4 s slide is over, so there is no gap between sliding
  // and stopping.
  Put(k, w, Thud(k.rate, 180, 90, 0.05f, k.rng), 0.36f, 0.6f);
  return w;
}

// TrayIn's slide turned round, with the band falling instead of rising and no landing at the end.
Wave TrayOut(Take& k) { return Hiss(k.rate, 0.45f, Band::Pass, 1800, 350, 1.2f, Hump(0.45f), k.rng); }

Wave Whoosh(Take& k) { return Swoosh(k.rate, k.Spread(0.42f, 0.55f), k.Spread(320, 450), 2600, 1.4f, k.rng); }

Wave Snap(Take& k) {
  // The second mode, at 1.7 times the pitch, is not a harmonic and dies twice as fast, which gives
  // a hard click instead of a note.
  Wave w =
      synth::Mallet(k.Spread(1700, 2500), 0.08f, k.rate, {{1, 1, 0.012f}, {1.7f, 0.5f, 0.006f}}, 0, k.rng);
  Put(k, w, Hiss(k.rate, 0.01f, Band::High, 2500, 2500, 0.7f, Hit(0.0003f, 0.0015f), k.rng), 0, 0.8f);
  Put(k, w, Chirp(k.rate, 0.05f, 520, 420, 0.01f, 0.0008f, 0.012f), 0, 0.5f);
  return w;
}

Wave Pop(Take& k) {
  // A wide spread, with both ends of the chirp tied to f: 1000 runs from 550 up to 1500.
  float f = k.Spread(520, 1150);
  Wave w = Chirp(k.rate, 0.12f, f * 0.55f, f * 1.5f, 0.03f, 0.001f, 0.022f, 0.15f);
  Put(k, w, Hiss(k.rate, 0.004f, Band::High, 3000, 3000, 0.7f, Hit(0.0002f, 0.001f), k.rng), 0, 0.25f);
  return w;
}

Wave Plop(Take& k) {
  // Much lower than Pop and with a wider rise, f to 2.3 f, over a thud that gives it weight.
  float f = k.Spread(170, 230);
  Wave w = Chirp(k.rate, 0.25f, f, f * 2.3f, 0.045f, 0.003f, 0.05f, 0.1f);
  Put(k, w, Thud(k.rate, 140, 80, 0.04f, k.rng), 0, 0.5f);
  return w;
}

Wave Rattle(Take& k) {
  Wave w = Thud(k.rate, 160, 80, 0.05f, k.rng);
  // Sets the take to 0.5 s whatever length the thud had; the added samples are silent.
  w.resize(Samples(0.5f, k.rate));
  // Draws come from one stream shared by the whole take, so adding or moving one changes the
  // random values after it.
  int hits = k.rng.Int(8, 13);
  for (int i = 0; i < hits; i++) {
    // The power crowds the hits towards the start: a draw of 0.5 lands at about 0.12 s instead of
    // 0.15. No hit starts after 0.3 s, which leaves 0.2 s for the last to ring out.
    float at = 0.3f * std::pow(k.rng.Uniform(), 1.3f);
    Put(k, w, Hiss(k.rate, 0.03f, Band::Pass, k.rng.Range(1500, 4000), 2000, 3, Hit(0.0005f, 0.006f), k.rng),
        at, k.rng.Range(0.4f, 1));
    Put(k, w, Tick(k.rate, k.rng.Range(600, 1200), k.rng), at, 0.25f);
  }
  return w;
}

// Putting a lid on and taking things out: plastic sliding, then clacking shut.
Wave LidSlide(Take& k) {
  // Both bands share one length and one envelope shape, so the bright scrape and the low one under
  // it are heard as a single slide.
  Wave w = Hiss(k.rate, 0.32f, Band::Pass, 3200, 1500, 2.2f, Hump(0.32f), k.rng);
  Put(k, w, Hiss(k.rate, 0.32f, Band::Pass, 800, 600, 3, Hump(0.32f), k.rng), 0, 0.3f);
  return w;
}

Wave LidClack(Take& k) {
  Wave w = Thud(k.rate, 150, 90, 0.03f, k.rng);
  w.resize(Samples(0.3f, k.rate));
  // Two edges closing 30 ms apart: the second knock is 8% higher, about 454 against 420 Hz, and
  // drops in level from 0.8 to 0.6.
  for (int i = 0; i < 2; i++) {
    float at = 0.03f * float(i);
    Put(k, w, Hiss(k.rate, 0.01f, Band::High, 3000, 3000, 0.7f, Hit(0.0003f, 0.002f), k.rng), at, 0.6f);
    Put(k, w,
        synth::Mallet(420 * (1 + 0.08f * float(i)), 0.15f, k.rate,
                      {{1, 1, 0.05f}, {2.6f, 0.5f, 0.025f}, {4.4f, 0.25f, 0.012f}}, 0.4f, k.rng),
        at, 0.8f - 0.2f * float(i));
  }
  return w;
}

Wave Rotate(Take& k) {
  Wave w = Swoosh(k.rate, 0.18f, 800, 1600, 1.5f, k.rng);
  float hz = k.Spread(1400, 1800);
  // Three ticks 35 ms apart, like a ratchet: the pitch goes up 5% of hz each time while the level
  // falls 1, 0.83, 0.66.
  for (int i = 0; i < 3; i++)
    Put(k, w, Tick(k.rate, hz * (1 + 0.05f * float(i)), k.rng), 0.035f * float(i), 1 - 0.17f * float(i));
  return w;
}

Wave Card(Take& k) {
  Wave w = Hiss(k.rate, 0.08f, Band::Pass, k.Spread(1400, 1700), 3500, 1.3f, Hump(0.07f), k.rng);
  w.resize(Samples(0.2f, k.rate));
  // Placed just before the 0.08 s slide ends, so the card seems to stop against something.
  Put(k, w, Tick(k.rate, 1200, k.rng), 0.065f, 0.5f);
  return w;
}

Wave Sticker(Take& k) {
  Wave w = Hiss(k.rate, 0.05f, Band::Pass, k.Spread(800, 1000), 4200, 1.4f, Hump(0.05f), k.rng);
  w.resize(Samples(0.25f, k.rate));
  // The press starts at 0.04 s, while the 0.05 s peel is still sounding, and the rising chirp
  // follows 5 ms later.
  Put(k, w, Thud(k.rate, 260, 150, 0.03f, k.rng), 0.04f, 0.5f);
  float f = k.Spread(560, 680);
  Put(k, w, Chirp(k.rate, 0.1f, f, f * 1.9f, 0.03f, 0.002f, 0.03f), 0.045f, 0.4f);
  return w;
}

Wave Page(Take& k) {
  Wave w = Swoosh(k.rate, 0.24f, 700, 2800, 1.1f, k.rng);
  w.resize(Samples(0.45f, k.rate));
  Put(k, w, Crackle(k.rate, 0.3f, 18, 2400, 1, Hump(0.3f), k.rng), 0, 0.4f);
  // Lands as the 0.24 s swoosh runs out, while the crackle continues past it for the page
  // settling.
  Put(k, w, Thud(k.rate, 200, 120, 0.03f, k.rng), 0.22f, 0.35f);
  return w;
}

Wave Camera(Take& k) {
  Wave w = Blank(k, 0.45f);
  // The shutter opens here with a bright click; the duller burst and knock at 0.07 s close it.
  Put(k, w, Hiss(k.rate, 0.01f, Band::High, 3500, 3500, 0.7f, Hit(0.0003f, 0.003f), k.rng), 0);
  Put(k, w, Tick(k.rate, 2400, k.rng), 0, 0.4f);
  Put(k, w, Hiss(k.rate, 0.06f, Band::Pass, 1500, 1300, 1.5f, Hit(0.0005f, 0.012f), k.rng), 0.07f, 0.9f);
  Put(k, w, synth::Mallet(700, 0.08f, k.rate, synth::WoodBlock(), 0.3f, k.rng), 0.07f, 0.6f);
  // The film advancing: a small motor whirr.
  Osc saw(k.rate), flutter(k.rate);
  Biquad tone;
  tone.SetLowPass(900, 0.7f, k.rate);
  // The oscillators and the filter keep state between samples, so they are captured by reference.
  // That works because Render has produced the whole wave before they go out of scope.
  Wave whirr = Render(0.22f, k.rate, [&](float t) {
    float f = 220 + 180 * t;
    // The flutter swings the gain between 0.2 and 1 thirty times a second, while the pitch creeps
    // from 220 to about 260 Hz.
    return tone.Process(saw.Saw(f)) * (0.6f + 0.4f * flutter.Sine(30)) * Hump(0.22f)(t);
  });
  Put(k, w, whirr, 0.13f, 0.15f);
  return w;
}

// --- Foley: picking up and putting down food, by the food's foley class ---

Wave Foley(Take& k) {
  std::string material = k.Param("material", std::string("soft"));
  // Any action other than "place" is treated as a pick.
  bool place = k.Param("action", std::string("pick")) == "place";
  // v scales pitches and leaves times alone, so the parts keep their alignment: at 0.88 the soft
  // landing's thud starts from about 194 instead of 220.
  float v = k.Spread(0.88f, 1.12f);  // each variant a little bigger or smaller
  Wave w = Blank(k, 0.35f);
  if (material == "soft") {
    if (place) {
      // Putting down sweeps downwards, from 1400 to 700, and ends in a thud; picking up sweeps
      // upwards and has none.
      Put(k, w, Hiss(k.rate, 0.15f, Band::Low, 1400 * v, 700 * v, 0.7f, Hit(0.002f, 0.025f), k.rng), 0);
      Put(k, w, Thud(k.rate, 220 * v, 120 * v, 0.045f, k.rng), 0, 0.8f);
    } else {
      Put(k, w, Hiss(k.rate, 0.15f, Band::Pass, 700 * v, 1500 * v, 1, Hit(0.01f, 0.04f), k.rng), 0);
      Put(k, w, Chirp(k.rate, 0.12f, 170 * v, 240 * v, 0.03f, 0.003f, 0.03f), 0, 0.5f);
    }
  } else if (material == "wrap") {
    if (place) {
      // Placing crackles hardest at the moment of contact and dies away; picking up uses a hump
      // instead, so the wrapper rustles up and down.
      Put(k, w, Crackle(k.rate, 0.2f, 26, 2800 * v, 1.1f, Hit(0.002f, 0.07f), k.rng), 0);
      Put(k, w, Thud(k.rate, 200 * v, 110 * v, 0.04f, k.rng), 0.01f, 0.7f);
    } else {
      Put(k, w, Crackle(k.rate, 0.16f, 22, 3200 * v, 1.2f, Hump(0.16f), k.rng), 0);
      Put(k, w, Hiss(k.rate, 0.15f, Band::Pass, 1500 * v, 3000 * v, 0.8f, Hit(0.01f, 0.05f), k.rng), 0, 0.3f);
    }
  } else if (material == "crunch") {
    if (place) {
      // A bite: a dense burst of crumbs, a lower crunch under it, the piece landing.
      Put(k, w, Crackle(k.rate, 0.22f, 45, 2200 * v, 0.8f, Hit(0.003f, 0.07f), k.rng), 0);
      Put(k, w, Crackle(k.rate, 0.15f, 25, 700 * v, 0.9f, Hit(0.003f, 0.05f), k.rng), 0, 0.6f);
      Put(k, w, Thud(k.rate, 180 * v, 100 * v, 0.04f, k.rng), 0, 0.5f);
    } else {
      // Only a nibble next to the bite: 10 against 45 for the crackle, a third of the length, and
      // a light wooden knock in place of the thud.
      Put(k, w, Crackle(k.rate, 0.08f, 10, 2600 * v, 0.9f, Hit(0.002f, 0.025f), k.rng), 0);
      Put(k, w, synth::Mallet(900 * v, 0.06f, k.rate, synth::WoodBlock(), 0.3f, k.rng), 0, 0.3f);
    }
  } else if (material == "juicy") {
    if (place) {
      // A squish: a wet band opening and closing, a couple of bubbles.
      synth::Noise noise(k.rng.Next());
      Biquad band;
      Put(k, w,
          Render(0.2f, k.rate,
                 [&](float t) {
                   // With v at 1 the band starts at 500 Hz, opens to about 1360 half-way through
                   // and closes to 350, lower than it began.
                   float hz =
                       500 * v * std::pow(3.2f, std::sin(synth::Pi * t / 0.2f)) * (1 - 0.3f * t / 0.2f);
                   band.SetBandPass(hz, 3, k.rate);
                   return band.Process(noise.White()) * Hit(0.004f, 0.05f)(t);
                 }),
          0);
      // The bubbles come at 30 and 90 ms, the second higher and quieter, so they stand apart from
      // the squish and the thud at time 0.
      Put(k, w, Bubble(k.rate, 420 * v, 0.04f), 0.03f, 0.5f);
      Put(k, w, Bubble(k.rate, 620 * v, 0.035f), 0.09f, 0.4f);
      Put(k, w, Thud(k.rate, 190 * v, 110 * v, 0.035f, k.rng), 0, 0.5f);
    } else {
      Put(k, w, Chirp(k.rate, 0.12f, 320 * v, 760 * v, 0.035f, 0.002f, 0.03f, 0.1f), 0);
      Put(k, w, Hiss(k.rate, 0.08f, Band::Pass, 1200 * v, 1400 * v, 4, Hit(0.002f, 0.03f), k.rng), 0, 0.4f);
    }
  } else {
    // A misspelt material stops the bake here instead of giving a silent take.
    throw std::runtime_error("unknown foley material \"" + material + "\"");
  }
  return w;
}

// --- Props and extras ---

Wave Fold(Take& k) {
  Wave w = Blank(k, 0.5f);
  // Two folds 0.15 s apart, the second lower and quieter, then a pat at 0.3 s. The faint crackle
  // runs under both folds and ties them together.
  Put(k, w, Hiss(k.rate, 0.13f, Band::Pass, 1100, 2400, 1.1f, Hump(0.13f), k.rng), 0);
  Put(k, w, Hiss(k.rate, 0.13f, Band::Pass, 900, 1800, 1.1f, Hump(0.13f), k.rng), 0.15f, 0.8f);
  Put(k, w, Thud(k.rate, 200, 120, 0.04f, k.rng), 0.3f, 0.5f);
  Put(k, w, Crackle(k.rate, 0.25f, 8, 2500, 1, Hump(0.25f), k.rng), 0.02f, 0.2f);
  return w;
}

Wave Frost(Take& k) {
  // The sparkle makes the base wave; the crackle and the bell give the freeze its onset, while the
  // high hiss swells for 0.1 s and then thins out slowly.
  Wave w = Sparkle(k.rate, 0.7f, 16, 2500, 7500, k.rng);
  Put(k, w,
      Hiss(
          k.rate, 0.8f, Band::High, 6000, 9000, 0.7f,
          [](float t) { return SmoothStep(t, 0, 0.1f) * (1 - SmoothStep(t, 0.1f, 0.8f)); }, k.rng),
      0, 0.35f);
  Put(k, w, Crackle(k.rate, 0.12f, 14, 4500, 2, Hit(0.002f, 0.05f), k.rng), 0, 0.5f);
  Put(k, w, Struck("glock", Hz("B6"), 0.8f, k.rate, k.rng), 0.02f, 0.4f);
  return w;
}

Wave Paper(Take& k) {
  // One length is drawn and shared, so the crackle and the hiss under it swell and fade together
  // in each variant.
  float len = k.Spread(0.34f, 0.42f);
  Wave w = Crackle(k.rate, len, 40, 2600, 0.9f, Hump(len), k.rng);
  Put(k, w, Hiss(k.rate, len, Band::Pass, 1800, 2600, 0.8f, Hump(len), k.rng), 0, 0.3f);
  return w;
}

Wave Ribbon(Take& k) {
  Wave w = Swoosh(k.rate, 0.25f, 600, 3000, 1.3f, k.rng);
  w.resize(Samples(0.9f, k.rate));
  // The first bell starts before the 0.25 s swoosh is over, and the second follows 80 ms later, a
  // minor third higher.
  Put(k, w, Struck("glock", Hz("E6"), 0.6f, k.rate, k.rng), 0.2f, 0.5f);
  Put(k, w, Struck("glock", Hz("G6"), 0.6f, k.rate, k.rng), 0.28f, 0.5f);
  Put(k, w, Sparkle(k.rate, 0.3f, 4, 3500, 7000, k.rng), 0.25f, 0.3f);
  return w;
}

Wave Ant(Take& k) {
  Wave w = Blank(k, 0.65f);
  int steps = k.rng.Int(10, 15);
  // Footsteps fall on a 40 ms grid with up to 10 ms of delay, so they sound uneven but never
  // overtake each other. With 15 steps the last starts by 0.57 s, inside the 0.65 s take.
  for (int i = 0; i < steps; i++)
    Put(k, w, Tick(k.rate, k.rng.Range(3000, 4200), k.rng), 0.04f * float(i) + k.rng.Range(0, 0.01f),
        k.rng.Range(0.3f, 0.6f));
  // Drawn once outside the loop, so both squeaks have the same voice.
  float squeak = k.Spread(2100, 2500);
  for (float at : {0.1f, 0.3f})
    Put(k, w, Chirp(k.rate, 0.09f, squeak, squeak * 1.4f, 0.04f, 0.005f, 0.03f), at, 0.35f);
  return w;
}

Wave Light(Take& k) {
  Wave w = Blank(k, 0.8f);
  // The strike: a bright scratch with crackle over it, already fading when the flame starts at
  // 0.08 s. The max in the flame's envelope holds the decay off until its 0.1 s swell is complete.
  Put(k, w, Hiss(k.rate, 0.15f, Band::High, 2500, 4000, 0.7f, Hit(0.002f, 0.05f), k.rng), 0, 0.6f);
  Put(k, w, Crackle(k.rate, 0.12f, 15, 3500, 1.2f, Hit(0.002f, 0.05f), k.rng), 0, 0.5f);
  // The flame catching: dark noise swelling open.
  Put(k, w,
      Hiss(
          k.rate, 0.7f, Band::Low, 250, 1600, 0.8f,
          [](float t) { return SmoothStep(t, 0.0f, 0.1f) * std::exp(-std::max(0.0f, t - 0.1f) / 0.18f); },
          k.rng),
      0.08f);
  Put(k, w, Sparkle(k.rate, 0.2f, 3, 3000, 6000, k.rng), 0.2f, 0.2f);
  return w;
}

Wave Shine(Take& k) {
  Wave w = Hiss(
      k.rate, 0.3f, Band::High, 3000, 9000, 0.8f,
      [](float t) { return SmoothStep(t, 0, 0.12f) * (1 - SmoothStep(t, 0.12f, 0.3f)); }, k.rng);
  w.resize(Samples(1.0f, k.rate));
  // Scaled before the bells and sparkle are added, so only the hiss is turned down.
  for (size_t i = 0; i < w.size(); i++) w[i] *= 0.35f;
  Put(k, w, Struck("chime", Hz("E7"), 0.9f, k.rate, k.rng), 0.1f, 0.7f);
  Put(k, w, Struck("glock", Hz("B7"), 0.7f, k.rate, k.rng), 0.13f, 0.35f);
  Put(k, w, Sparkle(k.rate, 0.6f, 10, 4000, 9000, k.rng), 0.1f, 0.5f);
  return w;
}

Wave Clean(Take& k) {
  Wave w = Blank(k, 1.1f);
  for (int i = 0; i < 2; i++) {
    // The second squeak starts 450 Hz higher, at 2350, and exactly when the first one's 0.18 s is
    // over.
    float base = 1900 + 450 * float(i);
    Osc squeak(k.rate);
    synth::Adsr env{0.01f, 0.04f, 0.8f, 0.04f};
    Put(k, w,
        Render(0.18f, k.rate,
               [&](float t) {
                 // The pitch climbs 500 Hz in 0.16 s with a wobble of 120 Hz either way, 28 times
                 // a second, like a finger on a wet plate.
                 return squeak.Sine(base + 500 * t / 0.16f + 120 * std::sin(synth::TwoPi * 28 * t)) *
                        env.At(t, 0.12f);
               }),
        0.18f * float(i), 0.5f);
  }
  // Waits until both squeaks are over, at 2 * 0.18 s, so that the bell answers them.
  Put(k, w, Struck("bell", Hz("E7"), 0.7f, k.rate, k.rng), 0.36f, 0.6f);
  Put(k, w, Sparkle(k.rate, 0.4f, 8, 3500, 8000, k.rng), 0.36f, 0.5f);
  return w;
}

Wave PeelRip(Take& k) {
  // Builds for 0.15 s, then is cut off between 0.16 and 0.2 s, as something tears free. Both
  // layers use it, so they stop together.
  auto rise = [](float t) { return SmoothStep(t, 0, 0.15f) * (1 - SmoothStep(t, 0.16f, 0.2f)); };
  Wave w = Crackle(k.rate, 0.25f, 70, 2600, 1, rise, k.rng);
  Put(k, w, Hiss(k.rate, 0.25f, Band::Pass, 1500, 5000, 1.2f, rise, k.rng), 0, 0.4f);
  return w;
}

// --- Celebration ---

// Notes struck one after another ("notes", "gap" seconds apart) on "inst" (and "layer" an
// octave up, quieter), an optional closing "chord" and "sparkle" pings over the top.
Wave Chime(Take& k) {
  auto notes = k.Param("notes", std::vector<std::string>{});
  auto chord = k.Param("chord", std::vector<std::string>{});
  std::string inst = k.Param("inst", std::string("glock")), layer = k.Param("layer", std::string());
  float gap = k.Param("gap", 0.07f), ring = k.Param("ring", 0.9f);
  int sparkle = k.Param("sparkle", 0);
  // Must come before the length is worked out: size() is unsigned, so with no notes, size() - 1
  // would wrap to a huge number.
  if (notes.empty()) throw std::runtime_error("a chime needs \"notes\"");

  // When the last event starts. Three notes with a gap of 0.07 end at 0.14 s, or at 0.21 with a
  // chord, which falls one gap after the last note.
  float end = gap * float(notes.size() - 1 + (chord.empty() ? 0 : 1));
  // The chord rings for ring + 0.3, so the extra 0.4 leaves it room to finish.
  Wave w = Blank(k, end + ring + 0.4f);
  for (size_t i = 0; i < notes.size(); i++) {
    // The run grows towards its end: four notes are struck at 0.85, 0.9, 0.95 and 1.
    float at = gap * float(i), level = 0.8f + 0.2f * float(i + 1) / float(notes.size());
    Put(k, w, Struck(inst, Hz(notes[i]), ring, k.rate, k.rng), at, level);
    if (!layer.empty()) Put(k, w, Struck(layer, 2 * Hz(notes[i]), ring, k.rate, k.rng), at, 0.35f * level);
  }
  for (const std::string& n : chord) Put(k, w, Struck("bell", Hz(n), ring + 0.3f, k.rate, k.rng), end, 0.45f);
  // Begins with the second note and is spread over the rest of the run and a little beyond.
  if (sparkle > 0) Put(k, w, Sparkle(k.rate, end + 0.4f, sparkle, 3500, 8500, k.rng), gap, 0.3f);
  return w;
}

Wave Tada(Take& k) {
  // Each variant its own pickup into the same C major chord.
  static const std::vector<std::vector<const char*>> Pickups = {{"G4"}, {"E5", "G5"}, {"C5", "E5", "G5"}};
  // The remainder wraps round, so a fourth variant gets the first pickup again.
  const auto& pickup = Pickups[size_t(k.variant) % Pickups.size()];
  // The chord comes one step after the last pickup note, at 0.075 s for one note and 0.225 s for
  // three, so a longer pickup delays everything placed at `hit`.
  float step = 0.075f, hit = step * float(pickup.size());
  Wave w = Blank(k, hit + 1.3f);
  for (size_t i = 0; i < pickup.size(); i++) {
    float hz = Hz(pickup[i]);
    // Held for 0.7 of a step, which leaves a small gap that keeps the notes separate.
    Put(k, w, Brass(k.rate, hz, step * 0.7f, 0.05f, k.rng), step * float(i), 0.5f);
    Put(k, w, Struck("glock", 2 * hz, 0.3f, k.rate, k.rng), step * float(i), 0.3f);
  }
  for (const char* n : {"C5", "E5", "G5"}) Put(k, w, Brass(k.rate, Hz(n), 0.5f, 0.35f, k.rng), hit, 0.35f);
  for (int i = 0; i < 3; i++)
    Put(k, w, Struck("glock", Hz(std::vector<std::string>{"C6", "E6", "G6"}[size_t(i)]), 1.0f, k.rate, k.rng),
        hit + 0.02f * float(i), 0.4f);
  // A long, very high hiss under the chord, like a cymbal struck with it.
  Put(k, w, Hiss(k.rate, 1.0f, Band::High, 7000, 7000, 0.7f, Hit(0.002f, 0.35f), k.rng), hit, 0.12f);
  Put(k, w, Sparkle(k.rate, 0.7f, 8, 3500, 8000, k.rng), hit + 0.05f, 0.3f);
  return w;
}

Wave Fanfare(Take& k) {
  // "Ta-ta-ta-taaa": three quick Gs, then C major held, a timpani under the last.
  Wave w = Blank(k, 2.1f);
  for (int i = 0; i < 3; i++) Put(k, w, Brass(k.rate, Hz("G4"), 0.08f, 0.04f, k.rng), 0.14f * float(i), 0.5f);
  // Three times the 0.14 s spacing, so the long chord falls on the beat the quick notes set; a
  // change to one needs a change to the other.
  float hit = 0.42f;
  for (const char* n : {"C5", "E5", "G5"}) Put(k, w, Brass(k.rate, Hz(n), 0.75f, 0.45f, k.rng), hit, 0.38f);
  Put(k, w, Brass(k.rate, Hz("C4"), 0.75f, 0.45f, k.rng), hit, 0.3f);
  // The timpani: a low tone that sags from 100 to 92 Hz, as a struck drum does.
  Put(k, w, Chirp(k.rate, 1.2f, 100, 92, 0.3f, 0.003f, 0.3f, 0.3f), hit, 0.6f);
  for (const char* n : {"C6", "E6", "G6", "C7"})
    Put(k, w, Struck("glock", Hz(n), 1.1f, k.rate, k.rng), hit, 0.2f);
  Put(k, w, Sparkle(k.rate, 0.9f, 10, 3500, 8000, k.rng), hit + 0.1f, 0.3f);
  return w;
}

// Each name is what an entry's "recipe" must say, letter for letter. The table is searched in
// order, so if a name were listed twice the first would win.
constexpr std::pair<std::string_view, Recipe> Recipes[] = {
    {"ui_tap", UiTap},
    {"ui_toggle", UiToggle},
    {"ui_popin", UiPopIn},
    {"ui_popout", UiPopOut},
    {"locked", Locked},
    {"nope", Nope},
    {"bloop", Bloop},
    {"pick", Pick},
    {"hover", Hover},
    {"box_land", BoxLand},
    {"tray_in", TrayIn},
    {"tray_out", TrayOut},
    {"whoosh", Whoosh},
    {"snap", Snap},
    {"pop", Pop},
    {"plop", Plop},
    {"rattle", Rattle},
    {"lid_slide", LidSlide},
    {"lid_clack", LidClack},
    {"rotate", Rotate},
    {"card", Card},
    {"sticker", Sticker},
    {"page", Page},
    {"camera", Camera},
    {"foley", Foley},
    {"fold", Fold},
    {"frost", Frost},
    {"paper", Paper},
    {"ribbon", Ribbon},
    {"ant", Ant},
    {"light", Light},
    {"shine", Shine},
    {"clean", Clean},
    {"peel_rip", PeelRip},
    {"chime", Chime},
    {"tada", Tada},
    {"fanfare", Fanfare},
    {"giggle", Giggle},
    {"cheer", Cheer},
    {"pour", PourLoop},
    {"water", WaterLoop},
    {"blow", BlowLoop},
    {"shake", ShakeLoop},
    {"conveyor", ConveyorLoop},
    {"peel", PeelLoop},
    {"spread", SpreadLoop},
};

}  // namespace

// Returns null for a name that is not in the table, so the caller has to check before calling the
// result.
Recipe FindEffect(std::string_view name) {
  for (auto& [n, recipe] : Recipes)
    if (n == name) return recipe;
  return nullptr;
}

}  // namespace bake::sounds
