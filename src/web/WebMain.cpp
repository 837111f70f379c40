// Browser entry: the page (src/web/index.html) calls main with the URL's query as "key=value"
// arguments once the first package is unpacked and the save folder is loaded from IndexedDB.
// Keys: autoplay (the bot's launch extra), seed, frames (run that many, then end), res (WxH: an emulated
// screen, as the desktop's
// --res, rendered into a texture and shown letterboxed), pace (real: the bot's fixed steps one a page
// frame, to watch it play or turn the page mid-screen). A malformed value is logged once and ignored,
// so the game starts normally; the query never names a file or a command.

#include <emscripten.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Bot/Bot.h"
#include "BuildConfig.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Screens/Intro.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "web/WebPage.h"

namespace {

// Launch text the bot may read: short, letters, digits and its separators only.
bool PlainLaunchText(std::string_view v) {
  if (v.empty() || v.size() > 200) return false;
  for (char c : v)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == ',' || c == '_'))
      return false;
  return true;
}

std::string Shown(std::string_view v) {
  return v.size() > 40 ? std::string(v.substr(0, 40)) + "..." : std::string(v);
}

int gExitCode = 0;
int gFrames = -1;
bool gPageFramePace = false;

// A whole number, nothing around it.
template <class T>
bool Number(std::string_view v, T& out) {
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return !v.empty() && ec == std::errc() && end == v.data() + v.size();
}

void ApplyLaunchArgument(std::string_view arg) {
  size_t eq = arg.find('=');
  std::string_view key = arg.substr(0, eq), value = eq == arg.npos ? std::string_view() : arg.substr(eq + 1);
  if (key == "seed") {
    uint32_t seed = 0;
    if (!Number(value, seed))
      eng::Log::Warning("[Web] seed '" + Shown(value) + "' is not a number from 0 to 4294967295; ignored");
    else
      eng::Random::Seed(seed);
  } else if (key == "frames") {
    int n = 0;
    if (Number(value, n) && n > 0)
      gFrames = n;
    else
      eng::Log::Warning("[Web] frames '" + Shown(value) + "' is not a positive number; ignored");
  } else if (key == "res") {
    size_t x = value.find('x');
    int w = 0, h = 0;
    if (x != value.npos && Number(value.substr(0, x), w) && Number(value.substr(x + 1), h) && w >= 16 &&
        h >= 16 && w <= 8192 && h <= 8192)
      Fit::OverrideRes = eng::Vec2Int{w, h};
    else
      eng::Log::Warning("[Web] res '" + Shown(value) + "' is not WxH in pixels; ignored");
  } else if (key == "pace") {
    if (value == "real")
      gPageFramePace = true;
    else
      eng::Log::Warning("[Web] pace '" + Shown(value) + "' is not 'real'; ignored");
  } else if (key == "autoplay") {
    if (PlainLaunchText(value))
      eng::Platform::SetLaunchExtra("autoplay", std::string(value));
    else
      eng::Log::Warning("[Web] autoplay '" + Shown(value) + "' is not a launch text; ignored");
  } else {
    eng::Log::Warning("[Web] unknown launch key '" + Shown(key) + "'; ignored");
  }
}

// The page mirrors the save folder into IndexedDB (Module.syncSave); a refusal there is the
// page's to log, the game goes on from memory.
void SyncSave() {
  EM_ASM({
    if (Module.syncSave) Module.syncSave();
  });
}

// Everything up to the hand-over to the browser's frame loop; a failure there is logged.
int Start(int argc, char** argv) {
  eng::Log::Info("[QM] Lunch Box " LUNCHBOX_VERSION);
  for (int i = 1; i < argc; i++) ApplyLaunchArgument(argv[i]);
  eng::Resources::SetRoot("/res");
  eng::Prefs::onSaved = SyncSave;
  eng::Prefs::Open(eng::Platform::PersistentDataPath());

  // The page fetched the art set for this width; the first package holds only its pages.
  eng::Resources::SetScreenWidth(EM_ASM_INT({ return Module.artWidth || 0; }));
  eng::Platform::dataArrived = [] {
    return float(EM_ASM_DOUBLE({ return Module.dataArrived ? Module.dataArrived() : 1; }));
  };

  bool bot = !eng::Platform::LaunchExtra("autoplay").empty() || gFrames > 0;
  // A plain start opens on the intro: its first picture decodes in the browser while SDL and
  // WebGL start.
  if (!bot)
    for (const std::string& key : IntroScreen::FirstSprites()) eng::Resources::Prefetch("QM/Art/" + key);

  eng::AppOptions app;
  app.width = EM_ASM_INT({ return Module.canvas.clientWidth || 540; });
  app.height = EM_ASM_INT({ return Module.canvas.clientHeight || 960; });
  // The bot and counted runs step a fixed 1/60 s as fast as the page can draw, as offscreen runs do natively.
  if (bot) app.fixedStep = 1.0f / 60;
  app.fixedStepBurst = !gPageFramePace;
  if (!eng::App::Init(app)) return 1;
  web::FollowWindowSize();
  eng::Platform::saveForVisitOnly = web::SaveForVisitOnly;

  Node* boot = Node::Create("Bootstrap");
  auto* cam = boot->Add<eng::Camera>();
  cam->background = {0.99f, 0.93f, 0.83f, 1};
  Bot::OutDirOverride = "/tmp/autoplay";  // memory only: screenshots never reach IndexedDB
  Bot::OnFinished = [](int code) {
    gExitCode = code;
    eng::Platform::RequestQuit();
  };
  Game::AsyncLoads = true;
  boot->Add<Game>();

  eng::App::RunInBrowser(gFrames, [] {
    eng::Prefs::Save();
    eng::App::Shutdown();
    EM_ASM(
        {
          if (Module.onGameEnd) Module.onGameEnd($0);
        },
        gExitCode);
    emscripten_force_exit(gExitCode);
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Start(argc, argv);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("[Web] cannot start: ") + e.what());
    return 1;
  }
}
