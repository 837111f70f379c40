#pragma once
// Bot: plays the game unattended so a build can be checked on a device. It walks the menu,
// settings and album, plays a range of levels and the mini-game after each, takes
// screenshots at fixed moments and writes a pass/fail report.
//
// It is switched on only by the launch extra "autoplay" (on desktop: --autoplay TEXT), for
// example "2-5:fast:shots:notour". It never touches game objects: it acts through the
// pointer's bot channel, asks the current screen for its next action (BotNext) and presses
// buttons found by their ids. The shell, the loading screen, the menu and advertising read
// Active and Fast.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Core/Autoplay.h"
#include "Core/Engine.h"
#include "Core/Game.h"
#include "Level/Food.h"

class Btn;
class LevelScreen;

class Bot : public Component {
 public:
  // Configuration and state of the run (static: the game reads them from anywhere). Whether
  // it runs and plays fast stand on the ground (Autoplay), where the screens read them.
  static inline bool& Active = Autoplay::active;  // the bot was started
  static inline bool& Fast = Autoplay::fast;      // shorter waits, time scale 2.5, shorter drags

  static inline int From = 1;            // first level to play
  static inline int To = 16;             // last level to play
  static inline bool Shots = true;       // take screenshots
  static inline bool Tour = true;        // visit settings and album, pause once on level From
  static inline bool Rec = false;        // frame sequences of the menu and every result
  static inline bool StepShots = false;  // a shot halfway through early actions of every step
  static inline bool PngShots = false;   // PNG even where the shot comes from the render texture
  static inline bool RecIntro = false;   // frame sequences of the intro before the menu
  // Folder for screenshots and report.txt. When empty at start, the persistent data folder
  // + "/autoplay". main.cpp's --out sets OutDirOverride, which wins over that default.
  static inline std::string OutDir;
  static inline std::string OutDirOverride;
  // Called at the end of the run with 1 if any check failed, else 0.
  static inline std::function<void(int)> OnFinished;

  static inline std::string report;  // one line per logged event
  static inline int fails = 0;
  static inline int passes = 0;
  static inline bool reportWritten = true;  // report.txt was written at Finish
  static inline bool shotFailed = false;    // a screenshot could not be written
  static inline bool shotLid = false;       // the sticker shot of the current level was taken
  static inline std::string pendingShot;    // name of the shot the next Do takes halfway, or empty

  // Starting. TryStartFromEnvironment reads the launch extra "autoplay"; when it asks for the
  // bot it resets the save record and creates the "[Bot]" node. A malformed text is logged as
  // "[Bot] intent: ..." and leaves the bot off.
  static void TryStartFromEnvironment();
  // Parses a configuration text ("range[:mode][:flags...]"); throws std::invalid_argument
  // on a malformed range, leaving the configuration as it was. Words that mean nothing
  // (UnknownWords) are named in one warning.
  static void Configure(const std::string& text);
  // Throws std::invalid_argument as Configure would, without changing anything.
  static void CheckConfig(const std::string& text);
  // The flag words, tested as substrings of the whole text.
  static constexpr std::array<const char*, 6> Flags = {"shots", "notour", "rec", "intro", "steps", "png"};
  // The ":"-pieces after the range that are neither the mode ("fast", "human") nor hold a flag.
  static std::vector<std::string> UnknownWords(const std::string& text);
  // Everything back to the defaults (tests).
  static void Reset();

  // Reporting. Log writes "AUTOPLAY: s" to the log and appends s to the report; Fail counts
  // a failed check and logs "FAIL s".
  static void Log(const std::string& s);
  static void Fail(const std::string& s);
  // Ends the run: releases the pointer, fails the run for missing fonts, missing or unreadable
  // resource files and saves that did not reach the disk, writes report.txt, calls OnFinished.
  static void Finish();
  // Frame time the bot counts with: scaled while the game runs, unscaled while paused.
  static float Dt();

  // Queries.
  // The current screen if it is a T and no switch runs, else null.
  template <class T>
  static T* WaitView() {
    Game* g = Game::I();
    if (!g || Game::Busy()) return nullptr;
    return dynamic_cast<T*>(g->current);
  }
  // The first registered active, enabled button with this id.
  static Btn* Find(const std::string& id);

  // Sequences run on the bot component. Run starts with the component when the bot is
  // Active; the others are its parts.
  Seq Run();
  // The mini-game after level `lv`: its popup, play until it finishes (120 s at most), reward.
  Seq PlayMiniGame(int lv);
  // OutDir/name: a JPEG of the camera's texture when a resolution is forced, else a PNG of
  // the screen once the frame is drawn. Nothing when Shots is off.
  Seq Shot(std::string name);
  // Taps the button `id` as soon as it is there; fails after `timeout` real seconds.
  Seq Press(std::string id, float timeout = 8);
  // Waits until a T is showing or `timeout` real seconds have passed, then settles briefly.
  // The caller checks WaitView<T> itself.
  template <class T>
  Seq Until(float timeout) {
    return UntilView([] { return WaitView<T>() != nullptr; }, Game::TypeName<T>(), timeout);
  }
  // Performs one action through Pointer::BotSet.
  Seq Do(BotAct a);
  // Takes the shot named by pendingShot, once.
  Seq MidShot();
  // Until the sticker step's shelf has slid in and rests (3 s at most), so its shot shows it.
  Seq ShelfArrived(Ref<LevelScreen> L);
  // One level of the run: enter it, play it, judge it, then its result and mini-game.
  Seq PlayLevel(int f);

 protected:
  void Start() override;
  void Update() override;
  void OnAppPause(bool paused) override;

 private:
  Seq UntilView(std::function<bool()> there, std::string name, float timeout);
  // `count` screenshots on consecutive frames at a capture rate of 20, named prefix + "000"..
  Seq RecFrames(std::string prefix, int count);
  Seq RecIntroFrames();
  void Judge(const LevelScreen& L, int f, double seconds, int actions);
  Seq AfterLevel(int f);

  static inline bool ended = false;      // Finish ran: the time scale is the game's own again
  static inline bool appHidden = false;  // the app is in the background
};
