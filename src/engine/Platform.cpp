#include "engine/Platform.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>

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

}  // namespace

bool Platform::IsIOS() { return false; }

bool Platform::IsAndroid() {
#if defined(__ANDROID__)
  return true;
#else
  return false;
#endif
}

bool Platform::IsBrowser() {
#if defined(__EMSCRIPTEN__)
  return true;
#else
  return false;
#endif
}

void Platform::OpenURL(const std::string& url) {
  lastOpenedURL = url;
  Log::Info("[Platform] open " + url);

  // Tests set LUNCHBOX_TEST so that no browser opens on a developer's desktop or test page.
  if (IsSet("LUNCHBOX_TEST")) return;
#if defined(__linux__) && !defined(__ANDROID__)
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return;
#endif
  // A leading dash would be read by a desktop opener as one of its options.
  if (url.empty() || url.front() == '-') {
    Log::Warning("[Platform] not a URL: " + url);
    return;
  }
  // SDL hands the URL to the desktop's opener as one argument (no shell), to an Android intent,
  // or to a new browser tab.
  if (SDL_OpenURL(url.c_str()) != 0)
    Log::Warning(std::string("[Platform] cannot open a URL: ") + SDL_GetError());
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
  if (IsAndroid())
    Java::MoveTaskToBack();
  else
    RequestQuit();
}

int Platform::SdkLevel() { return IsAndroid() ? Java::SdkInt() : 0; }

void Platform::RequestQuit() { S().quitRequested = true; }

void Platform::Reset() {
  S() = State{};
  saveForVisitOnly = nullptr;
  lastOpenedURL.clear();
}

bool Platform::QuitRequested() { return S().quitRequested; }

}  // namespace eng
