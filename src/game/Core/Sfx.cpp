#include "Core/Sfx.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "Core/Save.h"
#include "Core/Tw.h"
#include "engine/Resources.h"

namespace {

Ref<Sfx> instance;

constexpr int MaxVariant = 6;

}  // namespace

Sfx* Sfx::I() {
  Sfx* s = instance.Get();
  // The node is checked as well, since a component on a dying node must not be handed out; its
  // replacement starts with empty caches.
  if (s && !s->IsDestroying() && !s->node->IsDestroying()) return s;
  instance = Node::Create("[Sfx]")->Add<Sfx>();
  return instance.Get();
}

void Sfx::Warm() {
  I();
  std::error_code ec;
  std::vector<std::string> music, effects;
  for (const auto& e : std::filesystem::directory_iterator(eng::Resources::Root() + "/QM/Audio", ec)) {
    std::string stem = e.path().stem().string(), ext = e.path().extension().string();
    if (ext != ".ogg" && ext != ".wav") continue;
    // Named as Get will ask for it.
    std::string path = eng::Resources::PathOf("QM/Audio/" + stem, ext);
    (stem.starts_with("music_") ? music : effects).push_back(path);
  }
  // Only the menu's track, which plays first: a track is decoded when chosen and let go when
  // it has faded out, so a run holds one or two of them, not all.
  std::erase_if(music, [](const std::string& p) { return !p.ends_with("/music_menu.ogg"); });
  std::sort(effects.begin(), effects.end());
  // Effects stay compressed until played: the thread only checks and reads them.
  for (const std::string& path : music) eng::AudioClip::Prefetch(path);
  for (const std::string& path : effects) eng::AudioClip::Prefetch(path, true);
}

void Sfx::Awake() {
  for (eng::AudioSource* m : {&musicA, &musicB}) {
    m->SetLoop(true);
    m->SetVolume(0);
  }
}

// Clips

const Sfx::Clips& Sfx::Get(std::string_view id) {
  Sfx* s = I();
  if (auto it = s->clips.find(id); it != s->clips.end()) return it->second;

  Clips found;
  std::string key = "QM/Audio/" + std::string(id);
  std::string path = eng::Resources::AudioPath(key);
  // A track plays on and on, decoded whole; an effect decodes when played (see LoadPacked).
  auto load = id.starts_with("music_") ? eng::AudioClip::Load : eng::AudioClip::LoadPacked;
  if (auto clip = path.empty() ? nullptr : load(path))
    found.push_back(std::move(clip));
  else
    // Clips are baked as Ogg Vorbis; one that does not decode was named by the decoder.
    path.empty() ? eng::Resources::NoteMissing(eng::Resources::PathOf(key, ".ogg"))
                 : eng::Resources::NoteMissing(path + " (unreadable)", false);
  for (int n = 2; n <= MaxVariant; n++) {
    path = eng::Resources::AudioPath(key + "_" + std::to_string(n));
    if (path.empty()) break;
    if (auto clip = load(path)) found.push_back(std::move(clip));
  }
  return s->clips.emplace(std::string(id), std::move(found)).first->second;
}

// One-shot effects

void Sfx::Play(std::string_view id, float vol, float pitch, float pitchJitter, float minGap) {
  if (!Save::D().sound) return;
  const Clips& variants = Get(id);
  if (variants.empty()) return;

  // A repeat inside the gap is dropped without moving the id's time, so a burst of one sound
  // still plays about once per gap.
  Sfx* s = I();
  double now = Time::realtime;
  auto last = s->lastPlay.find(id);
  if (last != s->lastPlay.end() && now - last->second < minGap) return;
  if (last == s->lastPlay.end())
    s->lastPlay.emplace(std::string(id), now);
  else
    last->second = now;

  eng::AudioSource* src = &s->pool[0];
  for (eng::AudioSource& p : s->pool)
    if (!p.IsPlaying()) {
      src = &p;
      break;
    }
  src->SetClip(variants[Random::Range(0, int(variants.size()))]);
  src->SetLoop(false);
  src->SetVolume(vol);
  // With pitch 1 and jitter 0.06 the result lies between 0.94 and 1.06.
  src->SetPitch(pitch * (1 + Random::Range(-pitchJitter, pitchJitter)));
  src->Play();
}

// Loops

void Sfx::Loop(std::string_view id, bool on, float vol, float pitch) {
  Sfx* s = I();
  auto it = s->loops.find(id);
  if (!on || !Save::D().sound) {
    if (it != s->loops.end()) it->second->Stop();
    return;
  }

  if (it == s->loops.end()) {
    it = s->loops.emplace(std::string(id), std::make_unique<eng::AudioSource>()).first;
    it->second->SetLoop(true);
  }
  const Clips& variants = Get(id);
  if (variants.empty()) return;
  eng::AudioSource& src = *it->second;
  src.SetVolume(vol);
  src.SetPitch(pitch);
  // Volume and pitch are set before this return, which is how a running loop takes new values.
  if (src.IsPlaying()) return;
  src.SetClip(variants[0]);
  src.Play();
}

void Sfx::StopLoops() {
  for (auto& [id, src] : I()->loops) src->Stop();
}

// Music

void Sfx::Music(std::string_view id) {
  Sfx* s = I();
  if (id == s->musicId) {
    s->ApplyMusicVol();
    return;
  }
  // NOTE: a change while the last cross-fade still runs finishes that one first. Left running,
  // its end would stop the source the new track has just started on.
  s->EndFade();
  s->fadeOutId = std::exchange(s->musicId, std::string(id));

  eng::AudioSource& out = s->musicA.IsPlaying() ? s->musicA : s->musicB;
  eng::AudioSource& in = &out == &s->musicA ? s->musicB : s->musicA;
  const Clips& variants = Get(id);
  s->fading = true;
  s->fadeOut = &out;
  s->fadeIn = variants.empty() ? nullptr : &in;
  s->fadeK = 0;
  if (s->fadeIn) {
    in.SetClip(variants[0]);
    in.SetVolume(0);
    in.Play();
  }

  Ref<Sfx> self = s;
  Tween& tw = Tw::Run(
      nullptr, FadeTime,
      [self](float k) {
        if (!self) return;
        self->fadeK = k;
        self->ApplyMusicVol();
      },
      Ease::Linear);
  tw.Unscaled().OnDone([self] {
    if (self) self->EndFade();
  });
  s->fade = &tw;
}

void Sfx::Duck(float level) { I()->duckTarget = level; }

float Sfx::MusicLevel() { return Save::D().music ? MusicVol : 0; }

void Sfx::ApplyMusicVol() {
  float m = MusicLevel() * duck;
  if (fading) {
    // With music on, duck 1 and fadeK 0.25, the outgoing source gets 0.315 and the incoming one
    // 0.105.
    fadeOut->SetVolume((1 - fadeK) * m);
    if (fadeIn) fadeIn->SetVolume(fadeK * m);
    return;
  }
  eng::AudioSource& active = musicA.IsPlaying() ? musicA : musicB;
  active.SetVolume(m);
}

void Sfx::EndFade() {
  if (!fading) return;
  if (Tween* tw = fade.Get()) tw->killed = true;
  fade.Reset();
  fadeOut->Stop();
  if (!fadeOutId.empty() && fadeOutId != musicId) {
    fadeOut->SetClip(nullptr);
    clips.erase(fadeOutId);
  }
  fadeOutId.clear();
  fading = false;
  fadeOut = fadeIn = nullptr;
  ApplyMusicVol();
}

// Settings and the frame

void Sfx::Refresh() {
  Sfx* s = I();
  s->ApplyMusicVol();
  if (!Save::D().sound) StopLoops();
}

void Sfx::Update() {
  if (std::abs(duck - duckTarget) <= 0.001f) return;
  // Going from 1 to 0.4 at speed 2 takes 0.3 real seconds.
  duck = eng::MoveTowards(duck, duckTarget, DuckSpeed * Time::unscaledDt);
  ApplyMusicVol();
}
