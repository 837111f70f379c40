// Decoding sound files into samples: RIFF/WAVE with PCM samples and Ogg Vorbis, bounded in
// what a file may claim.
#include "engine/AudioDecode.h"

#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/Files.h"

namespace eng {

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) { return Files::Read(path); }

// RIFF/WAVE with PCM samples: the "fmt " and "data" chunks, in any order among others. A data
// chunk that claims more than the file holds (a writer that never finished) keeps what is there.
std::optional<AudioClip::Pcm> ParseWav(const std::vector<uint8_t>& d, std::string& why) {
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    why = "not a WAVE file";
    return std::nullopt;
  }
  const uint8_t* fmt = nullptr;
  const uint8_t* data = nullptr;
  size_t fmtSize = 0, dataSize = 0;
  for (size_t at = 12; at + 8 <= d.size();) {
    size_t size = U32(d.data() + at + 4);
    size_t body = std::min(size, d.size() - at - 8);
    if (!std::memcmp(d.data() + at, "fmt ", 4)) {
      fmt = d.data() + at + 8;
      fmtSize = body;
    } else if (!std::memcmp(d.data() + at, "data", 4)) {
      data = d.data() + at + 8;
      dataSize = body;
    }
    at += 8 + body + (size & 1);  // chunks are padded to an even length
  }
  if (!fmt || fmtSize < 16 || !data) {
    why = "no fmt or data chunk";
    return std::nullopt;
  }

  uint16_t tag = U16(fmt);
  // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format GUID.
  if (tag == 0xFFFE && fmtSize >= 26) tag = U16(fmt + 24);
  int channels = U16(fmt + 2);
  int rate = int(U32(fmt + 4));
  int bits = U16(fmt + 14);
  if (tag != 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate < 1000 ||
      rate > 384000) {
    why = "unsupported format (" + std::to_string(tag) + ", " + std::to_string(channels) + " channels, " +
          std::to_string(bits) + " bits, " + std::to_string(rate) + " Hz)";
    return std::nullopt;
  }
  size_t count = dataSize / size_t(channels * bits / 8) * channels;
  if (count == 0) {
    why = "no samples";
    return std::nullopt;
  }

  AudioClip::Pcm pcm{channels, rate, std::vector<int16_t>(count)};
  for (size_t i = 0; i < count; i++)
    pcm.samples[i] = bits == 8 ? int16_t((data[i] - 128) * 256) : int16_t(U16(data + 2 * i));
  return pcm;
}

// Vorbis streams are decoded whole into memory, so what a file may claim is bounded: a few
// minutes of mono or stereo at a usual rate. Anything bigger is refused, not truncated.
constexpr int kMinRate = 8000, kMaxRate = 192000;
constexpr int64_t kMaxVorbisFrames = int64_t(5 * 60) * 48000;

// libvorbisfile reads the file's bytes from memory as a stream it cannot seek in: it then
// decodes page by page and never bisects the file for chained links (where it can leak on
// damaged ones), and nothing a page claims about the length is trusted.
struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

size_t StreamRead(void* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (s->size - s->at) / size);
  std::memcpy(out, s->data + s->at, n * size);
  s->at += n * size;
  return n;
}

std::optional<AudioClip::Pcm> DecodeVorbis(const std::vector<uint8_t>& bytes, std::string& why) {
  MemoryStream stream{bytes.data(), bytes.size()};
  const ov_callbacks callbacks{StreamRead, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  // On failure the library has already released what it made; ov_clear only follows success.
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) {
    why = "not a readable Vorbis stream";
    return std::nullopt;
  }
  struct Closer {
    OggVorbis_File* vf;
    ~Closer() { ov_clear(vf); }
  } closer{&vf};

  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || (info->channels != 1 && info->channels != 2)) {
    why = std::to_string(info ? info->channels : 0) + " channels";
    return std::nullopt;
  }
  if (info->rate < kMinRate || info->rate > kMaxRate) {
    why = "unsupported rate " + std::to_string(info->rate) + " Hz";
    return std::nullopt;
  }
  const int channels = info->channels;
  const long rate = info->rate;

  AudioClip::Pcm pcm{channels, int(rate), {}};
  const size_t cap = size_t(kMaxVorbisFrames) * size_t(channels);
  char buffer[8192];
  for (;;) {
    int link = 0;  // ov_info(-1) is the current link's, in a stream that cannot seek
    long got = ov_read(&vf, buffer, sizeof buffer, std::endian::native == std::endian::big, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: what follows still plays
    if (got < 0) {
      why = "damaged Vorbis stream";
      return std::nullopt;
    }
    // A chained stream must keep the first link's layout: the samples share one buffer.
    const vorbis_info* now = ov_info(&vf, -1);
    if (!now || now->channels != channels || now->rate != rate) {
      why = "the stream changes its channels or rate";
      return std::nullopt;
    }
    size_t count = size_t(got) / sizeof(int16_t);
    if (pcm.samples.size() + count > cap) {
      why = "longer than " + std::to_string(kMaxVorbisFrames) + " frames";
      return std::nullopt;
    }
    size_t at = pcm.samples.size();
    pcm.samples.resize(at + count);
    std::memcpy(pcm.samples.data() + at, buffer, count * sizeof(int16_t));
  }
  // Whole frames only (ov_read returns them, but a chain could end mid-frame).
  pcm.samples.resize(pcm.samples.size() / size_t(channels) * size_t(channels));
  // The clip is kept for the run: not the room the growing buffer had.
  pcm.samples.shrink_to_fit();
  if (pcm.samples.empty()) {
    why = "no samples";
    return std::nullopt;
  }
  return pcm;
}

}  // namespace

std::optional<AudioClip::Pcm> DecodeAudioFile(const std::string& path, std::string& why) {
  std::optional<std::vector<uint8_t>> bytes = ReadFile(path);
  if (!bytes) {
    if (Files::Exists(path)) why = "cannot read the file";
    return std::nullopt;
  }
  return DecodeAudioBytes(*bytes, path, why);
}

std::optional<AudioClip::Pcm> DecodeAudioBytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                               std::string& why) {
  // The name says what the file should be; only a file of neither kind is told by its bytes.
  bool ogg = path.ends_with(".ogg") ||
             (!path.ends_with(".wav") && bytes.size() >= 4 && !std::memcmp(bytes.data(), "OggS", 4));
  return ogg ? DecodeVorbis(bytes, why) : ParseWav(bytes, why);
}

}  // namespace eng
