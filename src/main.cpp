// Desktop entry: parses the developer flags, opens the app (a window, or offscreen without a
// display), creates the bootstrap node with the main camera and the Game, and runs frames.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Fit.h"
#include "Core/Game.h"
#include "Bot/Bot.h"
#include "Level/LevelScreen.h"
#include "Screens/DevScreen.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace {

constexpr const char* kUsage =
    "usage: lunchbox [options]\n"
    "  --res WxH          emulate a screen of W x H pixels (rendered into a texture)\n"
    "  --insets TOP,BOT   emulated safe-area insets in pixels (with --res)\n"
    "  --frames N         run N frames, then exit\n"
    "  --shot FILE        write a screenshot of the last frame (.png or .jpg)\n"
    "  --seed N           seed the random numbers\n"
    "  --level N          open level N (1..16) directly\n"
    "  --dev              open the development view of the building blocks\n"
    "  --autoplay TEXT    play unattended, e.g. 1-16:fast:shots (the launch extra \"autoplay\")\n"
    "  --out DIR          folder for the autoplay report and screenshots\n"
    "  --help             show this text\n";

struct Options {
  std::optional<eng::Vec2Int> res;
  Vec2 insets;
  int frames = -1;
  std::string shot;
  std::optional<uint32_t> seed;
  int level = 0;
  bool dev = false;
  std::optional<std::string> autoplay;
  std::string out;
};

template <class T>
bool ParseNumber(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Two numbers separated by `sep`, both positive unless zero is allowed.
bool ParsePair(std::string_view s, char sep, int& a, int& b, bool allowZero) {
  size_t k = s.find(sep);
  if (k == std::string_view::npos) return false;
  if (!ParseNumber(s.substr(0, k), a) || !ParseNumber(s.substr(k + 1), b)) return false;
  int lo = allowZero ? 0 : 1;
  return a >= lo && b >= lo && a <= 16384 && b <= 16384;
}

std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string_view a = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    std::optional<std::string_view> v;
    bool ok = true;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      exitCode = 0;
      return std::nullopt;
    } else if (a == "--res") {
      int w = 0, h = 0;
      ok = (v = value()) && ParsePair(*v, 'x', w, h, false);
      if (ok) o.res = eng::Vec2Int{w, h};
    } else if (a == "--insets") {
      int t = 0, b = 0;
      ok = (v = value()) && ParsePair(*v, ',', t, b, true);
      if (ok) o.insets = {float(t), float(b)};
    } else if (a == "--frames") {
      ok = (v = value()) && ParseNumber(*v, o.frames) && o.frames > 0;
    } else if (a == "--shot") {
      ok = bool(v = value()) && !v->empty();
      if (ok) o.shot = std::string(*v);
    } else if (a == "--seed") {
      uint32_t seed = 0;
      ok = (v = value()) && ParseNumber(*v, seed);
      if (ok) o.seed = seed;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--autoplay") {
      ok = bool(v = value());
      if (ok) o.autoplay = std::string(*v);
    } else if (a == "--out") {
      ok = bool(v = value()) && !v->empty();
      if (ok) o.out = std::string(*v);
    } else if (a == "--level") {
      ok = (v = value()) && ParseNumber(*v, o.level) && o.level >= 1 && o.level <= 16;
    } else {
      std::fprintf(stderr, "lunchbox: unknown option '%s'\n%s", argv[i], kUsage);
      exitCode = 2;
      return std::nullopt;
    }
    if (!ok) {
      std::fprintf(stderr, "lunchbox: bad or missing value for %s\n%s", argv[i], kUsage);
      exitCode = 2;
      return std::nullopt;
    }
  }
  return o;
}

std::string ResourceFolder(const char* argv0) {
  if (const char* env = std::getenv("LUNCHBOX_RES"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return (exe.parent_path() / "res").string();
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Options> opt = Parse(argc, argv, exitCode);
  if (!opt) return exitCode;
  if (!opt->shot.empty() && opt->frames < 0) opt->frames = 60;

  if (opt->seed) eng::Random::Seed(*opt->seed);
  else if (const char* s = std::getenv("LUNCHBOX_SEED"); s && *s) eng::Random::Seed(uint32_t(std::strtoul(s, nullptr, 10)));
  eng::Resources::SetRoot(ResourceFolder(argv[0]));
  eng::Prefs::Open(eng::Platform::PersistentDataPath());

  eng::AppOptions app;
  bool offscreen = !eng::App::HasDisplay();
  if (opt->res) {
    Fit::OverrideRes = *opt->res;
    Fit::EmuInsets = opt->insets;
    // Offscreen the surface is the emulated size; a window shows it scaled to fit.
    float k = offscreen ? 1.0f : std::min(1.0f, 900.0f / float(opt->res->y));
    app.width = std::max(1, int(opt->res->x * k));
    app.height = std::max(1, int(opt->res->y * k));
  }
  if (offscreen) app.fixedStep = 1.0f / 60;
  if (!eng::App::Init(app)) return 1;

  Node* boot = Node::Create("Bootstrap");
  auto* cam = boot->Add<eng::Camera>();
  cam->background = {0.99f, 0.93f, 0.83f, 1};
  if (opt->level > 0) {
    Game::PlayingLevel = opt->level;
    Game::OpenFirstScreen = [] { Game::Go<LevelScreen>(false); };
  } else if (opt->dev) {
    Game::OpenFirstScreen = [] { Game::Go<DevScreen>(false); };
  }
  // The bot reads its launch extra when the Game starts; its verdict is the exit code.
  if (opt->autoplay) eng::Platform::SetLaunchExtra("autoplay", *opt->autoplay);
  if (!opt->out.empty()) Bot::OutDirOverride = opt->out;
  Bot::OnFinished = [&exitCode](int code) {
    exitCode = code;
    eng::Platform::RequestQuit();
  };
  // LUNCHBOX_SYNC_LOADS=1 decodes pages on the main thread: a run is then repeatable frame for
  // frame, so two builds' screenshots can be compared pixel by pixel.
  const char* syncLoads = std::getenv("LUNCHBOX_SYNC_LOADS");
  Game::AsyncLoads = !(syncLoads && *syncLoads && *syncLoads != '0');
  boot->Add<Game>();

  int framesRun = 0;
  eng::App::afterRender = [&] {
    framesRun++;
    if (!opt->shot.empty() && framesRun == opt->frames) {
      if (eng::Graphics::Screenshot(*cam, opt->shot)) std::printf("screenshot: %s\n", opt->shot.c_str());
      else exitCode = 1;
    }
  };
  eng::App::Run(opt->frames);
  eng::Prefs::Save();
  eng::App::Shutdown();
  return exitCode;
}
