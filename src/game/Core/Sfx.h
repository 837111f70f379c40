#pragma once
// Sfx: every sound of the game. One-shot effects on a pool of 16 sources, with random
// variants, pitch jitter and a minimum gap per sound; named loops that a step switches on and
// off (pouring, rubbing, conveyor hum); and the music on two alternating sources that
// cross-fade when the track changes. One component on its own top-level node "[Sfx]", which
// outlives every screen; made on first use.
//
// Sound ids are resource names: id X plays "QM/Audio/X" and its variants "QM/Audio/X_2" up
// to "_6". The player's settings are read at every call: SaveData::sound gates effects and
// loops, SaveData::music the music volume. Music keeps playing, silently, while it is off,
// so that switching it back on resumes the track at once. Gaps, the cross-fade and ducking
// run on real time: they go on while the game is paused.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Engine.h"
#include "Core/Tween.h"
#include "engine/Audio.h"

class Sfx : public Component {
 public:
  using Clips = std::vector<std::shared_ptr<eng::AudioClip>>;

  static constexpr float MusicVol = 0.42f;  // music volume before ducking
  static constexpr int PoolSize = 16;
  static constexpr float FadeTime = 0.8f;  // music cross-fade, real seconds
  static constexpr float DuckSpeed = 2;    // duck factor change per real second

  // The singleton, made on first use (and again after the scene was cleared).
  static Sfx* I();
  // Makes the singleton and starts decoding every sound off the main thread, the music
  // first, so that no first play decodes in a frame.
  static void Warm();

  // A one-shot effect: a random variant at volume `vol` and pitch `pitch` × (1 + r), r
  // uniform in ±pitchJitter. Skipped when the same id played less than `minGap` real seconds
  // ago. When all 16 sources are busy the first one is cut off.
  static void Play(std::string_view id, float vol = 1, float pitch = 1, float pitchJitter = 0.06f,
                   float minGap = 0.04f);

  // Switches loop `id` on (updating its volume and pitch while it runs, without a restart)
  // or off. Every loop id keeps its own source; sound switched off stops it.
  static void Loop(std::string_view id, bool on, float vol = 0.6f, float pitch = 1);
  static void StopLoops();

  // Selects the music track, cross-fading from the current one over FadeTime. The track
  // already selected goes on without a restart.
  static void Music(std::string_view id);
  // Target of the music duck factor, approached at DuckSpeed (0.4 while a level is paused).
  static void Duck(float level);

  // Re-applies the settings after the player changed them.
  static void Refresh();

  // The variants of `id`: "QM/Audio/" + id, then "_2", "_3", ... up to "_6", stopping at the
  // first numbered one missing. Loaded once; an id without any clip stays empty for good.
  static const Clips& Get(std::string_view id);

  // State, for tests and diagnostics; change it only through the operations above.
  std::array<eng::AudioSource, PoolSize> pool;  // one-shot effects
  eng::AudioSource musicA, musicB;              // alternating music sources, looping
  std::string musicId;                          // selected track, "" for none
  float duck = 1;                               // music duck factor now
  float duckTarget = 1;                         // and where it is heading
  std::map<std::string, Clips, std::less<>> clips;
  std::map<std::string, double, std::less<>> lastPlay;  // real seconds of each id's last play
  std::map<std::string, std::unique_ptr<eng::AudioSource>, std::less<>> loops;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Music volume M: MusicVol when music is on, else 0.
  static float MusicLevel();
  // Sets the music sources' volumes from the settings, the duck factor and the cross-fade.
  void ApplyMusicVol();
  // Ends the running cross-fade: the outgoing source stops, the incoming one is at full.
  void EndFade();

  // The running cross-fade, if any: `fadeOut` goes from full to 0 while `fadeIn` (null for a
  // track without a clip) comes up, at progress fadeK.
  bool fading = false;
  Ref<Tween> fade;
  eng::AudioSource* fadeOut = nullptr;
  eng::AudioSource* fadeIn = nullptr;
  // The track `fadeOut` plays: its samples go once it is silent (only the playing track is
  // kept decoded; a track chosen again decodes again, behind the screen's fade).
  std::string fadeOutId;
  float fadeK = 0;
};
