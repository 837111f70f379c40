// The voice clips: espeak-ng speaks the entry's "text" into a temporary WAV (a child process,
// started with fork and execvp, never through a shell), and we turn the synthetic adult voice
// into a cheerful child's: played faster (pitch and formants up together, which is most of
// what makes a voice sound young), brightened, trimmed to the word.
//
// Entry fields: "text"; optional "voice" (an espeak-ng voice, default "en-us+f4"), "pitch"
// (espeak-ng 0..99, one per variant), "speed" (words per minute), "shift" (how much higher and
// faster, as a ratio).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sounds.h"

namespace bake::sounds {

namespace {

namespace fs = std::filesystem;

// Runs argv[0] with the arguments given and waits for it; false with `error` set when it could
// not be started or did not exit with status 0.
bool Run(const std::vector<std::string>& args, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork failed: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the baker runs threads.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      error = std::string("waitpid failed: ") + std::strerror(errno);
      return false;
    }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    error = args[0] + " could not be started (is it installed? scripts/setup installs it)";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = args[0] + " failed";
    return false;
  }
  return true;
}

// Cuts the word out of espeak-ng's output: from a few milliseconds before the voice starts to
// where it falls 20 dB below its loudest, easing out over the last 70 ms. Its synthetic
// voice tends to stop in a step as a word trails off; this ends it as a breath would.
void TrimToWord(synth::Wave& w, float rate) {
  size_t hop = synth::Samples(0.005f, rate), window = synth::Samples(0.01f, rate);
  std::vector<float> level;
  for (size_t at = 0; at + window <= w.size(); at += hop)
    level.push_back(synth::Rms(synth::Wave(w.begin() + long(at), w.begin() + long(at + window))));
  if (level.empty()) return;
  float loudest = *std::max_element(level.begin(), level.end());
  if (loudest <= 0) return;
  auto first =
      std::find_if(level.begin(), level.end(), [&](float l) { return l > loudest * synth::DbGain(-40); });
  auto last =
      std::find_if(level.rbegin(), level.rend(), [&](float l) { return l > loudest * synth::DbGain(-20); });
  size_t from = size_t(first - level.begin()) * hop, to = size_t(level.rend() - last) * hop + window;
  from -= std::min(from, synth::Samples(0.01f, rate));
  to = std::min(to, w.size());
  w = synth::Wave(w.begin() + long(from), w.begin() + long(to));
  synth::FadeOut(w, 0.07f, rate);
}

}  // namespace

Wave Voice(Take& k) {
  std::string text = k.Param("text", std::string());
  if (text.empty()) throw std::runtime_error("a voice needs \"text\"");
  std::vector<int> pitches = k.Param("pitch", std::vector<int>{80});
  int pitch = pitches.empty() ? 80 : pitches[size_t(k.variant) % pitches.size()];
  int speed = k.Param("speed", 150);
  float shift = k.Param("shift", 1.25f);

  fs::path file =
      k.scratch / (k.entry.at("id").get<std::string>() + "_" + std::to_string(k.variant) + ".wav");
  std::string error;
  if (!Run({"espeak-ng", "-v", k.Param("voice", std::string("en-us+f4")), "-p", std::to_string(pitch), "-s",
            std::to_string(speed), "-w", file.string(), text},
           error))
    throw std::runtime_error(error);
  int rate = 0;
  std::optional<Wave> spoken = synth::ReadWav(file, rate, error);
  fs::remove(file);
  if (!spoken) throw std::runtime_error(error);
  if (rate <= 0 || spoken->empty()) throw std::runtime_error("espeak-ng wrote no audio for \"" + text + "\"");

  Wave w = synth::Resample(*spoken, double(shift) * rate / k.rate);
  // The faster reading leaves images of the old sample rate above its old top; a low-pass
  // there removes them before the top is lifted.
  float top = std::min(0.45f * k.rate, 0.45f * float(rate) * shift);
  synth::Biquad images1, images2, floor, presence, air;
  images1.SetLowPass(top, 0.54f, k.rate);
  images2.SetLowPass(top, 1.31f, k.rate);
  floor.SetHighPass(160, 0.7f, k.rate);
  presence.SetPeak(2800, 1, 3, k.rate);
  air.SetHighShelf(5000, 4, k.rate);
  for (float& v : w) v = air.Process(presence.Process(floor.Process(images2.Process(images1.Process(v)))));
  TrimToWord(w, k.rate);
  return w;
}

}  // namespace bake::sounds
