#include "engine/Platform.h"

#include <SDL2/SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/Java.h"
#include "engine/Log.h"

namespace eng {

namespace {

struct State {
  std::map<std::string, std::string> launchExtras;
  bool quitRequested = false;
};

State& S() {
  static State state;
  return state;
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Hands `url` to the desktop's opener as one argument; no shell ever sees it. The opener is
// started from a short-lived middle process so it is nobody's zombie when it exits.
void RunOpener(const std::string& url) {
  std::string program = "xdg-open";
  std::vector<char> arg(url.begin(), url.end());
  arg.push_back('\0');
  char* argv[] = {program.data(), arg.data(), nullptr};

  pid_t middle = fork();
  if (middle < 0) {
    Log::Warning("[Platform] cannot start xdg-open");
    return;
  }
  if (middle == 0) {
    if (fork() == 0) {
      closefrom(3);
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool Platform::IsIOS() { return false; }

bool Platform::IsAndroid() {
#if defined(__ANDROID__)
  return true;
#else
  return false;
#endif
}

void Platform::OpenURL(const std::string& url) {
  lastOpenedURL = url;
  Log::Info("[Platform] open " + url);

#if !defined(__ANDROID__)
  // Tests set LUNCHBOX_TEST so that no browser opens on a developer's desktop.
  bool display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
  if (!display || IsSet("LUNCHBOX_TEST")) return;
  // A leading dash would be read by the opener as one of its options.
  if (url.empty() || url.front() == '-') {
    Log::Warning("[Platform] not a URL: " + url);
    return;
  }
  RunOpener(url);
#endif
}

std::string Platform::LaunchExtra(const std::string& key) {
  auto it = S().launchExtras.find(key);
  if (it != S().launchExtras.end()) return it->second;
  // On a phone the extras come with the launch intent; bridge failures reach the caller.
  if (IsAndroid()) return Java::LaunchExtra(key);
  return "";
}

void Platform::SetLaunchExtra(const std::string& key, const std::string& value) {
  S().launchExtras[key] = value;
}

std::string Platform::PersistentDataPath() {
  if (const char* custom = std::getenv("LUNCHBOX_DATA"); custom && *custom) {
    return WithoutTrailingSlash(custom);
  }

  // SDL makes the folder on its first call; ask it once.
  static const std::string prefPath = [] {
    char* path = SDL_GetPrefPath("lunchbox", "lunchbox");
    if (!path) {
      Log::Warning(std::string("[Platform] no data folder (") + SDL_GetError() + "), using .");
      return std::string(".");
    }
    std::string result = WithoutTrailingSlash(path);
    SDL_free(path);
    return result;
  }();
  return prefPath;
}

void Platform::MoveTaskToBack() {
  if (IsAndroid()) Java::MoveTaskToBack();
  else RequestQuit();
}

int Platform::SdkLevel() { return IsAndroid() ? Java::SdkInt() : 0; }

void Platform::RequestQuit() { S().quitRequested = true; }

bool Platform::QuitRequested() { return S().quitRequested; }

}  // namespace eng
