// The audio layer: decoding WAVE and Vorbis files, what sources play through the loopback
// device (volume, pitch, loops, stereo, the global pause), surviving a change of device, and
// silence without a device.
#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "TestTemp.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/WavFiles.h"

namespace fs = std::filesystem;
using eng::Audio;
using eng::AudioClip;
using eng::AudioSource;

namespace {

// Device and clips share this rate, so one rendered frame is one clip frame at pitch 1, and the
// tests count time in frames: 4800 is 0.1 s.
constexpr int Rate = 48000;

// A 20 ms stereo Ogg Vorbis stream at 8000 Hz: a 440 Hz sine on the left, 880 Hz on the right.
const char* const VorbisStereo =
    "T2dnUwACAAAAAAAAAADUR8gtAAAAAEhrIpABHgF2b3JiaXMAAAAAAkAfAAAAAAAA4C4AAAAAAACZAU9nZ1MAAAAAAAAAAAAA1EfI"
    "LQEAAADePWSHDGD/////////////GwN2b3JiaXM0AAAAWGlwaC5PcmcgbGliVm9yYmlzIEkgMjAyMDA3MDQgKFJlZHVjaW5nIEVu"
    "dmlyb25tZW50KQEAAAAYAAAAQ29tbWVudD1Qcm9jZXNzZWQgYnkgU29YAQV2b3JiaXMRQkNWAQAAAQAMUhQhJRlTSmMIlVJSKQUd"
    "Y1BbRx1j1DlGIWQQU4hJGaV7TyqVWErIEVJYKUUdU0xTSZVSlilFHWMUU0ghU9YxZaFzFEuGSQklbE2udBZL6JljljFGHWPOWkqd"
    "Y9YxRR1jUlJJoXMYOmYlZBQ6RsXoYnwwOpWiQii+x95S6S2FiluKvdcaU+sthBhLacEIYXPttdXcSmrFGGOMMcbF4lMogtCQVQAA"
    "AQAAQAQBQkNWAQAKAADCUAxFUYDQkFUAQAYAgAAURXEUx3EcR5IkywJCQ1YBAEAAAAIAACiO4SiSI0mSZFmWZVmWpnmWqLmqL/uu"
    "Luuu7eq6DoSGrAQAyAAAGCSaVMxBiYRIDCnmKAghhBBCCM2ABZWTllMGolIMUq4MWMogR71S4CmkIPYOggqdoxhEC7rGFmtwOQgh"
    "hA9CEBqyQgAIzQAwSA4gaRogaRoAAAAAAAAASJ4HaJ4IaJ4IAAAAAAAAAJLnAZooAproAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAgeR7gmSbgiSIAAAAAAAAAaKYIeKIKiKoKAAAAAAAA"
    "AJpoAqJqAqKqAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAgeR7giSLgiSYAAAAAAAAAaKIIiKoKiKYKAAAAAAAAAJpoAqKqAp4qAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACAAACHAAAAiwEAoNWREAxAkA"
    "GBzHsgAAwJEsTQMAAEeSNA0AACxN8zwAALA0zfMAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAQAAAw4AAAEmFAGCg1ZCQBEAQAYDEXTAJYFsCyApgE0DeB5ANEDmCYAEAAAUOAAABBgg6bE4gCF"
    "hqwEAKIAAAyKIkma5XnQNE3zPGiapnkiPM/zRBGe53miCFH0PNOEKHqeacI0RdE0gSiapgAAgAIHAIAAGzQlFgcoNGQlABASAGBQ"
    "FMvyPFH0PFM0TVWFpnmeKIqiaaqq6kLTPE8URdE0VdVV4XmiaJqiaJqq6rrwPFE0TVFUTVV1XYiiKJqmaaqq6rouRFEUTdM0VdV1"
    "ZRmmaZqqapqq6rqyDEzRVE1TVV1XloEomqKpuq4s2zIQRdE0TVWVXVkGpmmaquq6smzbANNUVdeVZdkGqKqquq5s2zZAVVXVdWXZ"
    "lgGq6rqybNu2DcB1XVeWbVsAAMCBAwBAgBF0klFlETaacOEBKDRkRQAQBQAAGMOUYkoZxiiUFkrDmJSSQqiopNRSSpWUlFoqpYKS"
    "UkqlZJJaSi21CkIJIZVSQSilpFIKAAA7cAAAO7AQCg1ZCQDkAQAAhCjlHIQQSikZcw5CCKWEjDkHIYRSSucghBBCKaVzEELooJTS"
    "OQihlFJKCSGEEEpJJYUQQimlpJRKCaGUElIppZQSQikplVJCCKWUAgCAChwAAAJsFNmcYCSo0JCVAEAqAIDBcTRL0zTN80RRsyxN"
    "8zxN80TT1CxL0zxN00TRdHme53mi54miafI8z/NETxRF1UQWPVEURdNUVTJRFEVRVE1VhSeaomnKquvCE0XRNGXXleEyTVc1VdeF"
    "LJumqbpkQFa5riu7gCyrsqy6AgDAExwAgApsWB3hpGgssNCQlQBABgAAQAxCTCmFGGNKMcaUYowpJQAAYMABACDAhDJQaMiKACAK"
    "AABwzjnnnHPOOeecc84555xzzjnnnGOMMcYYY4wxxhhjjDHGGGOMMcYYY4wxxhhjjDHGGBMAsBPhALATYSEUGrISAAgHAACMQUg6"
    "SimllFKlFFNUUkoppZQypJRyjFJKKaWUMucchJRSSimlFDrmIKWUUkoppVRSSimllFJKKaVUUkoppZRSSimllFJKKaWUUkoppZRS"
    "SimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSgUAmDw4AEAl2DjDStJZ"
    "4WhwoSErAYDcAAAAIcYcc05KCKWUlEpLrbXQOecclFJKSqmk1FpqnWPMQSkllBJKSSmllEIIoYNSUikptVJaS6mEUDoopYRSUiqp"
    "lNJaCyWUEEpJKaVSSmqppVZSSaGEEkoJpaSSUkothVJKSSmlVFJKqbTSWmqlpBJSSaGkUkpKKbVWQkgltFRaSymlklJLpYVUUimp"
    "pFBKSS2llkpJKZTSSiqlhFJKCaWklFJLpZSSUkkppNJKSyWVUlIpKZVUSikptVJKKqmlkkpJqbQSSkkplVZKSqmUVEpJJZWWUiml"
    "lZJCSSmVkkoJKbWWWkoppRRKKq2UUlIpqZRWSikltFJKaSGVkkprpbVWSimhpFJaKS2VVEpLpZWSQiqhhFIAANCBAwBAgBGVFmKn"
    "GVcegSMKGSagAAAAEAAQYAIIDBAUjEIQIIyAAAAAAABgAMAHAEBSAARERDNncICQoLDA0ODwABEBAAAIIAAAAAAAAAAAgE9nZ1MA"
    "BKAAAAAAAAAA1EfILQIAAAAaHfIFAigqsqJVDWdty50XvTXA958qAgDE2HlqsIdvXr8BEHLhDQAgnvlTz/ggAK7lkNTqs+POS/8S"
    "A1imL18sYOI+BwAA4pnXfMT576dpB/rawxn/2wf4Cg==";

// Collects six bits per character in `acc` and emits a byte once eight are waiting. "AQI=" carries
// 0, 16 and 8, that is 18 bits: bytes 1 and 2 come out and the two bits left over are dropped.
std::vector<uint8_t> FromBase64(std::string_view text) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    // Padding and any other character outside the alphabet add no bits, so they can stand anywhere
    // in the text.
    if (v < 0) continue;
    acc = acc << 6 | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The cast keeps the low eight bits, which cuts off what earlier rounds emitted and `acc`
      // still holds. Old bits shifted out of the 32 are harmless, as at most 13 are ever needed.
      out.push_back(uint8_t(acc >> bits));
    }
  }
  return out;
}

// A clip holding `level` for `seconds` (one channel) or `left`/`right` (two).
std::shared_ptr<AudioClip> Dc(float level, float seconds, std::string name = "dc") {
  // `level` is a share of full scale and must stay within -1 to 1 to fit 16 bits: 0.5 becomes
  // lround(16383.5) = 16384. A fraction of a frame in `seconds * Rate` is dropped.
  AudioClip::Pcm pcm{1, Rate,
                     std::vector<int16_t>(size_t(seconds * Rate), int16_t(std::lround(level * 32767)))};
  return AudioClip::FromPcm(std::move(pcm), std::move(name));
}

// Mean of the later half of `frames` rendered frames: the level a constant clip settles at.
float Level(int frames, int channel = 0, int channels = 1) {
  // Rendering moves the loopback device on, so every call also plays `frames` of whatever sounds,
  // and positions checked afterwards include it. Frames are interleaved, so `channels` must be the
  // count the device was opened with, and `frames` at least 1 for the mean to exist.
  std::vector<float> out = Audio::Render(frames);
  double sum = 0;
  int n = 0;
  for (int i = frames / 2; i < frames; i++, n++) sum += out[size_t(i) * channels + channel];
  return float(sum / n);
}

// An Ogg Vorbis stream of `frames` frames of a quiet sine per channel (silence when `level` is 0).
std::vector<uint8_t> EncodeVorbis(int channels, int rate, int frames, int serial = 1, float level = 0.3f) {
  // Samples pass from the analysis state through blocks to packets, and the Ogg stream gathers
  // packets into pages that `append` copies out. `serial` names the logical stream: two results
  // can be joined into one chain only if their serials differ.
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  // EXPECT, because a gtest ASSERT returns without a value and would not compile in a function
  // that returns one.
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.1f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  ogg_page page;
  // A page's header and body are separate buffers owned by the stream and valid until its next
  // page, so both are copied at once.
  auto append = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet head, tags, books, packet;
  vorbis_analysis_headerout(&dsp, &comment, &head, &tags, &books);
  // The three header packets must come first, in this order. The flush after them closes their
  // page early, because Vorbis wants audio to begin on a fresh page.
  for (ogg_packet* p : {&head, &tags, &books}) ogg_stream_packetin(&stream, p);
  while (ogg_stream_flush(&stream, &page)) append();
  // Feeds at most 65536 frames a round, then makes one more round with nothing left. 8000 frames
  // take a round of 8000 and a closing one where n is negative; 400000 take seven and the closing
  // one.
  for (int at = 0;; at += 65536) {
    int n = std::min(65536, frames - at);
    if (n > 0) {
      float** in = vorbis_analysis_buffer(&dsp, n);
      for (int c = 0; c < channels; c++)
        for (int i = 0; i < n; i++) in[c][i] = level * std::sin(float(at + i) * 0.05f * float(c + 1));
    }
    // Writing 0 frames tells the encoder the stream has ended. Without it the last blocks would
    // stay inside, and the end position that trims the decoded length to exactly `frames` would be
    // missing.
    vorbis_analysis_wrote(&dsp, std::max(n, 0));
    // One write can complete several blocks or none, so blocks, packets and pages are each drained
    // until none is ready.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is taken here: the block goes through the bitrate manager, which hands the
      // packets out below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append();
      }
    }
    // The test stands after the draining, so the closing round still delivers its packets.
    if (n <= 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) append();
  // Cleared in reverse order of set-up; the info goes last because the analysis state refers to
  // it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Gives each test an empty folder and records the log lines above Info level in `warnings`, so
// that a test can check what was reported and also that nothing was.
struct AudioFixture : testing::Test {
  fs::path folder;
  std::vector<std::string> warnings;
  eng::Log::Sink previous;

  void SetUp() override {
    folder = TestTemp("audio");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The sink holds `this`, so it has to be taken out again before the fixture is destroyed;
    // `previous` keeps the one to put back.
    previous = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
      if (level != eng::LogLevel::Info) warnings.emplace_back(line);
    });
  }
  // The pause is global and a failed ASSERT leaves a test early, so it is lifted here, or the next
  // test would start paused. The device is left as it is: a test that depends on one opens it
  // itself.
  void TearDown() override {
    Audio::SetPaused(false);
    eng::Log::SetSink(previous);
    fs::remove_all(folder);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    wav::WriteBytes(folder / name, bytes);
    return (folder / name).string();
  }
};

// Adds a mono loopback device at `Rate`. A failed ASSERT in SetUp makes gtest skip the test body,
// so no test goes on to render without the device.
struct AudioLoopback : AudioFixture {
  void SetUp() override {
    AudioFixture::SetUp();
    ASSERT_TRUE(Audio::OpenLoopback(Rate, 1));
  }
};

}  // namespace

// Decoding

TEST_F(AudioFixture, DecodesPcmWaveFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int channels, rate;
    std::vector<int16_t> samples;
  };
  // The data chunk comes before the format chunk, so samples cannot be interpreted until the whole
  // list is walked. The LIST chunk says 3 bytes but occupies 4; a reader that ignores the padding
  // looks for the next chunk one byte early.
  std::vector<uint8_t> padded =
      wav::Riff({{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0},  // odd size, padded
                 wav::DataChunk(16, {7, -7}),
                 wav::FmtChunk(1, 22050, 16)});
  std::vector<uint8_t> cutShort = wav::Pcm(1, 8000, 16, {100, 200, 300});
  // Little-endian 0xE8, 0x03 is 232 + 3 * 256 = 1000, while 6 bytes follow. The indexes hold as
  // long as the data size sits at byte 40, as in a plain 44-byte header.
  cutShort[40] = 0xE8, cutShort[41] = 0x03;  // the data chunk claims 1000 bytes
  // Eight-bit samples are unsigned around 128 and widen as (v - 128) * 256, so 0, 128 and 255 give
  // -32768, 0 and 32512. Three samples in two channels make one whole frame, and the odd one is
  // dropped.
  const Case cases[] = {
      {"8-bit mono", wav::Pcm(1, 8000, 8, {0, 128, 255}), 1, 8000, {-32768, 0, 32512}},
      {"16-bit stereo",
       wav::Pcm(2, 44100, 16, {1000, -1000, 32767, -32768}),
       2,
       44100,
       {1000, -1000, 32767, -32768}},
      {"extensible",
       wav::Riff({wav::FmtChunk(1, 48000, 16, 0xFFFE), wav::DataChunk(16, {5, 6})}),
       1,
       48000,
       {5, 6}},
      {"chunks in any order", padded, 1, 22050, {7, -7}},
      {"data cut short", cutShort, 1, 8000, {100, 200, 300}},
      {"half a frame at the end", wav::Pcm(2, 8000, 16, {1, 2, 3}), 2, 8000, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pcm = AudioClip::Decode(Write("a.wav", c.bytes));
    // Fatal, since the checks below dereference the result.
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(pcm->rate, c.rate);
    EXPECT_EQ(pcm->samples, c.samples);
  }
  EXPECT_TRUE(warnings.empty());

  // 1600 samples in two channels are 800 frames, 0.1 s at 8000 Hz. The name is the file's, without
  // folder or extension.
  auto clip = AudioClip::Load(Write("pop_2.wav", wav::Pcm(2, 8000, 16, std::vector<int>(1600))));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "pop_2");
  EXPECT_EQ(clip->Frames(), 800);
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
}

TEST_F(AudioFixture, RejectsWhatItCannotPlay) {
  std::vector<uint8_t> noData = wav::Riff({wav::FmtChunk(1, 8000, 16)});
  // Opens with the Ogg page signature and breaks off within the page header, under a .wav name
  // like the other cases.
  std::vector<uint8_t> fakeOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3};
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"not RIFF", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'}},
      {"24 bit", wav::Pcm(1, 8000, 24, {})},
      {"float samples", wav::Riff({wav::FmtChunk(1, 8000, 32, 3), wav::DataChunk(32, {0, 0})})},
      {"three channels", wav::Pcm(3, 8000, 16, {1, 2, 3})},
      {"no data chunk", noData},
      {"no samples", wav::Pcm(1, 8000, 16, {})},
      {"empty file", {}},
      {"broken Vorbis", fakeOgg},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    warnings.clear();
    std::string path = Write("bad.wav", bytes);
    EXPECT_FALSE(AudioClip::Decode(path));
    EXPECT_FALSE(AudioClip::Load(path));
    // One line from Decode and one from Load: each attempt reports its failure exactly once.
    ASSERT_EQ(warnings.size(), 2u);
    // `rfind` with position 0 is a prefix test, so the reason after the path may be worded freely.
    EXPECT_EQ(warnings[0].rfind("[Audio] cannot read " + path, 0), 0u) << warnings[0];
  }

  // A missing file is for the caller to report.
  warnings.clear();
  EXPECT_FALSE(AudioClip::Load((folder / "nothing.wav").string()));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioFixture, DecodesVorbis) {
  auto pcm = AudioClip::Decode(Write("tune.ogg", FromBase64(VorbisStereo)));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->rate, 8000);
  // 20 ms at 8000 Hz are 160 frames, times two channels.
  ASSERT_EQ(pcm->samples.size(), 320u);
  // Sign changes per channel: the right channel's tone is an octave above the left's.
  int crossings[2] = {0, 0};
  // Index i - 2 is the same channel's previous sample, hence the start at 2. A sine changes sign
  // twice a cycle: 440 Hz makes 8.8 cycles in 20 ms, about 17 changes, and 880 Hz about 35.
  for (size_t i = 2; i < pcm->samples.size(); i++)
    if ((pcm->samples[i] < 0) != (pcm->samples[i - 2] < 0)) crossings[i % 2]++;
  EXPECT_NEAR(crossings[0], 17, 2);  // 440 Hz for 20 ms
  EXPECT_NEAR(crossings[1], 35, 3);
}

// A clip asked for ahead decodes on its own thread: a later Decode takes those samples (the
// file may be gone by then) once, and a bad file is still reported, on the caller's thread.
TEST_F(AudioFixture, PrefetchedClipsAreDecodedAheadAndTakenOnce) {
  std::string tune = Write("tune.ogg", FromBase64(VorbisStereo));
  std::string bad = Write("bad.wav", {'n', 'o', 'p', 'e'});
  // Decoded before anything is prefetched, as the reference for the samples taken later.
  auto direct = AudioClip::Decode(tune);
  ASSERT_TRUE(direct);
  AudioClip::Prefetch(tune);
  AudioClip::Prefetch(bad);
  // Waits for both clips, the failing one included. The deadline keeps a decode that never
  // finishes from hanging the run; the checks below then fail instead.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !(AudioClip::Prefetched(tune) && AudioClip::Prefetched(bad)) &&
       std::chrono::steady_clock::now() < end;)
    std::this_thread::yield();
  // With the file gone, the next Decode can succeed only with the samples decoded ahead.
  fs::remove(tune);
  warnings.clear();

  auto ahead = AudioClip::Decode(tune);
  ASSERT_TRUE(ahead) << "decoded before the file went";
  EXPECT_EQ(ahead->samples, direct->samples);
  EXPECT_EQ(ahead->rate, direct->rate);
  EXPECT_FALSE(AudioClip::Decode(tune)) << "taken once; the file is gone";
  // Still empty although the bad file has been decoded too: its failure waits until somebody asks
  // for that clip.
  EXPECT_TRUE(warnings.empty());

  EXPECT_FALSE(AudioClip::Load(bad));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("[Audio] cannot read " + bad, 0), 0u) << warnings[0];
}

// What a Vorbis file may claim is bounded; past that it is refused with one line, never
// allocated for or half read.
TEST_F(AudioFixture, RefusesVorbisStreamsBeyondItsBounds) {
  // Serials 1 and 2 make the joined bytes a valid chain of two links, so the differing rate is
  // what gets it refused.
  std::vector<uint8_t> chained = EncodeVorbis(1, 8000, 800, 1), second = EncodeVorbis(1, 16000, 800, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  std::vector<uint8_t> headersOnly = EncodeVorbis(1, 8000, 8000);
  headersOnly.resize(3000);
  // 8000 * 1801 frames last 1801 s, one second over half an hour; silence keeps the encoded file
  // small.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"three channels", EncodeVorbis(3, 8000, 800)},
      {"half an hour of silence and more", EncodeVorbis(1, 8000, 8000 * 1801, 1, 0)},
      {"a chain that changes its rate", chained},
      {"cut inside its headers", headersOnly},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    warnings.clear();
    std::string path = Write("bad.ogg", bytes);
    EXPECT_FALSE(AudioClip::Decode(path));
    // Only Decode runs here, so a single line is expected.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("[Audio] cannot read " + path, 0), 0u) << warnings[0];
  }

  // A chain of links alike plays through; a file cut short keeps what it holds.
  std::vector<uint8_t> alike = EncodeVorbis(2, 22050, 22050, 1), more = EncodeVorbis(2, 22050, 22050, 2);
  alike.insert(alike.end(), more.begin(), more.end());
  auto both = AudioClip::Decode(Write("alike.ogg", alike));
  ASSERT_TRUE(both);
  // Two links of two channels with 22050 frames each: 88200 samples, none lost or added at the
  // joint.
  EXPECT_EQ(both->samples.size(), 2u * 2 * 22050);
  std::vector<uint8_t> cut = EncodeVorbis(1, 8000, 400000);
  // Two thirds of the bytes are roughly 267000 of the 400000 samples. Bytes do not map evenly to
  // time, so the bounds below are wide.
  cut.resize(cut.size() * 2 / 3);
  auto part = AudioClip::Decode(Write("cut.ogg", cut));
  ASSERT_TRUE(part);
  EXPECT_GT(part->samples.size(), 200000u);
  EXPECT_LT(part->samples.size(), 400000u);
}

// Playing through the loopback device

TEST_F(AudioLoopback, PlaysAtItsVolumeUntilStopped) {
  AudioSource src;
  EXPECT_FALSE(src.IsPlaying());
  // An 8-bit 192 is (192 - 128) / 128 = 0.5, which the volume halves to 0.25.
  src.SetClip(AudioClip::Load(Write("dc.wav", wav::Pcm(1, Rate, 8, std::vector<int>(Rate, 192)))));  // 0.5
  src.SetVolume(0.5f);
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  EXPECT_NEAR(Level(4800), 0.25f, 1e-3);
  EXPECT_NEAR(src.PlaybackTime(), 0.1f, 0.01f);

  src.SetVolume(2);  // clamped to full
  EXPECT_EQ(src.Volume(), 1);
  EXPECT_NEAR(Level(4800), 0.5f, 1e-3);

  src.Stop();
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_NEAR(Level(4800), 0, 1e-4);
  // Stopping also rewinds, rather than holding the position as a pause does.
  EXPECT_EQ(src.PlaybackTime(), 0);
}

TEST_F(AudioLoopback, OneShotsEndLoopsRepeatPitchSpeedsUp) {
  AudioSource once, looped, fast;
  auto clip = Dc(0.1f, 0.05f);
  for (AudioSource* s : {&once, &looped, &fast}) s->SetClip(clip);
  looped.SetLoop(true);
  fast.SetPitch(2);
  for (AudioSource* s : {&once, &looped, &fast}) s->Play();

  // 48000 / 25 * 3 / 4 is 1440 frames. At pitch 2 that uses up 60 ms of clip, past its end, while
  // the others are at 30 ms.
  Audio::Render(Rate / 25 * 3 / 4);  // 30 ms: the double-speed one is through its 50 ms
  EXPECT_TRUE(once.IsPlaying());
  EXPECT_FALSE(fast.IsPlaying());
  Audio::Render(Rate / 25);  // 70 ms
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(looped.IsPlaying());

  EXPECT_NEAR(Level(Rate / 2), 0.1f, 1e-3);  // half a second on, only the loop sounds
  EXPECT_TRUE(looped.IsPlaying());
  // Clearing the loop on a sounding source lets the current pass run out; 100 ms is ample for a 50
  // ms clip.
  looped.SetLoop(false);
  Audio::Render(Rate / 10);
  EXPECT_FALSE(looped.IsPlaying());
}

// Packed clips keep their file's bytes: decoded ones share a budget, the one played longest
// ago gives its samples up (a sounding one never does) and sounds the same when played again,
// though its file is gone.
TEST_F(AudioLoopback, PackedClipsDecodeWhenPlayedWithinABudget) {
  // Half the budget in 16-bit samples, less 1000: two clips leave 4000 bytes free, far too few for
  // a third.
  const int frames = int(AudioClip::PackedBudget / sizeof(int16_t) / 2) - 1000;  // two fit, not three
  std::string paths[3];
  std::shared_ptr<AudioClip> clips[3];
  AudioSource src[3];
  const int levels[3] = {8192, 16384, 4096};  // 0.25, 0.5, 0.125
  for (int i = 0; i < 3; i++) {
    paths[i] =
        Write("fx_" + std::to_string(i) + ".wav", wav::Pcm(1, Rate, 16, std::vector<int>(frames, levels[i])));
    clips[i] = AudioClip::LoadPacked(paths[i]);
    ASSERT_TRUE(clips[i]);
    EXPECT_EQ(clips[i]->Frames(), frames);
    src[i].SetClip(clips[i]);
  }
  // From here on, samples can come only from the bytes the clips keep.
  for (const std::string& p : paths) fs::remove(p);
  auto decoded = [&] {
    return std::vector<bool>{clips[0]->Decoded(), clips[1]->Decoded(), clips[2]->Decoded()};
  };
  EXPECT_LE(AudioClip::PackedDecodedBytes(), AudioClip::PackedBudget);
  EXPECT_EQ(decoded(), (std::vector<bool>{false, true, true})) << "the first loaded went when the third came";

  // Clips 1 and 2 fill the budget and neither has played, so the earlier loaded, 1, makes room.
  src[0].Play();
  EXPECT_NEAR(Level(480), 0.25f, 1e-3) << "decoded again from its bytes";
  src[0].Stop();
  EXPECT_EQ(decoded(), (std::vector<bool>{true, false, true}));

  src[2].SetLoop(true);
  src[2].Play();
  src[1].Play();  // the looping one sounds on: the stopped first one goes
  EXPECT_EQ(decoded(), (std::vector<bool>{false, true, true}));
  // Both sound together: 0.5 from clip 1 and 0.125 from the looping clip 2.
  EXPECT_NEAR(Level(480), 0.625f, 1e-3);
  EXPECT_LE(AudioClip::PackedDecodedBytes(), AudioClip::PackedBudget);
}

TEST_F(AudioLoopback, StereoClipsKeepTheirChannels) {
  // Replaces the fixture's mono device, which would mix the two channels into one.
  ASSERT_TRUE(Audio::OpenLoopback(Rate, 2));
  AudioClip::Pcm pcm{2, Rate, {}};
  for (int i = 0; i < Rate / 10; i++) pcm.samples.insert(pcm.samples.end(), {16384, -8192});
  AudioSource src;
  src.SetClip(AudioClip::FromPcm(std::move(pcm), "stereo"));
  src.Play();
  std::vector<float> out = Audio::Render(2400);
  ASSERT_EQ(out.size(), 4800u);
  // Samples alternate left and right, so 4000 and 4001 are both sides of frame 2000; -8192 / 32768
  // is -0.25.
  EXPECT_NEAR(out[4000], 0.5f, 1e-3);
  EXPECT_NEAR(out[4001], -0.25f, 1e-3);
}

TEST_F(AudioLoopback, GlobalPauseHoldsAndResumesExactlyThePlaying) {
  // The four levels are distinct powers of two, so any sum tells which sources sound: 0.375 after
  // the pause can only be 0.25 + 0.125.
  AudioSource playing, stoppedBefore, startedDuring, stoppedDuring;
  playing.SetClip(Dc(0.25f, 1));
  stoppedBefore.SetClip(Dc(0.5f, 1));
  startedDuring.SetClip(Dc(0.125f, 1));
  stoppedDuring.SetClip(Dc(0.0625f, 1));
  playing.Play();
  stoppedBefore.Play();
  stoppedDuring.Play();
  Audio::Render(4800);
  stoppedBefore.Stop();
  float before = playing.PlaybackTime();

  Audio::SetPaused(true);
  EXPECT_TRUE(Audio::IsPaused());
  startedDuring.Play();
  stoppedDuring.Stop();
  EXPECT_NEAR(Level(4800), 0, 1e-4);
  // Held sources still count as playing, so nobody restarts or reuses them meanwhile.
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_TRUE(startedDuring.IsPlaying());
  EXPECT_FALSE(stoppedBefore.IsPlaying());
  EXPECT_FALSE(stoppedDuring.IsPlaying());
  EXPECT_FLOAT_EQ(playing.PlaybackTime(), before);

  Audio::SetPaused(false);
  EXPECT_NEAR(Level(4800), 0.375f, 1e-3);
  EXPECT_NEAR(playing.PlaybackTime(), before + 0.1f, 0.01f);
  // Started while paused, it has played just the 0.1 s rendered since the pause was lifted.
  EXPECT_NEAR(startedDuring.PlaybackTime(), 0.1f, 0.01f);
  EXPECT_FALSE(stoppedBefore.IsPlaying());
  EXPECT_FALSE(stoppedDuring.IsPlaying());
}

TEST_F(AudioLoopback, ClipsAndSourcesOutliveADeviceChange) {
  // 8192 is 0.25 of full scale; at half volume it adds 0.125 to the other clip's 0.5, giving
  // 0.625.
  auto fromFile = AudioClip::Load(Write("f.wav", wav::Pcm(1, Rate, 16, std::vector<int>(Rate, 8192))));
  auto fromPcm = Dc(0.5f, 1);
  AudioSource a, b;
  a.SetClip(fromFile);
  b.SetClip(fromPcm);
  a.SetVolume(0.5f);
  a.Play();
  b.Play();
  EXPECT_NEAR(Level(4800), 0.625f, 1e-3);

  // Playing stops with the old device; settings stay and both clips upload again.
  ASSERT_TRUE(Audio::OpenLoopback(Rate, 1));
  EXPECT_FALSE(a.IsPlaying());
  a.Play();
  b.Play();
  // The same sum as before, without setting clips or volume again, shows that the sources kept
  // both.
  EXPECT_NEAR(Level(4800), 0.625f, 1e-3);

  // A clip loaded while silent plays once a device is there.
  Audio::OpenSilent();
  auto early = Dc(0.2f, 1);
  AudioSource c;
  c.SetClip(early);
  c.Play();
  ASSERT_TRUE(Audio::OpenLoopback(Rate, 1));
  // The Play during silence started nothing that the new device could pick up, so it is asked for
  // again.
  c.Play();
  EXPECT_NEAR(Level(4800), 0.2f, 1e-3);
}

// No device

TEST_F(AudioFixture, WithoutADeviceEverythingIsSilent) {
  // Test runs never reach the speakers, so asking for the default device gives silence.
  Audio::Close();
  EXPECT_FALSE(Audio::Open());
  EXPECT_FALSE(Audio::HasDevice());

  // Files still decode and report their length without a device; only playing has no effect.
  Audio::OpenSilent();
  auto clip = AudioClip::Load(Write("s.wav", wav::Pcm(1, 8000, 16, std::vector<int>(800, 1000))));
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
  AudioSource src;
  src.SetClip(clip);
  src.SetLoop(true);
  src.SetVolume(0.3f);
  src.Play();
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_EQ(src.PlaybackTime(), 0);
  // Settings are remembered although nothing sounds.
  EXPECT_EQ(src.Volume(), 0.3f);
  Audio::SetPaused(true);
  Audio::SetPaused(false);
  src.Stop();

  // Rendering still returns the number of frames asked for, all zero, so callers need no special
  // case.
  std::vector<float> out = Audio::Render(100);
  EXPECT_EQ(out, std::vector<float>(100));
  EXPECT_FALSE(Audio::IsLoopback());
  EXPECT_TRUE(warnings.empty());
}
