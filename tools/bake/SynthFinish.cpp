// Finishing a sound and storing it: levels, fades, limiting, loops, resampling and WAV files;
// see Synth.h.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <vorbis/vorbisenc.h>

#include "Synth.h"

namespace synth {

// Finishing

float Peak(const Wave& w) {
  float p = 0;
  for (float v : w) p = std::max(p, std::abs(v));
  return p;
}

float Rms(const Wave& w) {
  // An empty wave has no mean; this avoids dividing by zero.
  if (w.empty()) return 0;
  double sum = 0;
  for (float v : w) sum += double(v) * v;
  return float(std::sqrt(sum / double(w.size())));
}

float Loudness(const Wave& w, float rate, float window) {
  Biquad low, presence;
  low.SetHighPass(100, 0.7f, rate);
  presence.SetHighShelf(1500, 4, rate);
  // sum[i] holds the weighted energy of the first i samples, so the energy of any window is one
  // subtraction. Doubles keep small differences between large totals.
  std::vector<double> sum(w.size() + 1, 0.0);
  for (size_t i = 0; i < w.size(); i++) {
    double v = presence.Process(low.Process(w[i]));
    sum[i + 1] = sum[i] + v * v;
  }
  size_t n = std::max<size_t>(1, Samples(window, rate));
  double best = 0;
  if (w.size() <= n) {
    // A wave shorter than the window is still divided by the full window below, so a short click
    // counts as quieter: one filling half the window reads 3 dB under its own weighted RMS.
    best = sum.back();
  } else {
    for (size_t i = n; i <= w.size(); i++) best = std::max(best, sum[i] - sum[i - n]);
  }
  return GainDb(float(std::sqrt(best / double(n))));
}

void FadeIn(Wave& w, float seconds, float rate) {
  size_t n = std::min(w.size(), Samples(seconds, rate));
  // The first sample is multiplied by 0; a wave shorter than the fade is faded over its whole
  // length.
  for (size_t i = 0; i < n; i++) w[i] *= SmoothStep(float(i), 0, float(n));
}

void FadeOut(Wave& w, float seconds, float rate) {
  size_t n = std::min(w.size(), Samples(seconds, rate));
  for (size_t i = 0; i < n; i++) w[w.size() - 1 - i] *= SmoothStep(float(i), 0, float(n));
}

namespace {

// A look-ahead peak limiter. The gain needed at each sample is first spread to a minimum over
// +-r samples and then averaged over +-r: every averaged value is then at most what each
// sample within reach needs, so no sample passes `ceiling`, and the gain moves smoothly. A
// one-pole release lets it recover over about 40 ms.
void Limit(Wave& w, float rate, float ceiling, bool looping) {
  // At 44100 Hz r is 66 samples, so each gain looks at 133 of them.
  long n = long(w.size()), r = std::max<long>(1, long(Samples(0.0015f, rate)));
  if (n == 0) return;
  auto at = [&](long i) -> long {
    // The remainder of a negative index is negative in C++, hence the second step: -1 in a loop of
    // 100 becomes 99.
    if (looping) return ((i % n) + n) % n;
    return std::clamp(i, 0L, n - 1);
  };
  std::vector<float> need(w.size()), spread(w.size()), gain(w.size());
  for (long i = 0; i < n; i++) {
    float a = std::abs(w[size_t(i)]);
    need[size_t(i)] = a > ceiling ? ceiling / a : 1.0f;
  }
  for (long i = 0; i < n; i++) {
    float m = 1;
    for (long k = i - r; k <= i + r; k++) m = std::min(m, need[size_t(at(k))]);
    spread[size_t(i)] = m;
  }
  for (long i = 0; i < n; i++) {
    float s = 0;
    for (long k = i - r; k <= i + r; k++) s += spread[size_t(at(k))];
    gain[size_t(i)] = s / float(2 * r + 1);
  }
  float release = 1 - std::exp(-1.0f / (0.04f * rate)), g = 1;
  // A loop runs twice: the first pass only brings g to the value it has at the loop's end, and the
  // second starts from there and is the one applied, so the gain does not jump at the seam.
  for (int pass = 0; pass < (looping ? 2 : 1); pass++)
    for (long i = 0; i < n; i++) {
      // Drops at once to the gain needed but climbs back gradually, so g never exceeds the
      // smoothed gain.
      g = std::min(gain[size_t(i)], g + (1 - g) * release);
      if (pass == (looping ? 1 : 0)) w[size_t(i)] *= g;
    }
}

}  // namespace

void Normalise(Wave& w, float rate, float window, float targetDb, float ceilingDb, float maxLimitDb,
               bool looping) {
  float peak = Peak(w);
  if (peak <= 0) return;
  float ceiling = DbGain(ceilingDb);
  // With target -16, loudness -30, peak -6, ceiling -1.5 and limit 4 dB, the wish is +14 dB but
  // the cap below allows 8.5, so the sound goes into the limiter at about -21.5 dB.
  float gain = DbGain(targetDb - Loudness(w, rate, window));
  // Limiting may take off at most maxLimitDb; beyond that the sound stays quieter instead.
  gain = std::min(gain, ceiling * DbGain(maxLimitDb) / peak);
  for (float& v : w) v *= gain;
  if (peak * gain > ceiling) Limit(w, rate, ceiling, looping);
  // Catches what rounding in the limiter's averages may leave above the ceiling, by scaling the
  // whole wave slightly.
  float after = Peak(w);
  if (after > ceiling)
    for (float& v : w) v *= ceiling / after;
}

Wave LoopCrossfade(const Wave& w, size_t length, size_t fade) {
  // These two clamps keep w[length + i] inside the wave; too short a wave gets a shorter fade.
  length = std::min(length, w.size());
  fade = std::min(fade, w.size() - length);
  Wave out(w.begin(), w.begin() + long(length));
  for (size_t i = 0; i < fade && i < length; i++) {
    // The squares of sine and cosine add up to 1, which keeps the power even. The first sample is
    // nearly all w[length], the one that followed the loop's last sample.
    float a = (float(i) + 0.5f) / float(fade) * (Pi / 2);
    out[i] = w[i] * std::sin(a) + w[length + i] * std::cos(a);
  }
  return out;
}

Wave Resample(const Wave& w, double step) {
  if (w.empty() || step <= 0) return {};
  // Reads outside the wave give silence, so the four-point interpolation needs no special case at
  // either end.
  auto x = [&](long i) { return i < 0 || size_t(i) >= w.size() ? 0.0f : w[size_t(i)]; };
  Wave out(size_t(double(w.size()) / step));
  for (size_t n = 0; n < out.size(); n++) {
    // Computed afresh from n, so rounding errors do not pile up over a long wave.
    double pos = double(n) * step;
    long i = long(pos);
    float t = float(pos - double(i));
    float p0 = x(i - 1), p1 = x(i), p2 = x(i + 1), p3 = x(i + 2);
    // Catmull-Rom
    out[n] = p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  }
  return out;
}

// Files

namespace {

void Put16(std::string& b, unsigned v) {
  b.push_back(char(v & 0xFF));
  b.push_back(char((v >> 8) & 0xFF));
}

void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

uint32_t Get32(const std::string& d, size_t at) {
  // The casts to uint8_t stop bytes above 127 from being sign-extended over the others. The caller
  // must make sure four bytes are there.
  return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
         uint32_t(uint8_t(d[at + 3])) << 24;
}

unsigned Get16(const std::string& d, size_t at) {
  return unsigned(uint8_t(d[at])) | unsigned(uint8_t(d[at + 1])) << 8;
}

bool WriteBytes(const std::filesystem::path& path, const std::string& b, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), std::streamsize(b.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Wave& w, int rate, std::string& error) {
  std::string b;
  b.reserve(44 + 2 * w.size());
  uint32_t bytes = uint32_t(2 * w.size());
  b += "RIFF";
  // The size counts everything after this field: the 44-byte header less its first 8, plus the
  // samples.
  Put32(b, 36 + bytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, uint32_t(rate));
  Put32(b, uint32_t(rate * 2));
  Put16(b, 2);
  Put16(b, 16);
  b += "data";
  Put32(b, bytes);
  // Clamped first, so a sample beyond full scale cannot wrap round to the opposite sign; the mask
  // keeps the low 16 bits of a negative value.
  for (float v : w) Put16(b, unsigned(int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))) & 0xFFFF);

  return WriteBytes(path, b, error);
}

bool WriteOgg(const std::filesystem::path& path, const Wave& w, int rate, float quality, int serial,
              std::string& error) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
    vorbis_info_clear(&info);
    error =
        "the Vorbis encoder refuses " + std::to_string(rate) + " Hz at quality " + std::to_string(quality);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  std::string b;
  ogg_page page;
  auto append = [&] {
    // The page only points into memory owned by the stream, so it is copied before the next call
    // on the stream.
    b.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len))
        .append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  ogg_packet head, tags, books;
  vorbis_analysis_headerout(&dsp, &comment, &head, &tags, &books);
  // A decoder expects these three headers in this order, ahead of any audio.
  ogg_stream_packetin(&stream, &head);
  ogg_stream_packetin(&stream, &tags);
  ogg_stream_packetin(&stream, &books);
  // The audio starts on a page of its own, as the format asks.
  while (ogg_stream_flush(&stream, &page)) append();

  const size_t chunk = 4096;
  for (size_t at = 0;; at += chunk) {
    size_t n = at < w.size() ? std::min(chunk, w.size() - at) : 0;
    if (n) {
      float** in = vorbis_analysis_buffer(&dsp, int(n));
      std::copy_n(w.begin() + long(at), n, in[0]);
    }
    // The empty write makes the encoder release what it still holds, so the loop below must run
    // once more before the break. A wave of 10000 samples goes in as 4096, 4096, 1808 and 0.
    vorbis_analysis_wrote(&dsp, int(n));  // 0: the end of the wave
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append();
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) append();

  // Torn down in reverse: the block depends on dsp, and dsp on info, so info goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);

  return WriteBytes(path, b, error);
}

std::optional<Wave> ReadWav(const std::filesystem::path& path, int& rate, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty and is refused here too.
  if (d.size() < 12 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) {
    error = path.string() + " is not a WAVE file";
    return std::nullopt;
  }
  unsigned format = 0, channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= d.size();) {
    std::string tag = d.substr(at, 4);
    // Cut to the bytes really left, so a truncated file yields the samples it has and no read
    // passes the end. The loop condition keeps the subtraction from wrapping.
    size_t size = std::min<size_t>(Get32(d, at + 4), d.size() - at - 8);
    size_t body = at + 8;
    if (tag == "fmt " && size >= 16) {
      format = Get16(d, body);
      channels = Get16(d, body + 2);
      rate = int(Get32(d, body + 4));
      bits = Get16(d, body + 14);
      // The extensible header keeps the actual format code at the start of its subformat field, so
      // PCM stored that way passes the check below.
      if (format == 0xFFFE && size >= 26) format = Get16(d, body + 24);
    } else if (tag == "data") {
      // Also refuses a data chunk that comes before any format chunk, and keeps `frame` from being
      // zero.
      if (format != 1 || channels == 0 || (bits != 8 && bits != 16)) {
        error = path.string() + ": not 8 or 16-bit PCM";
        return std::nullopt;
      }
      size_t frame = channels * bits / 8, frames = size / frame;
      Wave w(frames);
      for (size_t f = 0; f < frames; f++) {
        float sum = 0;
        for (unsigned c = 0; c < channels; c++) {
          size_t p = body + f * frame + c * bits / 8;
          // 8-bit samples are unsigned around 128, 16-bit ones signed; both land in -1 to just
          // under 1.
          sum += bits == 8 ? (float(uint8_t(d[p])) - 128) / 128 : float(int16_t(Get16(d, p))) / 32768;
        }
        w[f] = sum / float(channels);
      }
      return w;
    }
    // Chunks are padded to an even length: one of 5 bytes takes up 6.
    at = body + size + (size & 1);
  }
  error = path.string() + " has no PCM data";
  return std::nullopt;
}

}  // namespace synth
