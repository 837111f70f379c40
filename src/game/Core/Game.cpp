#include "Core/Game.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "Core/Ads.h"
#include "engine/Platform.h"

std::string Game::Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
  std::string name = status == 0 && out ? out.get() : mangled;
  // Only the class's own name, without namespaces.
  if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
  return name;
}

void Game::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}

Seq Game::FadeTo(float a, float t) {
  if (!fader) co_return;
  float a0 = fader->color.a;
  float k = 0;
  SetFade(a0);
  co_await NextFrame();
  for (;;) {
    k += Time::unscaledDt / t;
    if (k >= 1) {
      SetFade(a);
      co_return;
    }
    SetFade(a0 + k * (a - a0));
    co_await NextFrame();
  }
}

void Game::SetFade(float a) {
  if (fader) fader->color.a = a;
}

void Game::Rate() {
  Ads::SkipNextResume();
  eng::Platform::OpenURL(std::string("market://details?id=") + AppId);
}

bool Game::IsIOS() { return ForceIOS ? *ForceIOS : eng::Platform::IsIOS(); }

bool Game::CanQuit() { return !IsIOS() && !eng::Platform::IsBrowser(); }

void Game::Quit() { eng::Platform::MoveTaskToBack(); }
