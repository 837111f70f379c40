#pragma once
// Game: the one long-lived component of the app, on the bootstrap node beside the main
// camera. It configures the device at start-up, owns the full-screen fader, shows exactly
// one View at a time and switches between them with a fade, drives the current view once
// per frame, routes the back key, and saves on pause and quit.
//
// Every floor of the game sees this face of it: the view base, Go, Busy and the shell's
// settings. Its start-up, switch and frame (the composition root, which knows every screen,
// the UI layer and the bot) are the app's, in App/Game.cpp.

#include <functional>
#include <optional>
#include <string>

#include "Core/Engine.h"
#include "engine/RenderTarget.h"
#include "engine/Renderer.h"

// Base of every screen. Everything a screen makes goes under `root`, so destroying the
// view's node destroys the whole screen.
class View : public Component {
 public:
  Node* root = nullptr;
  // Leaves by a cross-fade: its last picture fades out over the next screen, with no blank
  // frame between (the launch's screens, which hand over to each other).
  bool crossFade = false;

  // Slot order: Build, Tick, Back, Relayout. The first three do nothing here.
  virtual void Build() {}
  virtual void Tick() {}
  virtual void Back() {}
  // After a resize or a turn. A screen that cannot build itself again mid-play (a level, a
  // mini-game, the intro) keeps its laid-out band in view, whole, until the next screen.
  virtual void Relayout();
};

class Game : public Component {
 public:
  static constexpr const char* AppId = "com.lunchboxstudio.lunchbox";

  static Game* I() { return instance.Get(); }
  View* current = nullptr;
  eng::SpriteRenderer* fader = nullptr;
  bool busy = false;

  // The level the next level screen builds (1-based).
  static inline int PlayingLevel = 1;

  // Shows a new screen of type T; refused (null) while a switch runs. `setup` runs on the
  // new view before it builds. The switch's first step runs at once, so Busy is true on return.
  // T may be only declared here: the body is in Core/GameGo.h, made once for each screen of
  // the app in App/Navigation.cpp, so a floor can go to a screen that stands above it.
  template <class T>
  static T* Go(bool fade = true, std::function<void(T*)> setup = {});

  Seq Switch(View* next, bool fade);
  Seq FadeTo(float a, float t);
  void SetFade(float a);
  // The picture the camera shows now, on a cover above the game (the fader's order); null
  // without a GL context.
  eng::SpriteRenderer* Snapshot();
  // Fades the snapshot cover out over the new screen and lets it go.
  Seq CrossFade(Ref<eng::SpriteRenderer> cover, float t);

  static bool Busy() { return I() && I()->busy; }
  // Opens the store page (and spares the player the app-open ad when they come back).
  static void Rate();
  static bool IsIOS();
  // The app may offer to quit: not on iOS, nor in a web page (which cannot close itself).
  static bool CanQuit();
  // Sends the app to the background (on desktop: closes it).
  static void Quit();

  // Advertising starts with the shell; tests that do not look at ads switch it off.
  static inline bool AdsEnabled = true;
  // Atlas pages a screen switch or the loading screen needs decode on worker threads behind
  // the fade (the game turns it on; tests keep loads synchronous).
  static inline bool AsyncLoads = false;
  // Tests ask for one platform's behaviour; none: the real platform.
  static inline std::optional<bool> ForceIOS;

  // Opens the first screen instead of the intro or loading screen (developer flags, tests).
  static inline std::function<void()> OpenFirstScreen;

  template <class T>
  static std::string TypeName() {
    return Demangle(typeid(T).name());
  }
  static std::string Demangle(const char* mangled);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;

 private:
  static inline Ref<Game> instance;
  std::unique_ptr<eng::RenderTarget> snapshot;
};
