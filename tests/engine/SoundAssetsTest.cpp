// The baked sounds, measured rather than listened to: every id the game plays is in the sound
// list, and every file the list names is in the resource folder as mono Ogg Vorbis that the
// engine reads, with headroom below -1 dBFS once decoded; one-shots start and end in silence (no
// click), loops join their end to their start without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

const fs::path AudioDir = fs::path(LUNCHBOX_TEST_RES) / "QM/Audio";
// The list is a source of the build. Not found through __FILE__: a compiler cache with a base
// folder makes that relative to the build folder.
const fs::path ListPath = fs::path(LUNCHBOX_SOURCE_DIR) / "assets/audio/sounds.json";

struct Sound {
  std::string id;
  int variants = 1;
  bool loop = false;
  bool music = false;
};

std::vector<Sound> ReadList() {
  std::ifstream in(ListPath);
  EXPECT_TRUE(in) << ListPath;
  if (!in) return {};
  nlohmann::json list = nlohmann::json::parse(in);
  std::vector<Sound> out;
  for (const auto& e : list.at("sounds"))
    out.push_back({e.at("id"), e.value("variants", 1), e.value("loop", false), e.at("recipe") == "song"});
  return out;
}

std::string FileName(const std::string& id, int variant) {
  return variant == 0 ? id : id + "_" + std::to_string(variant + 1);
}

// A baked sound: its first Ogg page read by hand, so the test holds the files to the format the
// baker promises (Vorbis, mono, one of the two rates) and not merely to what the decoder
// accepts; the samples as the engine decodes them, which is what the game plays.
struct Baked {
  std::string problem;  // empty when the file is as promised
  int rate = 0;
  std::vector<float> samples;
};

Baked Bad(std::string problem) {
  Baked b;
  b.problem = std::move(problem);
  return b;
}

Baked ReadBaked(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The identification header is the first page's only packet: after the 27-byte page header
  // and its one-entry segment table.
  if (d.size() < 58 || d.compare(0, 4, "OggS") || uint8_t(d[26]) != 1 || d.compare(28, 7, "\x01vorbis"))
    return Bad("not Ogg Vorbis");
  if (uint8_t(d[39]) != 1) return Bad("not mono");
  Baked b;
  b.rate = int(uint8_t(d[40]) | uint8_t(d[41]) << 8 | uint8_t(d[42]) << 16 | uint32_t(uint8_t(d[43])) << 24);
  if (b.rate != 22050 && b.rate != 44100) return Bad("rate " + std::to_string(b.rate));
  auto pcm = eng::AudioClip::Decode(path.string());
  if (!pcm) return Bad("the engine cannot decode it");
  if (pcm->channels != 1 || pcm->rate != b.rate) return Bad("decodes to another layout");
  for (int16_t v : pcm->samples) b.samples.push_back(float(v) / 32768.0f);
  return b;
}

float PeakOf(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to && i < s.size(); i++) p = std::max(p, std::abs(s[i]));
  return p;
}

float RmsOf(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; i++) sum += double(s[i]) * s[i];
  return to > from ? float(std::sqrt(sum / double(to - from))) : 0;
}

}  // namespace

// Every sound id the game's code plays, and whether it plays it on a looping source.
TEST(SoundAssets, ListHoldsEverySoundTheGamePlays) {
  const std::map<std::string, bool> played = {
      // buttons, popups, menu, map, album
      {"ui_tap", false},
      {"ui_play", false},
      {"ui_toggle", false},
      {"ui_popin", false},
      {"ui_popout", false},
      {"locked", false},
      {"page", false},
      {"reward", false},
      {"cheer", false},
      {"fanfare", false},
      // level screen, placing, trays
      {"box_land", false},
      {"pip", false},
      {"group_done", false},
      {"tray_in", false},
      {"tray_out", false},
      {"pick", false},
      {"hover", false},
      {"nope", false},
      {"snap", false},
      {"found", false},
      {"giggle", false},
      {"rotate", false},
      {"ding", false},
      {"card", false},
      {"clean", false},
      {"plop", false},
      {"tada", false},
      {"peel_rip", false},
      {"pick_soft", false},
      {"pick_wrap", false},
      {"pick_crunch", false},
      {"pick_juicy", false},
      {"place_soft", false},
      {"place_wrap", false},
      {"place_crunch", false},
      {"place_juicy", false},
      // extras, lid, stickers, result
      {"pop", false},
      {"pop_in", false},
      {"fold", false},
      {"frost", false},
      {"paper", false},
      {"ribbon", false},
      {"perfect", false},
      {"rattle", false},
      {"ant", false},
      {"light", false},
      {"lid_slide", false},
      {"lid_clack", false},
      {"shine", false},
      {"sticker", false},
      {"whoosh", false},
      {"camera", false},
      {"star", false},
      {"vo_wow", false},
      {"vo_yay", false},
      // loops: pouring, blowing, rubbing and the blender, the belt, washing, spreading and peeling
      {"pour", true},
      {"blow", true},
      {"shake_loop", true},
      {"conveyor", true},
      {"water", true},
      {"spread", true},
      {"peel", true},
      // music
      {"music_menu", true},
      {"music_home", true},
      {"music_school", true},
      {"music_picnic", true},
      {"music_party", true},
      {"music_win", true},
  };
  std::map<std::string, bool> listed;
  for (const Sound& s : ReadList()) {
    EXPECT_TRUE(listed.emplace(s.id, s.loop).second) << s.id << " is listed twice";
    EXPECT_GE(s.variants, 1) << s.id;
    EXPECT_LE(s.variants, 6) << s.id;
  }
  for (const auto& [id, loop] : played) {
    auto it = listed.find(id);
    if (it == listed.end()) {
      ADD_FAILURE() << id << " is played but not in the sound list";
      continue;
    }
    EXPECT_EQ(it->second, loop) << id << (loop ? " must loop" : " is a one-shot");
  }
}

TEST(SoundAssets, EveryListedFileIsBakedCleanly) {
  const float ceiling = std::pow(10.0f, -1.0f / 20);  // -1 dBFS
  eng::Resources::SetRoot(LUNCHBOX_TEST_RES);
  std::set<std::string> expected;
  for (const Sound& s : ReadList()) {
    for (int v = 0; v < s.variants; v++) {
      std::string name = FileName(s.id, v);
      expected.insert(name + ".ogg");
      SCOPED_TRACE(name);
      // Found by the key the game asks for, as Ogg Vorbis.
      std::string path = eng::Resources::AudioPath("QM/Audio/" + name);
      ASSERT_EQ(path, (AudioDir / (name + ".ogg")).string());
      Baked w = ReadBaked(path);
      ASSERT_EQ(w.problem, "");
      EXPECT_EQ(w.rate, s.music ? 22050 : 44100);

      // Measured as decoded: the codec's changes at the ends and the join count too.
      const std::vector<float>& x = w.samples;
      EXPECT_LT(PeakOf(x, 0, x.size()), ceiling);
      EXPECT_GT(PeakOf(x, 0, x.size()), 0.05f) << "nearly silent";
      size_t ms = size_t(w.rate / 1000);
      if (!s.loop) {
        // Faded in and out: no step at either end.
        EXPECT_LT(std::abs(x.front()), 0.002f);
        EXPECT_LT(std::abs(x.back()), 0.002f);
        EXPECT_LT(PeakOf(x, x.size() - std::min(x.size(), 3 * ms), x.size()), 0.03f) << "ends abruptly";
        continue;
      }
      // Played round and round, the last sample leads into the first as neighbouring samples
      // around the join lead into each other (within four times their typical step)...
      double steps = 0;
      for (size_t i = 1; i < 10 * ms; i++) {
        float a = x[i] - x[i - 1], b = x[x.size() - i] - x[x.size() - i - 1];
        steps += double(a) * a + double(b) * b;
      }
      float typical = float(std::sqrt(steps / double(2 * (10 * ms - 1))));
      EXPECT_LE(std::abs(x.front() - x.back()), 4 * typical + 0.002f) << "the loop jumps at its join";
      // ...and the level carries on across it (music starts on a downbeat, so only effects).
      float head = RmsOf(x, 0, 20 * ms), tail = RmsOf(x, x.size() - 20 * ms, x.size());
      if (!s.music && std::max(head, tail) > 0.01f) {
        EXPECT_LT(std::abs(20 * std::log10(std::max(head, 1e-6f) / std::max(tail, 1e-6f))), 6.0f)
            << "level changes across the join";
      }
      EXPECT_GE(x.size(), size_t(w.rate) / 2) << "too short to loop";
    }
  }

  // Nothing else in the folder: a stale variant would be played too.
  for (const fs::directory_entry& f : fs::directory_iterator(AudioDir))
    EXPECT_TRUE(expected.contains(f.path().filename().string()))
        << f.path().filename() << " is not in the list";
}
