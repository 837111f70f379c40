// bake sounds: reads the sound list, renders every take on all cores, finishes it (fades,
// loudness, peak ceiling) and writes QM/Audio/<name>.ogg (Ogg Vorbis); files of ids or variants
// no longer in the list, and WAV files of earlier bakes (the game would play them first), are
// removed, so the game never plays a stale one. See Sounds.h for the list.

#include "Sounds.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bake {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sounds::Recipe;
using sounds::Take;
using sounds::Wave;

// How every take is finished; from the list's "rates" and "loudness".
struct Finish {
  float effectRate = 44100, musicRate = 22050;
  float effectDb = -16, loopDb = -20, musicDb = -20, voiceDb = -15;  // loudness targets (dBFS)
  float ceilingDb = -1.5f;                                           // no sample above this
  float limitDb = 4;                                // at most this much peak limiting to reach a target
  float effectQuality = 0.6f, musicQuality = 0.5f;  // Vorbis VBR quality, -0.1..1
};

struct Job {
  const json* entry = nullptr;
  std::string name;  // file name without extension
  int variant = 0, variants = 1;
  Recipe recipe = nullptr;
  bool song = false, voice = false, loop = false;
};

std::string FileName(const std::string& id, int variant) {
  return variant == 0 ? id : id + "_" + std::to_string(variant + 1);
}

bool ValidId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The takes the list asks for, or an exception naming the first bad entry.
std::vector<Job> Plan(const json& list) {
  std::vector<Job> jobs;
  std::set<std::string> names;
  for (const json& e : list.at("sounds")) {
    std::string id = e.at("id").get<std::string>(), recipe = e.at("recipe").get<std::string>();
    int variants = e.value("variants", 1);
    if (!ValidId(id)) throw std::runtime_error("bad id \"" + id + "\"");
    if (variants < 1 || variants > 6) throw std::runtime_error(id + ": variants must be 1 to 6");
    Job job;
    job.entry = &e;
    job.variants = variants;
    job.loop = e.value("loop", false);
    job.song = recipe == "song";
    job.voice = recipe == "voice";
    job.recipe = job.song ? sounds::Song : job.voice ? sounds::Voice : sounds::FindEffect(recipe);
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
    if (!job.recipe) throw std::runtime_error(id + ": unknown recipe \"" + recipe + "\"");
    if (job.song && !job.loop) throw std::runtime_error(id + ": music plays on a looping source");
    for (int v = 0; v < variants; v++) {
      job.variant = v;
      job.name = FileName(id, v);
      if (!names.insert(job.name).second) throw std::runtime_error("\"" + job.name + "\" is made twice");
      jobs.push_back(job);
    }
  }
  // Longest first, so no core is left with a song at the end.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.song > b.song; });
  return jobs;
}

Finish ReadFinish(const json& list) {
  Finish f;
  json rates = list.value("rates", json::object()), loud = list.value("loudness", json::object());
  f.effectRate = rates.value("effects", f.effectRate);
  f.musicRate = rates.value("music", f.musicRate);
  f.effectDb = loud.value("effect", f.effectDb);
  f.loopDb = loud.value("loop", f.loopDb);
  f.musicDb = loud.value("music", f.musicDb);
  f.voiceDb = loud.value("voice", f.voiceDb);
  f.ceilingDb = loud.value("ceiling", f.ceilingDb);
  f.limitDb = loud.value("limit", f.limitDb);
  json quality = list.value("quality", json::object());
  f.effectQuality = quality.value("effects", f.effectQuality);
  f.musicQuality = quality.value("music", f.musicQuality);
  return f;
}

// One-shots: quiet tails cut, ends faded so nothing clicks, and 3 ms of silence ahead: Vorbis
// smears a sharp attack a few milliseconds back in time, which without it would start the file
// on a step. Loops keep their length and are only scaled and limited as loops. Then the level.
void FinishTake(Wave& w, const Job& job, const Finish& f, float rate) {
  if (w.empty()) throw std::runtime_error("the recipe made no sound");
  if (job.loop) {
    float target = job.song ? f.musicDb : f.loopDb;
    synth::Normalise(w, rate, float(w.size()) / rate, target, f.ceilingDb, f.limitDb, true);
    return;
  }
  synth::Normalise(w, rate, 0.1f, job.voice ? f.voiceDb : f.effectDb, f.ceilingDb, f.limitDb, false);
  float quiet = synth::DbGain(-66);
  size_t end = w.size();
  while (end > 0 && std::abs(w[end - 1]) < quiet) end--;
  w.resize(std::min(w.size(), end + synth::Samples(0.015f, rate)));
  synth::FadeIn(w, 0.001f, rate);
  synth::FadeOut(w, 0.012f, rate);
  w.insert(w.begin(), synth::Samples(0.003f, rate), 0.0f);
}

}  // namespace

float sounds::Take::Spread(float lo, float hi) {
  float u = variants > 1 ? float(variant) / float(variants - 1) : 0.5f;
  u = std::clamp(u + rng.Range(-0.2f, 0.2f) / float(variants), 0.0f, 1.0f);
  return lo + (hi - lo) * u;
}

int BakeSounds(const Args& args) {
  if (!args.Has("assets") || !args.Has("out")) {
    Fail("sounds needs --assets <assets dir> and --out <res dir>");
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  fs::path listPath = fs::path(args.Get("assets")) / "audio" / "sounds.json";
  fs::path dir = fs::path(args.Get("out")) / "QM" / "Audio";

  json list;
  std::vector<Job> jobs;
  Finish finish;
  try {
    std::ifstream in(listPath);
    if (!in) throw std::runtime_error("cannot read " + listPath.string());
    list = json::parse(in);
    jobs = Plan(list);
    finish = ReadFinish(list);
  } catch (const std::exception& e) {
    Fail("sounds: " + listPath.string() + ": " + e.what());
    return 1;
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path scratch = fs::temp_directory_path() / ("lunchbox_bake_sounds_" + std::to_string(getpid()));
  fs::create_directories(scratch, ec);
  if (ec) {
    Fail("sounds: cannot make " + scratch.string() + ": " + ec.message());
    return 1;
  }

  std::atomic<size_t> next = 0;
  std::atomic<uintmax_t> bytes = 0;
  std::mutex lock;
  std::vector<std::string> errors;
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const Job& job = jobs[i];
      float rate = job.song ? finish.musicRate : finish.effectRate;
      try {
        Take take{*job.entry, job.variant, job.variants, rate, synth::Rng(synth::SeedOf(job.name, 1)),
                  scratch};
        Wave w = job.recipe(take);
        FinishTake(w, job, finish, rate);
        std::string error;
        fs::path file = dir / (job.name + ".ogg");
        float quality = job.song ? finish.musicQuality : finish.effectQuality;
        if (!synth::WriteOgg(file, w, int(rate), quality, int(synth::SeedOf(job.name, 2)), error))
          throw std::runtime_error(error);
        bytes += fs::file_size(file);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(lock);
        errors.push_back(job.name + ": " + e.what());
      }
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(jobs.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; t++) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  fs::remove_all(scratch, ec);

  for (const std::string& e : errors) Fail("sounds: " + e);
  if (!errors.empty()) return 1;

  std::set<std::string> made;
  for (const Job& j : jobs) made.insert(j.name);
  for (const fs::directory_entry& f : fs::directory_iterator(dir)) {
    std::string ext = f.path().extension().string();
    if (ext == ".wav" || (ext == ".ogg" && !made.contains(f.path().stem().string())))
      fs::remove(f.path(), ec);
  }

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("bake: sounds: %zu files, %.1f MB, %.1f s\n", jobs.size(), double(bytes) / 1e6, seconds);
  return 0;
}

}  // namespace bake
