#include "engine/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if defined(__EMSCRIPTEN__)
// The browser's OpenAL has no loopback device (tests run natively) and no extension header.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define LUNCHBOX_ALSA 1
#endif

#include "engine/AudioDecode.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/WorkerQueue.h"

namespace eng {

// Device and registry

struct Audio::State {
  enum class Mode { Unopened, Default, Loopback, Silent };
  Mode mode = Mode::Unopened;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  int channels = 1;  // of the loopback device
  bool paused = false;
  bool warned = false;
  // Every live source and clip, so that closing the device can release their OpenAL objects
  // and the global pause can reach every source.
  std::vector<AudioSource*> sources;
  std::vector<AudioClip*> clips;
  uint64_t uses = 0;  // counts buffers taken by sources: the packed clips' clock
};

Audio::State& Audio::S() {
  // NOTE: never destroyed: sources held by static objects may outlive any static here.
  static State* s = new State;
  return *s;
}

namespace {

template <class T>
void Unregister(std::vector<T*>& list, T* item) {
  std::erase(list, item);
}

bool InTestRun() {
  const char* v = std::getenv("LUNCHBOX_TEST");
  return v && *v;
}

#ifdef LUNCHBOX_ALSA
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card OpenAL Soft and ALSA each write their failures to stderr, a dozen lines
// before the game says once that it is silent. Muted unless ALSOFT_LOGLEVEL asks for them.
void QuietSoundLibraries() {
  static bool done = false;
  if (done || std::getenv("ALSOFT_LOGLEVEL")) return;
  done = true;
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // read by OpenAL Soft on its first call
#ifdef LUNCHBOX_ALSA
  // The same library OpenAL Soft loads for its ALSA backend; kept loaded with the handler.
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(IgnoreAlsaError);
#endif
}

}  // namespace

bool Audio::Ready() {
  State& s = S();
  if (s.context) return true;
  if (s.mode != State::Mode::Unopened) return false;
  return Open();
}

bool Audio::Open() {
  State& s = S();
  if (s.mode == State::Mode::Default && s.context) return true;
  Close();
  s.mode = State::Mode::Silent;
  if (InTestRun()) return false;

  QuietSoundLibraries();
  s.device = alcOpenDevice(nullptr);
  if (s.device) s.context = alcCreateContext(s.device, nullptr);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    if (!s.warned) Log::Warning("[Audio] no audio device; sound is off");
    s.warned = true;
    Close();
    s.mode = State::Mode::Silent;
    return false;
  }
  s.mode = State::Mode::Default;
  return true;
}

bool Audio::OpenLoopback(int sampleRate, int channels) {
  State& s = S();
  Close();
  s.mode = State::Mode::Silent;
#if defined(__EMSCRIPTEN__)
  (void)sampleRate, (void)channels;
  return false;
#else
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  s.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !s.render) return false;

  s.channels = channels == 2 ? 2 : 1;
  // No HRTF and no output limiter, so that what is rendered is the plain mix.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          s.channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  s.device = open(nullptr);
  if (s.device) s.context = alcCreateContext(s.device, attrs);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    Close();
    s.mode = State::Mode::Silent;
    return false;
  }
  s.mode = State::Mode::Loopback;
  return true;
#endif
}

void Audio::OpenSilent() {
  Close();
  S().mode = State::Mode::Silent;
}

void Audio::Close() {
  State& s = S();
  // Sources first: a buffer still attached to a source cannot be deleted.
  if (s.context) {
    for (AudioSource* src : s.sources) src->Release();
    for (AudioClip* clip : s.clips) clip->Release();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device) alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.render = nullptr;
  s.mode = State::Mode::Unopened;
}

bool Audio::HasDevice() { return S().context != nullptr; }

bool Audio::IsLoopback() { return S().mode == State::Mode::Loopback && S().context; }

std::vector<float> Audio::Render(int frames) {
  State& s = S();
  if (frames <= 0) return {};
  if (!IsLoopback()) return std::vector<float>(size_t(frames));
  std::vector<float> out(size_t(frames) * s.channels);
  s.render(s.device, out.data(), frames);
  return out;
}

// Global pause

void Audio::SetPaused(bool paused) {
  State& s = S();
  if (s.paused == paused) return;
  s.paused = paused;
  for (AudioSource* src : s.sources) {
    if (!src->id_) continue;
    if (paused) {
      ALint state = 0;
      alGetSourcei(src->id_, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) continue;
      alSourcePause(src->id_);
      src->held_ = true;
    } else if (src->held_) {
      // Resumes a paused source where it was; starts one played during the pause.
      alSourcePlay(src->id_);
      src->held_ = false;
    }
  }
}

bool Audio::IsPaused() { return S().paused; }

namespace {

std::string StemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// AudioClip

namespace {

struct Result {
  std::optional<AudioClip::Pcm> pcm;
  std::string why;  // empty: no such file
  // For a packed clip: the file's bytes, and its length in frames (its samples are dropped).
  std::vector<uint8_t> bytes;
  int frames = 0;
  bool packed = false;
};

// Reads and checks a file; for a packed clip keeps the bytes and drops the samples unless
// `keepSamples`.
Result DecodeJob(const std::string& path, bool packed, bool keepSamples) {
  Result r;
  r.packed = packed;
  if (!packed) {
    r.pcm = DecodeAudioFile(path, r.why);
    return r;
  }
  std::optional<std::vector<uint8_t>> bytes = Files::Read(path);
  if (!bytes) {
    if (Files::Exists(path)) r.why = "cannot read the file";
    return r;
  }
  r.pcm = DecodeAudioBytes(*bytes, path, r.why);
  if (!r.pcm) return r;
  r.frames = int(r.pcm->samples.size() / size_t(r.pcm->channels));
  if (!keepSamples) std::vector<int16_t>().swap(r.pcm->samples);
  r.bytes = std::move(*bytes);
  return r;
}

// Decodes clips asked for ahead of time on one thread of its own, so a first play or a new
// track takes finished samples instead of decoding in a frame. A packed clip is only read
// and checked there: its samples are dropped, its bytes handed over.
class Prefetcher {
 public:
  void Add(const std::string& path, bool packed) {
#if defined(__EMSCRIPTEN__)
    (void)path, (void)packed;  // no threads: clips decode when first played
#else
    auto lock = queue_.Locked();
    if (queue_.Stopped(lock) || done_.count(path) || Running(lock, path)) return;
    auto& queue = queue_.Queue(lock);
    if (std::any_of(queue.begin(), queue.end(), [&](const Job& j) { return j.path == path; })) return;
    queue_.Push(lock, {path, packed, {}});
#endif
  }

  bool Decoded(const std::string& path) {
    auto lock = queue_.Locked();
    return done_.contains(path);
  }

  // The result for `path` if it was asked for as `packed` says: waits while it is being
  // decoded, and takes it off the queue when it has not started (the caller decodes it sooner
  // itself).
  bool Take(const std::string& path, bool packed, Result& out) {
    auto lock = queue_.Locked();
    auto& queue = queue_.Queue(lock);
    if (auto q = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return j.path == path; });
        q != queue.end()) {
      queue.erase(q);
      return false;
    }
    queue_.Wait(lock, [&] { return !Running(lock, path); });
    auto it = done_.find(path);
    if (it == done_.end()) return false;
    out = std::move(it->second);
    done_.erase(it);
    return out.packed == packed;
  }

 private:
  struct Job {
    std::string path;
    bool packed = false;
    Result result;
  };

  bool Running(WorkerQueue<Job>::Lock& lock, const std::string& path) {
    auto& running = queue_.Running(lock);
    return std::any_of(running.begin(), running.end(), [&](const Job* j) { return j->path == path; });
  }

  std::map<std::string, Result> done_;  // guarded by the queue's lock
  // Last, so its thread stops before the results it hands over go.
  WorkerQueue<Job> queue_{1, [](Job& j) { j.result = DecodeJob(j.path, j.packed, false); },
                          [this](Job&& j) { done_[j.path] = std::move(j.result); }};
};

Prefetcher& Ahead() {
  static Prefetcher p;
  return p;
}

}  // namespace

std::optional<AudioClip::Pcm> AudioClip::Decode(const std::string& path) {
  Result r;
  if (!Ahead().Take(path, false, r)) r = DecodeJob(path, false, false);
  if (!r.pcm && !r.why.empty()) Log::Warning("[Audio] cannot read " + path + ": " + r.why);
  return std::move(r.pcm);
}

std::shared_ptr<AudioClip> AudioClip::LoadPacked(const std::string& path) {
  Result r;
  // Decoded here, the samples go to the device at once rather than being decoded twice.
  if (!Ahead().Take(path, true, r)) r = DecodeJob(path, true, Audio::HasDevice());
  if (!r.pcm) {
    if (!r.why.empty()) Log::Warning("[Audio] cannot read " + path + ": " + r.why);
    return nullptr;
  }
  auto clip = FromPcm(std::move(*r.pcm), StemOf(path));
  clip->frames_ = r.frames;
  clip->path_ = path;
  clip->packed_ = std::move(r.bytes);
  clip->used_ = ++Audio::S().uses;
  Audio::TrimPacked(clip.get());
  return clip;
}

size_t AudioClip::PackedDecodedBytes() {
  size_t n = 0;
  for (const AudioClip* c : Audio::S().clips)
    if (!c->packed_.empty() && c->HoldsSamples()) n += c->Bytes();
  return n;
}

bool AudioClip::Sounding() const {
  for (const AudioSource* src : Audio::S().sources)
    if (src->Clip().get() == this && src->IsPlaying()) return true;
  return false;
}

void Audio::TrimPacked(const AudioClip* keep) {
  State& s = S();
  size_t held = AudioClip::PackedDecodedBytes();
  while (held > AudioClip::PackedBudget) {
    AudioClip* oldest = nullptr;
    for (AudioClip* c : s.clips)
      if (c != keep && !c->packed_.empty() && c->HoldsSamples() && (!oldest || c->used_ < oldest->used_) &&
          !c->Sounding())
        oldest = c;
    if (!oldest) return;
    // A stopped source still holds its last buffer, which cannot be deleted while it does.
    for (AudioSource* src : s.sources)
      if (src->clip_.get() == oldest && src->id_) alSourcei(src->id_, AL_BUFFER, 0);
    held -= oldest->Bytes();
    oldest->Release();
    std::vector<int16_t>().swap(oldest->pcm_);
  }
}

void AudioClip::Prefetch(const std::string& path, bool packed) { Ahead().Add(path, packed); }

bool AudioClip::Prefetched(const std::string& path) { return Ahead().Decoded(path); }

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  std::optional<Pcm> pcm = Decode(path);
  if (!pcm) return nullptr;
  auto clip = FromPcm(std::move(*pcm), StemOf(path));
  clip->path_ = path;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(Pcm pcm, std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = pcm.channels == 2 ? 2 : 1;
  clip->rate_ = std::max(pcm.rate, 1);
  clip->frames_ = int(pcm.samples.size() / clip->channels_);
  clip->pcm_ = std::move(pcm.samples);
  clip->pcm_.resize(size_t(clip->frames_) * clip->channels_);
  return clip;
}

AudioClip::AudioClip() { Audio::S().clips.push_back(this); }

AudioClip::~AudioClip() {
  Release();
  Unregister(Audio::S().clips, this);
}

unsigned AudioClip::Buffer() {
  if (buffer_) {
    used_ = ++Audio::S().uses;
    return buffer_;
  }
  if (frames_ == 0 || !Audio::Ready()) return 0;
  // The samples were given up after an earlier upload (or never decoded, for a packed clip);
  // read them again for this device.
  if (pcm_.empty() && !packed_.empty()) {
    std::string why;
    std::optional<Pcm> pcm = DecodeAudioBytes(packed_, path_, why);
    if (!pcm) {
      Log::Warning("[Audio] cannot read " + path_ + ": " + why);
      return 0;
    }
    pcm_ = std::move(pcm->samples);
  } else if (pcm_.empty() && !path_.empty()) {
    std::optional<Pcm> pcm = Decode(path_);
    if (!pcm) return 0;
    channels_ = pcm->channels;
    rate_ = pcm->rate;
    frames_ = int(pcm->samples.size() / channels_);
    pcm_ = std::move(pcm->samples);
  }

  alGetError();
  alGenBuffers(1, &buffer_);
  alBufferData(buffer_, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm_.data(),
               ALsizei(pcm_.size() * sizeof(int16_t)), rate_);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("[Audio] cannot upload " + name_);
    Release();
    return 0;
  }
  // OpenAL keeps its own copy; a clip with a file reads it again if ever needed.
  if (!path_.empty()) std::vector<int16_t>().swap(pcm_);
  used_ = ++Audio::S().uses;
  if (!packed_.empty()) Audio::TrimPacked(this);
  return buffer_;
}

void AudioClip::Release() {
  if (buffer_ && Audio::HasDevice()) alDeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

// AudioSource

AudioSource::AudioSource() { Audio::S().sources.push_back(this); }

AudioSource::~AudioSource() {
  Release();
  Unregister(Audio::S().sources, this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Detach the old buffer first, so that the old clip can delete it when it goes.
  if (id_) {
    alSourceStop(id_);
    alSourcei(id_, AL_BUFFER, 0);
  }
  held_ = false;
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == volume_) return;
  volume_ = v;
  if (id_) alSourcef(id_, AL_GAIN, volume_);
}

void AudioSource::SetPitch(float p) {
  p = std::max(p, 0.01f);
  if (p == pitch_) return;
  pitch_ = p;
  if (id_) alSourcef(id_, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool on) {
  if (on == loop_) return;
  loop_ = on;
  if (id_) alSourcei(id_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
  if (!clip_) {
    Stop();
    return;
  }
  unsigned id = Name(true);
  unsigned buffer = id ? clip_->Buffer() : 0;
  if (!buffer) return;

  alSourceStop(id);
  alSourcei(id, AL_BUFFER, ALint(buffer));
  // During the global pause the source stays stopped at the start until the pause ends.
  held_ = Audio::IsPaused();
  if (!held_) alSourcePlay(id);
}

void AudioSource::Stop() {
  held_ = false;
  if (id_) alSourceStop(id_);
}

bool AudioSource::IsPlaying() const {
  if (!id_) return false;
  if (held_) return true;
  ALint state = 0;
  alGetSourcei(id_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

float AudioSource::PlaybackTime() const {
  if (!id_) return 0;
  ALfloat t = 0;
  alGetSourcef(id_, AL_SEC_OFFSET, &t);
  return t;
}

unsigned AudioSource::Name(bool create) {
  if (id_ || !create || !Audio::Ready()) return id_;
  alGetError();
  alGenSources(1, &id_);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("[Audio] out of sources");
    id_ = 0;
    return 0;
  }
  // Sounds are not placed in space: at the listener, never attenuated, stereo kept as it is.
  alSourcei(id_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(id_, AL_POSITION, 0, 0, 0);
  alSourcef(id_, AL_ROLLOFF_FACTOR, 0);
#if !defined(__EMSCRIPTEN__)
  alSourcei(id_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
#endif
  Apply();
  return id_;
}

void AudioSource::Apply() {
  alSourcef(id_, AL_GAIN, volume_);
  alSourcef(id_, AL_PITCH, pitch_);
  alSourcei(id_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Release() {
  if (id_ && Audio::HasDevice()) alDeleteSources(1, &id_);
  id_ = 0;
  held_ = false;
}

}  // namespace eng
