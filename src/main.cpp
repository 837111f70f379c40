// Desktop entry: parses the developer flags, opens the app (a window, or offscreen without a
// display), creates the bootstrap node with the main camera and the Game, and runs frames.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Bot/Bot.h"
#include "BuildConfig.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Level/LevelScreen.h"
#include "Screens/DevScreen.h"
#include "Screens/Intro.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace {

constexpr const char* kUsage =
    "usage: lunchbox [options]\n"
    "  --res WxH          emulate a screen of W x H pixels (rendered into a texture)\n"
    "  --insets TOP,BOT   emulated safe-area insets in pixels (with --res)\n"
    "  --turn WxH@F       at frame F the emulated screen becomes W x H (with --res; repeatable)\n"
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
  std::vector<std::pair<int, eng::Vec2Int>> turns;  // frame, new size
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

// Largest emulated side and area: the render target must fit what a GPU will allocate
// (texture sides of 8192 and 128 MB of colour are safe on phones and software GL alike).
constexpr int MaxSide = 8192;
constexpr long MaxPixels = 8192L * 4096;

// Two numbers separated by `sep`, each in lo..MaxSide.
bool ParsePair(std::string_view s, char sep, int& a, int& b, int lo) {
  size_t k = s.find(sep);
  if (k == std::string_view::npos) return false;
  if (!ParseNumber(s.substr(0, k), a) || !ParseNumber(s.substr(k + 1), b)) return false;
  return a >= lo && b >= lo && a <= MaxSide && b <= MaxSide;
}

// Whether `s` ends with one of `exts`, in any letter case.
bool EndsWithAny(std::string_view s, std::initializer_list<std::string_view> exts) {
  return std::any_of(exts.begin(), exts.end(), [&](std::string_view e) {
    return s.size() >= e.size() &&
           std::equal(e.begin(), e.end(), s.end() - long(e.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  });
}

// A usage error: one line naming the flag, then the usage text; exit code 2.
std::nullopt_t Usage(int& exitCode, const std::string& message) {
  std::fprintf(stderr, "lunchbox: %s\n%s", message.c_str(), kUsage);
  exitCode = 2;
  return std::nullopt;
}

// Why a flag's value is refused, or empty when it is fine.
std::string CheckValue(std::string_view flag, std::string_view v, Options& o) {
  if (flag == "--res") {
    int w = 0, h = 0;
    if (!ParsePair(v, 'x', w, h, 1)) return "expects WxH, each 1.." + std::to_string(MaxSide);
    if (long(w) * h > MaxPixels) return "more than " + std::to_string(MaxPixels) + " pixels";
    o.res = eng::Vec2Int{w, h};
  } else if (flag == "--insets") {
    int t = 0, b = 0;
    if (!ParsePair(v, ',', t, b, 0)) return "expects TOP,BOT in pixels";
    o.insets = {float(t), float(b)};
  } else if (flag == "--turn") {
    int w = 0, h = 0, f = 0;
    size_t at = v.find('@');
    if (at == std::string_view::npos || !ParsePair(v.substr(0, at), 'x', w, h, 1) ||
        !ParseNumber(v.substr(at + 1), f) || f <= 0 || long(w) * h > MaxPixels)
      return "expects WxH@F, each side 1.." + std::to_string(MaxSide) + ", a frame above 0";
    o.turns.push_back({f, eng::Vec2Int{w, h}});
  } else if (flag == "--frames") {
    if (!ParseNumber(v, o.frames) || o.frames <= 0) return "expects a positive number of frames";
  } else if (flag == "--shot") {
    if (v.empty()) return "expects a path";
    // The picture is encoded by its file's extension; anything else would be a PNG misnamed.
    if (!EndsWithAny(v, {".png", ".jpg", ".jpeg"}))
      return "'" + std::string(v) + "': writes .png or .jpg (.jpeg) files only";
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(v).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return "'" + std::string(v) + "': no folder " + folder.string();
    o.shot = std::string(v);
  } else if (flag == "--out") {
    if (v.empty()) return "expects a path";
    o.out = std::string(v);
  } else if (flag == "--seed") {
    uint32_t seed = 0;
    if (!ParseNumber(v, seed)) return "expects a number 0..4294967295";
    o.seed = seed;
  } else if (flag == "--level") {
    if (!ParseNumber(v, o.level) || o.level < 1 || o.level > 16) return "expects a level 1..16";
  } else if (flag == "--autoplay") {
    // On the device a malformed extra leaves the bot off; here it is the caller's mistake.
    if (v.empty()) return "expects a configuration, e.g. 1-16:fast:shots";
    try {
      Bot::CheckConfig(std::string(v));
    } catch (const std::exception& e) {
      return e.what();
    }
    o.autoplay = std::string(v);
  }
  return "";
}

std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
  constexpr std::string_view Valued[] = {"--res",  "--insets", "--turn",     "--frames", "--shot",
                                         "--seed", "--level",  "--autoplay", "--out"};
  Options o;
  bool help = false;
  for (int i = 1; i < argc; i++) {
    std::string_view a = argv[i];
    // Help is shown once every other flag has been checked: a mistake beside it is still named.
    if (a == "--help" || a == "-h") {
      help = true;
      continue;
    }
    if (a == "--dev") {
      o.dev = true;
      continue;
    }
    if (std::find(std::begin(Valued), std::end(Valued), a) == std::end(Valued))
      return Usage(exitCode, "unknown option '" + std::string(a) + "'");
    if (i + 1 >= argc) return Usage(exitCode, std::string(a) + ": missing value");
    std::string why = CheckValue(a, argv[++i], o);
    if (!why.empty()) return Usage(exitCode, std::string(a) + ": " + why);
  }
  if (help) {
    std::fputs(kUsage, stdout);
    exitCode = 0;
    return std::nullopt;
  }
  if (o.insets != Vec2{} && !o.res) return Usage(exitCode, "--insets: needs --res");
  if (!o.turns.empty() && !o.res) return Usage(exitCode, "--turn: needs --res");
  if (o.res && o.insets.x + o.insets.y >= float(o.res->y))
    return Usage(exitCode, "--insets: top and bottom together must be less than the " +
                               std::to_string(o.res->y) + " pixels of --res");
  return o;
}

std::string ResourceFolder(const char* argv0) {
  if (const char* env = std::getenv("LUNCHBOX_RES"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  // Beside the executable in a build tree; installed, under the data folder.
  const auto beside = exe.parent_path() / "res";
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return (exe.parent_path() / LUNCHBOX_INSTALLED_RES).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit must fail the write that hits it, not end the game.
  std::signal(SIGXFSZ, SIG_IGN);
  int exitCode = 0;
  std::optional<Options> opt = Parse(argc, argv, exitCode);
  if (!opt) return exitCode;
  if (!opt->shot.empty() && opt->frames < 0) opt->frames = 60;
  if (!opt->out.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(opt->out, ec);
    if (ec || !std::filesystem::is_directory(opt->out, ec)) {
      std::fprintf(stderr, "lunchbox: --out: cannot make the folder %s: %s\n", opt->out.c_str(),
                   (ec ? ec : std::make_error_code(std::errc::not_a_directory)).message().c_str());
      return 1;
    }
  }

  eng::Log::Info("[QM] Lunch Box " LUNCHBOX_VERSION);
  if (opt->seed)
    eng::Random::Seed(*opt->seed);
  else if (const char* s = std::getenv("LUNCHBOX_SEED"); s && *s)
    eng::Random::Seed(uint32_t(std::strtoul(s, nullptr, 10)));
  eng::Resources::SetRoot(ResourceFolder(argv[0]));
  eng::Prefs::Open(eng::Platform::PersistentDataPath());

  // The art set follows the screen: what it will be, so the prefetch below reads the right one.
  {
    eng::AppOptions planned;
    eng::Resources::SetScreenWidth(opt->res ? Fit::ArtWidth(opt->res->x, opt->res->y)
                                            : Fit::ArtWidth(planned.width, planned.height));
  }
  // A plain start opens on the intro: its first picture decodes on workers while SDL and GL
  // start.
  if (!opt->level && !opt->dev && !opt->autoplay)
    for (const std::string& key : IntroScreen::FirstSprites()) eng::Resources::Prefetch("QM/Art/" + key);

  eng::AppOptions app;
  bool offscreen = !eng::App::HasDisplay();
  if (opt->res) {
    Fit::OverrideRes = *opt->res;
    Fit::EmuInsets = opt->insets;
    // Offscreen the surface is the emulated size; a window shows it scaled to fit.
    float k = offscreen ? 1.0f : std::min(1.0f, 900.0f / float(opt->res->y));
    app.width = std::max(1, int(opt->res->x * k));
    app.height = std::max(1, int(opt->res->y * k));
    // Offscreen, the emulated picture lives in its own render target and the surface is
    // never looked at.
    if (offscreen) app.surfaceWidth = app.surfaceHeight = 16;
  }
  if (offscreen) app.fixedStep = 1.0f / 60;
  if (!eng::App::Init(app)) return 1;
  eng::Resources::SetScreenWidth(Fit::ArtWidth(Fit::W(), Fit::H()));

  if (opt->res && std::max(opt->res->x, opt->res->y) > eng::Graphics::MaxTargetSide()) {
    std::fprintf(stderr, "lunchbox: --res: %dx%d is beyond this GPU's largest render target of %d pixels\n%s",
                 opt->res->x, opt->res->y, eng::Graphics::MaxTargetSide(), kUsage);
    eng::App::Shutdown();
    return 2;
  }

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
    // Turned as a phone is: the next frame refits.
    for (const auto& [frame, size] : opt->turns)
      if (framesRun == frame) Fit::OverrideRes = size;
    if (!opt->shot.empty() && framesRun == opt->frames) {
      std::string why;
      if (eng::Graphics::Screenshot(*cam, opt->shot, 90, &why)) {
        std::printf("screenshot: %s\n", opt->shot.c_str());
      } else {
        std::fprintf(stderr, "lunchbox: --shot: could not write %s: %s\n", opt->shot.c_str(), why.c_str());
        exitCode = 1;
      }
    }
  };
  eng::App::Run(opt->frames);
  eng::Prefs::Save();
  eng::App::Shutdown();
  return exitCode;
}
