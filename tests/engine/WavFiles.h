#pragma once
// Small WAVE files written on the fly for audio tests. A constant ("DC") clip is handy: mixed
// through the mono loopback device it renders as level × volume, so what is heard can be read
// off a single number.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wav {

inline void Put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(tag[i]));
}

// The "fmt " chunk of a PCM file; `tag` 0xFFFE writes the extensible form.
inline std::vector<uint8_t> FmtChunk(int channels, int rate, int bits, unsigned tag = 1) {
  std::vector<uint8_t> b;
  PutTag(b, "fmt ");
  bool ext = tag == 0xFFFE;
  Put32(b, ext ? 40 : 16);
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, uint32_t(rate * channels * bits / 8));
  Put16(b, channels * bits / 8);
  Put16(b, bits);
  if (ext) {
    Put16(b, 22);    // extension size
    Put16(b, bits);  // valid bits
    Put32(b, 0);     // channel mask
    Put16(b, 1);     // sub-format: PCM, then the rest of its GUID
    for (int i = 0; i < 14; i++) b.push_back(0);
  }
  return b;
}

// A data chunk of raw sample values as the file stores them (8-bit ones unsigned).
inline std::vector<uint8_t> DataChunk(int bits, const std::vector<int>& raw) {
  std::vector<uint8_t> b;
  PutTag(b, "data");
  Put32(b, uint32_t(raw.size() * bits / 8));
  for (int v : raw)
    if (bits == 8)
      b.push_back(uint8_t(v));
    else
      Put16(b, unsigned(v) & 0xFFFF);
  return b;
}

// RIFF/WAVE around the given chunks.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline std::vector<uint8_t> Pcm(int channels, int rate, int bits, const std::vector<int>& raw) {
  return Riff({FmtChunk(channels, rate, bits), DataChunk(bits, raw)});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A mono 16-bit clip holding `level` (-1..1) for `seconds`.
inline void WriteDc(const std::filesystem::path& path, float level, float seconds, int rate = 48000) {
  std::vector<int> raw(size_t(seconds * rate), int(std::lround(level * 32767)));
  WriteBytes(path, Pcm(1, rate, 16, raw));
}

}  // namespace wav
