#pragma once
// Audio: sound output through OpenAL Soft. Clips are decoded sounds, sources play one clip
// at a time with their own volume, pitch and loop flag, and a global pause holds every
// sounding source (a full-screen ad) and later resumes exactly those.
//
// The device is opened on first use. Without one (a headless box, CI, a test run) every call
// still works and nothing sounds: sources report that they are not playing. Tests open the
// loopback device instead and render its output by hand, so they can check what plays; a
// loopback device mixes only when Render asks, so its sources advance only then.
//
// Everything runs on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A decoded sound: 16-bit PCM, mono or stereo. Its OpenAL buffer is made when a source first
// plays it with a device open, and made again from the file if the device changes.
class AudioClip {
 public:
  // Interleaved 16-bit samples as a file decodes.
  struct Pcm {
    int channels = 1;
    int rate = 44100;
    std::vector<int16_t> samples;
  };

  // Decodes a WAV (PCM, 8 or 16 bit, mono or stereo) or Ogg Vorbis (mono or stereo, 8 to
  // 192 kHz, at most 5 minutes at 48 kHz in frames) file, told apart by their first bytes.
  // Nothing for a missing file; a file that exists but cannot be read, or exceeds those bounds,
  // is also logged ("[Audio] cannot read ...").
  static std::optional<Pcm> Decode(const std::string& path);
  // A clip from a file, or null as for Decode. Named after the file, without folder and
  // extension ("pop_2").
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // A clip that keeps the file's compressed bytes and decodes them when a source first plays
  // it on a device: for effects, most of which a run plays now and then or never. Decoded
  // packed clips share PackedBudget bytes of samples; past it, the one played longest ago
  // that is not sounding gives its samples up and decodes again when next played. Null as
  // for Load.
  static std::shared_ptr<AudioClip> LoadPacked(const std::string& path);
  static constexpr size_t PackedBudget = size_t(1) << 20;
  // Bytes of samples packed clips hold decoded now, in memory or on the device.
  static size_t PackedDecodedBytes();

  // Starts decoding `path` on a thread of its own: a later Decode or Load of it takes those
  // samples (waiting if they are on their way) instead of decoding in a frame. `packed`: for
  // a later LoadPacked, which then takes the checked file's bytes without samples. Nothing on
  // the web, which has no threads.
  static void Prefetch(const std::string& path, bool packed = false);
  // Whether the samples Prefetch asked for are decoded and wait to be taken.
  static bool Prefetched(const std::string& path);
  // A clip from samples (generated sounds); kept in memory for the clip's life.
  static std::shared_ptr<AudioClip> FromPcm(Pcm pcm, std::string name);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  int Frames() const { return frames_; }
  float Length() const { return rate_ > 0 ? float(frames_) / float(rate_) : 0; }  // seconds at pitch 1
  // Whether its samples are in memory or on the device now (a packed clip's may not be).
  bool Decoded() const { return HoldsSamples(); }

 private:
  friend class AudioSource;
  friend class Audio;
  AudioClip();
  unsigned Buffer();  // the OpenAL buffer, uploading first; 0 without a device
  void Release();     // deletes the buffer (the device is closing)

  size_t Bytes() const { return size_t(frames_) * size_t(channels_) * sizeof(int16_t); }
  bool HoldsSamples() const { return buffer_ || !pcm_.empty(); }
  bool Sounding() const;  // a source plays it (or holds it through the global pause)

  std::string name_;
  std::string path_;             // "" for clips made from samples
  std::vector<int16_t> pcm_;     // freed once uploaded when the file can be read again
  std::vector<uint8_t> packed_;  // the file's bytes, for packed clips
  uint64_t used_ = 0;            // when a source last took its buffer, for packed clips
  int channels_ = 1;
  int rate_ = 44100;
  int frames_ = 0;
  unsigned buffer_ = 0;
};

// One voice: plays its clip from the start, once or looping. Settings may change while it
// plays and take effect at once. Sources are plain objects; whoever holds one owns it.
class AudioSource {
 public:
  AudioSource();
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Clip; giving a playing source another clip stops it.
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  // Gain 0..1 (clamped), playback rate (at least 0.01), and whether the clip repeats.
  float Volume() const { return volume_; }
  void SetVolume(float v);
  float Pitch() const { return pitch_; }
  void SetPitch(float p);
  bool Loop() const { return loop_; }
  void SetLoop(bool on);

  // Starts the clip from its beginning (cutting off what sounded before). During the global
  // pause the source waits and starts when the pause ends.
  void Play();
  void Stop();
  // True from Play until the clip ends or Stop, including while held by the global pause;
  // always false without a device.
  bool IsPlaying() const;
  // Seconds into the clip (0 when stopped or without a device).
  float PlaybackTime() const;

 private:
  friend class Audio;
  unsigned Name(bool create);  // the OpenAL source; made on demand when `create`
  void Release();              // deletes the OpenAL source (the device is closing)
  void Apply();                // pushes volume, pitch and loop to OpenAL

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  unsigned id_ = 0;
  bool held_ = false;  // paused (or started) during the global pause, resumed when it ends
};

class Audio {
 public:
  // Device. Any use opens the default device when none was chosen; the Open calls choose.
  // Under LUNCHBOX_TEST the default device is never opened (no test plays on the speakers).
  static bool Open();  // the default device; false (logged once) means silence
  // Replaces the device by a loopback device mixing `channels` (1 or 2) float channels at
  // `sampleRate`; false when OpenAL cannot make one.
  static bool OpenLoopback(int sampleRate = 48000, int channels = 1);
  static void OpenSilent();  // no device at all until Close
  // Closes the device; sources and clips keep their settings and get new OpenAL objects at
  // their next use, on whatever device is open then.
  static void Close();
  static bool HasDevice();
  static bool IsLoopback();

  // Mixes `frames` frames on the loopback device: frames × channels interleaved floats
  // (-1..1). Without a loopback device, as much silence (one channel when there is none).
  static std::vector<float> Render(int frames);

  // Global pause: holds every playing source; ending it resumes exactly those, from where
  // they were, and starts the ones played meanwhile. Sources stopped meanwhile stay stopped.
  static void SetPaused(bool paused);
  static bool IsPaused();

 private:
  friend class AudioClip;
  friend class AudioSource;
  struct State;
  static State& S();
  static bool Ready();  // a context is current, opening the default device on first use
  // Packed clips past the budget give up their samples, the longest unplayed first; `keep`
  // (just uploaded) and sounding clips stay.
  static void TrimPacked(const AudioClip* keep);
};

}  // namespace eng
