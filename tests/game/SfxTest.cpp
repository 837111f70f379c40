// The sound service, heard through the loopback device: variants, the source pool, the minimum
// gap, loops, the settings, the music cross-fade and ducking, and silence without a device.
// Clips are constant levels, so what is audible is one number: the sum of level × volume.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Core/Save.h"
#include "Core/Sfx.h"
#include "TestTemp.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "engine/WavFiles.h"

namespace fs = std::filesystem;
using eng::Audio;
using eng::AudioSource;

namespace {

constexpr int Rate = 48000;
constexpr float Frame = 1.0f / 60;

struct SfxFixture : testing::Test {
  fs::path folder;
  bool sound = true, music = true;
  float heard = 0;  // level of the last frame's audio

  void SetUp() override {
    folder = TestTemp("sfx");
    fs::remove_all(folder);
    eng::Resources::SetRoot(folder.string());
    Random::Seed(7);
    sound = Save::D().sound;
    music = Save::D().music;
    Save::D().sound = Save::D().music = true;
    ASSERT_TRUE(Audio::OpenLoopback(Rate, 1));
  }
  void TearDown() override {
    Scene::Clear();
    Save::D().sound = sound;
    Save::D().music = music;
    fs::remove_all(folder);
  }

  // A clip "QM/Audio/<name>" holding `level` for `seconds`.
  void Clip(const std::string& name, float level, float seconds = 2) {
    wav::WriteDc(folder / "QM/Audio" / (name + ".wav"), level, seconds, Rate);
  }
  // Tracks "m1" (level 0.5) and "m2" (0.25) of 3 s each, and m1 playing, faded in.
  Sfx* PlayFirstTrack() {
    Clip("m1", 0.5f, 3);
    Clip("m2", 0.25f, 3);
    Sfx::Music("m1");
    Frames(50);
    return Sfx::I();
  }
  // Frames of the game, each followed by its 1/60 s of audio; `heard` is the level at the end
  // of the last one.
  void Frames(int n = 1) {
    for (int i = 0; i < n; i++) {
      Scene::Step(Frame);
      std::vector<float> out = Audio::Render(Rate / 60);
      heard = out.back();
    }
  }
  static int Playing() {
    int n = 0;
    for (const AudioSource& s : Sfx::I()->pool) n += s.IsPlaying();
    return n;
  }
  static std::vector<std::string> Names(const Sfx::Clips& clips) {
    std::vector<std::string> names;
    for (auto& c : clips) names.push_back(c->Name());
    return names;
  }
};

}  // namespace

TEST_F(SfxFixture, VariantsAreFoundOnceAndPickedAtRandom) {
  for (const char* name :
       {"v", "v_2", "v_3", "w_2", "w_3", "g", "g_3", "m", "m_2", "m_3", "m_4", "m_5", "m_6", "m_7"})
    Clip(name, 0.1f, 0.01f);
  struct Case {
    const char* id;
    std::vector<std::string> variants;
  };
  const Case cases[] = {
      {"v", {"v", "v_2", "v_3"}},
      {"w", {"w_2", "w_3"}},  // no base clip: the numbered ones still count
      {"g", {"g"}},           // the search stops at the first missing number
      {"m", {"m", "m_2", "m_3", "m_4", "m_5", "m_6"}},
      {"none", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(Sfx::Get(c.id)), c.variants) << c.id;

  // The lookup is cached, also when it found nothing.
  Clip("none", 0.1f);
  EXPECT_TRUE(Sfx::Get("none").empty());
  Sfx::Play("none");
  EXPECT_EQ(Playing(), 0);

  // Each play takes the first free source (the last one has ended) with a random variant and
  // a pitch within the default jitter.
  std::set<std::string> seen;
  std::set<float> pitches;
  for (int i = 0; i < 60; i++) {
    Sfx::Play("w");
    const AudioSource& src = Sfx::I()->pool[0];
    ASSERT_TRUE(src.IsPlaying());
    EXPECT_EQ(Playing(), 1);
    seen.insert(src.Clip()->Name());
    pitches.insert(src.Pitch());
    EXPECT_GE(src.Pitch(), 0.94f - 1e-6f);
    EXPECT_LE(src.Pitch(), 1.06f + 1e-6f);
    Frames(3);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"w_2", "w_3"}));
  EXPECT_GT(pitches.size(), 30u);

  // Volume and pitch as asked, exactly without jitter.
  Sfx::Play("g", 0.5f, 1.5f, 0);
  EXPECT_EQ(Sfx::I()->pool[0].Volume(), 0.5f);
  EXPECT_EQ(Sfx::I()->pool[0].Pitch(), 1.5f);
  EXPECT_FALSE(Sfx::I()->pool[0].Loop());
}

TEST_F(SfxFixture, TheSeventeenthEffectCutsTheFirst) {
  Clip("s1", 0.2f);
  for (int i = 2; i <= 17; i++) Clip("s" + std::to_string(i), 0.04f);
  for (int i = 1; i <= 16; i++) Sfx::Play("s" + std::to_string(i), 1, 1, 0);
  Frames();
  EXPECT_EQ(Playing(), 16);
  EXPECT_NEAR(heard, 0.2f + 15 * 0.04f, 2e-3);

  Sfx::Play("s17", 1, 1, 0);
  Frames();
  auto& pool = Sfx::I()->pool;
  EXPECT_EQ(pool[0].Clip()->Name(), "s17");
  EXPECT_LT(pool[0].PlaybackTime(), 0.02f);  // started over
  for (int i = 1; i < 16; i++) EXPECT_EQ(pool[i].Clip()->Name(), "s" + std::to_string(i + 1));
  EXPECT_NEAR(heard, 16 * 0.04f, 2e-3);  // s1 is gone

  // Once a source is free again, it is taken before anything is cut.
  Sfx::Play("s5", 1, 1, 0, 0);  // cuts pool[0], the first, again
  pool[7].Stop();
  Sfx::Play("s6", 1, 1, 0, 0);
  EXPECT_EQ(pool[7].Clip()->Name(), "s6");
  EXPECT_EQ(pool[0].Clip()->Name(), "s5");
}

TEST_F(SfxFixture, RepeatsInsideTheGapAreDropped) {
  Clip("x", 0.3f);
  Sfx::Play("x");
  Scene::Step(0.02f);
  Sfx::Play("x");  // 0.02 s later: one sound
  EXPECT_EQ(Playing(), 1);
  Frames();
  EXPECT_NEAR(heard, 0.3f, 1e-3);

  // The dropped call did not move the time: 0.045 s after the first play is past the gap.
  Time::Reset();
  Sfx::I()->lastPlay.clear();
  Sfx::Play("x");
  Scene::Step(0.03f);
  Sfx::Play("x");
  Scene::Step(0.015f);
  Sfx::Play("x");
  EXPECT_EQ(Playing(), 3);  // the first, from before, and this one

  // With no gap every call plays; the gap runs on real time, so a paused game changes nothing.
  Time::timeScale = 0;
  Sfx::Play("x", 1, 1, 0.06f, 0);
  Sfx::Play("x", 1, 1, 0.06f, 0);
  EXPECT_EQ(Playing(), 5);
  Scene::Step(0.05f);
  Sfx::Play("x");
  EXPECT_EQ(Playing(), 6);
}

TEST_F(SfxFixture, LoopsRunModulatedUntilSwitchedOff) {
  Clip("hum", 0.5f, 1);
  Clip("pour", 0.25f, 0.1f);
  Sfx::Loop("pour", true);
  for (int i = 0; i < 90; i++) {
    Sfx::Loop("hum", true, 0.2f + i * 0.004f, 1);
    Frames();
  }
  AudioSource& hum = *Sfx::I()->loops.at("hum");
  EXPECT_TRUE(hum.IsPlaying());
  EXPECT_TRUE(hum.Loop());
  EXPECT_NEAR(hum.Volume(), 0.2f + 89 * 0.004f, 1e-6);
  // 1.5 s of calls every frame: the 1 s clip went round once and was never restarted.
  EXPECT_NEAR(hum.PlaybackTime(), 0.5f, 0.02f);
  EXPECT_NEAR(heard, 0.5f * hum.Volume() + 0.25f * 0.6f, 2e-3);

  Sfx::Loop("hum", false);
  Frames();
  EXPECT_FALSE(hum.IsPlaying());
  EXPECT_NEAR(heard, 0.25f * 0.6f, 1e-3);

  // A loop id without a clip gets its source but plays nothing.
  Sfx::Loop("nothing", true);
  EXPECT_EQ(Sfx::I()->loops.count("nothing"), 1u);
  EXPECT_FALSE(Sfx::I()->loops.at("nothing")->IsPlaying());

  // StopLoops stops, and keeps, every loop source.
  Sfx::Loop("hum", true);
  Sfx::StopLoops();
  Frames();
  EXPECT_EQ(Sfx::I()->loops.size(), 3u);
  for (auto& [id, src] : Sfx::I()->loops) EXPECT_FALSE(src->IsPlaying()) << id;
  EXPECT_NEAR(heard, 0, 1e-4);
}

TEST_F(SfxFixture, SwitchingSoundOffStopsLoopsAndSilencesEffects) {
  Clip("hum", 0.5f);
  Clip("pop", 0.25f);
  Sfx::Loop("hum", true);
  Sfx::Play("pop");
  Frames();

  Save::D().sound = false;
  Sfx::Refresh();
  Frames();
  EXPECT_FALSE(Sfx::I()->loops.at("hum")->IsPlaying());
  EXPECT_NEAR(heard, 0.25f, 1e-3);  // an effect already sounding plays out
  Frames(3);
  Sfx::Play("pop");
  Sfx::Loop("hum", true);
  EXPECT_EQ(Playing(), 1);
  EXPECT_FALSE(Sfx::I()->loops.at("hum")->IsPlaying());

  // Without a Refresh, a loop still called every frame stops at its next call.
  Save::D().sound = true;
  Sfx::Loop("hum", true);
  EXPECT_TRUE(Sfx::I()->loops.at("hum")->IsPlaying());
  Save::D().sound = false;
  Sfx::Loop("hum", true);
  EXPECT_FALSE(Sfx::I()->loops.at("hum")->IsPlaying());
}

TEST_F(SfxFixture, MusicCrossFadesOnRealTime) {
  Clip("m1", 0.5f, 3);
  Clip("m2", 0.25f, 3);
  Sfx* sfx = Sfx::I();
  Time::timeScale = 0;  // a paused game does not hold the fade

  Sfx::Music("m1");
  EXPECT_EQ(sfx->musicId, "m1");
  EXPECT_TRUE(sfx->musicA.IsPlaying());
  EXPECT_EQ(sfx->musicA.Volume(), 0);
  Frames(24);  // 0.4 s: half way
  EXPECT_NEAR(sfx->musicA.Volume(), 0.21f, 0.01f);
  Frames(26);
  EXPECT_FLOAT_EQ(sfx->musicA.Volume(), Sfx::MusicVol);
  EXPECT_TRUE(sfx->musicA.Loop());
  EXPECT_NEAR(heard, 0.42f * 0.5f, 1e-3);

  Sfx::Music("m2");
  EXPECT_TRUE(sfx->musicB.IsPlaying());
  Frames(24);
  EXPECT_NEAR(sfx->musicA.Volume(), 0.21f, 0.01f);
  EXPECT_NEAR(sfx->musicB.Volume(), 0.21f, 0.01f);
  EXPECT_NEAR(heard, 0.21f * 0.5f + 0.21f * 0.25f, 0.01f);
  Frames(26);
  EXPECT_FALSE(sfx->musicA.IsPlaying());  // the outgoing source stopped at the end
  EXPECT_FLOAT_EQ(sfx->musicB.Volume(), Sfx::MusicVol);
  EXPECT_NEAR(heard, 0.42f * 0.25f, 1e-3);

  // Asking for the current track again does not restart it.
  float at = sfx->musicB.PlaybackTime();
  Sfx::Music("m2");
  Frames(6);
  EXPECT_GT(sfx->musicB.PlaybackTime(), at);
  EXPECT_FALSE(sfx->musicA.IsPlaying());

  // A track without a clip fades the current one out to silence.
  Sfx::Music("quiet");
  Frames(50);
  EXPECT_FALSE(sfx->musicA.IsPlaying());
  EXPECT_FALSE(sfx->musicB.IsPlaying());
  EXPECT_NEAR(heard, 0, 1e-4);
}

// Only the playing track stays decoded: the one faded out lets its samples go, and choosing
// it again plays it from its file as before.
TEST_F(SfxFixture, AFadedOutTrackIsReleasedAndPlaysAgain) {
  Sfx* sfx = PlayFirstTrack();
  std::weak_ptr<eng::AudioClip> first = sfx->musicA.Clip();
  ASSERT_FALSE(first.expired());

  Sfx::Music("m2");
  Frames(24);
  EXPECT_FALSE(first.expired());  // still sounding while it fades
  Frames(26);
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(sfx->clips.contains("m1"));
  EXPECT_TRUE(sfx->clips.contains("m2"));

  Sfx::Music("m1");
  Frames(50);
  EXPECT_TRUE(sfx->musicA.IsPlaying());
  EXPECT_NEAR(heard, 0.42f * 0.5f, 1e-3);
  EXPECT_FALSE(sfx->clips.contains("m2"));
}

TEST_F(SfxFixture, ANewTrackDuringAFadeWins) {
  Clip("m3", 0.125f, 3);
  Sfx* sfx = PlayFirstTrack();
  Sfx::Music("m2");  // from the first source to the second
  Frames(12);
  Sfx::Music("m3");
  Frames(60);
  int playing = sfx->musicA.IsPlaying() + sfx->musicB.IsPlaying();
  EXPECT_EQ(playing, 1);
  AudioSource& active = sfx->musicA.IsPlaying() ? sfx->musicA : sfx->musicB;
  EXPECT_EQ(active.Clip()->Name(), "m3");
  EXPECT_FLOAT_EQ(active.Volume(), Sfx::MusicVol);
  EXPECT_NEAR(heard, 0.42f * 0.125f, 1e-3);

  // From the second source back to the first, cut short: the track that follows lands on the
  // second source, which the first fade would stop when it ended.
  Sfx::Music("m1");
  Frames(6);
  Sfx::Music("m3");
  Frames(60);
  EXPECT_NEAR(heard, 0.42f * 0.125f, 1e-3);
}

TEST_F(SfxFixture, MusicSettingSilencesWithoutStopping) {
  Sfx* sfx = PlayFirstTrack();

  Save::D().music = false;
  Sfx::Refresh();
  Frames(2);  // the mixer ramps a volume change over one frame
  EXPECT_TRUE(sfx->musicA.IsPlaying());
  EXPECT_EQ(sfx->musicA.Volume(), 0);
  EXPECT_NEAR(heard, 0, 1e-4);

  // A screen switch while it is off changes the track silently.
  Sfx::Music("m2");
  for (int i = 0; i < 50; i++) {
    Frames();
    ASSERT_NEAR(heard, 0, 1e-4);
  }
  EXPECT_TRUE(sfx->musicB.IsPlaying());
  EXPECT_FALSE(sfx->musicA.IsPlaying());

  Save::D().music = true;
  Sfx::Duck(0.5f);
  Frames(30);
  Sfx::Refresh();
  Frames();
  EXPECT_FLOAT_EQ(sfx->musicB.Volume(), 0.42f * 0.5f);
  EXPECT_NEAR(heard, 0.42f * 0.5f * 0.25f, 1e-3);
}

TEST_F(SfxFixture, DuckingMovesTheMusicOnRealTime) {
  Clip("m1", 0.5f, 3);
  Sfx* sfx = Sfx::I();
  Sfx::Music("m1");
  Frames(50);
  Time::timeScale = 0;

  Sfx::Duck(0.4f);
  EXPECT_EQ(sfx->duckTarget, 0.4f);
  Frames(9);  // 0.15 s at 2 per second
  EXPECT_NEAR(sfx->duck, 0.7f, 1e-4);
  EXPECT_NEAR(sfx->musicA.Volume(), 0.42f * 0.7f, 1e-4);
  Frames(9);  // 0.3 s: there
  EXPECT_FLOAT_EQ(sfx->duck, 0.4f);
  EXPECT_NEAR(heard, 0.42f * 0.4f * 0.5f, 1e-3);

  // A track change while ducked fades in to the ducked level.
  Clip("m2", 0.25f, 3);
  Sfx::Music("m2");
  Frames(50);
  EXPECT_NEAR(sfx->musicB.Volume(), 0.42f * 0.4f, 1e-4);

  Sfx::Duck(1);
  Frames(18);
  EXPECT_FLOAT_EQ(sfx->duck, 1);
  EXPECT_FLOAT_EQ(sfx->musicB.Volume(), Sfx::MusicVol);
}

TEST_F(SfxFixture, WithoutADeviceEverythingIsQuiet) {
  Audio::OpenSilent();
  Clip("pop", 0.5f);
  Clip("m1", 0.5f);
  Sfx::Warm();
  ASSERT_NE(Scene::FindTop("[Sfx]"), nullptr);
  Sfx* sfx = Sfx::I();
  EXPECT_EQ(sfx->duck, 1);
  EXPECT_EQ(sfx->musicA.Volume(), 0);

  Sfx::Play("pop");
  Sfx::Loop("pop", true);
  Sfx::Music("m1");
  Sfx::Duck(0.4f);
  Frames(60);
  Sfx::Refresh();
  Sfx::StopLoops();
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(sfx->musicId, "m1");
  EXPECT_FLOAT_EQ(sfx->duck, 0.4f);
  EXPECT_EQ(heard, 0);

  // Clearing the scene takes the service with it; the next use makes a new one.
  Scene::Clear();
  EXPECT_EQ(Scene::FindTop("[Sfx]"), nullptr);
  Sfx* again = Sfx::I();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Scene::FindTop("[Sfx]"), again->node);
  EXPECT_EQ(again->musicId, "");
}
